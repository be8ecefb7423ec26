// A file replaced in one step, and the ways that can fail without touching the old file.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "RecordTestSupport.h"
#include "records/FileReplace.h"

namespace zx::test {
namespace {

// Writes beyond `bytes` fail with EFBIG while it lives, as on a disk that is full.
class FileSizeLimit {
  public:
    // Lowers the soft RLIMIT_FSIZE. SIGXFSZ is ignored, so a write past the limit returns EFBIG
    // instead of ending the test process.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Puts back the limit and then the signal handler saved at construction.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    // The limits in force before, restored as a whole.
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST(FileReplace, AWriteThatFailsLeavesTheOldFileAndNoTemporary) {
    TempFolder folder;
    const auto path = folder.path() / "frame.csv";
    WriteBytes(path, "old capture\r\n");
    std::error_code error;
    {
        // 4096 bytes against a 16-byte limit must fail; the inner block restores the limit before
        // the file is read back.
        FileSizeLimit full(16);
        error = ReplaceFile(path, std::string(4096, '1'));
    }
    EXPECT_EQ(error, std::error_code(EFBIG, std::generic_category()));
    EXPECT_EQ(ReadBytes(path), "old capture\r\n");
    // Only frame.csv remains, so no temporary file is left behind by the failed write.
    EXPECT_EQ(FilesBelow(folder.path()), std::vector<std::string>{"frame.csv"});
}

TEST(FileReplace, FailuresCarryTheirReasonAndLeaveNothingBehind) {
    TempFolder folder;
    std::filesystem::create_directory(folder.path() / "folder");
    WriteBytes(folder.path() / "folder" / "inside", "x");
    WriteBytes(folder.path() / "plain", "x");
    // Missing folder, a file used as a folder, and a folder as target; each must give its own
    // errno.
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
    // Listing paths below the folder shows no file was added or removed by the failures.
    EXPECT_EQ(FilesBelow(folder.path()), (std::vector<std::string>{"folder/inside", "plain"}));
    EXPECT_EQ(ReadBytes(folder.path() / "plain"), "x");
}

TEST(FileReplace, ANewFileGetsTheUsualPermissions) {
    TempFolder folder;
    const auto path = folder.path() / "new.csv";
    // Fixing the umask at 022 makes the expected rw-r--r-- deterministic; it is what a file
    // created with mode 0666 gets under this mask. The old mask is put back right after.
    const mode_t mask = ::umask(022);
    const std::error_code error = ReplaceFile(path, "frame\r\n");
    ::umask(mask);
    ASSERT_FALSE(error);
    EXPECT_EQ(std::filesystem::status(path).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read | std::filesystem::perms::others_read);
}

}  // namespace
}  // namespace zx::test
