#pragma once
// The tutorials of the help menu ("使用帮助"): four videos and the firmware-recovery archive.
// Each one's location is a station setting under Software\Zentrx2\Help, a file path or an
// address with its scheme ("https://host/videos/basic.mp4"). The default is a file in the
// station's tutorial folder, <datadir>/zentrix2/tutorials (/usr/share/... when installed as a
// package). A missing value is written with its default when it is read.

#include <QUrl>
#include <span>

namespace zx {

class CRegEditClass;

struct Tutorial {
    int command;            // the menu item's command ID
    const char* text;       // the menu item's text
    const char* valueName;  // the setting under Software\Zentrx2\Help
    const char* fileName;   // the default: this file in the tutorial folder
};

// In menu order.
std::span<const Tutorial> Tutorials();

// The folder the default locations are in.
QString TutorialFolder();

// Where the tutorial is, as the desktop opens it: a file URL for a path, else the address.
QUrl ReadTutorialLocation(const CRegEditClass& store, const Tutorial& tutorial);

}  // namespace zx
