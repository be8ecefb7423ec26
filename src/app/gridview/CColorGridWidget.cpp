/*
 * Shows a CColorGrid and passes the mouse to it. Each paint renders the grid under its lock into
 * an off-screen image, then copies that image onto the widget. The layout is redone on SetGrid, on
 * each resize, and on any paint that finds the grid's client area out of step with the widget's
 * size. Mouse events become the grid's MK flags and a pixel position. Deliver turns the
 * GridMessage returned by a release or a double-click into one of four signals, and tooltips are
 * built from the node under the pointer.
 */
#include "app/gridview/CColorGridWidget.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QPainter>

#include "app/gridview/GridPainter.h"
#include "app/gridview/NodeTip.h"
#include "app/gridview/QtColour.h"

namespace zx {

namespace {

// For example, a move with the left button held and Ctrl down gives MK_LBUTTON | MK_CONTROL.
std::uint32_t FlagsOf(const QMouseEvent& event) {
    std::uint32_t flags = 0;
    if (event.buttons() & Qt::LeftButton) flags |= grid::MK_LBUTTON;
    if (event.buttons() & Qt::RightButton) flags |= grid::MK_RBUTTON;
    if (event.modifiers() & Qt::ShiftModifier) flags |= grid::MK_SHIFT;
    if (event.modifiers() & Qt::ControlModifier) flags |= grid::MK_CONTROL;
    return flags;
}

}  // namespace

CColorGridWidget::CColorGridWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("1011"));
    // Every pixel comes from the off-screen picture: no background erase, no flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The hovered node follows the mouse with no button pressed too (a group about to be drawn).
    setMouseTracking(true);
}

void CColorGridWidget::SetGrid(grid::CColorGrid* grid) {
    grid_ = grid;
    LayOut();
    update();
}

void CColorGridWidget::LayOut() {
    if (grid_ == nullptr) return;
    // The grid's lock is held while its layout is computed from the widget's size.
    const auto guard = grid_->Lock();
    grid_->LayOut(GridPainter::GridArea(grid_->Data(guard), size()));
}

void CColorGridWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOut();
}

void CColorGridWidget::paintEvent(QPaintEvent*) {
    // The picture is reallocated only when the widget's size has changed; otherwise the last
    // picture is painted over.
    if (picture_.size() != size()) picture_ = QImage(size(), QImage::Format_RGB32);
    {
        QPainter painter(&picture_);
        if (grid_ == nullptr) {
            painter.fillRect(picture_.rect(), ToQColor(grid::COLOUR_BACKGROUND));
        } else {
            const auto guard = grid_->Lock();
            const grid::GridData& model = grid_->Data(guard);
            // A grid reshaped since the last resize (new size of the panel, statistic lines
            // shown or hidden) is laid out anew.
            if (model.client != GridPainter::GridArea(model, size())) LayOut();
            GridPainter::Paint(painter, model, GridPaintState::Of(model.mouse));
        }
    }
    // The image painter ended with the block above, so the picture is complete before it is
    // copied.
    QPainter(this).drawImage(0, 0, picture_);
}

void CColorGridWidget::Deliver(const grid::GridMessage& message, const QPoint& globalPosition) {
    switch (message.message) {
        case grid::WM_GRID_MENU:
            emit gridMenu(globalPosition);
            break;
        case grid::WM_GRID_SELECT:
            emit gridSelect(message.wParam, message.lParam);
            break;
        case grid::WM_GRID_NODE:
            emit gridNode(message.wParam, message.lParam);
            break;
        case grid::WM_GRID_MARK:
            emit gridMark(message.wParam, message.lParam);
            break;
        // Other messages emit no signal.
        default:
            break;
    }
}

void CColorGridWidget::mousePressEvent(QMouseEvent* event) {
    if (grid_ == nullptr) return;
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) grid_->OnLeftDown(FlagsOf(*event), at.x(), at.y());
    if (event->button() == Qt::RightButton) grid_->OnRightDown();
    update();
}

void CColorGridWidget::mouseMoveEvent(QMouseEvent* event) {
    if (grid_ == nullptr) return;
    const QPoint at = event->position().toPoint();
    grid_->OnMouseMove(FlagsOf(*event), at.x(), at.y());
    // Each move repaints when there is no running callback or it reports not running; during
    // acquisition the frames repaint instead.
    if (!acquisitionRunning_ || !acquisitionRunning_()) update();
}

void CColorGridWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (grid_ == nullptr) return;
    const QPoint at = event->position().toPoint();
    // A release of any button other than left or right delivers this default-constructed message.
    grid::GridMessage message;
    if (event->button() == Qt::LeftButton) message = grid_->OnLeftUp(FlagsOf(*event), at.x(), at.y());
    if (event->button() == Qt::RightButton) message = grid_->OnRightUp(FlagsOf(*event), at.x(), at.y());
    update();
    Deliver(message, event->globalPosition().toPoint());
}

// The figures of the node under the mouse, also where its cell is too small to show them.
bool CColorGridWidget::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip || grid_ == nullptr) return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    QString text;
    {
        const auto guard = grid_->Lock();
        const grid::GridData& model = grid_->Data(guard);
        // The text is built under the grid's lock; the tooltip is shown only after the lock is
        // released.
        if (const auto node = NodeTip::NodeAt(model, help->pos())) text = NodeTip::Text(model, *node);
    }
    if (text.isEmpty()) {
        QToolTip::hideText();
        // With no node or no text, any tooltip on show is hidden and the event is marked
        // unhandled.
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), text, this);
    }
    return true;
}

// The second press of a double-click is this event alone, as the grid expects it.
void CColorGridWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    // Only a left-button double-click reaches the grid.
    if (grid_ == nullptr || event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    const grid::GridMessage message = grid_->OnLeftDoubleClick(FlagsOf(*event), at.x(), at.y());
    update();
    Deliver(message, event->globalPosition().toPoint());
}

}  // namespace zx
