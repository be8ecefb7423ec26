#pragma once
// `zentrix2 import-records [--db=…] [--station=NAME] DIR…`: puts the records of existing record
// folders (GBK record files, from this station or any other on the line) into a records
// database, so that its history starts before the station fed it. A record already there is
// kept once; a file that is not a record file is named and skipped. One line per file and a
// total on `out`; exit code 0, or 1 when a folder or the database could not be used.

#include <ostream>

#include "app/StartupOptions.h"

namespace zx {

int RunRecordImport(const StartupOptions& options, std::ostream& out);

}  // namespace zx
