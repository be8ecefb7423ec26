#pragma once
// "指示阈值设定" (32906): the placement trigger dialog, opened while acquisition runs on. Its
// statistics line follows every repaint of the grid while it is open.

#include <QWidget>

#include "app/OperatorMessages.h"
#include "app/placement/CPlaceTriggerDlg.h"

namespace zx {

class StationNotices;

class PlaceTriggerCommand {
  public:
    PlaceTriggerCommand(QWidget& window, Station& station, StationNotices& notices,
                        OperatorMessages& messages, CPlaceTriggerDlg::Apply apply)
        : window_(window),
          station_(station),
          notices_(notices),
          messages_(messages),
          apply_(std::move(apply)) {}

    void Open();

  private:
    QWidget& window_;
    Station& station_;
    StationNotices& notices_;
    OperatorMessages& messages_;
    CPlaceTriggerDlg::Apply apply_;
};

}  // namespace zx
