// The picture of the grid, read back pixel by pixel: cell colours from the scale, masked
// cells, the verdict word only while frames are judged, the text boxes.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "app/gridview/GridPainter.h"
#include "app/gridview/QtColour.h"
#include "grid/ColorGrid.h"
#include "grid/Palette.h"

namespace zx {
namespace {

using namespace grid;

QColor Pixel(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

// A grid of 8 × 8 nodes judged against 19000 … 20023 (the scale's step is exactly one reading).
class GridPictureTest : public testing::Test {
protected:
    static constexpr std::int32_t kLower = 19000;
    static constexpr std::int32_t kUpper = 20023;

    void SetUp() override {
        grid.SetSize(8, 8);
        grid.SetPanelThresholds(kLower, kUpper);
        IntMatrix frame = MakeIntMatrix(8, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) frame[y][x] = (kLower + kUpper) / 2;
        frame[0][0] = kLower;
        frame[1][1] = kUpper;
        frame[2][2] = kLower - 5000;  // below the scale: saturates at its bottom
        frame[3][3] = kUpper + 5000;
        grid.EvaluateFrame(frame);
    }

    // Small cells (no reading texts) unless the picture is large.
    QImage Render(int width = 120, int height = 120, const GridPaintState& state = {}) {
        QImage image(width, height, QImage::Format_RGB32);
        grid.LayOut(GridRect{0, 0, width, height});
        QPainter painter(&image);
        const auto guard = grid.Lock();
        GridPainter::Paint(painter, grid.Data(guard), state);
        return image;
    }

    // A pixel inside the cell, clear of its borders and of its neighbours' outlines.
    QPoint InsideCell(int y, int x, int dx = 3, int dy = 3) {
        const GridRect c = grid.GetNode(y, x).cell;
        return {c.left + dx, c.top + dy};
    }

    CColorGrid grid;
};

struct ScaleCase {
    const char* name;
    int node;  // on the diagonal
    int paletteIndex;
};

class ScaleColourTest : public GridPictureTest, public testing::WithParamInterface<ScaleCase> {};

TEST_P(ScaleColourTest, CellIsFilledWithItsScaleColour) {
    const QImage image = Render();
    const QPoint p = InsideCell(GetParam().node, GetParam().node);
    EXPECT_EQ(Pixel(image, p.x(), p.y()), ToQColor(Palette::At(GetParam().paletteIndex)));
}

INSTANTIATE_TEST_SUITE_P(
    Thresholds, ScaleColourTest,
    testing::Values(ScaleCase{"AtTheLowerThresholdBlue", 0, 0}, ScaleCase{"AtTheUpperThresholdRed", 1, 1023},
                    ScaleCase{"BelowTheScale", 2, 0}, ScaleCase{"AboveTheScale", 3, 1023}),
    [](const testing::TestParamInfo<ScaleCase>& row) { return std::string(row.param.name); });

TEST_F(GridPictureTest, MaskedCellIsGreyAndCrossedInRed) {
    grid.ApplyStatusAt(NS_MASK, 4, 4, OP_ASSIGN);
    const QImage image = Render(240, 240);
    const GridRect c = grid.GetNode(4, 4).cell;
    const int midY = (c.top + c.bottom) / 2;
    EXPECT_EQ(Pixel(image, c.left + 3, midY), QColor(100, 100, 100));  // off both diagonals
    EXPECT_EQ(Pixel(image, c.left + 2, c.top + 2), QColor(255, 0, 0));  // on a diagonal
    EXPECT_EQ(Pixel(image, c.right - 4, c.top + 2), QColor(255, 0, 0));
}

TEST_F(GridPictureTest, HiddenNodesLeaveTheBackgroundOnly) {
    grid.SetNodesHidden(true);
    const QImage image = Render();
    const QColor background = ToQColor(COLOUR_BACKGROUND);
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7) ASSERT_EQ(Pixel(image, x, y), background) << x << "," << y;
}

// The verdict word covers the cells under it: green for PASS, red for a failure, nothing while
// frames are not judged (difference mode).
struct BannerCase {
    const char* name;
    std::uint32_t flags;
    int expectedTint;  // +1 green over red, −1 red over green, 0 no word
};

class VerdictBannerTest : public GridPictureTest, public testing::WithParamInterface<BannerCase> {};

TEST_P(VerdictBannerTest, WordShowsOnlyWhileJudging) {
    grid.SetDisplayStyle(STYLE_MONO);  // one colour under the word
    grid.SetResultFlags(0);
    const QImage plain = Render(400, 400);
    grid.SetResultFlags(GetParam().flags);
    grid.UpdateVerdict();
    const QImage image = Render(400, 400);

    int changed = 0, greener = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor a = Pixel(image, x, y);
            if (a == Pixel(plain, x, y)) continue;
            ++changed;
            if (a.green() != a.red()) greener += a.green() > a.red() ? 1 : -1;  // not the white halo
        }
    if (GetParam().expectedTint == 0) {
        EXPECT_EQ(changed, 0);
    } else {
        EXPECT_GT(changed, 1000);
        EXPECT_EQ(greener > 0 ? 1 : -1, GetParam().expectedTint);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Verdicts, VerdictBannerTest,
    testing::Values(BannerCase{"pass", RF_ACTIVE, +1}, BannerCase{"panelFail", RF_ACTIVE | RF_PANEL_FAIL, -1},
                    BannerCase{"shortMarked", RF_ACTIVE | RF_SHORT_MARKED, -1},
                    BannerCase{"notJudging", 0, 0}),
    [](const testing::TestParamInfo<BannerCase>& param) { return param.param.name; });

TEST_F(GridPictureTest, PressedNodeIsTintedAndHeaderTurnsRed) {
    GridPaintState pressed;
    pressed.leftButtonDown = true;
    pressed.hovered = {0, 0};  // palette entry 0: (0, 0, 255) → (200, 200, 255)
    const QImage image = Render(400, 400, pressed);  // room for the read-out beside the cell
    const QPoint p = InsideCell(0, 0);
    EXPECT_EQ(Pixel(image, p.x(), p.y()), QColor(200, 200, 255));
    const GridRect header = grid.Data(grid.Lock()).yAxis[0].header;
    EXPECT_EQ(Pixel(image, header.left + 2, header.top + 2), QColor(255, 0, 0));
}

TEST_F(GridPictureTest, BannerLineIsAWhiteBoxAsWideAsItsText) {
    const QImage plain = Render(400, 400);
    grid.SetBanner("AB", true, COLOUR_RED);
    const QImage image = Render(400, 400);
    // Box 10 … 2 × 12 + 30 = 54 across, 10 … 58 down, white blended at 150 over the picture.
    const auto brightness = [](const QColor& c) { return c.red() + c.green() + c.blue(); };
    EXPECT_GT(brightness(Pixel(image, 14, 16)), brightness(Pixel(plain, 14, 16)));
    EXPECT_GT(brightness(Pixel(image, 50, 54)), brightness(Pixel(plain, 50, 54)));
    EXPECT_EQ(Pixel(image, 58, 30), Pixel(plain, 58, 30));
    EXPECT_EQ(Pixel(image, 30, 62), Pixel(plain, 30, 62));
}

}  // namespace
}  // namespace zx
