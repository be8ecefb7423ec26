#pragma once
// The file dialogs of the parameter file commands: ".xml" added to a name without extension,
// the filter "配置文件(*.xml)", and on saving the question before an existing file is replaced.
// Opening the INI file of an old parameter set uses the same dialog.

#include <QString>
#include <QWidget>
#include <optional>

namespace zx {

enum class ParameterFileDialogMode { Open, Save };

// The chosen file; nothing when the operator cancels.
std::optional<QString> ChooseParameterFile(QWidget* parent, ParameterFileDialogMode mode);

// An existing file to open, of `filter` ("配置文件(*.ini)"), with `suffix` added to a name typed
// without extension; nothing when the operator cancels.
std::optional<QString> ChooseFileToOpen(QWidget* parent, const QString& filter, const QString& suffix);

}  // namespace zx
