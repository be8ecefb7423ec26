// The record log against real files: the bytes of a record, the filters, the file modes, the
// counter in the settings store, unwritable folders and records sent from several threads.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <functional>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "RecordTestSupport.h"
#include "grid/ColorGrid.h"
#include "params/CRegEditClass.h"
#include "params/StationSettingsKeys.h"
#include "records/RecordLog.h"

namespace zx::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The labels and texts of a record in GBK, as the files hold them.
const std::string kCounterLabel = "[\xB2\xE2\xCA\xD4\xBC\xC6\xCA\xFD\xD0\xF2\xC1\xD0]";  // [测试计数序列]
const std::string kModelLabel = "[\xB2\xE2\xCA\xD4\xB2\xFA\xC6\xB7\xD0\xCD\xBA\xC5]";  // [测试产品型号]
const std::string kScannerLabel = "[\xC9\xA8\xC3\xE8\xC7\xB9\xCA\xFD\xBE\xDD]";        // [扫描枪数据]
const std::string kResultLabel = "[\xB2\xE2\xCA\xD4\xBD\xE1\xB9\xFB]";                 // [测试结果]
const std::string kSummaryLabel = "[\xB2\xE2\xCA\xD4\xBC\xF2\xB1\xA8]";                // [测试简报]
const std::string kRawLabel =
    "[\xB2\xE2\xCA\xD4\xD4\xAD\xCA\xBC\xB2\xC9\xD1\xF9\xCA\xFD\xBE\xDD]";     // [测试原始采样数据]
const std::string kTimeLabel = "[\xB2\xE2\xCA\xD4\xCA\xB1\xBC\xE4]";          // [测试时间]
const std::string kInfoLabel = "[\xD7\xD4\xB6\xA8\xD2\xE5\xD0\xC5\xCF\xA2]";  // [自定义信息]
const std::string kThresholdSummary =
    "\xB2\xE2\xCA\xD4\xC4\xA3\xCA\xBD\xCE\xAA\xC9\xCF\xCF\xC2\xCF\xDE\xC4\xA3\xCA\xBD ";  // 测试模式为上下限模式
const std::string kRecordTime =
    "2024\xC4\xEA"
    "01\xD4\xC2"
    "31\xC8\xD5 08\xCA\xB1"
    "05\xB7\xD6"
    "09\xC3\xEB";                                                  // 2024年01月31日 08时05分09秒
const std::string kOperator = "\xB2\xD9\xD7\xF7\xD4\xB1\xA3\xBA";  // 操作员：
// Each record ends with this line of 88 dashes and a CRLF; the thread test splits the file on it.
const std::string kDashes(88, '-');

// The clock's fixed reading: file names show it as "20240131-080509", the record text as
// kRecordTime.
constexpr LocalTime kTime{2024, 1, 31, 8, 5, 9};

// Default settings with an additional information of two lines.
ScannerSettings TestSettings() {
    ScannerSettings s;
    // The CRLF in this text comes out as "\r\r\n" in the files: its CR stays and its LF becomes
    // CRLF.
    s.AdditionalInfo = "操作员：Li\r\nLine 233";
    return s;
}

// Members are built in declaration order, so the folder, store, grid, tone and event sink exist
// before `log`, which is declared last and is given all of them.
class RecordLogTest : public ::testing::Test {
  protected:
    // A 2 by 2 grid judged against bounds 19000 and 28000: readings 23000 and 23001 pass, 30000
    // and 30001 fail.
    RecordLogTest() {
        grid.SetSize(2, 2);
        grid.SetTestMode(grid::TM_THRESHOLD);
        grid.SetPanelThresholds(19000, 28000);
        log.SetBaseFolder(records);
        // The clock returns the member `now`, so a test moves to another day just by assigning it.
        log.SetClock([this] { return now; });
        log.ApplySettings(TestSettings());
    }

    // A judged frame: 'P' passes, 'F' fails (the grid's raw data follows `reading`).
    void Judge(char verdict, std::int32_t reading = 23000) {
        grid.ChangeCheckMask(grid::CHK_ALL, 0);
        grid.ChangeResultFlags(grid::RF_ACTIVE, 0);
        grid::IntMatrix frame = grid::MakeIntMatrix(2, 2);
        // Fills all four cells through the flat storage, then the last cell gets one more, so raw
        // data shows "23000,23001" on its second line.
        std::fill_n(frame.data(), frame.num_elements(), verdict == 'F' ? 30000 : reading);
        frame[1][1] = verdict == 'F' ? 30001 : reading + 1;
        grid.EvaluateFrame(frame);
        grid.UpdateVerdict();
        // An ASSERT here ends only this helper; the calling test goes on after a fatal failure.
        ASSERT_EQ(grid.GetVerdict(), verdict == 'F' ? "FAIL" : "PASS");
    }

    // Reads the log's current settings, edits them and applies the whole set, so a test changes
    // only the fields it names.
    void Change(const std::function<void(ScannerSettings&)>& edit) {
        ScannerSettings s = log.Settings();
        edit(s);
        log.ApplySettings(s);
    }

    std::filesystem::path Named(const std::string& name) const {
        // Named-file mode puts records under the "TestLog" folder of the base folder, with ".csv"
        // added.
        return records / "TestLog" / (name + ".csv");
    }

    TempFolder folder;
    std::filesystem::path records = folder.path() / "records";
    // The settings store lives in the temporary folder, so a stored counter starts fresh in every
    // test.
    CRegEditClass store{QString::fromStdString((folder.path() / "store" / "Zentrix2.ini").string())};
    grid::CColorGrid grid;
    CountingTone tone;
    RecordingEvents events;
    LocalTime now = kTime;
    RecordLog log{grid, store, tone, &events};
};

TEST_F(RecordLogTest, DefaultRecordWithoutRawDataByteForByte) {
    // Raw data is off here, so the expected text runs from the counter to the additional
    // information with no raw section.
    Change([](ScannerSettings& s) { s.TestRawdata = 0; });
    Judge('P');
    // The trigger passed here comes back unchanged in the record event.
    log.RequestRecord("", kPlacementTrigger);

    // The default name pattern "{测试计数}.{产品型号} 时间{测试时间} 结果{测试结果}".
    const auto path = Named("0.RU-VIR888 时间20240131-080509 结果PASS");
    // Each section is a label line and a value line; a record starts with an empty line and ends
    // with the dash line, and the empty scanner code gives an empty value line.
    EXPECT_EQ(ReadBytes(path), "\r\n" + kCounterLabel + "\r\n0\r\n" + kModelLabel + "\r\nRU-VIR888\r\n" +
                                   kScannerLabel + "\r\n\r\n" + kResultLabel + "\r\nPASS\r\n" +
                                   kSummaryLabel + "\r\n" + kThresholdSummary + "\r\n" + kTimeLabel + "\r\n" +
                                   kRecordTime + "\r\n" + kInfoLabel + "\r\n" + kOperator +
                                   "Li\r\r\nLine 233\r\n" + kDashes + "\r\n");
    // One tone and one record event for the one written record.
    EXPECT_EQ(tone.count, 1);
    ASSERT_EQ(events.Named("record").size(), 1u);
    EXPECT_EQ(events.Named("record")[0], (nlohmann::json{{"event", "record"},
                                                         {"path", path.string()},
                                                         {"counter", 0},
                                                         {"verdict", "PASS"},
                                                         {"scanner", ""},
                                                         {"trigger", kPlacementTrigger}}));
}

TEST_F(RecordLogTest, ScannerCodeLosesItsLineBreaksInTextAndName) {
    Change([](ScannerSettings& s) {
        s.FilenameFormatString = "{扫描枪数据}";
        // The chained assignment turns off every section but the scanner code, so the file holds
        // that section alone.
        s.CounterEnable = s.ProductModelEnable = s.TestResult = s.TestResultSummer = s.TestRawdata =
            s.TestTime = s.AdditionalInfoEnable = 0;
    });
    Judge('P');
    // The CRLFs of the code are dropped both in the record text and in the file name "A1B2".
    log.RequestRecord("A1\r\nB2\r\n", 0);
    EXPECT_EQ(ReadBytes(Named("A1B2")), "\r\n" + kScannerLabel + "\r\nA1B2\r\n" + kDashes + "\r\n");
    EXPECT_EQ(events.Named("record").at(0)["scanner"], "A1B2");
}

// A COM scanner on a Chinese station sends GBK; a 2D code may be hundreds of characters long.
// Either way the record keeps every byte as received, and the file name still fits.
struct ScannedCodeCase {
    const char* name;
    // Bytes as the scanner sent them, possibly GBK or no text at all.
    std::string received;
    std::string pattern;
    // The scanner field expected in the record event, in UTF-8.
    std::string scannerField;  // of the record event (UTF-8)
};

void PrintTo(const ScannedCodeCase& c, std::ostream* os) {
    *os << c.name;
}

std::string Repeated(const std::string& part, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += part;
    return text;
}

class ScannedCodes : public RecordLogTest, public ::testing::WithParamInterface<ScannedCodeCase> {};

TEST_P(ScannedCodes, AreRecordedByteForByte) {
    const ScannedCodeCase& c = GetParam();
    Change([&c](ScannerSettings& s) {
        s.FilenameFormatString = c.pattern;
        s.CounterEnable = s.ProductModelEnable = s.TestResult = s.TestResultSummer = s.TestRawdata =
            s.TestTime = s.AdditionalInfoEnable = 0;
    });
    Judge('P');
    log.RequestRecord(c.received, 0);
    // Streaming the first error's dump only runs when the assertion fails, that is when the list
    // is not empty.
    ASSERT_TRUE(events.Named("error").empty()) << events.Named("error")[0].dump();
    const auto recorded = events.Named("record");
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0]["scanner"], c.scannerField);
    // The path comes from the event, so long or converted names need not be predicted here.
    const std::filesystem::path path = recorded[0]["path"].get<std::string>();
    EXPECT_LE(path.filename().string().size(), 255u);
    // The file keeps the received bytes even where the event differs: in BytesThatAreNoText it
    // holds every byte while the event carries only "-7".
    EXPECT_EQ(ReadBytes(path), "\r\n" + kScannerLabel + "\r\n" + c.received + "\r\n" + kDashes + "\r\n");
    // The one written record advanced the counter from 0 to 1.
    EXPECT_EQ(log.Settings().CounterNum, 1);
}

// "code" has no placeholder, so that row's file name is fixed whatever bytes arrive.
INSTANTIATE_TEST_SUITE_P(
    Scanners, ScannedCodes,
    ::testing::Values(ScannedCodeCase{"GbkFromAComPort", "\xB2\xE2\xCA\xD4-GBK", "{扫描枪数据}", "测试-GBK"},
                      ScannedCodeCase{"BytesThatAreNoText", "\x81\xFF-7", "code", "-7"},
                      ScannedCodeCase{"Long2dCode", std::string(300, 'Q'), "{测试计数}_{扫描枪数据}", std::string(300, 'Q')},
                      ScannedCodeCase{"LongGbkCode", Repeated("\xB2\xE2", 150), "{测试计数}_{扫描枪数据}",
                                      Repeated("测", 150)}),
    [](const auto& param) { return std::string(param.param.name); });

// A product taken away while its verdict still flipped is recorded as FAIL, whatever the grid
// showed at that moment, and the FAIL filter decides whether it is written at all.
TEST_F(RecordLogTest, AnUnsettledPlacementIsAFailRecordMarkedUnsettled) {
    Change([](ScannerSettings& s) {
        s.FilenameFormatString = "{测试计数} {测试结果}";
        s.ProductModelEnable = s.ScannerResult = s.TestResultSummer = s.TestRawdata = s.TestTime =
            s.AdditionalInfoEnable = 0;
    });
    Judge('P');
    // The grid shows PASS, yet nothing is written: the unsettled placement is treated as FAIL,
    // which the default filters leave out.
    log.RequestRecord("", kUnsettledPlacementTrigger);  // only PASS is recorded by default
    EXPECT_TRUE(events.Named("record").empty());
    EXPECT_EQ(tone.count, 0);

    // With the FAIL filter on, the same request is now written.
    Change([](ScannerSettings& s) { s.TestResultOnlyFail = 1; });
    log.RequestRecord("", kUnsettledPlacementTrigger);
    ASSERT_EQ(events.Named("record").size(), 1u);
    // The event reports the plain placement trigger and adds "settled": false; the counter is
    // still 0 since the first request wrote nothing.
    EXPECT_EQ(events.Named("record")[0], (nlohmann::json{{"event", "record"},
                                                         {"path", Named("0 FAIL").string()},
                                                         {"counter", 0},
                                                         {"verdict", "FAIL"},
                                                         {"scanner", ""},
                                                         {"trigger", kPlacementTrigger},
                                                         {"settled", false}}));
    // Only the counter and result sections are on, and the result is FAIL although the grid shows
    // PASS.
    EXPECT_EQ(ReadBytes(Named("0 FAIL")),
              "\r\n" + kCounterLabel + "\r\n0\r\n" + kResultLabel + "\r\nFAIL\r\n" + kDashes + "\r\n");
}

// What the records database receives: every written record with its judged frame, nothing for
// a record that could not be written or was filtered out.
class CollectingSink : public RecordRowSink {
  public:
    // Keeps the rows in the order the log submits them.
    void Submit(RecordRow row) override { rows.push_back(std::move(row)); }
    std::vector<RecordRow> rows;
};

TEST_F(RecordLogTest, AWrittenRecordGoesToTheSinkWithItsFrameAndWhyNodesFailed) {
    CollectingSink sink;
    // The sink pointer stays with the log until it is set to null at the end of this test.
    log.SetRowSink(&sink);
    Change([](ScannerSettings& s) { s.TestResultOnlyFail = 1; });
    Judge('F');  // 30000 everywhere, 30001 at X1/Y1: all above the upper threshold 28000
    // Any trigger value is accepted here; it is passed through to the row.
    log.RequestRecord("SN-1", 0x800);
    ASSERT_EQ(sink.rows.size(), 1u);
    const RecordRow& row = sink.rows[0];
    EXPECT_EQ(row.counter, 0);
    EXPECT_EQ(row.verdict, "FAIL");
    EXPECT_TRUE(row.settled);
    EXPECT_EQ(row.scanner, "SN-1");
    EXPECT_EQ(row.model, "RU-VIR888");
    // The row's local time is the clock's reading as "YYYY-MM-DD HH:MM:SS".
    EXPECT_EQ(row.localTime, "2024-01-31 08:05:09");
    EXPECT_EQ(row.testMode, grid::TM_THRESHOLD);
    EXPECT_EQ(row.xCount, 2);
    EXPECT_EQ(row.yCount, 2);
    // Readings in storage order of the frame, so the cell set to 30001 comes last.
    EXPECT_EQ(row.readings, (std::vector<std::int32_t>{30000, 30000, 30000, 30001}));
    // All four nodes failed as "high", listed with the first coordinate changing fastest.
    EXPECT_EQ(row.failures, (std::vector<NodeFailure>{{0, 0, "high"}, {1, 0, "high"}, {0, 1, "high"}, {1, 1, "high"}}));

    // The same frame sent as an unsettled placement gives a second row, marked unsettled and
    // carrying the plain placement trigger.
    log.RequestRecord("", kUnsettledPlacementTrigger);
    ASSERT_EQ(sink.rows.size(), 2u);
    EXPECT_FALSE(sink.rows[1].settled);
    EXPECT_EQ(sink.rows[1].trigger, kPlacementTrigger);

    Change([](ScannerSettings& s) { s.TestResultOnlyFail = 0; });  // filtered out: no record, no row
    // With the FAIL filter off, this FAIL frame is filtered out: no file and no row.
    log.RequestRecord("", 0);
    WriteBytes(folder.path() / "plain", "x");
    // A regular file named "plain" stands where a folder is needed, so the record cannot be
    // written.
    log.SetBaseFolder(folder.path() / "plain" / "records");  // cannot be written: no row
    Change([](ScannerSettings& s) { s.TestResultOnlyFail = 1; });
    log.RequestRecord("", 0);
    // The failed write is reported once as an error event and adds no row, so the sink still holds
    // two.
    EXPECT_EQ(events.Named("error").size(), 1u);
    EXPECT_EQ(sink.rows.size(), 2u);
    // The sink is a local of this test while the log outlives it, so the pointer is cleared before
    // the sink goes away.
    log.SetRowSink(nullptr);
}

TEST_F(RecordLogTest, RawDataIsFollowedByAnEmptyLine) {
    Change([](ScannerSettings& s) {
        s.FilenameFormatString = "raw";
        s.CounterEnable = s.ProductModelEnable = s.ScannerResult = s.TestResult = s.TestResultSummer =
            s.TestTime = s.AdditionalInfoEnable = 0;
    });
    Judge('P');
    log.RequestRecord("", 0);
    // Each grid row is written with its values separated by commas and a trailing space, and the
    // raw section ends with an empty line.
    EXPECT_EQ(ReadBytes(Named("raw")),
              "\r\n" + kRawLabel + "\r\n23000,23000 \r\n23000,23001 \r\n\r\n" + kDashes + "\r\n");
}

TEST_F(RecordLogTest, WithoutAScannerConnectionARecordCarriesTheTextsOfAnEarlierOne) {
    Change([](ScannerSettings& s) {
        s.FilenameFormatString = "{测试计数}";
        s.TestResultOnlyFail = 1;
        // Both verdicts pass the filters here, so the PASS and the FAIL record are both written.
        s.CounterEnable = s.ProductModelEnable = s.ScannerResult = s.TestTime = s.AdditionalInfoEnable = 0;
    });
    // The texts of the first, passing record: result, summary and raw data sections, the raw
    // section ending with its empty line.
    const std::string earlier = kResultLabel + "\r\nPASS\r\n" + kSummaryLabel + "\r\n" + kThresholdSummary +
                                "\r\n" + kRawLabel + "\r\n23000,23000 \r\n23000,23001 \r\n\r\n";
    Judge('P');
    log.RequestRecord("", 0);
    // Connection type 255 stands for no scanner connection, as the test names say.
    Change([](ScannerSettings& s) { s.ConnectType = 255; });
    Judge('F');
    log.RequestRecord("", 0);

    EXPECT_EQ(ReadBytes(Named("0")), "\r\n" + earlier + kDashes + "\r\n");
    // The FAIL record repeats the PASS texts word for word, while its event still carries the FAIL
    // verdict.
    EXPECT_EQ(ReadBytes(Named("1")), "\r\n" + earlier + kDashes + "\r\n");  // a FAIL recorded with PASS texts
    EXPECT_EQ(events.Named("record").at(1)["verdict"], "FAIL");
}

TEST_F(RecordLogTest, WithoutAScannerConnectionTheFirstRecordHasEmptyTexts) {
    Change([](ScannerSettings& s) {
        s.ConnectType = 255;
        s.FilenameFormatString = "{测试结果}none";
        s.CounterEnable = s.ProductModelEnable = s.ScannerResult = s.TestTime = s.AdditionalInfoEnable = 0;
    });
    Judge('P');
    log.RequestRecord("", 0);
    // The file name still takes the record's verdict.
    EXPECT_EQ(ReadBytes(Named("PASSnone")), "\r\n" + kResultLabel + "\r\n\r\n" + kSummaryLabel + "\r\n\r\n" +
                                                kRawLabel + "\r\n\r\n" + kDashes + "\r\n");
}

struct FilterCase {
    const char* name;
    char verdict;  // 'P', 'F' or '-' (no verdict)
    std::int32_t onlyPass;
    std::int32_t onlyFail;
    bool recorded;
};

void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.name;
}

class RecordFilters : public RecordLogTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(RecordFilters, DecideWhetherFileToneAndCounterHappen) {
    const FilterCase& c = GetParam();
    Change([&c](ScannerSettings& s) {
        s.TestResultOnlyPass = c.onlyPass;
        s.TestResultOnlyFail = c.onlyFail;
        s.FileRecoderType = RecordLog::kDailyFile;
    });
    // '-' sets flags for which UpdateVerdict returns an empty verdict, which no filter lets
    // through.
    if (c.verdict == '-') {
        grid.SetResultFlags(grid::RF_ACTIVE | grid::RF_SHORT_UNSHOWN);  // a short that cannot be shown
        ASSERT_EQ(grid.UpdateVerdict(), "");
    } else {
        Judge(c.verdict);
    }
    log.RequestRecord("", 0);

    // Daily-file mode is set, so a written record is the single file below the records folder.
    EXPECT_EQ(RecordFilesBelow(records).size(), c.recorded ? 1u : 0u);
    EXPECT_EQ(tone.count, c.recorded ? 1 : 0);
    // The tone and the counter advance only for a record that passes the filters.
    EXPECT_EQ(log.Settings().CounterNum, c.recorded ? 1 : 0);
}

// A verdict is written only when its own filter flag is on; both flags on still write nothing when
// there is no verdict.
INSTANTIATE_TEST_SUITE_P(Verdicts, RecordFilters,
                         ::testing::Values(FilterCase{"PassByDefault", 'P', 1, 0, true},
                                           FilterCase{"FailNotByDefault", 'F', 1, 0, false},
                                           FilterCase{"PassWithPassOff", 'P', 0, 1, false},
                                           FilterCase{"FailWithFailOn", 'F', 0, 1, true},
                                           FilterCase{"PassWithBoth", 'P', 1, 1, true},
                                           FilterCase{"FailWithBoth", 'F', 1, 1, true},
                                           FilterCase{"FailWithNeither", 'F', 0, 0, false},
                                           FilterCase{"NoVerdict", '-', 1, 1, false}),
                         [](const auto& param) { return std::string(param.param.name); });

// "{测试结果}" in the name pattern: always the verdict of the record being written, whatever its
// sections say and whatever texts an earlier record left behind.
struct NameResultCase {
    const char* name;
    std::int32_t connectType;
    std::int32_t resultSection;  // TestResult
    // The earlier record is written with the default sections, before the case's own settings are
    // applied.
    char earlier;                // 'P' or 'F': a record with every section on, before the case's
    char verdict;                // 'P' or 'F'
    const char* fileName;
};

void PrintTo(const NameResultCase& c, std::ostream* os) {
    *os << c.name;
}

class NameResult : public RecordLogTest, public ::testing::WithParamInterface<NameResultCase> {};

TEST_P(NameResult, IsTheVerdictOfTheRecord) {
    const NameResultCase& c = GetParam();
    Change([](ScannerSettings& s) {
        s.FilenameFormatString = "{测试计数} {测试结果}";
        // Both filters on, so the earlier and the case's record are written whatever their
        // verdicts.
        s.TestResultOnlyPass = s.TestResultOnlyFail = 1;
    });
    Judge(c.earlier);
    log.RequestRecord("", 0);
    // The earlier record took counter 0, so the case's record is numbered 1.
    const std::string earlierName = c.earlier == 'P' ? "0 PASS" : "0 FAIL";
    ASSERT_TRUE(std::filesystem::exists(Named(earlierName)));

    Change([&c](ScannerSettings& s) {
        // Only the second record runs with the case's connection type and result section.
        s.ConnectType = c.connectType;
        s.TestResult = c.resultSection;
    });
    Judge(c.verdict);
    log.RequestRecord("", 0);

    EXPECT_THAT(RecordFilesBelow(records / "TestLog"),
                ElementsAre(earlierName + ".csv", std::string(c.fileName) + ".csv"));
    ASSERT_EQ(events.Named("record").size(), 2u);
    EXPECT_EQ(events.Named("record")[1]["path"], Named(c.fileName).string());
}

INSTANTIATE_TEST_SUITE_P(
    Sections, NameResult,
    ::testing::Values(NameResultCase{"ResultSectionOnFail", 0, 1, 'P', 'F', "1 FAIL"},
                      NameResultCase{"ResultSectionOffPass", 0, 0, 'F', 'P', "1 PASS"},
                      NameResultCase{"ResultSectionOffFail", 0, 0, 'P', 'F', "1 FAIL"},
                      NameResultCase{"SerialScannerResultSectionOffFail", 1, 0, 'P', 'F', "1 FAIL"},
                      NameResultCase{"NoScannerConnectionPass", 255, 1, 'F', 'P', "1 PASS"},
                      NameResultCase{"NoScannerConnectionResultSectionOffFail", 255, 0, 'P', 'F', "1 FAIL"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(RecordLogTest, DailyFileTakesTheDaysRecordsAndANewDayStartsANewFolder) {
    // Daily mode writes to a file inside a folder named after the date, both taken from the clock.
    Change([](ScannerSettings& s) { s.FileRecoderType = RecordLog::kDailyFile; });
    Judge('P');
    log.RequestRecord("", 0);
    log.RequestRecord("", 0);
    // Moving the clock past midnight starts a new dated folder and file; the counter goes on to 2.
    now = LocalTime{2024, 2, 1, 0, 0, 1};
    log.RequestRecord("", 0);

    EXPECT_THAT(RecordFilesBelow(records), ElementsAre("20240131/20240131log.csv", "20240201/20240201log.csv"));
    const std::string day = ReadBytes(records / "20240131" / "20240131log.csv");
    EXPECT_THAT(day, HasSubstr(kCounterLabel + "\r\n0\r\n"));
    EXPECT_THAT(day, HasSubstr(kCounterLabel + "\r\n1\r\n"));
    EXPECT_THAT(ReadBytes(records / "20240201" / "20240201log.csv"), HasSubstr(kCounterLabel + "\r\n2\r\n"));
}

TEST_F(RecordLogTest, PatternWithoutPlaceholdersAppendsEveryRecordToOneFile) {
    // A pattern without placeholders gives the same name each time, so records are appended to one
    // file.
    Change([](ScannerSettings& s) { s.FilenameFormatString = "line 7"; });
    Judge('P');
    log.RequestRecord("", 0);
    const std::string first = ReadBytes(Named("line 7"));
    log.RequestRecord("", 0);
    const std::string both = ReadBytes(Named("line 7"));

    EXPECT_THAT(RecordFilesBelow(records), ElementsAre("TestLog/line 7.csv"));
    ASSERT_GT(both.size(), first.size());
    // The first record's bytes stay as they were, and the second follows them.
    EXPECT_EQ(both.substr(0, first.size()), first);
    EXPECT_THAT(both.substr(first.size()), HasSubstr(kCounterLabel + "\r\n1\r\n"));
}

TEST_F(RecordLogTest, OtherFileModeWritesNothingButSoundsAndCounts) {
    // Mode 2 is neither named files nor daily file: no file is written.
    Change([](ScannerSettings& s) { s.FileRecoderType = 2; });
    Judge('P');
    log.RequestRecord("", 0);

    EXPECT_TRUE(RecordFilesBelow(records).empty());
    EXPECT_EQ(tone.count, 1);
    std::int32_t stored = -1;
    // ReadDword returns 0 here, and the store already holds the advanced counter 1.
    EXPECT_EQ(store.ReadDword(kCounterKey, "CounterNum", stored), 0);
    EXPECT_EQ(stored, 1);
    // With no file the record event's path is null.
    EXPECT_TRUE(events.Named("record").at(0)["path"].is_null());
}

TEST_F(RecordLogTest, TheCounterIsRecordedThenAdvancedAndStored) {
    // The counter is written into each record first and advanced after: records 41 and 42, then 43
    // is kept in memory and in the store.
    Change([](ScannerSettings& s) { s.CounterNum = 41; });
    Judge('P');
    log.RequestRecord("", 0);
    log.RequestRecord("", 0);

    EXPECT_TRUE(std::filesystem::exists(Named("41.RU-VIR888 时间20240131-080509 结果PASS")));
    EXPECT_TRUE(std::filesystem::exists(Named("42.RU-VIR888 时间20240131-080509 结果PASS")));
    std::int32_t stored = -1;
    EXPECT_EQ(store.ReadDword(kCounterKey, "CounterNum", stored), 0);
    EXPECT_EQ(stored, 43);
    EXPECT_EQ(log.Settings().CounterNum, 43);
}

struct UnwritableCase {
    const char* name;
    // Prepares the folder so that the record cannot be written; returns the base folder to use.
    std::function<std::filesystem::path(const std::filesystem::path& root)> prepare;
    std::int32_t fileMode;
};

void PrintTo(const UnwritableCase& c, std::ostream* os) {
    *os << c.name;
}

class UnwritableRecords : public RecordLogTest, public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(UnwritableRecords, AreReportedAndTheNextRecordIsWritten) {
    const UnwritableCase& c = GetParam();
    Change([&c](ScannerSettings& s) {
        s.FileRecoderType = c.fileMode;
        s.FilenameFormatString = "fixed";
    });
    // The case's prepared folder is applied after the settings so the failing write uses the
    // case's file mode.
    log.SetBaseFolder(c.prepare(folder.path()));
    Judge('P');
    log.RequestRecord("", 0);

    const auto errors = events.Named("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["source"], "record");
    // The error event names the path it could not write, a reason, and a message that contains
    // that path.
    EXPECT_FALSE(errors[0]["path"].get<std::string>().empty());
    EXPECT_FALSE(errors[0]["reason"].get<std::string>().empty());
    EXPECT_THAT(errors[0]["message"].get<std::string>(), HasSubstr(errors[0]["path"].get<std::string>()));
    EXPECT_TRUE(events.Named("record").empty());
    // The tone sounds and the counter advances even though the file could not be written.
    EXPECT_EQ(tone.count, 1);
    EXPECT_EQ(log.Settings().CounterNum, 1);

    log.SetBaseFolder(records);
    // Back on a writable folder, the next record is written with counter 1 and no further error.
    log.RequestRecord("", 0);
    EXPECT_EQ(events.Named("error").size(), 1u);
    ASSERT_EQ(events.Named("record").size(), 1u);
    EXPECT_THAT(ReadBytes(events.Named("record")[0]["path"].get<std::string>()),
                HasSubstr(kCounterLabel + "\r\n1\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Folders, UnwritableRecords,
                         ::testing::Values(UnwritableCase{"BaseFolderUnderARegularFile",
                                                          [](const std::filesystem::path& root) {
                                                              // A regular file where a folder must be created
                                                              // under it.
                                                              WriteBytes(root / "plain", "x");
                                                              return root / "plain" / "records";
                                                          },
                                                          RecordLog::kNamedFiles},
                                           UnwritableCase{"DatedFolderIsARegularFile",
                                                          [](const std::filesystem::path& root) {
                                                              std::filesystem::create_directories(root /
                                                                                                  "blocked");
                                                              // In daily mode, a regular file takes the name the
                                                              // day's folder needs.
                                                              WriteBytes(root / "blocked" / "20240131", "x");
                                                              return root / "blocked";
                                                          },
                                                          RecordLog::kDailyFile},
                                           UnwritableCase{"RecordFileIsAFolder",
                                                          [](const std::filesystem::path& root) {
                                                              // The record file's own path already exists as a
                                                              // folder.
                                                              std::filesystem::create_directories(
                                                                  root / "taken" / "TestLog" / "fixed.csv");
                                                              return root / "taken";
                                                          },
                                                          RecordLog::kNamedFiles}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(RecordLogTest, RecordsFromSeveralThreadsNeverInterleave) {
    // Every thread writes to the one file "shared", so records from different threads meet in it.
    Change([](ScannerSettings& s) { s.FilenameFormatString = "shared"; });
    Judge('P');
    constexpr int kThreads = 4;
    constexpr int kEach = 10;
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t)
        senders.emplace_back([this, t] {
            // Each thread sends its own scanner code "T0" to "T3" and ten requests.
            for (int i = 0; i < kEach; ++i) log.RequestRecord("T" + std::to_string(t), 0);
        });
    for (auto& s : senders) s.join();

    // Every record whole, every counter value once.
    const std::string text = ReadBytes(Named("shared"));
    std::vector<int> counters;
    std::size_t start = 0;
    // Each pass takes the text up to the next dash line, then moves `start` past the 88 dashes and
    // the CRLF after them.
    for (std::size_t end = text.find(kDashes + "\r\n"); end != std::string::npos;
         start = end + kDashes.size() + 2, end = text.find(kDashes + "\r\n", start)) {
        const std::string record = text.substr(start, end - start);
        // Every piece must begin with the empty line and the counter label, so no other record's
        // bytes sit in front of it.
        ASSERT_EQ(record.rfind("\r\n" + kCounterLabel + "\r\n", 0), 0u) << record;
        // The counter digits begin after the label and two CRLFs, 4 bytes in all; stoi stops at
        // the CR after them.
        counters.push_back(std::stoi(record.substr(kCounterLabel.size() + 4)));
        EXPECT_THAT(record, HasSubstr(kInfoLabel + "\r\n" + kOperator + "Li\r\r\nLine 233\r\n"));
    }
    // The last dash line ends the file, so no part of a record is left over.
    EXPECT_EQ(start, text.size());
    std::sort(counters.begin(), counters.end());
    std::vector<int> expected(kThreads * kEach);
    std::iota(expected.begin(), expected.end(), 0);
    // Sorted, the counters must be 0 to 39, each exactly once.
    EXPECT_EQ(counters, expected);
}

}  // namespace
}  // namespace zx::test
