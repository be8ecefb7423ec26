/*
 * Shows a CColorGrid it does not own. Each paint draws into an off-screen QImage through
 * GridPainter while holding the grid's lock, keeping the grid laid out to the widget's rectangle.
 * Mouse positions are mapped to nodes by the cells the layout produced. A left press or drag keeps
 * a hovered node in state_ for the painter; a double click and a right release emit signals.
 */
#include "app/CColorGridWidget.h"

#include <QMouseEvent>
#include <QPainter>

#include "app/GridPainter.h"
#include "app/QtColour.h"

namespace zx {

CColorGridWidget::CColorGridWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("1011"));
    // Every pixel comes from the off-screen picture: no background erase, no flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CColorGridWidget::SetGrid(grid::CColorGrid* grid) {
    grid_ = grid;
    LayOut();
    update();
}

void CColorGridWidget::LayOut() {
    // With no grid there is nothing to lay out.
    if (grid_ != nullptr) grid_->LayOut(grid::GridRect{0, 0, width(), height()});
}

void CColorGridWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOut();
}

void CColorGridWidget::paintEvent(QPaintEvent*) {
    // The image is reallocated only when the widget's size changed.
    if (picture_.size() != size()) picture_ = QImage(size(), QImage::Format_RGB32);
    {
        QPainter painter(&picture_);
        if (grid_ == nullptr) {
            painter.fillRect(picture_.rect(), ToQColor(grid::COLOUR_BACKGROUND));
        } else {
            // The lock is held through painting so the grid's data cannot change mid-draw.
            const auto guard = grid_->Lock();
            const grid::GridData& model = grid_->Data(guard);
            // A grid reshaped since the last resize (new size of the panel) is laid out anew.
            if (model.client != grid::GridRect{0, 0, width(), height()}) LayOut();
            GridPainter::Paint(painter, model, state_);
        }
    }
    // The finished image is copied to the screen in one draw.
    QPainter(this).drawImage(0, 0, picture_);
}

GridNodeIndex CColorGridWidget::HitTest(const QPoint& position) const {
    if (grid_ == nullptr) return {};
    const auto guard = grid_->Lock();
    const grid::GridData& model = grid_->Data(guard);
    GridNodeIndex hit;
    // First shown node whose cell holds the point; right and bottom edges are exclusive, so with a
    // cell from left 0 to right 10 the point x=10 misses.
    model.ForEachShownNode([&](int y, int x) {
        const grid::GridRect& c = model.Node(y, x).cell;
        if (!hit.Valid() && position.x() >= c.left && position.x() < c.right && position.y() >= c.top &&
            position.y() < c.bottom)
            hit = {y, x};
    });
    // Stays invalid when no cell contains the point.
    return hit;
}

void CColorGridWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    state_.leftButtonDown = true;
    state_.hovered = HitTest(event->position().toPoint());
    update();
}

void CColorGridWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const GridNodeIndex hit = HitTest(event->position().toPoint());
    if (hit.Valid()) emit nodeDoubleClicked(hit.y, hit.x);
}

void CColorGridWidget::mouseMoveEvent(QMouseEvent* event) {
    // Hover is tracked only while the left button is held.
    if (!state_.leftButtonDown) return;
    const GridNodeIndex hit = HitTest(event->position().toPoint());
    // Repaints only when the node under the cursor changes.
    if (hit == state_.hovered) return;
    state_.hovered = hit;
    update();
}

void CColorGridWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // A right release leaves the hover state untouched.
        emit contextMenuRequested(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    state_.leftButtonDown = false;
    // Releasing the left button clears the highlighted node.
    state_.hovered = {};
    update();
}

}  // namespace zx
