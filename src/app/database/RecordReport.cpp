/*
 * Produces the shift report from the command line. It reads the --since/--until window, then
 * queries the chosen records database for shift figures and for per-node statistics over that
 * window and model. Both results go to ShiftReportHtml, and the page is written to the --out file.
 * The two queries share one ShiftSpan, so the totals and the node tables cover exactly the same
 * seconds.
 */
#include "app/database/RecordReport.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <optional>

#include "app/ExitCode.h"
#include "app/database/RecordDatabaseChoice.h"
#include "app/database/ShiftReportHtml.h"
#include "records/RecordRow.h"
#include "records/database/NodeStatistics.h"
#include "records/database/ShiftFigures.h"

namespace zx {

namespace {

// "YYYY-MM-DD" (at `endOfDay` its last second) or "YYYY-MM-DD HH:MM[:SS]".
std::optional<LocalTime> ParseLocalTime(const QString& text, bool endOfDay) {
    LocalTime t;
    const std::string s = text.trimmed().toStdString();
    char rest = 0;
    // The %c field catches any character after the seconds, so trailing text yields 7 fields and
    // is refused. A bare date must also be exactly 10 characters long, so a date followed by one
    // stray character (3 fields, 11 characters) is refused too.
    const int fields = std::sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &t.year, &t.month, &t.day, &t.hour,
                                   &t.minute, &t.second, &rest);
    // endOfDay lets a date-only --until cover its whole day. A bare date becomes 00:00:00 for
    // --since and 23:59:59 for --until. A time with minutes only, such as 10:30, becomes 10:30:00
    // or 10:30:59.
    if (fields == 3 && s.size() == 10) {
        if (endOfDay) t = {t.year, t.month, t.day, 23, 59, 59};
    } else if (fields == 5) {
        t.second = endOfDay ? 59 : 0;
    } else if (fields != 6) {
        return std::nullopt;
    }
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 || t.second > 59)
        return std::nullopt;
    return t;
}

}  // namespace

int RunRecordReport(const StartupOptions& options, std::ostream& out) {
    LocalTime since = CurrentLocalTime();
    since.hour = since.minute = since.second = 0;
    LocalTime until = CurrentLocalTime();
    if (!options.since.isEmpty()) {
        const auto parsed = ParseLocalTime(options.since, false);
        if (!parsed) {
            out << "report: --since needs YYYY-MM-DD or YYYY-MM-DD HH:MM[:SS]\n";
            return kExitUsageError;
        }
        since = *parsed;
    }
    if (!options.until.isEmpty()) {
        const auto parsed = ParseLocalTime(options.until, true);
        if (!parsed) {
            out << "report: --until needs YYYY-MM-DD or YYYY-MM-DD HH:MM[:SS]\n";
            return kExitUsageError;
        }
        until = *parsed;
    }

    RecordDatabase database = ChosenRecordDatabase(options);
    // An empty model is passed through as it stands; the heading then reads as every model.
    const ShiftSpan span{EpochSeconds(since), EpochSeconds(until), options.model.toStdString()};
    std::string error;
    const std::optional<ShiftFigures> figures = QueryShiftFigures(database, span, error);
    if (!figures) {
        out << "report: the records database failed: " << error << "\n";
        return kExitFailure;
    }
    const std::optional<std::vector<NodeStatistics>> nodes = QueryNodeStatistics(database, span, error);
    if (!nodes) {
        out << "report: the records database failed: " << error << "\n";
        return kExitFailure;
    }
    const std::string html = ShiftReportHtml(*figures, *nodes,
                                             {ChosenRecordDatabaseName(options), FormatLocalTime(since),
                                              FormatLocalTime(until), span.model});
    // Binary mode keeps the UTF-8 page byte for byte, and trunc replaces an older report. Closing
    // the file before the check lets a write error from the final flush show up in the stream
    // state.
    std::ofstream file(options.reportFile.toStdString(), std::ios::binary | std::ios::trunc);
    file << html;
    file.close();
    if (!file) {
        out << "report: " << options.reportFile.toStdString() << " cannot be written\n";
        return kExitFailure;
    }
    out << options.reportFile.toStdString() << ": " << figures->records << " records, first-pass yield "
        << static_cast<int>(100.0 * figures->FirstPassYield() + 0.5) << " %\n";
    return kExitOk;
}

}  // namespace zx
