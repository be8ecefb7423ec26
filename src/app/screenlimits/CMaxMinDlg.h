#pragma once
// The screen limits dialog ("最大最小值限定", dialog 151): the five whole-screen limits with
// their enable boxes, and where the statistics are shown (grid, window title, status bar).
//
// A check box changes the settings at once (and enables its edit); "OK" checks every edit
// first, refusing a text that is not a plain number with a message before anything is stored,
// then takes and stores each value in the dialog's order.

#include <QDialog>
#include <array>

#include "app/OperatorMessages.h"
#include "params/CRegEditClass.h"
#include "params/ScreenLimitSettings.h"

class QCheckBox;
class QLineEdit;

namespace zx {

class CMaxMinDlg final : public QDialog {
    Q_OBJECT

  public:
    // `settings` is edited in place; `store` receives the values on "OK".
    CMaxMinDlg(ScreenLimitSettings& settings, const CRegEditClass& store, OperatorMessages& messages,
               QWidget* parent = nullptr);

    void accept() override;

  private:
    QCheckBox* Check(int id, const char* text);

    ScreenLimitSettings& settings_;
    const CRegEditClass& store_;
    OperatorMessages& messages_;
    std::array<QCheckBox*, 5> enables_{};
    std::array<QLineEdit*, 5> edits_{};
    std::array<QCheckBox*, 3> views_{};
};

}  // namespace zx
