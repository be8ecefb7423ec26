// The status bar's panes drawn: fill, text colour and where the text sits in its pane.

#include <gtest/gtest.h>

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

TEST(StatusBarLayoutTest, StretchPaneTakesTheRestAndKeepsItsMinimum) {
    CStatusBarEx bar({160, 400, -1});
    bar.resize(1000, CStatusBarEx::kHeight);
    EXPECT_EQ(bar.PaneRect(2), QRect(560, 0, 440, CStatusBarEx::kHeight));
    bar.SetPaneWidth(1, 600);
    EXPECT_EQ(bar.PaneRect(2), QRect(760, 0, 240, CStatusBarEx::kHeight));
    bar.resize(500, CStatusBarEx::kHeight);
    EXPECT_EQ(bar.PaneRect(2).width(), 100);
    EXPECT_EQ(bar.PaneRect(3), QRect());
    bar.SetPaneText(7, QStringLiteral("ignored"));
    EXPECT_EQ(bar.PaneText(7), QString());
}

}  // namespace
}  // namespace zx
