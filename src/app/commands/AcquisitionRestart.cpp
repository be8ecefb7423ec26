/*
 * Restarts acquisition through the station and, when the station returns failure text, shows that
 * text in a message without an icon.
 */
#include "app/commands/AcquisitionRestart.h"

#include "acquisition/Station.h"

namespace zx {

void RestartAcquisitionOrTell(Station& station, OperatorMessages& messages) {
    if (const std::string failed = station.RestartAcquisition(); !failed.empty())
        messages.show({OperatorMessage::Icon::None, std::nullopt, QString::fromStdString(failed), false});
}

}  // namespace zx
