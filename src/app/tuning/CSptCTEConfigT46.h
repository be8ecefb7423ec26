#pragma once
// The gain dialog ("高阶增益设置", command 32806): ADC gain and X drive voltage of the controller's
// capacitive-touch-engine object T46, each on a slider from 0 to 16, and the gain enable.
//
// The dialog only shows and collects the controls; "OK" hands them to the apply function, which
// writes the controller and says whether the dialog may close.

#include <QDialog>
#include <functional>

#include "app/tuning/T46Image.h"

class QCheckBox;
class QLabel;
class QSlider;

namespace zx {

class CSptCTEConfigT46 final : public QDialog {
    Q_OBJECT

  public:
    using Apply = std::function<bool(const T46Controls&)>;

    CSptCTEConfigT46(const T46Controls& controls, Apply apply, QWidget* parent = nullptr);

    T46Controls Controls() const;

    void accept() override;

  private:
    QSlider* Slider(int id);

    Apply apply_;
    QSlider* adcGain_;
    QSlider* xDriveVoltage_;
    QCheckBox* gainEnabled_;
};

}  // namespace zx
