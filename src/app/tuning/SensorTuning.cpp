/*
 * Runs the sensor command on object T56 and stops acquisition only in short scopes: one
 * AcquisitionPause around the read, and a fresh one inside each apply. image holds the bytes the
 * controller is known to have. It starts as the read, zero-padded to 50 bytes, and each successful
 * write replaces it, so the next apply builds on what was last written. count limits every write
 * to the length the read returned.
 */
#include "app/tuning/SensorTuning.h"

#include <algorithm>
#include <vector>

#include "acquisition/Station.h"
#include "app/tuning/AcquisitionPause.h"
#include "app/tuning/CSptCTEConfigT56.h"
#include "app/tuning/TuningObject.h"
#include "device/controller/ObjectType.h"

namespace zx {

namespace {
const char* const kStopFailed = "采集未能停止（代码 %1），控制器未被访问。";
}  // namespace

void SensorTuning::Run() {
    // The wait comes before any pause, so acquisition keeps running through it.
    context_.sleep(kOpenWait);
    TuningObject object(context_.station.Protocol(), object::T56, T56Image::kSize);
    // stopFailed returns void, so `return stopFailed(...)` both reports the failure and leaves
    // Run.
    const auto stopFailed = [this](int code) {
        context_.Tell(OperatorMessage::Icon::Error, QString::fromUtf8(kStopFailed).arg(code).toStdString());
    };

    T56Image::Bytes image{};
    std::size_t count = 0;  // the bytes the controller's object holds of the image
    {
        // The block ends the pause once the read is copied, so acquisition runs again while the
        // dialog is open.
        AcquisitionPause pause(context_.station);
        if (pause.Stopped() != 0) return stopFailed(pause.Stopped());
        std::vector<std::uint8_t> read;
        if (const int rc = object.Read(read); rc != 0) {
            context_.Tell(OperatorMessage::Icon::Error, object.ReadFailure(rc));
            return;
        }
        // Read caps the vector at kSize, so the copy fits. Example: a 40-byte object gives count
        // 40, and bytes 40–49 stay 0 and show as 0 in the dialog.
        count = read.size();
        std::copy(read.begin(), read.end(), image.begin());
    }

    CSptCTEConfigT56 dialog(
        T56Image::ControlsOf(image),
        [&](const T56Controls& controls) {
            // A refusal touches neither the controller nor image, and the dialog stays open.
            const T56Image::Applied applied = T56Image::Apply(image, controls);
            if (!applied.image) {
                context_.Tell(OperatorMessage::Icon::Warning, applied.refusal);
                return false;
            }
            AcquisitionPause pause(context_.station);
            if (pause.Stopped() != 0) {
                stopFailed(pause.Stopped());
                return false;
            }
            // first(count) sends no more than the read returned; WriteWithBackUp then trims to the
            // object's current size.
            if (const int rc = object.WriteWithBackUp(std::span(*applied.image).first(count)); rc != 0) {
                context_.Tell(OperatorMessage::Icon::Error, object.WriteFailure(rc));
                return false;
            }
            // This runs only after a successful write, so a failed write leaves image as the
            // controller's last known bytes.
            image = *applied.image;
            return true;
        },
        context_.owner);
    // The result is not needed, because each apply has already written its changes.
    dialog.exec();
}

}  // namespace zx
