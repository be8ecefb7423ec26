#pragma once
// "手动单独修改上下限" (dialog 154): the upper and lower sample limit of one node, typed by hand,
// beside the node's sampled average. OK stores both in the station's sample-limit set and in
// the grid; Escape or the close box changes nothing. The two limits are not checked against
// each other (an operator may want a node that always fails); a text that is not a whole number
// is refused with a message before anything is stored.

#include <QDialog>

#include "app/OperatorMessages.h"

class QLineEdit;

namespace zx {

class Station;

class CCellParaSettingDlg final : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kMaxTextLength = 255;

    // Node [y][x] of the station's sample-limit set; see CanEdit.
    CCellParaSettingDlg(Station& station, int y, int x, OperatorMessages& messages,
                        QWidget* parent = nullptr);

    // Whether the node lies inside the average, upper and lower arrays of the sample-limit set:
    // outside them (the sample test switched on before any limits were derived) there is nothing
    // to show or to store.
    static bool CanEdit(Station& station, int y, int x);

    void accept() override;

  private:
    Station& station_;
    int y_;
    int x_;
    OperatorMessages& messages_;
    QLineEdit* upper_;    // 1112
    QLineEdit* average_;  // 1067
    QLineEdit* lower_;    // 1111
};

}  // namespace zx
