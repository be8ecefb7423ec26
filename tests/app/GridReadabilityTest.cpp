// The grid as the operator reads it from two metres, on the screens stations have: every display
// style and test mode at 1024×768 and 1920×1080. Every text drawn, measured by its glyphs' ink,
// stays inside its rectangle, overlaps no other text and is tall and wide enough to read, or is
// not drawn at all; and the verdict word stands out from whatever is behind it.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <map>

#include "app/gridview/GridPainter.h"
#include "app/gridview/NodeTip.h"
#include "app/gridview/TextFit.h"
#include "app/gridview/GridCanvas.h"
#include "app/gridview/GridOverlayLayers.h"
#include "grid/ColorGrid.h"

namespace zx {
namespace {

using namespace grid;

constexpr int kYLines = 52;  // the largest panel the station reads
constexpr int kXLines = 32;

// The grid's part of a maximised window: the screen less the menu bar, the status bar and a
// title bar or panel.
struct Screen {
    const char* name;
    int width;
    int height;
    bool readingsExpected;  // cells large enough for legible readings in every mode
};
constexpr Screen kSmall{"1024x768", 1024 - 2, 768 - 100, false};
constexpr Screen kFullHd{"1920x1080", 1920 - 2, 1080 - 100, true};

struct ModeCase {
    const char* name;
    std::uint32_t mode;
    int style;
    int textsPerCell;  // reading, limits, percentage: where cells are large enough
};

void Prepare(CColorGrid& grid, std::uint32_t mode, int style) {
    grid.SetSize(kYLines, kXLines);
    grid.SetPanelThresholds(19000, 32000);
    IntMatrix frame = MakeIntMatrix(kYLines, kXLines);
    IntMatrix upper = MakeIntMatrix(kYLines, kXLines);
    IntMatrix lower = MakeIntMatrix(kYLines, kXLines);
    for (int y = 0; y < kYLines; ++y)
        for (int x = 0; x < kXLines; ++x) {
            frame[y][x] = 30040 + (y * 7 + x * 13) % 900;  // five digits, the widest readings
            upper[y][x] = 38888;
            lower[y][x] = 28888;
        }
    grid.SetSampleUpper(upper);
    grid.SetSampleLower(lower);
    grid.SetAllAdjacentPercent(10000);  // "100%", the widest percentage
    grid.SetTestMode(mode);
    grid.SetDisplayStyle(style);
    grid.EvaluateFrame(frame);
}

// Laid out as the grid window lays it out.
std::vector<PlacedText> Render(CColorGrid& grid, const Screen& screen, QImage* picture = nullptr) {
    QImage image(screen.width, screen.height, QImage::Format_RGB32);
    grid.LayOut(GridPainter::GridArea(grid.Data(grid.Lock()), image.size()));
    std::vector<PlacedText> texts;
    {
        QPainter painter(&image);
        const auto guard = grid.Lock();
        GridPainter::Paint(painter, grid.Data(guard), GridPaintState{}, &texts);
    }
    if (picture != nullptr) *picture = image;
    return texts;
}

bool IsFigure(const QString& text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() || c == '%'; });
}

class GridReadabilityTest : public testing::TestWithParam<std::tuple<Screen, ModeCase>> {};

TEST_P(GridReadabilityTest, EveryTextIsWholeInsideItsBoxAndLegible) {
    const auto& [screen, mode] = GetParam();
    CColorGrid grid;
    Prepare(grid, mode.mode, mode.style);
    const std::vector<PlacedText> texts = Render(grid, screen);

    int figures = 0;
    for (const PlacedText& t : texts) {
        SCOPED_TRACE(t.text.toStdString());
        ASSERT_FALSE(t.ink.isEmpty());
        // A quarter pixel of slack for the rounding of glyph outlines.
        EXPECT_GE(t.ink.left(), t.box.left() - 0.25);
        EXPECT_GE(t.ink.top(), t.box.top() - 0.25);
        EXPECT_LE(t.ink.right(), t.box.left() + t.box.width() + 0.25);
        EXPECT_LE(t.ink.bottom(), t.box.top() + t.box.height() + 0.25);
        if (!IsFigure(t.text) || t.box.height() < 6) continue;
        ++figures;
        EXPECT_GE(t.ink.height(), TextFit::kMinInkHeight - 0.5);
    }
    if (screen.readingsExpected) {
        EXPECT_GE(figures, kYLines * kXLines * mode.textsPerCell);
    }

    // No text lies over another one (texts of one cell, of neighbouring cells, boxes over cells).
    std::vector<const PlacedText*> byLeft;
    for (const PlacedText& t : texts) byLeft.push_back(&t);
    std::sort(byLeft.begin(), byLeft.end(), [](auto* a, auto* b) { return a->ink.left() < b->ink.left(); });
    int overlaps = 0;
    for (std::size_t i = 0; i < byLeft.size(); ++i)
        for (std::size_t j = i + 1; j < byLeft.size() && byLeft[j]->ink.left() < byLeft[i]->ink.right(); ++j) {
            const QRectF both = byLeft[i]->ink.intersected(byLeft[j]->ink);
            if (both.width() <= 0.5 || both.height() <= 0.5) continue;
            if (++overlaps <= 3) {
                ADD_FAILURE() << byLeft[i]->text.toStdString() << " over " << byLeft[j]->text.toStdString();
            }
        }
    EXPECT_EQ(overlaps, 0);
}

const ModeCase kModes[] = {
    {"ThresholdColour", TM_THRESHOLD, STYLE_COLOUR, 1},
    {"ThresholdMono", TM_THRESHOLD, STYLE_MONO, 1},
    {"ThresholdText", TM_THRESHOLD, STYLE_TEXT, 1},
    {"ThresholdBackground", TM_THRESHOLD, STYLE_BACKGROUND, 1},
    {"SampleColour", TM_THRESHOLD | TM_SAMPLE, STYLE_COLOUR, 3},
    {"SampleText", TM_THRESHOLD | TM_SAMPLE, STYLE_TEXT, 3},
    {"AdjacentColour", TM_THRESHOLD | TM_ADJACENT, STYLE_COLOUR, 2},
    {"AdjacentBackground", TM_THRESHOLD | TM_ADJACENT, STYLE_BACKGROUND, 2},
    {"SampleAndAdjacentColour", TM_THRESHOLD | TM_SAMPLE | TM_ADJACENT, STYLE_COLOUR, 4},
    {"SampleAndAdjacentMono", TM_THRESHOLD | TM_SAMPLE | TM_ADJACENT, STYLE_MONO, 4},
    {"DifferenceText", TM_THRESHOLD | TM_DIFFERENCE, STYLE_TEXT, 1},
};

INSTANTIATE_TEST_SUITE_P(
    Screens, GridReadabilityTest, testing::Combine(testing::Values(kSmall, kFullHd), testing::ValuesIn(kModes)),
    [](const testing::TestParamInfo<std::tuple<Screen, ModeCase>>& row) {
        std::string screen = std::get<0>(row.param).name;
        std::replace(screen.begin(), screen.end(), 'x', '_');
        return std::string(std::get<1>(row.param).name) + "At" + screen;
    });

// One node reads 12000 far below the minimum; the statistic lines are shown in the grid. Their
// boxes sit beside the grid, over no node, and the low node's figures are in its tooltip even
// where its cell is too small to show them.
TEST(GridStatisticLinesTest, BoxesCoverNoNodeAndTheTooltipGivesTheFigures) {
    for (const Screen& screen : {kSmall, kFullHd}) {
        SCOPED_TRACE(screen.name);
        CColorGrid grid;
        grid.SetViewMode(1);
        grid.SetScreenThresholdEnable(1);
        grid.SetRawdataMax(40000, 1);
        grid.SetRawdataMin(20000, 1);
        grid.SetRawdataRange(5000, 1);
        grid.SetRawdataVariance(900, 1);
        Prepare(grid, TM_THRESHOLD | TM_SAMPLE, STYLE_COLOUR);
        IntMatrix frame = MakeIntMatrix(kYLines, kXLines);
        for (int y = 0; y < kYLines; ++y)
            for (int x = 0; x < kXLines; ++x) frame[y][x] = 30000;
        frame[7][5] = 12000;
        grid.EvaluateFrame(frame);
        const std::vector<PlacedText> texts = Render(grid, screen);

        const auto guard = grid.Lock();
        const GridData& data = grid.Data(guard);
        int boxes = 0;
        for (const PlacedText& t : texts) {
            if (!t.text.contains(QLatin1Char('='))) continue;  // "最大值=…", "均方差=…"
            ++boxes;
            data.ForEachShownNode([&](int y, int x) {
                const QRect cell = GridCanvas::ToQRect(data.Node(y, x).cell);
                EXPECT_FALSE(cell.intersects(t.box)) << t.text.toStdString() << " covers node " << y << "," << x;
            });
        }
        EXPECT_EQ(boxes, 4);

        const GridRect low = data.Node(7, 5).cell;
        const auto node = NodeTip::NodeAt(data, QPoint((low.left + low.right) / 2, (low.top + low.bottom) / 2));
        ASSERT_TRUE(node.has_value());
        const QString tip = NodeTip::Text(data, *node);
        EXPECT_TRUE(tip.contains(QStringLiteral("X=5 Y=7"))) << tip.toStdString();
        EXPECT_TRUE(tip.contains(QStringLiteral("12000"))) << tip.toStdString();
        EXPECT_TRUE(tip.contains(QStringLiteral("38888"))) << tip.toStdString();
        EXPECT_TRUE(tip.contains(QStringLiteral("28888"))) << tip.toStdString();
    }
}

// Relative luminance and contrast ratio as the accessibility guidelines define them.
double Luminance(const QColor& c) {
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of a word of colour `word` with what borders it: the worst one in a hundred edge
// pixels (a stray blended corner may be less).
double WorstEdgeContrast(const QImage& picture, QRgb word) {
    std::vector<double> ratios;
    for (int y = 1; y + 1 < picture.height(); ++y)
        for (int x = 1; x + 1 < picture.width(); ++x) {
            if (picture.pixel(x, y) != word) continue;
            for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                const QRgb next = picture.pixel(x + d.x(), y + d.y());
                if (next != word) ratios.push_back(Contrast(QColor::fromRgb(word), QColor::fromRgb(next)));
            }
        }
    if (ratios.size() <= 100u) {
        ADD_FAILURE() << "only " << ratios.size() << " edge pixels of the word";
        return 0;
    }
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() / 100];
}

struct VerdictCase {
    const char* name;
    std::int32_t reading;  // of every node; 12000 is the empty fixture (blue), 25500 mid-scale green
    std::uint32_t flags;
    int style;
    bool pass;
};

class VerdictContrastTest : public testing::TestWithParam<std::tuple<Screen, VerdictCase>> {};

// The word's colour is the one most of the coloured changed pixels take; what is behind it is
// every pixel next to the word that is not of that colour.
TEST_P(VerdictContrastTest, WordStandsOutFromWhatIsBehindIt) {
    const auto& [screen, verdict] = GetParam();
    CColorGrid grid;
    Prepare(grid, TM_THRESHOLD, verdict.style);
    IntMatrix frame = MakeIntMatrix(kYLines, kXLines);
    for (int y = 0; y < kYLines; ++y)
        for (int x = 0; x < kXLines; ++x) frame[y][x] = verdict.reading + (x % 3) * 150;
    grid.EvaluateFrame(frame);
    grid.SetResultFlags(0);
    QImage plain, judged;
    Render(grid, screen, &plain);
    grid.SetResultFlags(verdict.flags);
    grid.UpdateVerdict();
    Render(grid, screen, &judged);

    std::map<QRgb, int> changed;
    for (int y = 0; y < judged.height(); ++y)
        for (int x = 0; x < judged.width(); ++x)
            if (judged.pixel(x, y) != plain.pixel(x, y)) ++changed[judged.pixel(x, y)];
    // A white or grey halo may surround the word; the word itself is coloured.
    std::erase_if(changed, [](const auto& entry) {
        const QColor c = QColor::fromRgb(entry.first);
        return std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) < 64;
    });
    ASSERT_FALSE(changed.empty());
    const QRgb word =
        std::max_element(changed.begin(), changed.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    const QColor wordColour = QColor::fromRgb(word);
    if (verdict.pass) {
        EXPECT_GT(wordColour.green(), 2 * std::max(wordColour.red(), wordColour.blue())) << "PASS reads as green";
    } else {
        EXPECT_GT(wordColour.red(), 2 * std::max(wordColour.green(), wordColour.blue())) << "FAIL reads as red";
    }

    EXPECT_GE(WorstEdgeContrast(judged, word), 4.5);
}

const VerdictCase kVerdicts[] = {
    {"PassOverGreen", 25500, RF_ACTIVE, STYLE_COLOUR, true},
    {"FailOverGreen", 25500, RF_ACTIVE | RF_PANEL_FAIL, STYLE_COLOUR, false},
    {"FailOverEmptyFixture", 12000, RF_ACTIVE | RF_PANEL_FAIL, STYLE_COLOUR, false},
    {"PassOverEmptyFixture", 12000, RF_ACTIVE, STYLE_COLOUR, true},
    {"FailOverText", 25500, RF_ACTIVE | RF_SHORT_MARKED, STYLE_TEXT, false},
    {"PassOverMono", 25500, RF_ACTIVE, STYLE_MONO, true},
    {"FailOverBackground", 12000, RF_ACTIVE | RF_PANEL_FAIL, STYLE_BACKGROUND, false},
};

INSTANTIATE_TEST_SUITE_P(
    Screens, VerdictContrastTest, testing::Combine(testing::Values(kSmall, kFullHd), testing::ValuesIn(kVerdicts)),
    [](const testing::TestParamInfo<std::tuple<Screen, VerdictCase>>& row) {
        std::string screen = std::get<0>(row.param).name;
        std::replace(screen.begin(), screen.end(), 'x', '_');
        return std::string(std::get<1>(row.param).name) + "At" + screen;
    });

}  // namespace
}  // namespace zx

namespace zx {
namespace {

int PixelsOf(const QImage& picture, QRgb colour) {
    int n = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) n += picture.pixel(x, y) == colour;
    return n;
}

// Between two panels every node of the empty fixture is below its threshold, so the frame is
// FAIL for the counters and records; the picture asks for a product instead, in a neutral dark
// grey on the white halo, whole inside the grid, and shows no red word until a product lies there.
TEST(EmptyFixturePromptTest, AsksForAProductInsteadOfShowingFail) {
    constexpr Screen kNarrow{"640x480", 640 - 2, 480 - 100, false};
    for (const Screen& screen : {kSmall, kFullHd, kNarrow}) {
        SCOPED_TRACE(screen.name);
        CColorGrid grid;
        Prepare(grid, TM_THRESHOLD, STYLE_COLOUR);
        IntMatrix frame = MakeIntMatrix(kYLines, kXLines);
        for (int y = 0; y < kYLines; ++y)
            for (int x = 0; x < kXLines; ++x) frame[y][x] = 3000 + (x % 3) * 40;
        grid.EvaluateFrame(frame);
        grid.SetResultFlags(RF_ACTIVE | RF_PANEL_FAIL);
        ASSERT_EQ(grid.UpdateVerdict(), "FAIL");
        grid.SetFixtureEmpty(true);

        QImage empty;
        const std::vector<PlacedText> texts = Render(grid, screen, &empty);
        EXPECT_EQ(grid.GetVerdict(), "FAIL");
        const auto prompt = std::find_if(texts.begin(), texts.end(),
                                         [](const PlacedText& t) { return t.text == QString::fromUtf8("请放置产品"); });
        ASSERT_NE(prompt, texts.end());
        EXPECT_TRUE(QRectF(prompt->box).contains(prompt->ink))
            << prompt->ink.left() << "," << prompt->ink.right() << " in " << prompt->box.width();
        EXPECT_GT(prompt->ink.height(), screen.height / 8) << "readable from two metres";
        const QRgb grey = GridOverlayLayers::kPlacePromptColour;
        EXPECT_GT(PixelsOf(empty, grey), 1000);
        EXPECT_GE(WorstEdgeContrast(empty, grey), 4.5);
        EXPECT_EQ(PixelsOf(empty, GridOverlayLayers::VerdictColour(RF_PANEL_FAIL)), 0);

        grid.SetFixtureEmpty(false);  // a product put down, still failing
        QImage placed;
        const std::vector<PlacedText> judged = Render(grid, screen, &placed);
        EXPECT_TRUE(std::any_of(judged.begin(), judged.end(), [](const PlacedText& t) { return t.text == "FAIL"; }));
        EXPECT_GT(PixelsOf(placed, GridOverlayLayers::VerdictColour(RF_PANEL_FAIL)), 1000);
        EXPECT_TRUE(std::none_of(judged.begin(), judged.end(),
                                 [](const PlacedText& t) { return t.text == QString::fromUtf8("请放置产品"); }));
        EXPECT_LT(PixelsOf(placed, grey), 50) << "a few blended pixels of other texts at most";
    }
}

}  // namespace
}  // namespace zx

namespace zx {
namespace {

// The mean colour of a cell's inside.
QColor MeanOf(const QImage& picture, const GridRect& cell) {
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = cell.top + 2; y < cell.bottom - 2; ++y)
        for (int x = cell.left + 2; x < cell.right - 2; ++x) {
            const QRgb p = picture.pixel(x, y);
            r += qRed(p), g += qGreen(p), b += qBlue(p), ++n;
        }
    return n == 0 ? QColor() : QColor(static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n));
}

// A shorted line stands out over its whole length, not only by its cells' letters: every cell of
// the marked X line and of the marked Y line is tinted magenta (a quarter less green or more, and
// more blue), and the cells beside them are as they were.
TEST(ShortedLineTest, TheWholeMarkedLineIsTintedMagenta) {
    for (const Screen& screen : {kSmall, kFullHd}) {
        SCOPED_TRACE(screen.name);
        CColorGrid grid;
        Prepare(grid, TM_THRESHOLD, STYLE_COLOUR);
        QImage plain, marked;
        Render(grid, screen, &plain);
        grid.MarkShorts(3, 10, 2);  // X line 3 and Y line 10 (counted from 1) shorted to ground
        Render(grid, screen, &marked);

        const auto guard = grid.Lock();
        const GridData& data = grid.Data(guard);
        int tinted = 0, untouched = 0;
        data.ForEachShownNode([&](int y, int x) {
            const GridRect& cell = data.Node(y, x).cell;
            const QColor before = MeanOf(plain, cell);
            const QColor after = MeanOf(marked, cell);
            if (x == 2 || y == 9) {
                EXPECT_LT(after.green(), before.green() * 3 / 4) << y << "," << x;
                EXPECT_GT(after.blue(), before.blue() + 40) << y << "," << x;
                ++tinted;
            } else if (std::abs(x - 2) > 1 && std::abs(y - 9) > 1) {
                EXPECT_EQ(after, before) << y << "," << x;
                ++untouched;
            }
        });
        EXPECT_EQ(tinted, kYLines + kXLines - 1);
        EXPECT_GT(untouched, 1000);
    }
}

}  // namespace
}  // namespace zx
