#pragma once
// What a node holds, in words, for the tooltip of the cell under the mouse: where the cells are
// too small for legible texts, this is how the operator reads a node's figures.

#include <QPoint>
#include <QString>
#include <optional>

#include "grid/GridData.h"

namespace zx {

class NodeTip {
public:
    // The shown node whose cell holds `at`, if any.
    static std::optional<grid::NodeIndex> NodeAt(const grid::GridData& data, QPoint at);
    // Its lines, its reading, the limits of the test modes that are on, its status.
    static QString Text(const grid::GridData& data, grid::NodeIndex node);
};

}  // namespace zx
