/*
 * Wraps one QFileDialog helper that is set up either for saving any file name or for opening an
 * existing file. It returns the first chosen path, or nothing on cancel. The parameter-file entry
 * fixes the filter and suffix to XML files, while ChooseFileToOpen passes the caller's filter and
 * suffix through in open mode.
 */
#include "app/commands/ParameterFileDialog.h"

#include <QFileDialog>

namespace zx {

namespace {

std::optional<QString> Choose(QWidget* parent, const QString& filter, const QString& suffix, bool save) {
    QFileDialog dialog(parent, QString(), QString(), filter);
    // A name typed without an extension gets the suffix appended, so "line3" becomes "line3.xml".
    dialog.setDefaultSuffix(suffix);
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);  // asks before replacing a file
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    // A dialog that is cancelled, or accepted with no selection, yields nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

}  // namespace

std::optional<QString> ChooseParameterFile(QWidget* parent, ParameterFileDialogMode mode) {
    return Choose(parent, QString::fromUtf8("配置文件(*.xml)"), QStringLiteral("xml"),
                  mode == ParameterFileDialogMode::Save);
}

std::optional<QString> ChooseFileToOpen(QWidget* parent, const QString& filter, const QString& suffix) {
    return Choose(parent, filter, suffix, false);
}

}  // namespace zx
