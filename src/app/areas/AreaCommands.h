#pragma once
// The touch and key areas drawn on the grid and set in the area dialog (131): the context menu's
// "触摸屏区域设置" (32780), "按键区域设置" (32781) and "恢复默认" (32783), the end of a group
// drag (WM_GRID_SELECT) and a double-click in threshold mode (WM_GRID_NODE).
//
// Acquisition rests from the menu command to the end of the dialog and its writes; a drag that
// ends without a group, a cancelled dialog, a refused area and a failed write all end the same
// way: areas, grid and controller as they were, acquisition running again. An accepted area is checked with the other one (ValidateAreaSettings), kept in the
// station's area records, written to the controller with a backup, and given to the grid.

#include <functional>
#include <optional>

#include "app/commands/SettingsPause.h"
#include "app/areas/GroupSetting.h"
#include "params/AreaSetting.h"

namespace zx {

class OperatorMessages;
class Station;
struct AreaPair;

class AreaCommands {
  public:
    // Runs the area dialog with the given values; the accepted values, or none when cancelled.
    using DialogRunner = std::function<std::optional<GroupSetting::Values>(const GroupSetting::Values&)>;

    static constexpr std::int32_t kDefaultUpper = 28000;
    static constexpr std::int32_t kDefaultLower = 19000;
    static constexpr std::int32_t kDefaultGain = 96;

    // `repaint` invalidates the grid window.
    AreaCommands(Station& station, OperatorMessages& messages, DialogRunner runDialog,
                 std::function<void()> repaint, SettingsPause::Sleeper sleep = {});

    void SetDialogRunner(DialogRunner runDialog) { runDialog_ = std::move(runDialog); }

    void EditTouchArea();    // 32780
    void EditKeyArea();      // 32781
    void RestoreDefaults();  // 32783
    // WM_GRID_SELECT outside a mark-region selection.
    void OnSelectionEnded(int wParam, int lParam);
    // WM_GRID_NODE in threshold mode: `group` holds the node, −1 none.
    void OnThresholdNode(int group);

    static AreaSetting DefaultTouchArea();
    static AreaSetting DefaultKeyArea();

  private:
    // The dialog for group 0 or 1 and what follows its OK; `withSpread` adds the spread to the
    // statistics line.
    void EditGroup(int index, bool withSpread);
    void EditDefaultTouchThresholds();
    // Keeps the areas, writes them to the controller; false (message shown) when the write
    // failed, and the areas the controller held are written back.
    bool Commit(const AreaPair& areas);
    // A drawing or dialog that changed nothing: the grid derived again from the station's
    // records, as if the edit had never begun.
    void PutBack();
    // Set while a flow of this class runs (its dialog's event loop included).
    struct Editing {
        explicit Editing(bool& flag) : flag_(flag) { flag_ = true; }
        ~Editing() { flag_ = false; }
        Editing(const Editing&) = delete;
        Editing& operator=(const Editing&) = delete;
        bool& flag_;
    };
    void ShowMessage(const QString& text);

    Station& station_;
    OperatorMessages& messages_;
    DialogRunner runDialog_;
    std::function<void()> repaint_;
    SettingsPause pause_;
    int drawnGroup_ = -1;  // the group a menu command began drawing, −1 none
    bool editing_ = false;
};

}  // namespace zx
