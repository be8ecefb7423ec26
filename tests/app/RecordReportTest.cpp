// report: the shift report of a records database as one HTML file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "app/database/RecordReport.h"
#include "params/FileTestSupport.h"
#include "records/database/RecordDatabase.h"

namespace zx {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using test::ReadBytes;
using test::TempFolder;

// The fixture fills a SQLite database with four records of model "<b>7" from 08:00 to 08:03, with
// record 2 failing at X5 Y7. It then points the options at the whole of that day and at
// report.html in the temporary folder.
class RecordReportTest : public ::testing::Test {
  protected:
    RecordReportTest() {
        RecordDatabase db = RecordDatabase::Sqlite(file);
        EXPECT_TRUE(db.Open());
        for (std::int64_t n = 0; n < 4; ++n) {
            RecordRow row;
            row.station = "st";
            row.counter = n;
            row.recordedAt = EpochSeconds({2025, 6, 1, 8, static_cast<int>(n), 0});
            row.localTime = "2025-06-01 08:0" + std::to_string(n) + ":00";
            // The angle brackets check that the model is HTML-escaped in the report, as the
            // "&lt;b&gt;7" expectation shows.
            row.model = "<b>7";
            row.verdict = n == 2 ? "FAIL" : "PASS";
            row.xCount = 32;
            row.yCount = 52;
            row.readings.assign(32 * 52, 30000);
            // The only failure is at X5 Y7, so that node appears with count 1 in both the map and
            // the top-node list.
            if (n == 2) row.failures = {{5, 7, "low"}};
            EXPECT_TRUE(db.Insert(row)) << db.LastError();
        }
        options.database = QString::fromStdString(file.string());
        options.since = "2025-06-01";
        options.until = "2025-06-01 23:00";
        options.reportFile = QString::fromStdString((folder.path() / "report.html").string());
    }
    TempFolder folder;
    std::filesystem::path file = folder.path() / "records.sqlite";
    StartupOptions options;
};

TEST_F(RecordReportTest, WritesTheFiguresAndTheMapIntoOneFile) {
    options.model = "<b>7";
    std::ostringstream out;
    ASSERT_EQ(RunRecordReport(options, out), 0) << out.str();
    // One FAIL among four records gives 3 / 4 = 75 %.
    EXPECT_THAT(out.str(), HasSubstr("4 records, first-pass yield 75 %"));
    const std::string html = ReadBytes(folder.path() / "report.html");
    EXPECT_THAT(html, HasSubstr("75.0 %（3 / 4）"));
    // The map rectangle below sits at x = 28 + 7 × 14 = 126 and y = 28 + 5 × 14 = 98, because Y
    // runs across and X runs down.
    EXPECT_THAT(html, HasSubstr("<title>X5 Y7: 1</title>"));     // the failing node in the map
    // where the station's grid shows it: Y line 7 across, X line 5 down (cells of 14 px after 28)
    EXPECT_THAT(html, HasSubstr("<rect x=\"126\" y=\"98\" width=\"14\" height=\"14\" fill=\"#ff0000\""));
    EXPECT_THAT(html, HasSubstr("<td>X5 Y7</td><td>1</td>"));    // and among the top nodes
    EXPECT_THAT(html, HasSubstr("<td>low</td><td>1</td>"));
    EXPECT_THAT(html, HasSubstr("型号 &lt;b&gt;7"));
    EXPECT_THAT(html, Not(HasSubstr("src=\"")));                  // nothing beside the file
}

// Model M2, two hours of a 4 × 2 panel judged against 19000 / 28000: X2/Y1 reads close to its
// upper limit, X1/Y0 rises by 500 from the first hour to the second, X3/Y1 is untested.
TEST_F(RecordReportTest, TellsEachNodesCapabilityAndTheNodesThatDriftedMost) {
    {
        RecordDatabase db = RecordDatabase::Sqlite(file);
        ASSERT_TRUE(db.Open());
        // Six records in all: three at 10:00–10:02 and three at 11:00–11:02. Readings are indexed
        // y × 4 + x, so index 1 is X1 Y0, index 6 is X2 Y1 and index 7 is X3 Y1.
        for (int hour = 0; hour < 2; ++hour)
            for (int k = 0; k < 3; ++k) {
                RecordRow row;
                row.station = "st";
                row.counter = 10 + hour * 3 + k;
                row.recordedAt = EpochSeconds({2025, 6, 1, 10 + hour, k, 0});
                row.localTime = "2025-06-01 1" + std::to_string(hour) + ":0" + std::to_string(k) + ":00";
                row.model = "M2";
                row.verdict = "PASS";
                row.xCount = 4;
                row.yCount = 2;
                row.readings.assign(8, 23000 + 50 * k);
                // X1 Y0 averages 23050 in the first hour and 23550 in the second, which gives the
                // +500.0 drift.
                row.readings[1] += 500 * hour;
                row.readings[6] = 27800 + 50 * k;
                row.limits.assign(8, NodeLimits{true, 19000, 28000});
                row.limits[7].tested = false;
                // Only the first record of each hour fails at X2 Y1, which makes the failure count
                // 2 in the first expectation.
                if (k == 0) row.failures = {{2, 1, "high"}};
                ASSERT_TRUE(db.Insert(row)) << db.LastError();
            }
    }
    options.model = "M2";
    std::ostringstream out;
    ASSERT_EQ(RunRecordReport(options, out), 0) << out.str();
    const std::string html = ReadBytes(folder.path() / "report.html");
    // Readings 27800, 27850, 27900 twice: σ = √2000, Cpk = 150 / (3σ) = 1.12, marked fair.
    EXPECT_THAT(html, HasSubstr("<td>X2 Y1</td><td>2</td><td class=\"fair\">1.12</td>"));  // a failing node's
    // Mean 27850 with σ = 44.7 uses the sample deviation (10000 / 5 = 2000). The upper margin of
    // 150 is the nearer one, so it sets Cpk.
    EXPECT_THAT(html, HasSubstr("<th>Cpk</th></tr>\n<tr><td>X2 Y1</td><td>6</td><td>27850.0</td><td>44.7</td>"
                                "<td>19000</td><td>28000</td><td class=\"fair\">1.12</td></tr>"));  // lowest first
    EXPECT_THAT(html, HasSubstr("<th>漂移</th></tr>\n<tr><td>X1 Y0</td><td>2025-06-01 10:00</td><td>23050.0</td>"
                                "<td>2025-06-01 11:00</td><td>23550.0</td><td>+500.0</td></tr>"));
    EXPECT_THAT(html, Not(HasSubstr("<td>X3 Y1</td>")));  // untested: in neither list
}

// A span without records still returns 0 and writes a report, with a placeholder line for each of
// the three empty sections.
TEST_F(RecordReportTest, ASpanWithoutRecordsIsAnEmptyReport) {
    options.since = "2025-06-02";
    options.until = "2025-06-02";
    std::ostringstream out;
    ASSERT_EQ(RunRecordReport(options, out), 0);
    const std::string html = ReadBytes(folder.path() / "report.html");
    EXPECT_THAT(html, HasSubstr("没有测试记录"));
    EXPECT_THAT(html, HasSubstr("没有带上下限的读数"));
    EXPECT_THAT(html, HasSubstr("没有两个小时以上的读数"));
}

TEST_F(RecordReportTest, TellsWhatItCannotDo) {
    struct Case {
        const char* name;
        std::function<void(StartupOptions&)> change;
        int exitCode;
        const char* says;
    };
    // Malformed --since or --until values exit with 2, while a file or database that cannot be
    // used exits with 1.
    const std::vector<Case> cases{
        {"bad since", [](StartupOptions& o) { o.since = "1.6.2025"; }, 2, "--since needs"},
        {"bad until", [](StartupOptions& o) { o.until = "2025-13-01"; }, 2, "--until needs"},
        {"file in a missing folder", [this](StartupOptions& o) {
             o.reportFile = QString::fromStdString((folder.path() / "no" / "r.html").string());
         }, 1, "cannot be written"},
        {"database that cannot be opened", [this](StartupOptions& o) {
             // A plain file named "plain" stands where the folder would be, so the database path
             // beneath it cannot be opened.
             test::WriteBytes(folder.path() / "plain", "x");
             o.database = QString::fromStdString((folder.path() / "plain" / "db.sqlite").string());
         }, 1, "the records database failed"},
    };
    for (const Case& c : cases) {
        // Each case changes its own copy, so every case starts from the fixture's valid options.
        StartupOptions changed = options;
        c.change(changed);
        std::ostringstream out;
        EXPECT_EQ(RunRecordReport(changed, out), c.exitCode) << c.name;
        EXPECT_THAT(out.str(), HasSubstr(c.says)) << c.name;
    }
}

}  // namespace
}  // namespace zx
