/*
 * Writes one test record per accepted request, under a single mutex. RequestRecord settles the
 * verdict and applies the PASS/FAIL filters. WriteRecord refreshes the kept texts, builds the name
 * and bytes, and reserves the next number in the folder claim and the settings store. It then
 * appends the file, sounds the tone and advances the counter, and only for a written record feeds
 * the row sink and emits events. The counter floor combines the numbers this log used, the number
 * reserved in the folder file and the highest number in existing records; it is applied again
 * whenever settings or the folder change.
 */
#include "records/RecordLog.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

#include "grid/RecordTexts.h"
#include "params/StationSettingsKeys.h"
#include "records/FileAppend.h"
#include "records/RecordBytes.h"
#include "records/RecordFileName.h"
#include "records/RecordedNumbers.h"

namespace zx {

namespace {

std::string DateFolderName(const LocalTime& t) {
    char buffer[32];
    const int n = std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", t.year, t.month, t.day);
    // A four-digit year followed by two-digit month and day; empty when snprintf fails.
    return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

std::string WithoutLineBreaks(std::string_view code) {
    std::string text(code);
    // Both CR and LF are removed, so a scanner's line end reaches neither the record text nor the
    // file name.
    std::erase(text, '\r');
    std::erase(text, '\n');
    return text;
}

std::string HeldByAnotherReason(const std::filesystem::path& folder) {
    // The path is made absolute so the message names the folder regardless of the working
    // directory.
    return "另一个测试站正在使用记录文件夹 " + std::filesystem::absolute(folder).string() +
           "，本站不写测试记录";
}

// Temporary files of a record write that a kill cut short: they never were records.
void RemoveUnfinishedRecordFiles(const std::filesystem::path& folder) {
    std::error_code error;
    // The error_code overloads never throw: a missing folder, an unreadable entry or a failed
    // remove sets `error`, and the loop stops there.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (IsUnfinishedRecordFile(it->path())) std::filesystem::remove(it->path(), error);
}

}  // namespace

RecordLog::RecordLog(const grid::CColorGrid& grid, const CRegEditClass& store, RecordTone& tone,
                     StationEvents* events)
    : grid_(grid), store_(store), tone_(tone), events_(events), clock_(&CurrentLocalTime) {}

void RecordLog::ApplySettings(const ScannerSettings& settings) {
    std::lock_guard lock(mutex_);
    settings_ = settings;
    // Incoming settings may carry an older CounterNum, for example one reloaded from the store, so
    // the floor is applied again.
    RaiseCounterToFloor();
}

ScannerSettings RecordLog::Settings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

void RecordLog::SetBaseFolder(std::filesystem::path folder) {
    std::lock_guard lock(mutex_);
    // A new folder drops the old lock; for the same folder the lock stays and ClaimFolder returns
    // at once.
    if (folder != baseFolder_) claim_.Release();
    baseFolder_ = std::move(folder);
    // Only the held-by-another case is reported here; other claim errors come up again on the next
    // write.
    if (ClaimFolder() == std::errc::resource_unavailable_try_again && events_) {
        const std::string reason = HeldByAnotherReason(baseFolder_);
        events_->Emit(MakeEvent<"error">({{"source", "record"},
                                          {"path", std::filesystem::absolute(baseFolder_).string()},
                                          {"reason", reason},
                                          {"message", reason + "，直到那个测试站退出。"}}));
    }
    // The new folder's reserved number and existing records may lie above the current counter.
    RaiseCounterToFloor();
}

std::error_code RecordLog::ClaimFolder() {
    if (claim_.Held()) return {};
    // An empty base folder claims ".", the same place relative record paths resolve against.
    const std::error_code error = claim_.Claim(baseFolder_.empty() ? std::filesystem::path(".") : baseFolder_);
    if (!error) {
        // Leftovers are removed only while the lock is held, and only in the two folders records
        // go to today.
        RemoveUnfinishedRecordFiles(baseFolder_ / "TestLog");
        RemoveUnfinishedRecordFiles(baseFolder_ / DateFolderName(clock_()));
    }
    return error;
}

void RecordLog::RaiseCounterToFloor() {
    // Example: used numbers below 42, 40 reserved and 45 the highest recorded number give a floor
    // of max(42, 40, 46) = 46, so a CounterNum of 10 becomes 46.
    std::int64_t floor = anyUsed_ ? usedBelow_ : std::numeric_limits<std::int64_t>::min();
    if (const std::optional<std::int64_t> reserved = claim_.Reserved()) floor = std::max(floor, *reserved);
    const std::filesystem::path folder = baseFolder_.empty() ? std::filesystem::path(".") : baseFolder_;
    if (const std::optional<std::int64_t> highest = HighestRecordedNumber(folder, settings_.FilenameFormatString))
        floor = std::max(floor, *highest + 1);
    // The counter is only ever raised, so a higher configured counter is kept; a floor beyond the
    // int32 range is clamped to its maximum.
    if (settings_.CounterNum < floor)
        settings_.CounterNum = static_cast<std::int32_t>(
            std::min<std::int64_t>(floor, std::numeric_limits<std::int32_t>::max()));
}

std::filesystem::path RecordLog::BaseFolder() const {
    std::lock_guard lock(mutex_);
    return baseFolder_;
}

void RecordLog::SetShortLines(std::uint32_t shortLines) {
    std::lock_guard lock(mutex_);
    shortLines_ = shortLines;
}

void RecordLog::SetClock(std::function<LocalTime()> clock) {
    std::lock_guard lock(mutex_);
    clock_ = std::move(clock);
}

void RecordLog::RequestRecord(std::string_view scannerCode, std::uint32_t trigger) {
    std::lock_guard lock(mutex_);
    texts_.scannerCode = WithoutLineBreaks(scannerCode);
    // The unsettled trigger forces FAIL without asking the grid.
    const std::string verdict = trigger == kUnsettledPlacementTrigger ? "FAIL" : grid_.GetVerdict();
    // A verdict that is neither PASS nor FAIL writes nothing.
    if ((verdict == "PASS" && settings_.TestResultOnlyPass) ||
        (verdict == "FAIL" && settings_.TestResultOnlyFail))
        WriteRecord(verdict, trigger);
}

void RecordLog::SetRowSink(RecordRowSink* sink) {
    std::lock_guard lock(mutex_);
    sink_ = sink;
}

void RecordLog::SubmitRow(std::int32_t counter, const LocalTime& time, const std::string& verdict,
                          std::uint32_t trigger) {
    if (!sink_) return;
    RecordRow row;
    row.counter = counter;
    row.recordedAt = EpochSeconds(time);
    row.localTime = FormatLocalTime(time);
    row.model = ScannedTextAsUtf8(settings_.ProductModel);
    row.scanner = ScannedTextAsUtf8(texts_.scannerCode);
    row.verdict = verdict;
    row.settled = trigger != kUnsettledPlacementTrigger;
    // An unsettled row is stored with the placement trigger and settled false, as its event is
    // announced.
    row.trigger = row.settled ? trigger : kPlacementTrigger;
    {
        // The grid guard is held only while the test mode and frame are copied, and is released
        // before Submit.
        const grid::CColorGrid::Guard guard(grid_);
        const grid::GridData& data = grid_.Data(guard);
        row.testMode = data.testMode;
        FillFrame(data, row);
    }
    sink_->Submit(std::move(row));
}

void RecordLog::RefreshTexts(const std::string& verdict) {
    // Without a scanner connection all kept texts stay as they were.
    if (settings_.ConnectType == kConnectNone) return;
    if (settings_.TestResult) texts_.result = verdict;
    if (settings_.TestResultSummer)
        texts_.summary = grid::ModeSummaryText(grid_.GetTestMode(), shortLines_, texts_.summary);
    if (settings_.TestRawdata) texts_.rawData = grid_.GetRawDataText();
}

void RecordLog::WriteRecord(const std::string& verdict, std::uint32_t trigger) {
    const LocalTime now = clock_();
    RefreshTexts(verdict);
    // The name carries this record's verdict even when the record's result section is off or
    // its texts are those of an earlier record (no scanner connection).
    const std::string fileName = BuildRecordFileName(
        settings_.FilenameFormatString,
        RecordNameValues{settings_.CounterNum, settings_.ProductModel, texts_.scannerCode, verdict, now});
    // The bytes are built while CounterNum still holds this record's number.
    const std::string bytes = BuildRecordBytes(settings_, texts_, now);

    // The path is empty for a file mode other than 0 or 1: no file and no claim, but the store and
    // counter still advance.
    const std::optional<std::filesystem::path> path = RecordPath(now, fileName);
    const std::int32_t recorded = settings_.CounterNum;
    // Wraps at the 32-bit limit instead of overflowing.
    const std::int32_t next = static_cast<std::int32_t>(static_cast<std::uint32_t>(recorded) + 1u);

    // The number is taken on the disk before the record that carries it is written.
    std::error_code error;
    std::string reason;
    if (path) {
        // The claim is tried again on every write, so a folder another station has released is
        // taken up.
        error = ClaimFolder();
        if (error == std::errc::resource_unavailable_try_again) reason = HeldByAnotherReason(baseFolder_);
        // The folder file stores `next`, the lowest number not yet used, not this record's own
        // number.
        if (!error) error = claim_.Reserve(next);
    }
    // The store gets `next` even when the claim or reservation failed, because the counter
    // advances for every handled record.
    store_.WriteDword(kCounterKey, "CounterNum", next);
    if (path && !error) {
        std::vector<std::filesystem::path> created;
        error = CreateFoldersDurably(path->parent_path(), created);
        // Folders made for this record are removed again when the append fails.
        if (!error) error = AppendToFile(*path, bytes);
        if (error) RemoveCreatedFolders(created);
    }
    const bool written = !error;
    // `error` is set only inside the branches that need a path, so `*path` is valid here.
    if (error) ReportFailure(*path, reason.empty() ? error.message() : reason);
    tone_.Sound();

    settings_.CounterNum = next;
    // The upper bound of used numbers only grows, so a wrapped `next` below an earlier bound
    // leaves the bound unchanged.
    usedBelow_ = anyUsed_ ? std::max<std::int64_t>(usedBelow_, next) : next;
    anyUsed_ = true;

    // With no file path there is nothing to fail, so such a record counts as written and goes to
    // the sink.
    if (written) SubmitRow(recorded, now, verdict, trigger);
    if (written && events_) {
        // The event's path is JSON null when the file mode writes no file.
        const nlohmann::json file = path ? nlohmann::json(path->string()) : nlohmann::json();
        const std::string scanner = ScannedTextAsUtf8(texts_.scannerCode);
        if (trigger == kUnsettledPlacementTrigger) {
            events_->Emit(MakeEvent<"record">({{"path", file},
                                               {"counter", recorded},
                                               {"verdict", verdict},
                                               {"scanner", scanner},
                                               {"trigger", kPlacementTrigger},
                                               {"settled", false}}));
        } else {
            events_->Emit(MakeEvent<"record">({{"path", file},
                                               {"counter", recorded},
                                               {"verdict", verdict},
                                               {"scanner", scanner},
                                               {"trigger", trigger}}));
        }
    }
}

std::optional<std::filesystem::path> RecordLog::RecordPath(const LocalTime& time,
                                                           const std::string& fileName) const {
    if (settings_.FileRecoderType == kDailyFile) {
        const std::string folder = DateFolderName(time);
        // For example, base/<date>/<date>log.csv, with the folder name repeated in the file name.
        return baseFolder_ / folder / (folder + "log.csv");
    }
    // BuildRecordFileName has already capped the name to leave room for ".csv".
    if (settings_.FileRecoderType == kNamedFiles) return baseFolder_ / "TestLog" / (fileName + ".csv");
    return std::nullopt;
}

void RecordLog::ReportFailure(const std::filesystem::path& path, const std::string& reason) const {
    if (!events_) return;
    events_->Emit(MakeEvent<"error">({{"source", "record"},
                                      {"path", path.string()},
                                      {"reason", reason},
                                      {"message", "测试记录无法写入：" + path.string() + "\n" + reason}}));
}

}  // namespace zx
