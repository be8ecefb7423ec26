/*
 * Runs the gain command on object T46 as one pass on the window thread. A single AcquisitionPause
 * covers the whole run: the read, the dialog and every apply. The object is read once, and the
 * apply callback writes, backs up and resets the controller. Every exit except an accepted dialog
 * runs closedOtherwise. Only the accepted path calls LeaveStopped and hands the reset's code to
 * restarted_.
 */
#include "app/tuning/GainTuning.h"

#include <vector>

#include "acquisition/Station.h"
#include "app/tuning/AcquisitionPause.h"
#include "app/tuning/CSptCTEConfigT46.h"
#include "app/tuning/TuningObject.h"
#include "device/controller/ObjectType.h"

namespace zx {

namespace {
const char* const kStopFailed = "采集未能停止（代码 %1），控制器的设置未读取。";
}  // namespace

GainTuning::GainTuning(const TuningContext& context, std::function<void(int)> restarted)
    : context_(context), restarted_(std::move(restarted)) {}

void GainTuning::Run() {
    Station& station = context_.station;
    AcquisitionPause pause(station);
    context_.sleep(kOpenWait);
    // ORs grid::TM_THRESHOLD into the current test mode, so the other mode bits are kept; this
    // runs on each early return and when the dialog is not accepted.
    const auto closedOtherwise = [&station] { station.SetTestMode(station.TestMode() | grid::TM_THRESHOLD); };
    // A nonzero Stopped() is the stop's failure code; the controller is then never read.
    if (pause.Stopped() != 0) {
        context_.Tell(OperatorMessage::Icon::Error,
                      QString::fromUtf8(kStopFailed).arg(pause.Stopped()).toStdString());
        closedOtherwise();
        return;
    }

    // Only the first T46Image::kSize (11) bytes are asked for; a smaller object yields fewer,
    // which ControlsOf reads as 0.
    TuningObject object(station.Protocol(), object::T46, T46Image::kSize);
    std::vector<std::uint8_t> read;
    if (const int rc = object.Read(read); rc != 0) {
        context_.Tell(OperatorMessage::Icon::Error, object.ReadFailure(rc));
        closedOtherwise();
        return;
    }

    // Captured by reference; it stays 0 unless an apply gets as far as Reset.
    int resetResult = 0;
    CSptCTEConfigT46 dialog(
        T46Image::ControlsOf(read),
        [&](const T46Controls& controls) {
            // The image comes from the controls alone, so the bytes read above are not reused.
            const T46Image::Bytes image = T46Image::Build(controls);
            // Returning false reports the failure and keeps the dialog open with the operator's
            // values.
            if (const int rc = object.WriteWithBackUp(image); rc != 0) {
                context_.Tell(OperatorMessage::Icon::Error, object.WriteFailure(rc));
                return false;
            }
            station.StopAcquisition();
            context_.messages.show({OperatorMessage::Icon::Information, QString::fromUtf8(kRestartCaption),
                                    QString::fromUtf8(kRestartText), false});
            context_.sleep(kResetWait);
            // The reset's code is kept, not checked here; restarted_ decides between reconnecting
            // and waiting for a replug.
            resetResult = station.Protocol().Reset(false);
            context_.sleep(kReconnectWait);
            return true;
        },
        context_.owner);
    // Only Accepted reaches LeaveStopped and restarted_.
    if (dialog.exec() != QDialog::Accepted) {
        closedOtherwise();
        return;
    }
    pause.LeaveStopped();
    if (restarted_) restarted_(resetResult);
}

}  // namespace zx
