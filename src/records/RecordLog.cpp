#include "records/RecordLog.h"

#include <cstdio>
#include <utility>

#include "grid/RecordTexts.h"
#include "params/StationSettingsKeys.h"
#include "records/FileAppend.h"
#include "records/RecordBytes.h"
#include "records/RecordFileName.h"

namespace zx {

namespace {

std::string DateFolderName(const LocalTime& t) {
    char buffer[32];
    const int n = std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", t.year, t.month, t.day);
    return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

std::string WithoutLineBreaks(std::string_view code) {
    std::string text(code);
    std::erase(text, '\r');
    std::erase(text, '\n');
    return text;
}

}  // namespace

RecordLog::RecordLog(const grid::CColorGrid& grid, const CRegEditClass& store, RecordTone& tone,
                     StationEvents* events)
    : grid_(grid), store_(store), tone_(tone), events_(events), clock_(&CurrentLocalTime) {}

void RecordLog::ApplySettings(const ScannerSettings& settings) {
    std::lock_guard lock(mutex_);
    settings_ = settings;
}

ScannerSettings RecordLog::Settings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

void RecordLog::SetBaseFolder(std::filesystem::path folder) {
    std::lock_guard lock(mutex_);
    baseFolder_ = std::move(folder);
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
    const std::string verdict = grid_.GetVerdict();
    if ((verdict == "PASS" && settings_.TestResultOnlyPass) ||
        (verdict == "FAIL" && settings_.TestResultOnlyFail))
        WriteRecord(verdict, trigger);
}

void RecordLog::RefreshTexts() {
    if (settings_.ConnectType == kConnectNone) return;
    if (settings_.TestResult) texts_.result = grid_.GetVerdict();
    if (settings_.TestResultSummer)
        texts_.summary = grid::ModeSummaryText(grid_.GetTestMode(), shortLines_, texts_.summary);
    if (settings_.TestRawdata) texts_.rawData = grid_.GetRawDataText();
}

void RecordLog::WriteRecord(const std::string& verdict, std::uint32_t trigger) {
    const LocalTime now = clock_();
    RefreshTexts();
    // The name carries this record's verdict even when the record's result section is off or
    // its texts are those of an earlier record (no scanner connection).
    const std::string fileName = BuildRecordFileName(
        settings_.FilenameFormatString,
        RecordNameValues{settings_.CounterNum, settings_.ProductModel, texts_.scannerCode, verdict, now});
    const std::string bytes = ToRecordBytes(BuildRecordText(settings_, texts_, now));

    const std::optional<std::filesystem::path> path = RecordPath(now, fileName);
    bool written = !path.has_value();  // a file mode without a file has nothing to fail
    if (path) {
        std::error_code error;
        std::filesystem::create_directories(path->parent_path(), error);
        if (!error) error = AppendToFile(*path, bytes);
        if (error)
            ReportFailure(*path, error);
        else
            written = true;
    }
    tone_.Sound();

    const std::int32_t recorded = settings_.CounterNum;
    // Wraps at the 32-bit limit instead of overflowing.
    settings_.CounterNum = static_cast<std::int32_t>(static_cast<std::uint32_t>(recorded) + 1u);
    store_.WriteDword(kCounterKey, "CounterNum", settings_.CounterNum);

    if (written && events_) {
        events_->Emit(MakeEvent<"record">({{"path", path ? nlohmann::json(path->string()) : nlohmann::json()},
                                           {"counter", recorded},
                                           {"verdict", verdict},
                                           {"scanner", texts_.scannerCode},
                                           {"trigger", trigger}}));
    }
}

std::optional<std::filesystem::path> RecordLog::RecordPath(const LocalTime& time,
                                                           const std::string& fileName) const {
    if (settings_.FileRecoderType == kDailyFile) {
        const std::string folder = DateFolderName(time);
        return baseFolder_ / folder / (folder + "log.csv");
    }
    if (settings_.FileRecoderType == kNamedFiles) return baseFolder_ / "TestLog" / (fileName + ".csv");
    return std::nullopt;
}

void RecordLog::ReportFailure(const std::filesystem::path& path, const std::error_code& error) const {
    if (!events_) return;
    const std::string reason = error.message();
    events_->Emit(MakeEvent<"error">({{"source", "record"},
                                      {"path", path.string()},
                                      {"reason", reason},
                                      {"message", "测试记录无法写入：" + path.string() + "\n" + reason}}));
}

}  // namespace zx
