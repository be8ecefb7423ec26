#pragma once
// The application icon (a node grid with the PASS tick), in every size it is drawn at: the
// windows' title bars and task switcher, the About box, the desktop entry.

#include <QIcon>

namespace zx {

QIcon ApplicationIcon();

}  // namespace zx
