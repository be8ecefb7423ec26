// A record is on the disk before it is announced: its file, and for a new file the folder that
// names it, have been flushed when the "record" event goes out. This program replaces the C
// library's fsync and fdatasync with versions that note which file they flushed.

#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <climits>
#include <mutex>
#include <string>
#include <vector>

#include "RecordTestSupport.h"
#include "params/CRegEditClass.h"
#include "records/RecordLog.h"

namespace {

std::mutex g_mutex;
// The paths and inode numbers ("inode N"), in the order they were flushed: a new record file is
// flushed under a temporary name, so its inode tells it.
std::vector<std::string> g_flushed;

void NoteFlushed(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        std::lock_guard lock(g_mutex);
        g_flushed.push_back("inode " + std::to_string(st.st_ino));
    }
    char link[64];
    char target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0) return;
    std::lock_guard lock(g_mutex);
    g_flushed.emplace_back(target, static_cast<std::size_t>(n));
}

template <typename Function>
Function Real(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
    NoteFlushed(fd);
    static const auto real = Real<int (*)(int)>("fsync");
    return real(fd);
}

extern "C" int fdatasync(int fd) {
    NoteFlushed(fd);
    static const auto real = Real<int (*)(int)>("fdatasync");
    return real(fd);
}

namespace zx::test {
namespace {

using ::testing::Contains;
using ::testing::Not;

ino_t InodeOf(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Notes what had been flushed when each record was announced.
class FlushedAtAnnouncement : public StationEvents {
  public:
    void Emit(const nlohmann::json& event) override {
        if (event.value("event", "") != "record") return;
        std::lock_guard lock(g_mutex);
        flushed.push_back(g_flushed);
        g_flushed.clear();
    }
    std::vector<std::vector<std::string>> flushed;
};

TEST(RecordSync, FileAndNewFolderEntryAreFlushedBeforeTheRecordIsAnnounced) {
    TempFolder folder;
    const std::filesystem::path records = std::filesystem::canonical(folder.path()) / "records";
    grid::CColorGrid grid;
    JudgeOnePassingNode(grid);
    const CRegEditClass store(QString::fromStdString((folder.path() / "Zentrix2.ini").string()));
    CountingTone tone;
    FlushedAtAnnouncement events;
    RecordLog log(grid, store, tone, &events);
    log.SetBaseFolder(records);
    ScannerSettings settings;
    settings.FilenameFormatString = "line";
    log.ApplySettings(settings);

    log.RequestRecord("", 0);  // creates TestLog/line.csv
    log.RequestRecord("", 0);  // appends to it
    ASSERT_EQ(events.flushed.size(), 2u);
    const std::string file = "inode " + std::to_string(InodeOf(records / "TestLog" / "line.csv"));
    EXPECT_THAT(events.flushed[0], Contains(file));
    EXPECT_THAT(events.flushed[0], Contains((records / "TestLog").string()));  // the new name
    EXPECT_THAT(events.flushed[0], Contains(records.string()));               // the new TestLog
    EXPECT_THAT(events.flushed[1], Contains(file));
    EXPECT_THAT(events.flushed[1], Not(Contains((records / "TestLog").string())));
}

}  // namespace
}  // namespace zx::test
