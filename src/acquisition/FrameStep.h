#pragma once
// One pass of the acquisition: a raw frame from the controller becomes the frame matrix
// (optionally as differences against a reference), the grid judges it, the controller's
// pin-fault self test marks shorted lines, and the frame is handed to the reporter.
//
// A frame that could not be read (the request failed or timed out) is not judged: the grid
// shows no verdict, the reporter is not called (buzzer output, placement and record stay as
// they are) and the counters wait for the next judged frame. The first failure of a run of
// failures is written to the trace and sent as an "error" event {source "frame", code,
// frames, message}; the first frame read after it is traced and announced as a verdict again.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "acquisition/AreaRecords.h"
#include "acquisition/DifferenceReference.h"
#include "acquisition/FrameReporter.h"
#include "acquisition/StationEvents.h"
#include "device/controller/PinFaultResult.h"
#include "grid/ColorGrid.h"

namespace zx {

class ObjectProtocol;

class FrameStep {
public:
    static constexpr std::uint8_t kFrameCode = 0x20;
    static constexpr std::chrono::milliseconds kSettleWait{10};

    FrameStep(ObjectProtocol& protocol, grid::CColorGrid& grid, AreaRecords& areas);

    // Step 15, filled in by the station's output side; none by default.
    void SetReporter(FrameReporter* reporter) { reporter_ = reporter; }
    void SetEvents(StationEvents* events) { events_ = events; }
    // Called where the grid must repaint (the window's invalidate); none in headless mode.
    void SetRepaint(std::function<void()> repaint) { repaint_ = std::move(repaint); }

    // Difference mode: takes effect in the next pass.
    void SetDifferenceMode(bool on) { differenceMode_ = on; }
    bool DifferenceMode() const { return differenceMode_; }

    // The statistics text of the last judged frame (the window shows it in title and status bar).
    std::string StatisticsText() const;
    // The placement value of the last frame (−1 when no node counted).
    std::int32_t PlacementValue() const { return placementValue_; }
    // Judged frames, and passes whose frame could not be read.
    std::uint64_t Frames() const { return frames_; }
    std::uint64_t UnreadFrames() const { return unreadFrames_; }
    // At most `limit` frames are judged (0: no limit, the default); a pass after the last one
    // does nothing. Set before acquisition starts.
    void SetFrameLimit(std::uint64_t limit) { frameLimit_ = limit; }

    // Runs one whole pass under the frame lock; false when the frame limit is reached and no
    // pass may follow.
    bool Run();
    // Tell the reporter, between two passes (a pass in flight ends first).
    void ReportControllerLost();
    void ReportStationStopping();

  private:
    void BuildMatrix(const std::uint8_t* stream, grid::IntMatrix& matrix, bool difference);
    void MarkShorts(int selfTestResult);
    void AnnounceChanges(const std::string& verdict);
    void SkipUnreadFrame(int requestResult);
    void NoteFrameRead();
    bool FrameLimitReached() const { return frameLimit_ != 0 && frames_ >= frameLimit_; }

    ObjectProtocol& protocol_;
    grid::CColorGrid& grid_;
    AreaRecords& areas_;
    FrameReporter* reporter_ = nullptr;
    StationEvents* events_ = nullptr;
    std::function<void()> repaint_;

    std::mutex frameLock_;
    std::atomic<bool> differenceMode_{false};
    DifferenceReference reference_;  // under frameLock_
    bool referenceTaken_ = false;    // a frame has been read into it (under frameLock_)

    mutable std::mutex textMutex_;
    std::string statisticsText_;
    std::atomic<std::int32_t> placementValue_{-1};
    std::atomic<std::uint64_t> frames_{0};
    std::atomic<std::uint64_t> unreadFrames_{0};
    std::atomic<std::uint64_t> frameLimit_{0};
    bool unreadRun_ = false;  // the last pass's frame could not be read (under frameLock_)

    // What was last announced, to announce changes only (under frameLock_).
    std::string lastVerdict_;
    bool verdictAnnounced_ = false;
    PinFaultResult lastShort_{};
    std::uint32_t lastShortFlags_ = 0;
};

}  // namespace zx
