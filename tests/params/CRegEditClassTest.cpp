/*
 * Tests CRegEditClass, a store that keeps registry-style key paths and their values in an INI file
 * through QSettings. The first path segment becomes the section and the rest, joined with
 * backslashes, plus the value name becomes the key. Values read back as signed 32-bit integers or
 * strings. A failure returns 1 and, for most cases, adds a fixed trace line, leaving the caller's
 * destination untouched. Later tests exercise the file itself: a full disk, a file size limit, a
 * folder in the file's place, cached parses, and writes from threads and processes. They also
 * check that unknown values survive. A listener hears the first failure of each kind and hears
 * again when writing works.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "CaseNames.h"
#include "FileSizeLimit.h"
#include "PrivateTmpfs.h"
#include "SettingsStoreFixture.h"
#include "params/CRegEditClass.h"
#include "params/SettingsStoreListener.h"
#include "params/StationSettingsKeys.h"
#include "params/StationSettingsLoader.h"

namespace zx {

// Lets gtest print a failure as its access kind, path and reason when comparing listener records.
void PrintTo(const SettingsStoreFailure& f, std::ostream* os) {
    *os << (f.access == SettingsStoreFailure::Access::Read ? "read " : "write ") << f.path << ": "
        << f.reason;
}

}  // namespace zx

namespace zx::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kKey = "Software\\Zentrx2\\ScreenThreshold";

class CRegEditClassTest : public SettingsStoreFixture {};

// -1 round-trips as a signed value, and a string with CR LF, a comma and non-ASCII text reads back
// unchanged. A successful call writes no trace line.
TEST_F(CRegEditClassTest, ValuesLandUnderTheRegistryKeyPathAndReadBack) {
    const std::string note = "重要, 请复检\r\n工号：9527";
    ASSERT_EQ(Store().WriteDword(kKey, "RawdataMax", 30000), 0);
    ASSERT_EQ(Store().WriteDword(kKey, "RawdataMin", -1), 0);
    ASSERT_EQ(Store().WriteString("Software\\Zentrx2\\ScannerSetting\\Trigger", "TriggerString", note), 0);

    const QByteArray raw = ReadRaw();
    EXPECT_TRUE(raw.startsWith("[Software]\n")) << raw.toStdString();
    EXPECT_TRUE(raw.contains("Zentrx2\\ScreenThreshold\\RawdataMax=30000\n")) << raw.toStdString();

    std::int32_t value = 0;
    EXPECT_EQ(Store().ReadDword(kKey, "RawdataMin", value), 0);
    EXPECT_EQ(value, -1);
    std::string text;
    EXPECT_EQ(Store().ReadString("Software\\Zentrx2\\ScannerSetting\\Trigger", "TriggerString", text, 255), 0);
    EXPECT_EQ(text, note);
    EXPECT_THAT(TraceLines(), IsEmpty());
}

// Before any write there is no file, so both reads trace the open failure. Once a write creates
// the file, a missing dword traces the KEY line while a missing string fails silently. Neither
// failure changes value or text.
TEST_F(CRegEditClassTest, MissingKeyOrValueFailsWithItsTraceLineAndKeepsTheDestination) {
    std::int32_t value = 77;
    std::string text = "kept";

    EXPECT_EQ(Store().ReadDword(kKey, "RawdataMax", value), 1);
    EXPECT_EQ(Store().ReadString(kKey, "Note", text, 255), 1);
    EXPECT_THAT(TraceLines(), ElementsAre("打开注册表失败", "打开注册表失败"));

    ClearTrace();
    ASSERT_EQ(Store().WriteDword(kKey, "RawdataMin", 1), 0);
    EXPECT_EQ(Store().ReadDword(kKey, "RawdataMax", value), 1);
    EXPECT_EQ(Store().ReadString(kKey, "Note", text, 255), 1);  // a missing string has no line
    EXPECT_THAT(TraceLines(), ElementsAre("读取注册表中KEY 失败"));
    EXPECT_EQ(value, 77);
    EXPECT_EQ(text, "kept");
}

// A value under a deeper subkey makes its parent key exist, so the missing TestTime gives the KEY
// line rather than the open-failure line.
TEST_F(CRegEditClassTest, ParentKeyOpensOnceASubkeyHoldsAValue) {
    ASSERT_EQ(Store().WriteDword("Software\\Zentrx2\\ScannerSetting\\FileRecoder\\Attribute\\Counter", "Enable", 1), 0);
    std::int32_t value = 0;
    EXPECT_EQ(Store().ReadDword("Software\\Zentrx2\\ScannerSetting\\FileRecoder\\Attribute", "TestTime", value), 1);
    EXPECT_THAT(TraceLines(), ElementsAre("读取注册表中KEY 失败"));
}

// The store's parent path is a regular file, so the store cannot be created. Both writes return 1,
// but only the dword write traces; the write methods are callable on a const store.
TEST_F(CRegEditClassTest, StoreThatCannotBeCreatedFailsWrites) {
    QTemporaryDir dir;
    QFile blocker(dir.path() + "/not-a-folder");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const CRegEditClass store(blocker.fileName() + "/Zentrix2.ini");

    EXPECT_EQ(store.WriteDword(kKey, "RawdataMax", 1), 1);
    EXPECT_EQ(store.WriteString(kKey, "Note", "x"), 1);  // no line for a string
    EXPECT_THAT(TraceLines(), ElementsAre("创建注册表失败"));
}

// An unclosed section header makes the reader report a format error; the values it could read
// stay readable and writing still works.
TEST_F(CRegEditClassTest, FileWithAFormatErrorIsStillReadAndWritten) {
    WriteRaw("[Software\nZentrx2\\ScreenThreshold\\RawdataMax=123\n");

    // The write goes through despite the format error, and the value read before the error stays
    // readable next to the new one.
    EXPECT_EQ(Store().WriteDword(kKey, "RawdataMin", 5), 0);
    std::int32_t value = 0;
    EXPECT_EQ(Store().ReadDword(kKey, "RawdataMax", value), 0);
    EXPECT_EQ(value, 123);
    EXPECT_EQ(Store().ReadDword(kKey, "RawdataMin", value), 0);
    EXPECT_EQ(value, 5);
    EXPECT_THAT(TraceLines(), IsEmpty());
}

struct DwordText {
    const char* stored;
    std::optional<std::int32_t> read;  // nullopt: the read fails
};

void PrintTo(const DwordText& t, std::ostream* os) {
    *os << '"' << t.stored << '"';
}

class DwordTextTest : public SettingsStoreFixture, public ::testing::WithParamInterface<DwordText> {};

// Only decimal text is read. Values from 2^31 to 2^32 - 1 wrap to negative: "4294967295" reads -1
// and "2147483648" reads INT32_MIN. Text outside -2^31..2^32 - 1, hex, fractions, empty text and a
// comma fail, leave 4242 in place and trace the KEY line.
TEST_P(DwordTextTest, OnlyDecimalIntegersOfThirtyTwoBitsRead) {
    WriteRaw(QByteArray("[Software]\nZentrx2\\ScreenThreshold\\RawdataMax=") + GetParam().stored + "\n");
    std::int32_t value = 4242;
    const int result = Store().ReadDword(kKey, "RawdataMax", value);
    if (GetParam().read) {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(value, *GetParam().read);
        EXPECT_THAT(TraceLines(), IsEmpty());
    } else {
        EXPECT_EQ(result, 1);
        EXPECT_EQ(value, 4242);
        EXPECT_THAT(TraceLines(), ElementsAre("读取注册表中KEY 失败"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DwordTextTest,
    ::testing::Values(DwordText{"0", 0}, DwordText{"32768", 0x8000}, DwordText{"-1", -1},
                      DwordText{"4294967295", -1},
                      DwordText{"2147483648", std::numeric_limits<std::int32_t>::min()},
                      DwordText{"-2147483648", std::numeric_limits<std::int32_t>::min()},
                      DwordText{"abc", std::nullopt}, DwordText{"4294967296", std::nullopt},
                      DwordText{"-2147483649", std::nullopt}, DwordText{"1.5", std::nullopt},
                      DwordText{"0x10", std::nullopt}, DwordText{"", std::nullopt},
                      DwordText{"1,2", std::nullopt}),
    [](const ::testing::TestParamInfo<DwordText>& row) { return NameFromText(row.param.stored); });

// QSettings parses an unquoted comma value as a list; ReadString joins its items with ", ", so "a,
// b,c" reads as "a, b, c".
TEST_F(CRegEditClassTest, UnquotedCommasOfAHandEditedTextAreKept) {
    WriteRaw("[Software]\nZentrx2\\ScreenThreshold\\Note=a, b,c\n");
    std::string text;
    EXPECT_EQ(Store().ReadString(kKey, "Note", text, 255), 0);
    EXPECT_EQ(text, "a, b, c");
}

// ---- the store file itself: full disks, folders, rewrites ------------------------------------

class RecordingListener : public SettingsStoreListener {
  public:
    // Every member access holds the mutex, so the listener can be called and inspected from
    // different threads.
    void StoreFailed(const SettingsStoreFailure& failure) override {
        std::lock_guard lock(mutex_);
        failures_.push_back(failure);
    }
    void StoreWorksAgain() override {
        std::lock_guard lock(mutex_);
        ++worksAgain_;
    }
    std::vector<SettingsStoreFailure> Failures() const {
        std::lock_guard lock(mutex_);
        return failures_;
    }
    int WorksAgain() const {
        std::lock_guard lock(mutex_);
        return worksAgain_;
    }

  private:
    // Mutable so the const getters can lock it.
    mutable std::mutex mutex_;
    std::vector<SettingsStoreFailure> failures_;
    int worksAgain_ = 0;
};

using Access = SettingsStoreFailure::Access;

// What QSettings reads from the file as it is now (through a copy it has never seen, so no
// cached values stand in for the file).
QMap<QString, QVariant> ValuesOnDisk(const QString& file) {
    // The copy lives in a new temporary folder, so QSettings parses the current bytes instead of a
    // cached result. The values are copied out before the folder is removed on return.
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.ini"));
    QFile::copy(file, copy);
    QSettings settings(copy, QSettings::IniFormat);
    QMap<QString, QVariant> values;
    for (const QString& key : settings.allKeys()) values.insert(key, settings.value(key));
    return values;
}

// The records fill the disk; the next CounterNum write must not cost the operator the other 33
// settings. Told once, however many writes fail; told again when writing works.
TEST_F(CRegEditClassTest, FullDiskKeepsEveryStoredSettingAndIsToldOnce) {
    // A 32 KiB private tmpfs, filled by a 64 KiB file, makes the next write of the store hit a
    // full disk. The test skips where the mount cannot be made.
    PrivateTmpfs disk(32 * 1024);
    if (!disk.Mounted()) GTEST_SKIP() << disk.SkipReason();
    CRegEditClass store(disk.Path() + QStringLiteral("/Zentrix2/Zentrix2.ini"));
    RecordingListener listener;
    store.SetListener(&listener);
    // Loading leaves a store file behind, whose bytes the test keeps to compare after the failed
    // writes.
    LoadStationSettings(store);
    QFile stored(store.StoreFile());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QByteArray before = stored.readAll();
    stored.close();
    const std::filesystem::path filler = disk.Path().toStdString() + "/records.csv";
    { std::ofstream(filler) << std::string(64 * 1024, 'x'); }
    ClearTrace();

    // Both writes fail and trace, but the file keeps its earlier bytes, and the listener records
    // one write failure with the system's reason.
    EXPECT_EQ(store.WriteDword(kCounterKey, "CounterNum", 1), 1);
    EXPECT_EQ(store.WriteDword(kCounterKey, "CounterNum", 2), 1);

    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), before);
    stored.close();
    EXPECT_THAT(TraceLines(), ElementsAre("创建注册表失败", "创建注册表失败"));
    EXPECT_EQ(listener.Failures(),
              (std::vector<SettingsStoreFailure>{
                  {Access::Write, store.StoreFile().toStdString(), "No space left on device"}}));
    // The unchanged file still loads as the defaults. After the filler is removed, the next write
    // succeeds, the listener hears that writing works again, and only CounterNum differs from the
    // defaults.
    EXPECT_EQ(LoadStationSettings(store), StationSettings{});

    std::filesystem::remove(filler);
    EXPECT_EQ(store.WriteDword(kCounterKey, "CounterNum", 3), 0);
    EXPECT_EQ(listener.WorksAgain(), 1);
    StationSettings expected;
    expected.scanner.CounterNum = 3;
    EXPECT_EQ(LoadStationSettings(store), expected);
}

// The same without a tmpfs: a file size limit cuts the write short half-way through the file.
TEST_F(CRegEditClassTest, WriteCutShortKeepsTheOldFile) {
    RecordingListener listener;
    CRegEditClass store(File());
    store.SetListener(&listener);
    LoadStationSettings(store);
    const QByteArray before = ReadRaw();
    ClearTrace();
    {
        // Limiting file size to half the current file cuts the rewrite short. The write fails with
        // "File too large", the old bytes remain, and no temporary or hidden file is left in the
        // folder.
        FileSizeLimit limit(static_cast<std::size_t>(before.size() / 2));
        EXPECT_EQ(store.WriteDword(kCounterKey, "CounterNum", 1), 1);
    }
    EXPECT_EQ(ReadRaw(), before);
    EXPECT_THAT(TraceLines(), ElementsAre("创建注册表失败"));
    ASSERT_EQ(listener.Failures().size(), 1u);
    EXPECT_EQ(listener.Failures()[0].reason, "File too large");
    EXPECT_EQ(QDir(QFileInfo(File()).path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"Zentrix2.ini"});
}

// Zentrix2.ini is a folder: nothing can be read or written. The station runs on its defaults,
// and the listener hears it once for reading and once for writing, not once per value.
TEST_F(CRegEditClassTest, StoreThatIsAFolderIsToldOnceForReadingAndOnceForWriting) {
    // A folder is created at the store's path, so every read and write of the store fails.
    ASSERT_TRUE(QDir().mkpath(File()));
    RecordingListener listener;
    CRegEditClass store(File());
    store.SetListener(&listener);

    // Loading returns the defaults while its reads and writes fail. The listener gets exactly one
    // read and one write failure, and the write message joins a prefix, the path, a newline and
    // the reason.
    EXPECT_EQ(LoadStationSettings(store), StationSettings{});

    const std::string path = File().toStdString();
    EXPECT_EQ(listener.Failures(),
              (std::vector<SettingsStoreFailure>{{Access::Read, path, "Is a directory"},
                                                 {Access::Write, path, "Is a directory"}}));
    EXPECT_EQ(listener.Failures()[1].Message(), "设置无法保存：" + path + "\nIs a directory");
    EXPECT_THAT(TraceLines(), Contains("打开注册表失败"));
    EXPECT_THAT(TraceLines(), Contains("创建注册表失败"));
    EXPECT_TRUE(QFileInfo(File()).isDir());
    EXPECT_EQ(listener.WorksAgain(), 0);
}

// QSettings caches parsed files and recognises a changed file by its size and modification
// time; a value of the same length written within one clock tick must still be read back.
TEST_F(CRegEditClassTest, EveryReadSeesTheWriteBeforeIt) {
    // Alternating 40 and 41 keeps the file the same size, and back-to-back writes can share a
    // modification time. A read that trusted a cached parse would see the previous value.
    for (int i = 0; i < 300; ++i) {
        const std::int32_t written = 40 + i % 2;
        ASSERT_EQ(Store().WriteDword(kCounterKey, "CounterNum", written), 0);
        std::int32_t read = 0;
        ASSERT_EQ(Store().ReadDword(kCounterKey, "CounterNum", read), 0);
        ASSERT_EQ(read, written) << "write " << i;
    }
}

TEST_F(CRegEditClassTest, WritesFromSeveralThreadsKeepEveryValue) {
    // Four threads each write 15 differently named values through the store at once. Afterwards
    // every one of the 60 must read back with its own number.
    constexpr int kThreads = 4;
    constexpr int kValues = 15;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([this, t] {
            for (int v = 0; v < kValues; ++v)
                Store().WriteDword(kKey, "T" + std::to_string(t) + "V" + std::to_string(v), t * 100 + v);
        });
    }
    for (std::thread& writer : writers) writer.join();
    for (int t = 0; t < kThreads; ++t) {
        for (int v = 0; v < kValues; ++v) {
            std::int32_t value = -1;
            EXPECT_EQ(Store().ReadDword(kKey, "T" + std::to_string(t) + "V" + std::to_string(v), value), 0);
            EXPECT_EQ(value, t * 100 + v);
        }
    }
}

// Two stations (or a station and a bench tool) saving into one store at once: each write reads
// the whole file and replaces it, so without a lock across processes one loses the other's value.
TEST_F(CRegEditClassTest, WritesFromSeveralProcessesKeepEveryValue) {
    // Two forked children each write 60 values. A child exits with 1 if any write failed, and
    // _exit skips the exit handlers and destructors inherited from the test process. The parent
    // counts values missing or wrong after both finish.
    constexpr int kProcesses = 2;
    constexpr int kValues = 60;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int failures = 0;
            for (int v = 0; v < kValues; ++v)
                failures += Store().WriteDword(kKey, "P" + std::to_string(p) + "V" + std::to_string(v), p * 100 + v);
            ::_exit(failures == 0 ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    int lost = 0;
    for (int p = 0; p < kProcesses; ++p) {
        for (int v = 0; v < kValues; ++v) {
            std::int32_t value = -1;
            if (Store().ReadDword(kKey, "P" + std::to_string(p) + "V" + std::to_string(v), value) != 0 ||
                value != p * 100 + v)
                ++lost;
        }
    }
    EXPECT_EQ(lost, 0);
}

// A hand-edited file with values the station never writes: a rewrite keeps every one of them.
TEST_F(CRegEditClassTest, ValuesTheStationDoesNotKnowAreKept) {
    // The file holds a top-level General value, a quoted list, a byte array and a quoted string
    // with spaces: five values the store does not write itself. After one write, the file must
    // hold all five plus RawdataMin, which QSettings reads back from an INI file as the string
    // "5".
    WriteRaw(
        "[General]\ntop=1\n\n[Other]\nlist=a, b, \"c,d\"\nbytes=@ByteArray(\\0\\xff)\n\n"
        "[Software]\nZentrx2\\Note=\" spaced \"\nZentrx2\\ScreenThreshold\\RawdataMax=123\n");
    const QMap<QString, QVariant> before = ValuesOnDisk(File());
    ASSERT_EQ(before.size(), 5);

    ASSERT_EQ(Store().WriteDword(kKey, "RawdataMin", 5), 0);

    QMap<QString, QVariant> expected = before;
    expected.insert("Software/Zentrx2/ScreenThreshold/RawdataMin", QString("5"));
    EXPECT_EQ(ValuesOnDisk(File()), expected);
}

}  // namespace
}  // namespace zx::test
