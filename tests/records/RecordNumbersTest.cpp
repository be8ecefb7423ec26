// Record numbers are never used twice: reserved on the disk before the record is written, never
// below a number the record folder already carries, never going back when settings are applied
// again, and one station at a time on a record folder.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QString>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "RecordTestSupport.h"
#include "params/PrivateTmpfs.h"
#include "grid/ColorGrid.h"
#include "params/CRegEditClass.h"
#include "params/StationSettingsKeys.h"
#include "records/FileAppend.h"
#include "records/RecordFolderClaim.h"
#include "records/RecordLog.h"
#include "records/RecordedNumbers.h"

namespace zx::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

const std::string kCounterLabel = "[\xB2\xE2\xCA\xD4\xBC\xC6\xCA\xFD\xD0\xF2\xC1\xD0]";  // [测试计数序列]

// A record file as the station writes it, carrying `number`.
std::string RecordCarrying(int number) {
    return "\r\n" + kCounterLabel + "\r\n" + std::to_string(number) + "\r\n" + std::string(88, '-') + "\r\n";
}

class RecordNumbersTest : public ::testing::Test {
  protected:
    RecordNumbersTest() { JudgeOnePassingNode(grid); }

    // A station's log on `records` whose store holds CounterNum `stored`, started as the station
    // starts: folder first, then the loaded settings.
    std::unique_ptr<RecordLog> Start(std::int32_t stored, const CRegEditClass& withStore) {
        auto log = std::make_unique<RecordLog>(grid, withStore, tone, &events);
        log->SetClock([] { return LocalTime{2024, 1, 31, 8, 5, 9}; });
        log->SetBaseFolder(records);
        ScannerSettings settings;
        settings.FilenameFormatString = pattern;
        settings.FileRecoderType = fileMode;
        settings.CounterNum = stored;
        log->ApplySettings(settings);
        return log;
    }
    std::unique_ptr<RecordLog> Start(std::int32_t stored) { return Start(stored, store); }

    // The counter the last "record" event carried.
    int LastRecorded() const { return events.Named("record").back()["counter"].get<int>(); }

    TempFolder folder;
    std::filesystem::path records = folder.path() / "records";
    CRegEditClass store{QString::fromStdString((folder.path() / "store" / "Zentrix2.ini").string())};
    std::string pattern = "{测试计数}.{产品型号} 时间{测试时间} 结果{测试结果}";
    std::int32_t fileMode = RecordLog::kNamedFiles;
    grid::CColorGrid grid;
    CountingTone tone;
    RecordingEvents events;
};

// What a kill, a lost or stale settings store leaves behind, and the number the next record
// must carry.
struct LeftBehindCase {
    const char* name;
    std::int32_t fileMode;
    const char* pattern;
    std::function<void(const std::filesystem::path& records)> leave;
    std::int32_t stored;  // CounterNum as the store gives it
    int next;
};

void PrintTo(const LeftBehindCase& c, std::ostream* os) {
    *os << c.name;
}

class LeftBehind : public RecordNumbersTest, public ::testing::WithParamInterface<LeftBehindCase> {};

TEST_P(LeftBehind, TheNextRecordTakesANumberAboveIt) {
    const LeftBehindCase& c = GetParam();
    fileMode = c.fileMode;
    pattern = c.pattern;
    std::filesystem::create_directories(records / "TestLog");
    c.leave(records);
    const auto log = Start(c.stored);
    log->RequestRecord("", 0);
    ASSERT_EQ(events.Named("record").size(), 1u);
    EXPECT_EQ(LastRecorded(), c.next);
    std::int32_t stored = -1;
    EXPECT_EQ(store.ReadDword(kCounterKey, "CounterNum", stored), 0);
    EXPECT_EQ(stored, c.next + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, LeftBehind,
    ::testing::Values(
        // Killed after the record was written, before the counter was stored.
        LeftBehindCase{"NamedRecordAboveTheStoredCounter", RecordLog::kNamedFiles,
                       "{测试计数}.{产品型号} 时间{测试时间} 结果{测试结果}",
                       [](const auto& r) {
                           WriteBytes(r / "TestLog" / "5.RU-VIR888 时间20240131-080500 结果PASS.csv", RecordCarrying(5));
                       },
                       5, 6},
        LeftBehindCase{"CounterInTheMiddleOfTheName", RecordLog::kNamedFiles, "SN_{扫描枪数据}_{测试计数}_{测试结果}",
                       [](const auto& r) {
                           WriteBytes(r / "TestLog" / "SN_A7_12_PASS.csv", RecordCarrying(12));
                           WriteBytes(r / "TestLog" / "SN_B9_3_FAIL.csv", RecordCarrying(3));
                           WriteBytes(r / "TestLog" / "unrelated 99.csv", "x");
                       },
                       0, 13},
        LeftBehindCase{"LastRecordOfTheNewestDailyFile", RecordLog::kDailyFile, "",
                       [](const auto& r) {
                           std::filesystem::create_directories(r / "20240130");
                           WriteBytes(r / "20240130" / "20240130log.csv", RecordCarrying(40) + RecordCarrying(41));
                           std::filesystem::create_directories(r / "20240131");
                           WriteBytes(r / "20240131" / "20240131log.csv",
                                      RecordCarrying(42) + RecordCarrying(43) + "\r\n" + kCounterLabel + "\r\n");
                       },
                       7, 44},
        // A reservation whose record never came (killed in between): the number stays unused.
        LeftBehindCase{"ReservedNumberOfTheFolder", RecordLog::kNamedFiles, "fixed",
                       [](const auto& r) {
                           RecordFolderClaim claim;
                           ASSERT_FALSE(claim.Claim(r));
                           ASSERT_FALSE(claim.Reserve(27));
                       },
                       3, 27},
        LeftBehindCase{"StoredCounterAboveEverything", RecordLog::kNamedFiles, "{测试计数}",
                       [](const auto& r) { WriteBytes(r / "TestLog" / "4.csv", RecordCarrying(4)); }, 100, 100}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(RecordNumbersTest, ANumberIsReservedInTheFolderBeforeItsRecordIsWritten) {
    pattern = "fixed";
    const auto log = Start(0);
    // The record cannot be written (its name is taken by a folder); its number is spent anyway.
    std::filesystem::create_directories(records / "TestLog" / "fixed.csv");
    log->RequestRecord("", 0);
    ASSERT_EQ(events.Named("error").size(), 1u);
    RecordFolderClaim probe;
    EXPECT_EQ(probe.Claim(records), std::errc::resource_unavailable_try_again);
    std::filesystem::remove(records / "TestLog" / "fixed.csv");
    log->RequestRecord("", 0);
    EXPECT_EQ(LastRecorded(), 1);
}

// A store that cannot be written keeps an old CounterNum: each reload (a reconnection, the
// settings dialog) and each restart hands it out again.
TEST_F(RecordNumbersTest, AStoreThatCannotBeWrittenNeverTurnsTheNumbersBack) {
    pattern = "{测试计数}";
    const std::filesystem::path unwritable = folder.path() / "store-folder-is-a-file";
    WriteBytes(unwritable, "x");
    const CRegEditClass broken(QString::fromStdString((unwritable / "Zentrix2.ini").string()));
    {
        const auto log = Start(7, broken);
        for (int i = 0; i < 3; ++i) log->RequestRecord("", 0);
        EXPECT_EQ(LastRecorded(), 9);
        ScannerSettings reloaded = log->Settings();
        reloaded.CounterNum = 7;  // what the store still says at the next connection
        log->ApplySettings(reloaded);
        log->RequestRecord("", 0);
        EXPECT_EQ(LastRecorded(), 10);
    }
    const auto restarted = Start(7, broken);
    restarted->RequestRecord("", 0);
    EXPECT_EQ(LastRecorded(), 11);
    EXPECT_THAT(RecordFilesBelow(records / "TestLog"),
                ElementsAre("10.csv", "11.csv", "7.csv", "8.csv", "9.csv"));
}

TEST_F(RecordNumbersTest, ASecondStationOnTheFolderIsToldAndWritesNothingUntilTheFirstEnds) {
    pattern = "{测试计数}";
    auto first = Start(0);
    first->RequestRecord("", 0);

    const CRegEditClass otherStore(QString::fromStdString((folder.path() / "other" / "Zentrix2.ini").string()));
    RecordingEvents secondEvents;
    RecordLog second(grid, otherStore, tone, &secondEvents);
    second.SetBaseFolder(records);
    ASSERT_EQ(secondEvents.Named("error").size(), 1u);
    EXPECT_THAT(secondEvents.Named("error")[0]["message"].get<std::string>(), HasSubstr("另一个测试站"));
    second.ApplySettings(first->Settings());
    second.RequestRecord("", 0);
    EXPECT_TRUE(secondEvents.Named("record").empty());
    EXPECT_EQ(secondEvents.Named("error").size(), 2u);
    EXPECT_THAT(RecordFilesBelow(records / "TestLog"), ElementsAre("0.csv"));

    first->RequestRecord("", 0);
    first.reset();
    second.RequestRecord("", 0);
    ASSERT_EQ(secondEvents.Named("record").size(), 1u);
    EXPECT_EQ(secondEvents.Named("record")[0]["counter"], 2);
}

// A record that cannot be written on a full disk leaves nothing that looks like one: no empty
// file whose name states a result, no temporary file.
TEST_F(RecordNumbersTest, AFailedNewRecordOnAFullDiskLeavesNothingBehind) {
    PrivateTmpfs disk(64 * 1024);
    if (!disk.Mounted()) GTEST_SKIP() << disk.SkipReason();
    records = std::filesystem::path(disk.Path().toStdString()) / "records";
    const auto log = Start(5);
    std::filesystem::create_directories(records / "TestLog");
    {
        std::ofstream filler(records / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        for (int i = 0; i < 64 && filler; ++i) filler << block << std::flush;
    }
    log->RequestRecord("", 0);
    ASSERT_EQ(events.Named("error").size(), 1u);
    EXPECT_EQ(events.Named("error")[0]["reason"], std::generic_category().message(ENOSPC));
    EXPECT_THAT(RecordFilesBelow(records), ElementsAre("filler"));

    // Space again: the next record is written with the next number (the failed one's is spent).
    std::filesystem::remove(records / "filler");
    log->RequestRecord("", 0);
    EXPECT_EQ(LastRecorded(), 6);
    EXPECT_THAT(RecordFilesBelow(records / "TestLog"),
                ElementsAre("6.RU-VIR888 时间20240131-080509 结果PASS.csv"));
}

}  // namespace
}  // namespace zx::test
