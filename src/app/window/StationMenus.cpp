/*
 * Builds the main window's menu bar (File, Edit, Tools, Help) and the grid's context menu once,
 * when constructed. Every entry goes through Add, which names the action by its command ID and
 * records it in one ID-to-action map, so that Action can look any entry up later. The constructor
 * also collects the File, Edit and Tools menus and four context-menu commands, which
 * SetDeviceMenusEnabled greys or enables together.
 */
#include "app/window/StationMenus.h"

#include <QActionGroup>

#include "app/window/CommandIds.h"
#include "tools/TutorialLocations.h"

namespace zx {

namespace {
// The four display-style texts, in the order of the IDs kStyleColour to kStyleColour + 3 that the
// style loop gives them.
const char* const kStyleTexts[] = {"彩色", "单色", "文本", "背景"};
}  // namespace

StationMenus::StationMenus(QWidget* owner)
    : bar_(new QMenuBar(owner)),
      file_(new QMenu(QString::fromUtf8("文件(&F)"), owner)),
      edit_(new QMenu(QString::fromUtf8("编辑(&E）"), owner)),
      tools_(new QMenu(QString::fromUtf8("工具(&T)"), owner)),
      help_(new QMenu(QString::fromUtf8("帮助(&H)"), owner)),
      context_(new QMenu(owner)) {
    file_->setObjectName(QStringLiteral("menuFile"));
    // Each Add stores its action under its ID in actions_; an ID added twice keeps only the later
    // action.
    Add(file_, command::kOpenParameterFile, "打开文件(O&pen)", false);
    Add(file_, command::kSaveParameterFile, "保存文件(S&ave)", false);
    bar_->addMenu(file_);

    edit_->setObjectName(QStringLiteral("menuEdit"));
    QMenu* buzzer = edit_->addMenu(QString::fromUtf8("蜂鸣器"));
    Add(buzzer, command::kBuzzerEnable, "使能", true);
    Add(buzzer, command::kBuzzerInvert, "反转", true);
    Add(edit_, command::kPlaceTrigger, "指示阈值设定", false);
    edit_->addSeparator();
    Add(edit_, command::kSampleLimits, "样本上下限比对设定(&A）", false);
    Add(edit_, command::kSampleTest, "使能样本上下限比对设定(&E)", true);
    edit_->addSeparator();
    Add(edit_, command::kNumberFromOne, "序号起始从1开始", true);
    edit_->addSeparator();
    Add(edit_, command::kAdjacentArea, "相邻点数据比较", false);
    Add(edit_, command::kAdjacentEnable, "使能相邻点数据比较", true);
    edit_->addSeparator();
    Add(edit_, command::kScreenLimits, "最大最小值限定", true);
    bar_->addMenu(edit_);
    tools_->setObjectName(QStringLiteral("menuTools"));
    Add(tools_, command::kScannerSettings, "扫描枪(&S)", false);
    Add(tools_, command::kGainTuning, "全局增益设定(&C)", false);
    Add(tools_, command::kSensorTuning, "单层膜Sensor设定(&S)", false);
    tools_->addSeparator();
    Add(tools_, command::kYieldView, "良率统计(&Y)…", false);
    bar_->addMenu(tools_);
    // Help is left out, so the tutorials, the update check and About stay usable while these menus
    // are greyed.
    deviceMenus_ = {file_, edit_, tools_};

    help_->setObjectName(QStringLiteral("menuHelp"));
    QMenu* tutorials = help_->addMenu(QString::fromUtf8("使用帮助"));
    for (const Tutorial& tutorial : Tutorials()) Add(tutorials, tutorial.command, tutorial.text, false);
    Add(help_, command::kUpdateCheck, "软件升级(P)", false);
    help_->addSeparator();
    Add(help_, command::kAbout, "关于（&A）", false);
    Add(help_, command::kAboutWindow, "关于 Zentrix2(&A)...", false);
    bar_->addMenu(help_);

    context_->setObjectName(QStringLiteral("130"));
    Add(context_, command::kTouchArea, "触摸屏区域设置(&T)", false);
    Add(context_, command::kKeyArea, "按键区域设置(&K)", false);
    Add(context_, command::kMarkRegion, "定义标记区域(&M)", false);
    Add(context_, command::kRestoreDefaults, "恢复默认(&D)", false);
    QMenu* styles = context_->addMenu(QString::fromUtf8("显示风格"));
    // A Qt action group is exclusive by default, so checking one display style unchecks the other
    // three.
    auto* group = new QActionGroup(styles);
    for (int i = 0; i < 4; ++i)
        group->addAction(Add(styles, command::kStyleColour + i, kStyleTexts[i], true));
    Add(context_, command::kCaptureFrame, "抓取当前帧数据", false);
    Add(context_, command::kDifferenceMode, "差值模式", true);
    // at() throws for an ID not added above, so these commands must already be in the menus at
    // this point; "定义标记区域(&M)" is not among them and stays enabled.
    for (const int id : {command::kTouchArea, command::kKeyArea, command::kRestoreDefaults, command::kCaptureFrame})
        deviceActions_.push_back(actions_.at(id));
}

QAction* StationMenus::Add(QMenu* menu, int id, const char* text, bool checkable) {
    QAction* action = menu->addAction(QString::fromUtf8(text));
    action->setObjectName(QString::number(id));
    action->setCheckable(checkable);
    actions_[id] = action;
    return action;
}

void StationMenus::SetDeviceMenusEnabled(bool enabled) {
    // Disabling a menu's own action greys its entry in the bar, so the menu cannot be opened at
    // all.
    for (QMenu* menu : deviceMenus_) menu->menuAction()->setEnabled(enabled);
    for (QAction* action : deviceActions_) action->setEnabled(enabled);
}

QAction* StationMenus::Action(int id) const {
    const auto found = actions_.find(id);
    // find rather than operator[], so an unknown ID returns nullptr without inserting an empty
    // entry.
    return found == actions_.end() ? nullptr : found->second;
}

}  // namespace zx
