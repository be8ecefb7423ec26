#include "app/samples/SampleLimitsCommand.h"

#include "acquisition/Station.h"
#include "app/commands/AcquisitionRestart.h"
#include "app/samples/CAdvancedDlg.h"

namespace zx {

void SampleLimitsCommand::Open() {
    station_.SuspendAcquisition();
    SampleLimitsSession session(station_, station_.Parameters().sampleLimits, repaint_);
    CAdvancedDlg dialog(session, messages_, &window_);
    const bool accepted = dialog.exec() == QDialog::Accepted;

    grid::CColorGrid& grid = station_.Grid();
    if (accepted) {
        const SampleLimitSet& taken = session.Set();
        station_.Parameters().sampleLimits = taken;
        grid.SetTestMode(grid.GetTestMode() | grid::TM_SAMPLE);
        grid.SetPanelThresholds(taken.lowerOffset, taken.upperOffset);
    } else {
        grid.SetTestMode((grid.GetTestMode() & ~grid::TM_SAMPLE) | grid::TM_THRESHOLD);
    }
    if (repaint_) repaint_();
    RestartAcquisitionOrTell(station_, messages_);
}

void SampleLimitsCommand::ToggleSampleTest() {
    grid::CColorGrid& grid = station_.Grid();
    const auto guard = grid.Lock();
    grid.SetTestMode(grid.GetTestMode() ^ grid::TM_SAMPLE);
}

bool SampleLimitsCommand::SampleTestOn() const {
    return (station_.Grid().GetTestMode() & grid::TM_SAMPLE) != 0;
}

}  // namespace zx
