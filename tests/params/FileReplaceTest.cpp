// A file replaced in one step, and the ways that can fail without touching the old file.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "FileSizeLimit.h"
#include "FileTestSupport.h"
#include "PrivateTmpfs.h"
#include "params/FileReplace.h"

namespace zx::test {
namespace {

TEST(FileReplace, AWriteThatFailsLeavesTheOldFileAndNoTemporary) {
    TempFolder folder;
    const auto path = folder.path() / "frame.csv";
    WriteBytes(path, "old capture\r\n");
    std::error_code error;
    {
        FileSizeLimit full(16);
        error = ReplaceFile(path, std::string(4096, '1'));
    }
    EXPECT_EQ(error, std::error_code(EFBIG, std::generic_category()));
    EXPECT_EQ(ReadBytes(path), "old capture\r\n");
    EXPECT_EQ(FilesBelow(folder.path()), std::vector<std::string>{"frame.csv"});
}

TEST(FileReplace, FailuresCarryTheirReasonAndLeaveNothingBehind) {
    TempFolder folder;
    std::filesystem::create_directory(folder.path() / "folder");
    WriteBytes(folder.path() / "folder" / "inside", "x");
    WriteBytes(folder.path() / "plain", "x");
    const std::pair<std::filesystem::path, int> cases[] = {
        {folder.path() / "missing" / "frame.csv", ENOENT},
        {folder.path() / "plain" / "frame.csv", ENOTDIR},
        {folder.path() / "folder", EISDIR},  // a folder is never replaced by a file
    };
    for (const auto& [path, code] : cases) {
        const std::error_code error = ReplaceFile(path, "frame\r\n");
        EXPECT_EQ(error, std::error_code(code, std::generic_category())) << path;
        EXPECT_FALSE(error.message().empty());
    }
    EXPECT_EQ(FilesBelow(folder.path()), (std::vector<std::string>{"folder/inside", "plain"}));
    EXPECT_EQ(ReadBytes(folder.path() / "plain"), "x");
}

TEST(FileReplace, ANewFileGetsTheUsualPermissions) {
    TempFolder folder;
    const auto path = folder.path() / "new.csv";
    const mode_t mask = ::umask(022);
    const std::error_code error = ReplaceFile(path, "frame\r\n");
    ::umask(mask);
    ASSERT_FALSE(error);
    EXPECT_EQ(std::filesystem::status(path).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read | std::filesystem::perms::others_read);
}

// The disk itself full: the temporary file cannot take the new contents.
TEST(FileReplace, AFullFileSystemLeavesTheOldFile) {
    PrivateTmpfs disk(32 * 1024);
    if (!disk.Mounted()) GTEST_SKIP() << disk.SkipReason();
    const std::filesystem::path folder = disk.Path().toStdString();
    WriteBytes(folder / "Zentrix2.ini", "[Software]\nZentrx2\\DiffMode\\Gain=4\n");
    WriteBytes(folder / "filler", std::string(64 * 1024, 'x'));  // as much as the disk takes

    EXPECT_EQ(ReplaceFile(folder / "Zentrix2.ini", std::string(8 * 1024, 'y')),
              std::error_code(ENOSPC, std::generic_category()));
    EXPECT_EQ(ReadBytes(folder / "Zentrix2.ini"), "[Software]\nZentrx2\\DiffMode\\Gain=4\n");
    EXPECT_EQ(FilesBelow(folder), (std::vector<std::string>{"Zentrix2.ini", "filler"}));
}

// A folder on a file system mounted read-only (a parameter file saved to a write-protected
// medium): no temporary file can be made, the old file stays.
TEST(FileReplace, AReadOnlyFileSystemLeavesTheOldFile) {
    PrivateTmpfs disk(64 * 1024);
    if (!disk.Mounted()) GTEST_SKIP() << disk.SkipReason();
    const std::filesystem::path folder = disk.Path().toStdString();
    WriteBytes(folder / "panel.xml", "old set-up\n");
    ASSERT_EQ(::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);

    EXPECT_EQ(ReplaceFile(folder / "panel.xml", "new set-up\n"), std::error_code(EROFS, std::generic_category()));
    EXPECT_EQ(ReadBytes(folder / "panel.xml"), "old set-up\n");
    EXPECT_EQ(FilesBelow(folder), std::vector<std::string>{"panel.xml"});
}

// Two replacements within one tick of the file system's clock, with contents of the same size:
// the second must still look changed to a reader that compares size and modification time.
TEST(FileReplace, EachReplacementIsStampedLaterThanTheFileItReplaces) {
    TempFolder folder;
    const auto path = folder.path() / "Zentrix2.ini";
    WriteBytes(path, "CounterNum=41\n");
    for (int i = 0; i < 20; ++i) {
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        ASSERT_FALSE(ReplaceFile(path, i % 2 == 0 ? "CounterNum=42\n" : "CounterNum=41\n"));
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        const auto ms = [](const struct stat& s) {
            return s.st_mtim.tv_sec * 1000 + s.st_mtim.tv_nsec / 1000000;
        };
        EXPECT_GT(ms(after), ms(before)) << "replacement " << i;
    }
}

TEST(FileReplace, AnOldFileKeepsItsPermissions) {
    TempFolder folder;
    const auto path = folder.path() / "Zentrix2.ini";
    WriteBytes(path, "old\n");
    std::filesystem::permissions(path,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ASSERT_FALSE(ReplaceFile(path, "new\n"));
    EXPECT_EQ(ReadBytes(path), "new\n");
    EXPECT_EQ(std::filesystem::status(path).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace
}  // namespace zx::test
