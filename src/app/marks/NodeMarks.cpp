/*
 * Records or drops an operator's node mark in the station's mark settings and saves them to the
 * panel type store. The whole change runs between the SettingsPause's Begin and End.
 */
#include "app/marks/NodeMarks.h"

#include <algorithm>

#include "acquisition/Station.h"
#include "app/OperatorMessages.h"
#include "params/PanelTypeStore.h"

namespace zx {

NodeMarks::NodeMarks(Station& station, OperatorMessages& messages, SettingsPause::Sleeper sleep)
    : station_(station), messages_(messages), pause_(station, messages, std::move(sleep)) {}

// A node that reads 0 has changed its kind on the grid but gets no mark: its reading tells
// nothing about the panel's kind of node there.
void NodeMarks::OnMark(int group, std::uint32_t oldStatus, int y, int x) {
    // Returning here skips the pause and the save.
    if (oldStatus & grid::NS_ZERO) return;
    pause_.Begin();
    StationParameters& parameters = station_.Parameters();
    MarkSettings& marks = parameters.marks;
    const auto marked = std::find_if(marks.begin(), marks.end(), [&](const MarkSetting& m) {
        return m.ENABLE() && m.X() == x && m.Y() == y;
    });
    // An enabled mark already at this node has bit 0x04 of its first byte cleared. Otherwise the
    // first disabled slot becomes a mark of the key type for group 1 and of the mask type for any
    // other group.
    if (marked != marks.end()) {
        marked->bytes[0] &= static_cast<std::uint8_t>(~0x04);
    } else if (const auto free =
                   std::find_if(marks.begin(), marks.end(), [](const MarkSetting& m) { return !m.ENABLE(); });
               free != marks.end()) {
        free->Set(group == 1 ? kMarkTypeKey : kMarkTypeMask, 1, x, y);
    } else {
        // With every slot enabled, the grid node's status is assigned NS_MASK for group 1 and
        // NS_TOUCH otherwise, and a warning is shown.
        station_.Grid().ApplyStatusAt(group == 1 ? grid::NS_MASK : grid::NS_TOUCH, y, x, grid::OP_ASSIGN);
        messages_.show(
            {OperatorMessage::Icon::Warning, std::nullopt, QString::fromUtf8(kMarksUsedUp), false});
    }
    // Runs in all three branches, so the store is written even when no mark was added.
    PanelTypeStore(station_.Store()).Save(parameters.configuration, parameters.marks);
    pause_.End();
}

}  // namespace zx
