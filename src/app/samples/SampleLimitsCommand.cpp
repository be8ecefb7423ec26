#include "app/samples/SampleLimitsCommand.h"

#include "acquisition/PanelSettingsOnGrid.h"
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
    StationParameters& parameters = station_.Parameters();
    if (accepted) {
        const SampleLimitSet& taken = session.Set();
        parameters.sampleLimits = taken;
        parameters.testMode |= grid::TM_SAMPLE;
        grid.SetPanelThresholds(taken.lowerOffset, taken.upperOffset);
    }
    // The dialog showed samples and limits on the grid: it judges with the record again, which
    // Cancel (or Escape) has left as it was, test modes included.
    ApplyPanelSettings(parameters, grid);
    if (repaint_) repaint_();
    RestartAcquisitionOrTell(station_, messages_);
}

void SampleLimitsCommand::ToggleSampleTest() {
    station_.SetTestMode(station_.TestMode() ^ grid::TM_SAMPLE);
}

bool SampleLimitsCommand::SampleTestOn() const {
    return (station_.Grid().GetTestMode() & grid::TM_SAMPLE) != 0;
}

}  // namespace zx
