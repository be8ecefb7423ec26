#pragma once
// The main window's sample-limit commands: "样本上下限比对设定(&A）" (32797) opens the sample
// limits dialog on a copy of the station's sample-limit set with acquisition stopped; OK takes
// the copy back and turns the sample test on, cancel keeps the station's set and judges by the
// thresholds alone. "使能样本上下限比对设定(&E)" (32802) turns the sample test on and off.

#include <QWidget>
#include <functional>

#include "app/OperatorMessages.h"

namespace zx {

class Station;

class SampleLimitsCommand {
  public:
    SampleLimitsCommand(QWidget& window, Station& station, OperatorMessages& messages,
                        std::function<void()> repaint)
        : window_(window), station_(station), messages_(messages), repaint_(std::move(repaint)) {}

    void Open();                // 32797
    void ToggleSampleTest();    // 32802
    bool SampleTestOn() const;  // its check mark

  private:
    QWidget& window_;
    Station& station_;
    OperatorMessages& messages_;
    std::function<void()> repaint_;
};

}  // namespace zx
