#pragma once
// The main window's two parameter file commands, "打开文件(O&pen)" (32856) and
// "保存文件(S&ave)" (32857): acquisition stops, the operator chooses the file, the station loads
// or saves it, the outcome is shown in a plain message box and acquisition starts again. A
// restart that fails is told as well ("超时！").
//
// The --params option loads its file through the same load, without the dialog; its success
// is not a box to click on a station that started by itself, it goes where the caller shows it.

#include <QString>
#include <QWidget>
#include <functional>

#include "app/OperatorMessages.h"

namespace zx {

class Station;
struct ParameterFileOutcome;

class ParameterFileCommand {
public:
    ParameterFileCommand(QWidget& window, Station& station, OperatorMessages& messages)
        : window_(window), station_(station), messages_(messages) {}

    void Open();                     // 32856
    void Save();                     // 32857
    // A file chosen before (--params): the success text goes to `loaded`, a refusal or a failure
    // to a message box as from the menu.
    void Load(const QString& file, const std::function<void(const QString&)>& loaded);

private:
    using SuccessTeller = std::function<void(const QString&)>;
    void LoadSuspended(const QString& file, const SuccessTeller& loaded = nullptr);
    void Finish(const ParameterFileOutcome& outcome, const SuccessTeller& loaded = nullptr);
    void Restart();
    void Show(const QString& text);

    QWidget& window_;
    Station& station_;
    OperatorMessages& messages_;
};

}  // namespace zx
