/*
 * Builds the T46 gain dialog from a T46Controls value: two sliders, each with a label that follows
 * its value, and the enable check box. Controls reads these back, and accept passes them to the
 * apply function, closing only when apply is absent or returns true.
 */
#include "app/tuning/CSptCTEConfigT46.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include "app/OkCancelButtons.h"

namespace zx {

namespace {
constexpr int kAdcGain = 1059;
constexpr int kXDriveVoltage = 1060;
constexpr int kGainEnable = 1061;
}  // namespace

CSptCTEConfigT46::CSptCTEConfigT46(const T46Controls& controls, Apply apply, QWidget* parent)
    : QDialog(parent),
      apply_(std::move(apply)),
      adcGain_(Slider(kAdcGain)),
      xDriveVoltage_(Slider(kXDriveVoltage)),
      gainEnabled_(new QCheckBox(QString::fromUtf8("增益设置使能"), this)) {
    setWindowTitle(QString::fromUtf8("高阶增益设置"));
    // Every control's object name is its numeric id, here and in Slider.
    gainEnabled_->setObjectName(QString::number(kGainEnable));

    auto* sliders = new QGridLayout;
    int row = 0;
    for (auto [slider, label] :
         {std::pair{adcGain_, "ADC 增益控制"}, std::pair{xDriveVoltage_, "X驱动电压调整"}}) {
        auto* position = new QLabel(this);
        position->setMinimumWidth(24);
        connect(slider, &QSlider::valueChanged, position, [position](int value) { position->setNum(value); });
        sliders->addWidget(new QLabel(QString::fromUtf8(label), this), row, 0);
        sliders->addWidget(slider, row, 1);
        sliders->addWidget(position, row, 2);
        ++row;
    }
    adcGain_->setValue(controls.adcGain);
    xDriveVoltage_->setValue(controls.xDriveVoltage);
    gainEnabled_->setChecked(controls.gainEnabled);
    // Emitted by hand because setValue signals nothing when the value does not change, e.g. 0 on a
    // new slider already at 0, which would leave that position label empty.
    for (QSlider* slider : {adcGain_, xDriveVoltage_}) emit slider->valueChanged(slider->value());

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(sliders);
    layout->addWidget(gainEnabled_);
    layout->addWidget(OkCancelButtons(this));
    resize(420, sizeHint().height());
}

QSlider* CSptCTEConfigT46::Slider(int id) {
    auto* slider = new QSlider(Qt::Horizontal, this);
    slider->setObjectName(QString::number(id));
    slider->setRange(0, T46Image::kSliderMax);
    slider->setTickInterval(1);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setPageStep(1);
    return slider;
}

T46Controls CSptCTEConfigT46::Controls() const {
    // Aggregate initialisation fills T46Controls' fields in declaration order: check box, then X
    // drive voltage, then ADC gain.
    return {gainEnabled_->isChecked(), xDriveVoltage_->value(), adcGain_->value()};
}

void CSptCTEConfigT46::accept() {
    if (apply_ && !apply_(Controls())) return;
    QDialog::accept();
}

}  // namespace zx
