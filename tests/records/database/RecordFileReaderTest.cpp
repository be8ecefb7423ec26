// Record files read back as the rows the station put into the database when it wrote them,
// and files that are not record files refused.
#include <gtest/gtest.h>

#include "params/CRegEditClass.h"
#include "records/RecordLog.h"
#include "records/RecordTestSupport.h"
#include "records/database/RecordFileReader.h"

namespace zx::test {
namespace {

// Keeps every row the log hands over, in order. The round trip compares these database rows with
// the rows read back from the files.
class CollectingSink : public RecordRowSink {
  public:
    void Submit(RecordRow row) override { rows.push_back(std::move(row)); }
    std::vector<RecordRow> rows;
};

// What a record file cannot tell: why nodes failed, their limits, the test mode, the trigger.
RecordRow AsAFileHoldsIt(RecordRow row, const std::string& station) {
    // The reader stamps each row with the station passed to ReadRecordFile. The expected row
    // therefore takes that station, not the one the log used when writing.
    row.station = station;
    row.failures.clear();
    row.limits.clear();
    row.testMode = 0;
    row.trigger = 0;
    return row;
}

struct FileModeCase {
    const char* name;
    std::int32_t fileMode;
};

// Parameterised over the file modes, so the same write-then-read round trip runs once with one
// file per record and once with a daily file.
class RecordFileReading : public ::testing::TestWithParam<FileModeCase> {};

TEST_P(RecordFileReading, GivesBackWhatTheStationWrote) {
    TempFolder folder;
    CRegEditClass store{QString::fromStdString((folder.path() / "Zentrix2.ini").string())};
    grid::CColorGrid grid;
    CountingTone tone;
    RecordLog log{grid, store, tone, nullptr};
    CollectingSink sink;
    log.SetRowSink(&sink);
    log.SetBaseFolder(folder.path() / "records");
    ScannerSettings settings;
    settings.ConnectType = 0;  // texts are refreshed only with a scanner connection
    settings.FileRecoderType = GetParam().fileMode;
    settings.TestResultOnlyFail = 1;
    settings.ProductModel = "型号-7";
    log.ApplySettings(settings);

    // In the frame below, the node at Y 1, X 1 reads 12000, which is under the lower panel
    // threshold of 19000. Every other node lies between 19000 and 28000, so exactly one node falls
    // outside.
    grid.SetSize(2, 3);  // 2 Y lines, 3 X lines
    grid.SetTestMode(grid::TM_THRESHOLD);
    grid.SetPanelThresholds(19000, 28000);
    grid.ChangeCheckMask(grid::CHK_ALL, 0);
    grid.ChangeResultFlags(grid::RF_ACTIVE, 0);
    const std::int32_t values[2][3] = {{23000, 23001, 23002}, {23010, 12000, 23012}};
    grid::IntMatrix frame = grid::MakeIntMatrix(2, 3);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) frame[y][x] = values[y][x];
    grid.EvaluateFrame(frame);
    grid.UpdateVerdict();
    // The two records get clock times two seconds apart. The first serial also carries non-ASCII
    // text and a slash, which the written file must keep intact.
    log.SetClock([] { return LocalTime{2025, 3, 4, 5, 6, 7}; });
    log.RequestRecord("SN-测试/1", 0x800);
    log.SetClock([] { return LocalTime{2025, 3, 4, 5, 6, 9}; });
    log.RequestRecord("SN-2", 0x800);
    ASSERT_EQ(sink.rows.size(), 2u);

    std::vector<RecordRow> read;
    // Rows are gathered across every file the mode produced, so the comparison does not depend on
    // how many files the mode writes.
    for (const auto& file : RecordFilesIn(folder.path() / "records")) {
        RecordFileContents contents = ReadRecordFile(file, "st-9");
        EXPECT_TRUE(contents.problem.empty()) << file << ": " << contents.problem;
        for (RecordRow& row : contents.rows) read.push_back(std::move(row));
    }
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0], AsAFileHoldsIt(sink.rows[0], "st-9"));
    EXPECT_EQ(read[1], AsAFileHoldsIt(sink.rows[1], "st-9"));
    // Readings come back Y-major, X inner, in the same order the values were put into the frame:
    // 23000, 23001, 23002, then 23010, 12000, 23012.
    EXPECT_EQ(read[0].readings, (std::vector<std::int32_t>{23000, 23001, 23002, 23010, 12000, 23012}));
    // The sink is declared after the log, so it is destroyed first. Clearing it here keeps the log
    // from holding the address of a destroyed sink.
    log.SetRowSink(nullptr);
}

INSTANTIATE_TEST_SUITE_P(FileModes, RecordFileReading,
                         ::testing::Values(FileModeCase{"OneFilePerRecord", RecordLog::kNamedFiles},
                                           FileModeCase{"DailyFile", RecordLog::kDailyFile}),
                         [](const auto& param) { return std::string(param.param.name); });

// Covers an empty file, a plain comma table, and a line of 88 dashes, plus a path that does not
// exist. Each must give no rows and a non-empty problem text.
TEST(RecordFileReading, AFileThatIsNotARecordSaysSo) {
    TempFolder folder;
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
             {"empty.csv", ""}, {"table.csv", "a,b,c\r\n1,2,3\r\n"}, {"dashes.csv", std::string(88, '-') + "\r\n"}}) {
        WriteBytes(folder.path() / name, bytes);
        const RecordFileContents contents = ReadRecordFile(folder.path() / name, "st");
        EXPECT_TRUE(contents.rows.empty()) << name;
        EXPECT_FALSE(contents.problem.empty()) << name;
    }
    EXPECT_FALSE(ReadRecordFile(folder.path() / "missing.csv", "st").problem.empty());
}

}  // namespace
}  // namespace zx::test
