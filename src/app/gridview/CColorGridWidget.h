#pragma once
// The grid control of the main window (control 1011): paints a CColorGrid off screen in one
// piece, keeps the grid laid out for its size, and hands the mouse to the grid, which tracks
// the hovered node, the selection and the group being drawn. What the grid reports goes to the
// main window as the four grid messages, one signal each, with wParam and lParam packed as the
// messages define them (grid/MouseState.h unpacks them).

#include <QImage>
#include <QWidget>
#include <functional>

#include "grid/ColorGrid.h"

namespace zx {

class CColorGridWidget final : public QWidget {
    Q_OBJECT

  public:
    explicit CColorGridWidget(QWidget* parent = nullptr);

    // The grid to show; nullptr shows the empty background. Not owned.
    void SetGrid(grid::CColorGrid* grid);
    grid::CColorGrid* Grid() const { return grid_; }
    // While this says acquisition runs, every frame repaints the grid: the mouse's moves do not.
    void SetAcquisitionRunning(std::function<bool()> running) { acquisitionRunning_ = std::move(running); }

    // The picture of the last paint (tests read its pixels).
    const QImage& Picture() const { return picture_; }

  signals:
    // WM_GRID_MENU (0x465): the right button was released; where, on the screen.
    void gridMenu(const QPoint& globalPosition);
    // WM_GRID_SELECT (0x466): the left button was released (0 nothing completed, 1 a new group
    // completed, 2 a group redrawn; lParam −1 or the 1-based group number).
    void gridSelect(int wParam, int lParam);
    // WM_GRID_NODE (0x467): left double-click without Ctrl (wParam the node's group or −1).
    void gridNode(int wParam, int lParam);
    // WM_GRID_MARK (0x468): left double-click with Ctrl, after the node's kind changed.
    void gridMark(int wParam, int lParam);

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    void LayOut();
    void Deliver(const grid::GridMessage& message, const QPoint& globalPosition);

    grid::CColorGrid* grid_ = nullptr;
    std::function<bool()> acquisitionRunning_;
    QImage picture_;
};

}  // namespace zx
