#pragma once
// The main window's menus: the menu bar and the grid's context menu, built once, every action
// named by its command ID. Checks and enabling are computed by the window when a menu opens.
//
// The lamp entries ("指示灯" → "使能" / "反转") have no function and no setting behind them, so
// they are not shown: a check mark there would tell the operator something that is not true.
//
// A Linux window has no system menu, so the About entry that menu carries ("关于 Zentrix2(&A)...")
// is the last item of the help menu.

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <map>
#include <vector>

namespace zx {

class StationMenus {
  public:
    // Menus and actions are children of `owner`.
    explicit StationMenus(QWidget* owner);

    QMenuBar* Bar() const { return bar_; }
    QMenu* File() const { return file_; }
    QMenu* Edit() const { return edit_; }
    QMenu* Tools() const { return tools_; }
    QMenu* Help() const { return help_; }
    QMenu* GridContext() const { return context_; }
    // The menus greyed while no controller is connected (File, Edit, Tools).
    const std::vector<QMenu*>& DeviceMenus() const { return deviceMenus_; }
    // Greys or enables those menus and the grid menu's commands that need the controller: the
    // area commands end in a write to it, and a frame capture has no frame without it.
    void SetDeviceMenusEnabled(bool enabled);

    // nullptr for an ID no menu carries.
    QAction* Action(int id) const;

  private:
    QAction* Add(QMenu* menu, int id, const char* text, bool checkable);

    QMenuBar* bar_;
    QMenu* file_;
    QMenu* edit_;
    QMenu* tools_;
    QMenu* help_;
    QMenu* context_;
    std::vector<QMenu*> deviceMenus_;
    std::vector<QAction*> deviceActions_;
    std::map<int, QAction*> actions_;
};

}  // namespace zx
