#pragma once
// The operator's node marks (WM_GRID_MARK, after a Ctrl+double-click changed the node's kind):
// up to twelve nodes kept as key nodes or masked nodes with the panel type. A second
// Ctrl+double-click on a marked node drops its mark. The marks are saved in the settings store
// at once, so they come back after a restart, and the parameter file carries them.

#include "app/commands/SettingsPause.h"

namespace zx {

class OperatorMessages;
class Station;

class NodeMarks {
  public:
    static constexpr const char* kMarksUsedUp = "用户自定义Mark数量已经用完，最多只能标记12个Mark!";

    NodeMarks(Station& station, OperatorMessages& messages, SettingsPause::Sleeper sleep = {});

    // `group` holds the node (−1 none); `oldStatus` its status before the double-click.
    void OnMark(int group, std::uint32_t oldStatus, int y, int x);

  private:
    Station& station_;
    OperatorMessages& messages_;
    SettingsPause pause_;
};

}  // namespace zx
