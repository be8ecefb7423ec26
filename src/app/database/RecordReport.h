#pragma once
// `zentrix2 report [--db=…] [--since=T] [--until=T] [--model=M] --out=FILE`: the shift report of
// a records database (the station's SQLite file, another SQLite file or the line's server) as one
// self-contained HTML file. T is local time "YYYY-MM-DD" or "YYYY-MM-DD HH:MM[:SS]"; without
// --since the report starts at today's 00:00, without --until it ends now. Exit code 0, 1 when
// the database or the file failed, 2 for a time it cannot read.

#include <ostream>

#include "app/StartupOptions.h"

namespace zx {

int RunRecordReport(const StartupOptions& options, std::ostream& out);

}  // namespace zx
