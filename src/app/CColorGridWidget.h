#pragma once
// The grid control of the main window (control 1011): paints a CColorGrid off screen in one
// piece, keeps the grid laid out for its size, and follows the pressed mouse so that the pressed
// node is tinted and its read-out shown. A right click asks for the grid's context menu.

#include <QImage>
#include <QWidget>

#include "app/GridPaintState.h"
#include "grid/ColorGrid.h"

namespace zx {

class CColorGridWidget final : public QWidget {
    Q_OBJECT

public:
    explicit CColorGridWidget(QWidget* parent = nullptr);

    // The grid to show; nullptr shows the empty background. Not owned.
    void SetGrid(grid::CColorGrid* grid);
    grid::CColorGrid* Grid() const { return grid_; }

    // The picture of the last paint (tests read its pixels).
    const QImage& Picture() const { return picture_; }

signals:
    // WM_GRID_MENU: the operator asked for the context menu at this global position.
    void contextMenuRequested(const QPoint& globalPosition);
    // WM_GRID_NODE: the operator double-clicked node [y][x].
    void nodeDoubleClicked(int y, int x);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    GridNodeIndex HitTest(const QPoint& position) const;
    void LayOut();

    grid::CColorGrid* grid_ = nullptr;
    GridPaintState state_;
    QImage picture_;
};

}  // namespace zx
