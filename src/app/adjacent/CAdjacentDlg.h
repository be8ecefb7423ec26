#pragma once
// The adjacent-node dialog ("相邻点数据比较", dialog 149): one percentage for the nodes its scope
// names (a node, the whole touch area or a rectangle drawn on the grid). "OK" takes the edit as
// a whole number of percent; other text is refused and the dialog stays open.

#include <QDialog>

#include "app/OperatorMessages.h"
#include "app/adjacent/AdjacentScope.h"

class QLineEdit;
class QPlainTextEdit;

namespace zx {

class CAdjacentDlg final : public QDialog {
    Q_OBJECT

  public:
    static constexpr const char* kNotAnInteger = "Please enter an integer.";

    CAdjacentDlg(const AdjacentScope& scope, int numberingBase, OperatorMessages& messages,
                 QWidget* parent = nullptr);

    // The percentage taken by "OK" (the initial one before).
    int Percent() const { return percent_; }

    void accept() override;

  private:
    OperatorMessages& messages_;
    int percent_;
    QLineEdit* percentEdit_;
    QPlainTextEdit* description_;
};

}  // namespace zx
