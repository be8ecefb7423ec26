#pragma once
// Where the grid's messages go in the main window. The grid widget's WM_GRID_SELECT,
// WM_GRID_NODE and WM_GRID_MARK arrive here posted (queued, after the mouse handler returned)
// and leave as one signal per flow, chosen by the grid's test mode:
//   WM_GRID_SELECT  a pending mark region (adjacent mode) → adjacentRegionChosen;
//                   anything else → areaSelectionEnded (the area flow also ends the group
//                   operations that end without a completed group);
//   WM_GRID_NODE    TM_ADJACENT → adjacentNodeChosen, else TM_SAMPLE → sampleNodeChosen,
//                   else TM_THRESHOLD → thresholdNodeChosen;
//   WM_GRID_MARK    → nodeMarked.
// Each flow connects its handler to its signal; a signal nobody handles does nothing.

#include <QObject>
#include <cstdint>

namespace zx {

class CColorGridWidget;

class GridMessageRouter final : public QObject {
    Q_OBJECT

  public:
    // Takes the messages of `widget` (and of the grid it shows).
    explicit GridMessageRouter(CColorGridWidget& widget, QObject* parent = nullptr);

    // Command 32782: offered only in adjacent mode.
    bool MarkRegionAvailable() const;
    // Starts the mark-region selection; the next WM_GRID_SELECT goes to adjacentRegionChosen.
    void BeginMarkRegion();
    bool RegionPending() const { return regionPending_; }

    // The posted messages (public so that tests can post them without a mouse).
    void OnGridSelect(int wParam, int lParam);
    void OnGridNode(int wParam, int lParam);
    void OnGridMark(int wParam, int lParam);

  signals:
    // A group drag ended: wParam 0 nothing completed, 1 new group, 2 group redrawn; lParam −1 or
    // the 1-based group number.
    void areaSelectionEnded(int wParam, int lParam);
    // The selected region (corner nodes as drawn) of a mark-region selection. After the
    // handler returns the selection is hidden and mark-region mode has ended, whatever it did.
    void adjacentRegionChosen(int startY, int startX, int endY, int endX);
    // A double-clicked node; `group` is the index of the group holding it, −1 if none.
    void thresholdNodeChosen(int group, int y, int x);
    void sampleNodeChosen(int group, int y, int x);
    void adjacentNodeChosen(int group, int y, int x);
    // A Ctrl+double-clicked node whose kind the grid has just changed; `oldStatus` the status
    // before (its low byte).
    void nodeMarked(int group, std::uint32_t oldStatus, int y, int x);

  private:
    std::uint32_t TestMode() const;

    CColorGridWidget& widget_;
    bool regionPending_ = false;
};

}  // namespace zx
