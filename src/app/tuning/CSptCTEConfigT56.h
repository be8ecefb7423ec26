#pragma once
// The single-layer sensor dialog ("高阶增益设置", command 32837): the controller's object T56
// (integration, X delay sequence, noise filtering) control by control.
//
// The dialog only shows and collects the controls; "应用" and "应用并关闭窗体" hand them to the
// apply function, which checks and writes them and says whether it did. "应用并关闭窗体" closes
// the dialog only then; "取消" closes it without writing.

#include <QDialog>
#include <array>
#include <functional>

#include "app/tuning/T56Image.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

namespace zx {

class CSptCTEConfigT56 final : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kApply = 3;  // "应用"; 1 is "应用并关闭窗体", 2 "取消"

    using Apply = std::function<bool(const T56Controls&)>;

    CSptCTEConfigT56(const T56Controls& controls, Apply apply, QWidget* parent = nullptr);

    T56Controls Controls() const;

    void accept() override;

  private:
    QCheckBox* Check(int id, const char* text);
    QLineEdit* Edit(int id);
    QLayout* BuildNumberGrid();
    void Fill(const T56Controls& controls);

    Apply apply_;
    QCheckBox* enabled_;
    QCheckBox* calibration_;
    QCheckBox* optimalIntegration_;
    QCheckBox* multipleYFilter_;
    QCheckBox* noiseControl_;
    QRadioButton* modeOr_;
    QRadioButton* modeAnd_;
    QPlainTextEdit* delaySequence_;
    std::array<QLineEdit*, kT56NumberFields.size()> numbers_{};
};

}  // namespace zx
