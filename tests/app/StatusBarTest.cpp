// The status bar's panes drawn: fill, text colour and where the text sits in its pane.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>

#include "app/window/CStatusBarEx.h"

namespace zx {
namespace {

struct PaneCase {
    const char* name;
    int alignment;
    int fillMode;
    int probe;          // pixels from the pane's left edge
    QColor colour;      // there
};

class StatusPaneTest : public testing::TestWithParam<PaneCase> {};

// Columns of pane 1 that carry white text.
std::pair<int, int> TextColumns(const QImage& image, const QRect& pane) {
    int first = -1, last = -1;
    for (int x = pane.left(); x <= pane.right(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(x, y) == Qt::white) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    return {first, last};
}

TEST_P(StatusPaneTest, PaneIsFilledAndItsTextAligned) {
    CStatusBarEx bar({160, 400, -1});
    bar.resize(1000, CStatusBarEx::kHeight);
    bar.SetPaneText(1, QStringLiteral("MAX 30012"));
    bar.SetPaneTextColour(1, 0xFFFFFF);
    bar.SetPaneBackColour(1, 0x000080);
    bar.SetPaneAlignment(1, GetParam().alignment);
    bar.SetPaneFillMode(1, GetParam().fillMode);
    const QImage image = bar.grab().toImage();
    const QRect pane = bar.PaneRect(1);
    ASSERT_EQ(pane, QRect(160, 0, 400, CStatusBarEx::kHeight));
    EXPECT_EQ(image.pixelColor(pane.left() + GetParam().probe, pane.center().y()), GetParam().colour);

    if (GetParam().fillMode == CStatusBarEx::kHatch) return;  // white hatch lines: no text columns to read
    const auto [first, last] = TextColumns(image, pane);
    ASSERT_GE(first, 0);
    const int leftGap = first - pane.left();
    const int rightGap = pane.right() - last;
    switch (GetParam().alignment) {
        case CStatusBarEx::kLeft:
            EXPECT_LT(leftGap, 6);
            break;
        case CStatusBarEx::kCentre:
            EXPECT_NEAR(leftGap, rightGap, 4);
            break;
        case CStatusBarEx::kRight:
            EXPECT_LT(rightGap, 8);
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Panes, StatusPaneTest,
    testing::Values(PaneCase{"leftSolid", CStatusBarEx::kLeft, CStatusBarEx::kSolid, 1, QColor(128, 0, 0)},
                    PaneCase{"centreSolid", CStatusBarEx::kCentre, CStatusBarEx::kSolid, 1, QColor(128, 0, 0)},
                    PaneCase{"rightSolid", CStatusBarEx::kRight, CStatusBarEx::kSolid, 1, QColor(128, 0, 0)},
                    PaneCase{"hatchOutline", CStatusBarEx::kCentre, CStatusBarEx::kHatch, 0, QColor(0, 0, 0)}),
    [](const testing::TestParamInfo<PaneCase>& param) { return param.param.name; });

// The stretch pane takes the rest, but at least a quarter of the bar (up to 280 px): the fixed
// panes give up width in proportion on a narrow bar, and no pane reaches beyond the bar.
TEST(StatusBarLayoutTest, StretchPaneTakesTheRestOrAQuarterAndEveryPaneStaysInside) {
    CStatusBarEx bar({160, 400, -1});
    bar.resize(1000, CStatusBarEx::kHeight);
    EXPECT_EQ(bar.PaneRect(2), QRect(560, 0, 440, CStatusBarEx::kHeight));
    bar.SetPaneWidth(1, 600);
    EXPECT_EQ(bar.PaneRect(2), QRect(749, 0, 250, CStatusBarEx::kHeight));
    EXPECT_EQ(bar.PaneRect(1).width(), 592);
    bar.resize(500, CStatusBarEx::kHeight);
    EXPECT_EQ(bar.PaneRect(2).width(), 125);
    EXPECT_LE(bar.PaneRect(2).right(), 499);
    EXPECT_EQ(bar.PaneRect(3), QRect());
    bar.SetPaneText(7, QStringLiteral("ignored"));
    EXPECT_EQ(bar.PaneText(7), QString());
}

// A text wider than its pane is drawn smaller, never cut off: its width in the pane's font fits
// the pane, and it is drawn inside it.
TEST(StatusBarLayoutTest, ATextTooWideForItsPaneIsMadeSmallerToFit) {
    CStatusBarEx bar({160, 600, -1});
    bar.resize(1024, CStatusBarEx::kHeight);
    const QString statistics = QString::fromUtf8("最大值=65535(NG) 最小值=12000(NG) 极差=53535(NG) 均方差=12345(NG) ");
    bar.SetPaneText(1, statistics);
    bar.SetPaneAlignment(1, CStatusBarEx::kCentre);
    bar.SetPaneFillMode(1, CStatusBarEx::kSolid);
    bar.SetPaneBackColour(1, 0x000080);
    bar.SetPaneTextColour(1, 0xFFFFFF);
    const QFont font = bar.PaneFont(1);
    EXPECT_LE(QFontMetrics(font).horizontalAdvance(statistics), bar.TextRoom(1));
    EXPECT_GE(font.pixelSize(), 16) << "still readable";
    bar.SetPaneText(0, QString::fromUtf8("设备已连接"));
    EXPECT_EQ(bar.PaneFont(0).pixelSize(), bar.PaneFont(2).pixelSize()) << "a text that fits keeps the bar's size";
    EXPECT_LT(font.pixelSize(), bar.PaneFont(0).pixelSize());
    const auto [first, last] = TextColumns(bar.grab().toImage(), bar.PaneRect(1));
    EXPECT_GT(first, bar.PaneRect(1).left());
    EXPECT_LT(last, bar.PaneRect(1).right());
}

}  // namespace
}  // namespace zx
