#include "app/commands/ParameterFileDialog.h"

#include <QFileDialog>

namespace zx {

std::optional<QString> ChooseParameterFile(QWidget* parent, ParameterFileDialogMode mode) {
    QFileDialog dialog(parent, QString(), QString(), QString::fromUtf8("配置文件(*.xml)"));
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    if (mode == ParameterFileDialogMode::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);  // asks before replacing a file
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

}  // namespace zx
