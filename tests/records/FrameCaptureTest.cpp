// The frame capture: its text from the grid's snapshot and the file it is saved in.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>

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

// The operator has confirmed the overwrite question: the file holds this frame and nothing else.
struct EarlierFileCase {
    const char* name;
    std::optional<std::string> earlier;  // what the chosen file held; none: no such file
};

void PrintTo(const EarlierFileCase& c, std::ostream* os) {
    *os << c.name;
}

class FrameCaptureReplaces : public FrameCaptureTest,
                             public ::testing::WithParamInterface<EarlierFileCase> {};

TEST_P(FrameCaptureReplaces, TheChosenFile) {
    TempFolder folder;
    const auto path = folder.path() / "Frame1.CSV";  // used as chosen, case and all
    if (GetParam().earlier) WriteBytes(path, *GetParam().earlier);
    EXPECT_FALSE(SaveFrameCapture(path, Text(3, 2)));
    EXPECT_EQ(ReadBytes(path), "11,21,\r\n12,,32\r\n");
    EXPECT_EQ(FilesBelow(folder.path()), std::vector<std::string>{"Frame1.CSV"});  // nothing left beside it
}

INSTANTIATE_TEST_SUITE_P(
    Earlier, FrameCaptureReplaces,
    ::testing::Values(EarlierFileCase{"NoFile", std::nullopt}, EarlierFileCase{"EmptyFile", ""},
                      EarlierFileCase{"ShorterFile", "old\r\n"},
                      EarlierFileCase{"EarlierCaptureOfTheSameSize", "11,21,\r\n12,,32\r\n"},
                      EarlierFileCase{"LongerFile", std::string(4096, 'x')}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(FrameCaptureTest, ReplacingKeepsTheFilesPermissionsAndLinks) {
    TempFolder folder;
    const auto file = folder.path() / "frame.csv";
    WriteBytes(file, "old\r\n");
    std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
    const auto link = folder.path() / "latest.csv";
    std::filesystem::create_symlink("frame.csv", link);

    EXPECT_FALSE(SaveFrameCapture(link, Text(3, 2)));

    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadBytes(file), "11,21,\r\n12,,32\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(FrameCaptureTest, AnEmptyFrameWritesNoFile) {
    TempFolder folder;
    const auto path = folder.path() / "frame.csv";
    EXPECT_FALSE(SaveFrameCapture(path, Text(0, 0)));
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace zx::test
