#pragma once
// What the adjacent-node dialog is asked to set: one node, the whole touch area or a rectangle
// drawn on the grid, with its lines; and the description and caption the dialog shows for it.

#include <string>

namespace zx {

struct AdjacentScope {
    enum Kind { kNode = 0, kTouchArea = 1, kRectangle = 2 };

    int kind = kNode;
    int firstY = 0;  // for a node only the first lines are used
    int firstX = 0;
    int lastY = 0;
    int lastX = 0;
    int percent = 0;  // whole percent shown when the dialog opens
};

struct AdjacentScopeTexts {
    std::string description;  // edit 1017
    std::string caption;      // the dialog's title
};

// The texts for `scope` with the grid's numbering base added to every line (tx are Y lines, rx
// X lines). A kind the dialog does not know keeps the dialog's own texts.
AdjacentScopeTexts DescribeAdjacentScope(const AdjacentScope& scope, int numberingBase);

}  // namespace zx
