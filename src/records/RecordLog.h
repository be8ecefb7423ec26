#pragma once
// The test record log: the handler of UM_RECORD_RESULT. Each request whose verdict passes the
// PASS / FAIL filters appends one record to a dated file (file mode 0: YYYYMMDD/YYYYMMDDlog.csv)
// or to a file named by the operator's pattern (file mode 1: TestLog/<name>.csv), sounds the
// record tone and advances the counter, which is stored as CounterNum at once.
//
// Threads: a request is handled completely on the thread that sends it, serialised by the
// log's own lock, so records never interleave and no sender waits on the window thread.
// The log reads the grid while it holds its lock: never ask for a record while holding the
// grid's lock (CColorGrid::Lock), or two senders could wait on each other.
//
// Texts: the result, summary and raw-data texts are kept between records; they are refreshed
// from the grid only while a scanner connection is configured (type ≠ 255) and their section
// is on, so otherwise a record carries the texts of an earlier one. The file name's result is
// always the verdict of the record being written. A request with kUnsettledPlacementTrigger is a
// "FAIL" record (the FAIL filter decides), announced with settled false and trigger 2048.
//
// Numbers: a record's number is reserved on the disk (in the record folder, see
// RecordFolderClaim, and as CounterNum in the settings store) before the record is written, and
// the counter never goes below a number the record folder already carries (RecordedNumbers) or
// this log has used, whatever settings are applied: a kill, a settings store that cannot be
// written or read, or a reconnection that reloads an old CounterNum leaves a gap at most, never a
// number used twice. The log holds its record folder's lock from SetBaseFolder on; while another
// station holds it, no record is written (each request fails as below, and SetBaseFolder says so).
//
// Failures: a record that cannot be written is reported as an "error" event {source "record",
// path, reason, message}; nothing the attempt created is left behind, the tone and the counter
// still follow, and the next record is tried as usual. A written record is on the disk (flushed,
// with its folder entry) before it is announced as a "record" event {path (null without a file),
// counter, verdict, scanner, trigger}; a file mode that writes no file announces it at once.
// A written record then goes, with the grid's judged frame, to the row sink (the database).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

#include "acquisition/StationEvents.h"
#include "grid/ColorGrid.h"
#include "params/CRegEditClass.h"
#include "params/ScannerSettings.h"
#include "records/LocalTime.h"
#include "records/RecordFolderClaim.h"
#include "records/RecordRequester.h"
#include "records/RecordRowSink.h"
#include "records/RecordText.h"
#include "records/RecordTone.h"

namespace zx {

class RecordLog : public RecordRequester {
  public:
    static constexpr std::int32_t kConnectNone = 255;
    static constexpr std::int32_t kDailyFile = 0;
    static constexpr std::int32_t kNamedFiles = 1;

    // `store` receives CounterNum after each record; `events` may be null. Everything passed
    // in must outlive the log.
    RecordLog(const grid::CColorGrid& grid, const CRegEditClass& store, RecordTone& tone,
              StationEvents* events);

    // All record settings, the counter included. Safe from any thread; waits for a record
    // being written.
    void ApplySettings(const ScannerSettings& settings);
    // The settings as the log holds them: the counter as advanced by the records since.
    ScannerSettings Settings() const;

    // The folder the record paths start from; empty (the default) is the current directory. Takes
    // the folder's lock (an "error" event when another station holds it) and raises the counter
    // above the numbers the folder's records carry.
    void SetBaseFolder(std::filesystem::path folder);
    std::filesystem::path BaseFolder() const;

    // The controller's last pin-fault report for the summary: low byte shorted X line + 1,
    // second byte shorted Y line + 1 (0: none).
    void SetShortLines(std::uint32_t shortLines);

    // The local time of a record; the system clock unless replaced (tests).
    void SetClock(std::function<LocalTime()> clock);

    // Where each written record goes besides its file (null: nowhere, the default). It must
    // outlive the log or be replaced by null first.
    void SetRowSink(RecordRowSink* sink);

    void RequestRecord(std::string_view scannerCode, std::uint32_t trigger) override;

  private:
    void WriteRecord(const std::string& verdict, std::uint32_t trigger);
    void RefreshTexts(const std::string& verdict);
    std::optional<std::filesystem::path> RecordPath(const LocalTime& time, const std::string& fileName) const;
    std::error_code ClaimFolder();
    // Raises the counter to the lowest number that may still be used.
    void RaiseCounterToFloor();
    void ReportFailure(const std::filesystem::path& path, const std::string& reason) const;
    void SubmitRow(std::int32_t counter, const LocalTime& time, const std::string& verdict, std::uint32_t trigger);

    const grid::CColorGrid& grid_;
    const CRegEditClass& store_;
    RecordTone& tone_;
    StationEvents* events_;

    mutable std::mutex mutex_;  // one record at a time; guards everything below
    ScannerSettings settings_;
    std::filesystem::path baseFolder_;
    std::uint32_t shortLines_ = 0;
    std::function<LocalTime()> clock_;
    RecordRowSink* sink_ = nullptr;
    RecordTextValues texts_;
    RecordFolderClaim claim_;
    std::int64_t usedBelow_ = 0;  // every number this log has written a record with lies below
    bool anyUsed_ = false;
};

}  // namespace zx
