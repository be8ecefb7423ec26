#pragma once
// A double-click on a node of the grid while the sample test is on (and the adjacent-node test
// off) opens the single-node limits dialog for it, with acquisition stopped until it closes.
// A node the sample-limit set has no limits for opens nothing.

#include <QWidget>

#include "app/OperatorMessages.h"

namespace zx {

class Station;

class NodeLimitsCommand {
  public:
    NodeLimitsCommand(QWidget& window, Station& station, OperatorMessages& messages)
        : window_(window), station_(station), messages_(messages) {}

    // Whether a double-click on node [y][x] opens the dialog now.
    bool Applies(int y, int x) const;
    // WM_GRID_NODE, sample branch: opens the dialog when it applies; false when it does not.
    bool Open(int y, int x);

  private:
    QWidget& window_;
    Station& station_;
    OperatorMessages& messages_;
};

}  // namespace zx
