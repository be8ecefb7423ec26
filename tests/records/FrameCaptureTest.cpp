// The frame capture: its text from the grid's snapshot and its append to the chosen file.

#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "grid/ColorGrid.h"
#include "records/FrameCapture.h"

namespace zx::test {
namespace {

class FrameCaptureTest : public ::testing::Test {
  protected:
    FrameCaptureTest() {
        grid.SetSize(3, 2);  // 3 Y lines, 2 X lines
        grid.ApplyStatusAt(grid::NS_KEY, 1, 0, grid::OP_ASSIGN);
        grid.ApplyStatusAt(grid::NS_MASK, 2, 0, grid::OP_ASSIGN);
        grid::IntMatrix frame = grid::MakeIntMatrix(3, 2);
        const std::int32_t values[3][2] = {{11, 12}, {21, 0}, {31, 32}};
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 2; ++x) frame[y][x] = values[y][x];
        grid.EvaluateFrame(frame);
    }

    std::string Text(int frameY, int frameX) const {
        return FrameCaptureText(grid.GetRawMatrix(), grid.GetStatusMatrix(), frameY, frameX);
    }

    grid::CColorGrid grid;
};

TEST_F(FrameCaptureTest, OneLinePerXLineWithPanelAndKeyReadings) {
    // Node (y 1, x 1) reads 0 and node (y 2, x 0) is masked: empty fields.
    EXPECT_EQ(Text(3, 2), "11,21,\n12,,32\n");
}

TEST_F(FrameCaptureTest, CoversTheSmallerOfFrameAndSnapshot) {
    EXPECT_EQ(Text(2, 1), "11,21\n");
    EXPECT_EQ(Text(10, 10), "11,21,\n12,,32\n");
    EXPECT_EQ(Text(3, 0), "");
}

TEST_F(FrameCaptureTest, AppendsWithCrLfAndKeepsWhatTheFileHeld) {
    TempFolder folder;
    const auto path = folder.path() / "Frame.CSV";  // used as chosen, case and all
    WriteBytes(path, "old\r\n");
    EXPECT_FALSE(AppendFrameCapture(path, Text(3, 2)));
    EXPECT_EQ(ReadBytes(path), "old\r\n11,21,\r\n12,,32\r\n");
}

TEST_F(FrameCaptureTest, AnEmptyFrameWritesNoFile) {
    TempFolder folder;
    const auto path = folder.path() / "frame.csv";
    EXPECT_FALSE(AppendFrameCapture(path, Text(0, 0)));
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace zx::test
