#include "acquisition/FrameStep.h"

#include <QLoggingCategory>
#include <array>
#include <cstdlib>
#include <thread>

#include "device/controller/FrameRequest.h"
#include "device/controller/FrameStream.h"
#include "device/controller/ObjectProtocol.h"
#include "device/controller/PinFaultSelfTest.h"
#include "device/controller/ProtocolResult.h"
#include "device/controller/UsbTransport.h"

namespace zx {

namespace {
Q_LOGGING_CATEGORY(lcAcquisition, "zentrix2.acquisition")
}  // namespace

FrameStep::FrameStep(ObjectProtocol& protocol, grid::CColorGrid& grid, AreaRecords& areas)
    : protocol_(protocol), grid_(grid), areas_(areas) {}

std::string FrameStep::StatisticsText() const {
    std::lock_guard lock(textMutex_);
    return statisticsText_;
}

// Rows are Y lines, columns X lines; the stream holds X line c, Y line r at c × 52 + r.
// Difference mode from the very first frame (--difference) has no frame taken without it: that
// first frame is the reference, rather than differences from nothing.
void FrameStep::BuildMatrix(const std::uint8_t* stream, grid::IntMatrix& matrix, bool difference) {
    const int rows = grid::Rows(matrix);
    const int columns = grid::Cols(matrix);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const int element = c * kStreamYLines + r;
            const bool inStream = r < kStreamYLines && element < kStreamValues;
            const std::int32_t v = inStream ? stream[2 * element] | (stream[2 * element + 1] << 8) : 0;
            const bool inReference = r < DifferenceReference::kStride && c < DifferenceReference::kStride;
            if (inReference && (!difference || !referenceTaken_)) reference_.Set(r, c, v);
            if (!difference) {
                matrix[r][c] = v;
            } else {
                matrix[r][c] = inReference ? std::abs(reference_.At(r, c) - v) : v;
            }
        }
    }
    referenceTaken_ = true;
}

void FrameStep::MarkShorts(int selfTestResult) {
    grid_.ApplyStatusAll(grid::NS_SHORT_ANY, grid::OP_CLEAR);
    if (selfTestResult == 0) {
        grid_.ForgetShorts();
        return;
    }
    // Any failure marks with what the last self-test message left, as a failed test does.
    const PinFaultResult fault = LastPinFault();
    grid_.MarkShorts(fault.xLine, fault.yLine, fault.kind);
}

bool FrameStep::Run() {
    std::lock_guard frame(frameLock_);
    // A reconnection starts a new acquisition thread: it must not judge one frame more either.
    if (FrameLimitReached()) return false;
    const bool difference = differenceMode_;

    std::array<std::uint8_t, UsbTransport::kFrameBytes> stream{};
    int selfTest = 0;
    {
        // The frame and its self test are one sequence on the link (a command sampling frames
        // while a connection start-up reads never mixes their requests).
        const auto link = protocol_.TakeLink();
        const int request = RequestFrame(protocol_, kFrameCode, stream);
        if (request != result::kOk) {
            SkipUnreadFrame(request);
            return true;
        }
        NoteFrameRead();
        // The self test is controller traffic only; running it before the grid is locked keeps
        // the grid free for painting while the controller answers. The marks are applied below.
        selfTest = PinFaultSelfTest(protocol_).Run();
    }

    const AreaPair areas = areas_.Get();
    std::string verdict;
    std::int32_t max = -1, min = -1, average = -1;
    {
        const auto guard = grid_.Lock();  // a paint sees a whole frame: judged and marked
        if (difference) {
            grid_.ChangeCheckMask(0, grid::CHK_ALL);
            grid_.ChangeResultFlags(0, grid::RF_ACTIVE);
        } else {
            grid_.ChangeCheckMask(grid::CHK_ALL, 0);
            grid_.ChangeResultFlags(grid::RF_ACTIVE, 0);
        }
        grid::IntMatrix matrix = grid::MakeIntMatrix(grid_.YCount(), grid_.XCount());
        BuildMatrix(stream.data(), matrix, difference);
        // Setting thresholds recolours the grid, which EvaluateFrame does anyway: set them only
        // when they changed.
        if (grid_.GetPanelLower() != areas.touch.THRESLOWER || grid_.GetPanelUpper() != areas.touch.THRESUPPER) {
            grid_.SetPanelThresholds(areas.touch.THRESLOWER, areas.touch.THRESUPPER);
        }
        if (areas.key.ENABLE &&
            (grid_.GetKeyLower() != areas.key.THRESLOWER || grid_.GetKeyUpper() != areas.key.THRESUPPER)) {
            grid_.SetKeyThresholds(areas.key.THRESLOWER, areas.key.THRESUPPER);
        }
        grid_.EvaluateFrame(matrix);
        MarkShorts(selfTest);
        // The verdict step runs once per judged frame, so the counters count frames.
        verdict = grid_.UpdateVerdict();
        {
            std::lock_guard text(textMutex_);
            statisticsText_ = grid_.GetStatisticText();
        }
        grid_.GetAreaStats(max, min, average, 0);
        grid_.SetFixtureEmpty(reporter_ != nullptr && !reporter_->ProductPresent(average));
    }
    std::this_thread::sleep_for(kSettleWait);
    if (repaint_) repaint_();
    placementValue_ = average;
    ++frames_;
    AnnounceChanges(verdict);
    if (reporter_ != nullptr) reporter_->ReportFrame(average);
    return !FrameLimitReached();
}

void FrameStep::ReportControllerLost() {
    std::lock_guard frame(frameLock_);
    if (reporter_ != nullptr) reporter_->ControllerLost();
}

void FrameStep::ReportStationStopping() {
    std::lock_guard frame(frameLock_);
    if (reporter_ != nullptr) reporter_->StationStopping();
}

// The zeros a failed request leaves are no reading: judged, they would pass.
void FrameStep::SkipUnreadFrame(int requestResult) {
    grid_.ClearVerdict();
    std::this_thread::sleep_for(kSettleWait);
    if (repaint_) repaint_();
    ++unreadFrames_;
    if (unreadRun_) return;
    unreadRun_ = true;
    verdictAnnounced_ = false;
    qCWarning(lcAcquisition).nospace()
        << "frame request failed (code " << requestResult << ") after " << frames_.load()
        << " judged frames: no verdict until frames are read again";
    if (events_ == nullptr) return;
    events_->Emit(
        MakeEvent<"error">({{"source", "frame"},
                            {"code", requestResult},
                            {"frames", frames_.load()},
                            {"message", "frame request failed: no verdict until frames are read again"}}));
}

void FrameStep::NoteFrameRead() {
    if (!unreadRun_) return;
    unreadRun_ = false;
    qCWarning(lcAcquisition).nospace()
        << "frames are read again after " << unreadFrames_.load() << " unread in all";
}

void FrameStep::AnnounceChanges(const std::string& verdict) {
    if (events_ == nullptr) return;
    if (!verdictAnnounced_ || verdict != lastVerdict_) {
        events_->Emit(MakeEvent<"verdict">({{"word", verdict},
                                            {"pass", grid_.GetPassCounter()},
                                            {"fail", grid_.GetFailCounter()},
                                            {"frame", frames_.load()}}));
        lastVerdict_ = verdict;
        verdictAnnounced_ = true;
    }
    const std::uint32_t flags = grid_.GetResultFlags() & (grid::RF_SHORT_MARKED | grid::RF_SHORT_UNSHOWN);
    const PinFaultResult fault = flags != 0 ? LastPinFault() : PinFaultResult{};
    if (flags != lastShortFlags_ || fault != lastShort_) {
        events_->Emit(MakeEvent<"shorts">({{"kind", fault.kind},
                                           {"x", static_cast<int>(fault.xLine) - 1},
                                           {"y", static_cast<int>(fault.yLine) - 1},
                                           {"marked", (flags & grid::RF_SHORT_MARKED) != 0},
                                           {"unshown", (flags & grid::RF_SHORT_UNSHOWN) != 0}}));
        lastShortFlags_ = flags;
        lastShort_ = fault;
    }
}

}  // namespace zx
