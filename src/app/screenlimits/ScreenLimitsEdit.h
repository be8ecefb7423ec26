#pragma once
// Command 32861 "最大最小值限定": the screen limits dialog on the stored limits. Closing it with
// "OK" stores the dialog's settings, switches the limits on and the grid judges with them;
// closing it any other way (Cancel, Escape, the title bar) changes nothing, neither the store
// nor what the grid judges with.

#include <QWidget>

#include "app/OperatorMessages.h"
#include "params/ScreenLimitSettings.h"

namespace zx {

class Station;

class ScreenLimitsEdit {
  public:
    ScreenLimitsEdit(QWidget* owner, Station& station, OperatorMessages& messages)
        : owner_(owner), station_(station), messages_(messages) {}

    // The settings the grid now judges with.
    ScreenLimitSettings Run();

  private:
    QWidget* owner_;
    Station& station_;
    OperatorMessages& messages_;
};

}  // namespace zx
