// One record appended in one open-write-close, and the ways that can fail.

#include <gtest/gtest.h>

#include <cerrno>

#include "RecordTestSupport.h"
#include "records/FileAppend.h"

namespace zx::test {
namespace {

// A false error_code means success: the first call creates the file and the second appends to it,
// so both records appear in order.
TEST(FileAppend, CreatesThenAppends) {
    TempFolder folder;
    const auto path = folder.path() / "log.csv";
    EXPECT_FALSE(AppendToFile(path, "one\r\n"));
    EXPECT_FALSE(AppendToFile(path, "two\r\n"));
    EXPECT_EQ(ReadBytes(path), "one\r\ntwo\r\n");
}

TEST(FileAppend, FailuresCarryTheirReason) {
    TempFolder folder;
    WriteBytes(folder.path() / "plain", "x");
    // Each path fails for its own reason; /dev/full opens but rejects writes with ENOSPC.
    const std::pair<std::filesystem::path, int> cases[] = {
        {folder.path() / "missing" / "log.csv", ENOENT},
        {folder.path() / "plain" / "log.csv", ENOTDIR},
        {folder.path(), EISDIR},
        {"/dev/full", ENOSPC},  // a full disk
    };
    for (const auto& [path, code] : cases) {
        const std::error_code error = AppendToFile(path, "record\r\n");
        // The path is printed so a failing case can be told apart.
        EXPECT_EQ(error, std::error_code(code, std::generic_category())) << path;
        EXPECT_FALSE(error.message().empty());
    }
    // Failed attempts below the plain file leave its content untouched.
    EXPECT_EQ(ReadBytes(folder.path() / "plain"), "x");
}

}  // namespace
}  // namespace zx::test
