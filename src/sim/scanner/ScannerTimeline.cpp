/*
 * Plays the sorted scan steps through a forward-only cursor, so each step reaches the keyboard or
 * serial scanner exactly once.
 */
#include "sim/scanner/ScannerTimeline.h"

namespace zx::sim {

ScannerTimeline::ScannerTimeline(SimKeyboardScanner& keyboard, SimSerialScanner& serial,
                                 std::vector<ScannerStep> steps)
    : keyboard_(keyboard), serial_(serial), steps_(std::move(steps)) {}

void ScannerTimeline::RunDue(double elapsedSeconds) {
    // Stops at the first step not yet due; at 1.5 s, every step up to atMs 1500 plays in this one
    // call.
    while (!Finished() && steps_[next_].atMs <= elapsedSeconds * 1000.0) {
        const ScannerStep& step = steps_[next_++];
        if (step.path == ScannerStep::Path::Keyboard) {
            keyboard_.Type(step.text);
        } else {
            serial_.Send(step.text);
        }
    }
}

}  // namespace zx::sim
