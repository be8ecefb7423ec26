/*
 * Runs the placement dialog modally. The grid's repaint notices are queued to its
 * RefreshStatistics. Queued calls are delivered by the event loop that exec runs, and Qt drops the
 * connection when the dialog is destroyed at the end of Open.
 */
#include "app/placement/PlaceTriggerCommand.h"

#include "app/window/StationNotices.h"

namespace zx {

void PlaceTriggerCommand::Open() {
    CPlaceTriggerDlg dialog(station_, messages_, apply_, &window_);
    QObject::connect(&notices_, &StationNotices::repaintRequested, &dialog,
                     &CPlaceTriggerDlg::RefreshStatistics, Qt::QueuedConnection);
    dialog.exec();
}

}  // namespace zx
