#pragma once
// A map of the panel's matrix: one cell per node, laid out as the station's grid shows it (X
// lines down, Y lines across), each cell coloured by a figure of its node, the colour scale as a
// legend below. Hovering a cell tells its node and figure, as a tooltip and through `hovered`.
// What the figure is (failures, a drift …) is the map's business: each view hands in its own.

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace zx {

class NodeMapWidget final : public QWidget {
    Q_OBJECT

  public:
    struct Map {
        int xCount = 0;
        int yCount = 0;
        std::vector<double> values;  // node (x, y) at y × xCount + x
        std::function<QColor(double)> colour;
        std::function<QString(int x, int y, double value)> describe;  // the hover text
        double legendLow = 0;  // the legend's ends, with their texts
        double legendHigh = 0;
        QString legendLowText;
        QString legendHighText;
        QString empty;  // shown instead of a matrix without nodes
    };

    explicit NodeMapWidget(QWidget* parent = nullptr);

    void SetMap(Map map);
    const Map& CurrentMap() const { return map_; }

    // Where node (x, y) is drawn (empty outside the matrix), its colour, and the text the last
    // hover gave (empty when the mouse is on no node).
    QRect CellRect(int x, int y) const;
    QColor CellColour(int x, int y) const;
    const QString& HoverText() const { return hoverText_; }

    QSize sizeHint() const override { return {560, 480}; }
    QSize minimumSizeHint() const override { return {240, 200}; }

  signals:
    void hovered(const QString& text);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    struct Geometry {
        int cell = 0;
        QPoint origin;  // top left of node (0, 0)
        QRect legend;
    };
    Geometry Layout() const;
    std::optional<QPoint> NodeAt(QPoint at) const;
    void Hover(const QString& text);

    Map map_;
    QString hoverText_;
};

}  // namespace zx
