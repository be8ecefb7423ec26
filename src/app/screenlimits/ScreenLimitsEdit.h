#pragma once
// Command 32861 "最大最小值限定": the screen limits dialog on the stored limits. Closing it with
// "OK" switches the limits on, any other way switches them off (stored either way); the grid
// then judges with the dialog's settings, including check boxes changed before a cancel (those
// stay out of the store until the next "OK").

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
