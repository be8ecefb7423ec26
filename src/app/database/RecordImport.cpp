/*
 * Reads every record file in the folders named on the command line and inserts their rows into the
 * chosen records database, all tagged with one station name. The database is opened once, before
 * any folder is read. Each folder is then checked, and each of its files is either skipped with
 * its problem or inserted row by row; counts are printed per file and as a total. A bad folder
 * only marks the run as failed, while a database error stops the run at once.
 */
#include "app/database/RecordImport.h"

#include <filesystem>

#include "app/devices/StationDevices.h"
#include "app/ExitCode.h"
#include "app/database/RecordDatabaseChoice.h"
#include "params/CRegEditClass.h"
#include "records/database/RecordDatabaseSettings.h"
#include "records/database/RecordFileReader.h"

namespace zx {

namespace {

std::string StationFor(const StartupOptions& options) {
    // The --station option wins. Otherwise the name comes from the records-database settings in
    // the settings store, which is the simulation's store when --simulate is given.
    if (!options.station.isEmpty()) return options.station.toStdString();
    return ReadRecordDatabaseSettings(CRegEditClass(StationDevices::StoreFileFor(options))).station;
}

}  // namespace

int RunRecordImport(const StartupOptions& options, std::ostream& out) {
    if (options.importFolders.isEmpty()) {
        out << "import-records: no record folder given\n";
        return kExitUsageError;
    }
    RecordDatabase database = ChosenRecordDatabase(options);
    if (!database.Open()) {
        out << "import-records: the records database cannot be opened: " << database.LastError() << "\n";
        return kExitFailure;
    }
    const std::string station = StationFor(options);
    int exitCode = kExitOk;
    long long added = 0;
    long long known = 0;
    long long skipped = 0;
    for (const QString& folderName : options.importFolders) {
        const std::filesystem::path folder = folderName.toStdString();
        // A missing folder sets the failing exit code but does not stop the remaining folders from
        // being imported.
        if (!std::filesystem::is_directory(folder)) {
            out << folder.string() << ": not a folder\n";
            exitCode = kExitFailure;
            continue;
        }
        for (const std::filesystem::path& file : RecordFilesIn(folder)) {
            const RecordFileContents contents = ReadRecordFile(file, station);
            if (!contents.problem.empty()) {
                out << file.string() << ": skipped: " << contents.problem << "\n";
                ++skipped;
                continue;
            }
            long long fileAdded = 0;
            for (const RecordRow& row : contents.rows) {
                bool isNew = false;
                // Insert reports through isNew whether it added the row; rows the database already
                // held are counted as known. If Insert fails, the import returns at once, and the
                // total line is never printed.
                if (!database.Insert(row, false, &isNew)) {
                    out << file.string() << ": the records database failed: " << database.LastError() << "\n";
                    return kExitFailure;
                }
                (isNew ? fileAdded : known) += 1;
            }
            added += fileAdded;
            out << file.string() << ": " << contents.rows.size() << " records, " << fileAdded << " new\n";
        }
    }
    out << "imported " << added << " records as station \"" << station << "\" (" << known
        << " already there); " << skipped << " files skipped\n";
    return exitCode;
}

}  // namespace zx
