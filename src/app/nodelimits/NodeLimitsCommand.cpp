/*
 * Applies requires the sample bit set and the adjacent bit clear in the grid's test mode, plus
 * CanEdit for the node. Open suspends acquisition and runs the dialog modally. It then restarts
 * acquisition whether OK was pressed or not.
 */
#include "app/nodelimits/NodeLimitsCommand.h"

#include "acquisition/Station.h"
#include "app/commands/AcquisitionRestart.h"
#include "app/nodelimits/CCellParaSettingDlg.h"

namespace zx {

bool NodeLimitsCommand::Applies(int y, int x) const {
    const std::uint32_t mode = station_.Grid().GetTestMode();
    if ((mode & grid::TM_ADJACENT) != 0 || (mode & grid::TM_SAMPLE) == 0) return false;
    return CCellParaSettingDlg::CanEdit(station_, y, x);
}

bool NodeLimitsCommand::Open(int y, int x) {
    if (!Applies(y, x)) return false;
    station_.SuspendAcquisition();
    {
        CCellParaSettingDlg dialog(station_, y, x, messages_, &window_);
        dialog.exec();
    }
    RestartAcquisitionOrTell(station_, messages_);
    return true;
}

}  // namespace zx
