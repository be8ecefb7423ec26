#pragma once
// The main window's status bar: panes that each carry their own text, text colour, background
// colour, fill mode and alignment, drawn in a large narrow font ("Arial Narrow", 24 px).

#include <QFont>
#include <QString>
#include <optional>
#include <QWidget>
#include <vector>

#include "grid/GridTypes.h"

namespace zx {

class CStatusBarEx final : public QWidget {
    Q_OBJECT

public:
    enum Alignment { kLeft = 0, kCentre = 1, kRight = 2 };
    enum FillMode { kNoFill = 0, kSolid = 1, kHatch = 2 };
    static constexpr int kHeight = 30;

    // One pane per width; a width of −1 marks the pane that takes the remaining width.
    CStatusBarEx(std::vector<int> widths, QWidget* parent = nullptr);

    int PaneCount() const { return static_cast<int>(panes_.size()); }
    // Out-of-range indexes are ignored (and read as an empty pane).
    void SetPaneText(int index, const QString& text);
    void SetPaneAlignment(int index, int alignment);
    void SetPaneTextColour(int index, grid::Colour colour);
    void SetPaneBackColour(int index, grid::Colour colour);
    void SetPaneFillMode(int index, int mode);
    void SetPaneWidth(int index, int width);

    QString PaneText(int index) const;
    QRect PaneRect(int index) const;
    // The font pane `index` draws its text in: the bar's font, made smaller where the text would
    // not fit the pane otherwise, so that no text is cut off (down to a smallest size).
    QFont PaneFont(int index) const;
    // The width a pane's text may take: the pane less its text margins.
    int TextRoom(int index) const;
    static constexpr int kSmallestFont = 12;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Pane {
        QString text;
        int alignment = kLeft;
        grid::Colour textColour = 0x000000;
        std::optional<grid::Colour> backColour;  // none: the button-face colour
        int fillMode = kNoFill;
        int width = 0;  // −1: stretch
    };
    Pane* At(int index);
    void DrawPane(QPainter& painter, const Pane& pane, const QRect& r, const QFont& font) const;

    std::vector<Pane> panes_;
};

}  // namespace zx
