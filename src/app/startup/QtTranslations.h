#pragma once
// Qt's own texts (the file dialogs' "Look in", "File name", "Cancel", the buttons of message
// boxes) in the language of the station's windows, which is Chinese whatever the desktop's
// language: Qt's translation catalogue for zh_CN from Qt's translations folder (Debian package
// qt6-translations-l10n). Without the catalogue Qt's English texts stay.

#include <QString>

class QCoreApplication;
class QTranslator;

namespace zx {

class QtTranslations {
public:
    static constexpr const char* kUiLocale = "zh_CN";

    // Installs Qt's catalogue for the station's language into `application`; the translator, a
    // child of the application, or null when no catalogue was found.
    static QTranslator* Install(QCoreApplication& application, const QString& folder = Folder());
    // Where Qt's catalogues are (QLibraryInfo::TranslationsPath).
    static QString Folder();
};

}  // namespace zx
