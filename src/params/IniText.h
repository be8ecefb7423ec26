#pragma once
// The text of an INI settings file as QSettings' IniFormat writes it, so that the store can write
// its file itself (checking every step) and QSettings still reads it: the same sections, key
// escaping ("/" as "\", %XX and %UXXXX), value escaping, quoting, lists and "@" markers.
//
// A key "A/B/C" goes to section [A] as "B\C"; keys without a group go to [General]. Sections and
// the keys within them are sorted.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariant>

namespace zx {

QByteArray IniText(const QMap<QString, QVariant>& values);

}  // namespace zx
