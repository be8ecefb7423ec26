/*
 * Turns the grid widget's queued signals into one signal per flow. A select ends either a pending
 * mark region or an area drag, a node message is routed by test mode, and a mark is split into
 * group, old status and node. The only state is regionPending_, set by BeginMarkRegion and cleared
 * by the next select that finds a grid.
 */
#include "app/gridview/GridMessageRouter.h"

#include "app/gridview/CColorGridWidget.h"
#include "grid/MouseState.h"

namespace zx {

GridMessageRouter::GridMessageRouter(CColorGridWidget& widget, QObject* parent)
    : QObject(parent), widget_(widget) {
    // Posted, as the grid's window messages are: the flows run after the mouse handler.
    connect(&widget_, &CColorGridWidget::gridSelect, this, &GridMessageRouter::OnGridSelect,
            Qt::QueuedConnection);
    connect(&widget_, &CColorGridWidget::gridNode, this, &GridMessageRouter::OnGridNode,
            Qt::QueuedConnection);
    connect(&widget_, &CColorGridWidget::gridMark, this, &GridMessageRouter::OnGridMark,
            Qt::QueuedConnection);
}

std::uint32_t GridMessageRouter::TestMode() const {
    grid::CColorGrid* grid = widget_.Grid();
    // Without a grid the mode is 0, so no node flow fires and mark region is unavailable.
    return grid != nullptr ? grid->GetTestMode() : 0;
}

bool GridMessageRouter::MarkRegionAvailable() const {
    return (TestMode() & grid::TM_ADJACENT) != 0;
}

void GridMessageRouter::BeginMarkRegion() {
    grid::CColorGrid* grid = widget_.Grid();
    if (grid == nullptr || !MarkRegionAvailable()) return;
    grid->BeginMarkRegion();
    regionPending_ = true;
}

void GridMessageRouter::OnGridSelect(int wParam, int lParam) {
    grid::CColorGrid* grid = widget_.Grid();
    if (grid == nullptr) return;
    if (!regionPending_) {
        emit areaSelectionEnded(wParam, lParam);
        return;
    }
    regionPending_ = false;
    grid::NodeIndex start, end;
    // A release off the nodes leaves mark mode on and selects nothing.
    const bool selected = !grid->GetMouseState().markMode && grid->GetSelection(start, end);
    if (selected) emit adjacentRegionChosen(start.y, start.x, end.y, end.x);
    // EndMarkRegion and the repaint follow the signal whether or not a region was selected.
    grid->EndMarkRegion();
    widget_.update();
}

void GridMessageRouter::OnGridNode(int wParam, int lParam) {
    const std::uint32_t mode = TestMode();
    const int y = grid::NodeY(lParam);
    const int x = grid::NodeX(lParam);
    // TM_ADJACENT wins over TM_SAMPLE, which wins over TM_THRESHOLD; with none of them set, the
    // message is dropped.
    if (mode & grid::TM_ADJACENT)
        emit adjacentNodeChosen(wParam, y, x);
    else if (mode & grid::TM_SAMPLE)
        emit sampleNodeChosen(wParam, y, x);
    else if (mode & grid::TM_THRESHOLD)
        emit thresholdNodeChosen(wParam, y, x);
}

void GridMessageRouter::OnGridMark(int wParam, int lParam) {
    emit nodeMarked(grid::MarkGroup(wParam), grid::MarkOldStatus(wParam), grid::NodeY(lParam),
                    grid::NodeX(lParam));
}

}  // namespace zx
