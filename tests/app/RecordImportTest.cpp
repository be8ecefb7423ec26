// import-records: record folders into a records database, on the command line and in full.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QVariant>
#include <sstream>

#include "app/database/RecordImport.h"
#include "app/startup/CommandLine.h"
#include "params/FileTestSupport.h"
#include "records/RecordLog.h"
#include "records/RecordTestSupport.h"
#include "records/database/RecordDatabase.h"

namespace zx {
namespace {

using ::testing::HasSubstr;
using test::TempFolder;
using test::WriteBytes;

// "/a" and "/b" fall on either side of --db and both are still collected as folders, in order,
// while --db and --station take their values.
TEST(RecordImportCommandLine, TakesEveryFolderAndTheDatabaseAndStation) {
    const CommandLine parsed = parseCommandLine(
        {"zentrix2", "import-records", "/a", "--db=host=db dbname=line", "/b", "--station", "st-4"});
    EXPECT_TRUE(parsed.optionError.isEmpty()) << qPrintable(parsed.optionError);
    EXPECT_EQ(parsed.runMode, RunMode::ImportRecords);
    EXPECT_EQ(parsed.options.importFolders, (QStringList{"/a", "/b"}));
    EXPECT_EQ(parsed.options.database, "host=db dbname=line");
    EXPECT_EQ(parsed.options.station, "st-4");

    // With no folder at all, the error mentions the missing record folder, and an empty --db=
    // value is reported against --db.
    EXPECT_THAT(parseCommandLine({"zentrix2", "import-records"}).optionError.toStdString(),
                HasSubstr("record folder"));
    EXPECT_THAT(parseCommandLine({"zentrix2", "import-records", "/a", "--db="}).optionError.toStdString(),
                HasSubstr("--db"));
    // Further arguments of other run modes are still ignored.
    EXPECT_TRUE(parseCommandLine({"zentrix2", "recover", "/a"}).options.importFolders.isEmpty());
}

// Two record folders as stations write them (one file per record, one daily file) and a file
// that only looks like one.
class RecordImportTest : public ::testing::Test {
  protected:
    // Numbered from 0 at `hour`:00:00 on, a second apart.
    void WriteRecords(const std::filesystem::path& base, std::int32_t fileMode, int count, int hour) {
        // The store file sits in the test's temporary folder, so nothing outside it is read or
        // written.
        CRegEditClass store{QString::fromStdString((folder.path() / "store.ini").string())};
        grid::CColorGrid grid;
        test::CountingTone tone;
        RecordLog log{grid, store, tone, nullptr};
        // Records are written under base, and fileMode picks between one file per record and a
        // single daily file.
        log.SetBaseFolder(base);
        ScannerSettings settings;
        settings.FileRecoderType = fileMode;
        log.ApplySettings(settings);
        // The grid gets a judged passing node before any record is requested.
        test::JudgeOnePassingNode(grid);
        for (int n = 0; n < count; ++n) {
            // Each record gets its own fixed clock, placing record n at hour:00:n, so no two share
            // a time.
            log.SetClock([n, hour] { return LocalTime{2025, 6, 1, hour, 0, n}; });
            log.RequestRecord("SN-" + std::to_string(n), 0x800);
        }
    }
    // Returns the row count for station "st-4", or -1 when the database cannot be opened or the
    // count query yields no row.
    std::int64_t RowsIn(const std::filesystem::path& file) {
        RecordDatabase db = RecordDatabase::Sqlite(file);
        if (!db.Open()) return -1;
        QSqlQuery q(db.Sql());
        q.exec("SELECT COUNT(*) FROM test_records WHERE station = 'st-4'");
        return q.next() ? q.value(0).toLongLong() : -1;
    }
    TempFolder folder;
};

// Three named-file records plus four daily-file records make the 7 imported rows. The stray CSV is
// reported as skipped and does not fail the run.
TEST_F(RecordImportTest, PutsEveryRecordInOnceAndNamesWhatItSkipped) {
    WriteRecords(folder.path() / "named", RecordLog::kNamedFiles, 3, 8);
    WriteRecords(folder.path() / "daily", RecordLog::kDailyFile, 4, 9);
    WriteBytes(folder.path() / "daily" / "notes.csv", "a,b\r\n");
    StartupOptions options;
    options.importFolders = {QString::fromStdString((folder.path() / "named").string()),
                             QString::fromStdString((folder.path() / "daily").string())};
    const std::filesystem::path db = folder.path() / "line.sqlite";
    options.database = QString::fromStdString(db.string());
    options.station = "st-4";

    std::ostringstream first;
    EXPECT_EQ(RunRecordImport(options, first), 0);
    EXPECT_THAT(first.str(), HasSubstr("notes.csv: skipped"));
    EXPECT_THAT(first.str(), HasSubstr("imported 7 records as station \"st-4\" (0 already there); 1 files skipped"));
    EXPECT_EQ(RowsIn(db), 7);

    // A second import of the same folders adds nothing: all 7 count as already there, and the row
    // count stays at 7.
    std::ostringstream again;
    EXPECT_EQ(RunRecordImport(options, again), 0);
    EXPECT_THAT(again.str(), HasSubstr("imported 0 records as station \"st-4\" (7 already there)"));
    EXPECT_EQ(RowsIn(db), 7);

    // Adding a folder that does not exist makes the whole run return 1 and name that folder.
    options.importFolders << QString::fromStdString((folder.path() / "missing").string());
    std::ostringstream missing;
    EXPECT_EQ(RunRecordImport(options, missing), 1);
    EXPECT_THAT(missing.str(), HasSubstr("missing: not a folder"));
}

}  // namespace
}  // namespace zx
