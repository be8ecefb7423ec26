#pragma once
// The file dialogs of the parameter file commands: ".xml" added to a name without extension,
// the filter "配置文件(*.xml)", and on saving the question before an existing file is replaced.

#include <QString>
#include <QWidget>
#include <optional>

namespace zx {

enum class ParameterFileDialogMode { Open, Save };

// The chosen file; nothing when the operator cancels.
std::optional<QString> ChooseParameterFile(QWidget* parent, ParameterFileDialogMode mode);

}  // namespace zx
