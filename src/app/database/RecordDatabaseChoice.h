#pragma once
// The records database a command-line tool works on: --db (a libpq connection string, which has
// "=", or an SQLite file), else the station's own SQLite file (the simulation's with --simulate).

#include <string>

#include "app/StartupOptions.h"
#include "records/database/RecordDatabase.h"

namespace zx {

RecordDatabase ChosenRecordDatabase(const StartupOptions& options);
// The same for messages and reports, without any password.
std::string ChosenRecordDatabaseName(const StartupOptions& options);

}  // namespace zx
