/*
 * Loads Qt's own zh_CN catalogue and installs it into the application. The combined "qt" catalogue
 * is tried first, and "qtbase" only when that one fails to load or install.
 */
#include "app/startup/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace zx {

QString QtTranslations::Folder() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

QTranslator* QtTranslations::Install(QCoreApplication& application, const QString& folder) {
    const QLocale locale(QString::fromLatin1(kUiLocale));
    // "qt" gathers the catalogues of every Qt module; "qtbase" alone carries the dialogs.
    for (const char* catalogue : {"qt", "qtbase"}) {
        auto* translator = new QTranslator(&application);
        if (translator->load(locale, QString::fromLatin1(catalogue), QStringLiteral("_"), folder) &&
            QCoreApplication::installTranslator(translator)) {
            return translator;
        }
        // A translator that failed to load or install is deleted at once, so it does not stay on
        // as the application's child.
        delete translator;
    }
    return nullptr;
}

}  // namespace zx
