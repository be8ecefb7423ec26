#pragma once
// What the tuning commands work with: the window that owns their dialogs, the station whose
// controller they tune, the operator's messages and the waits between the steps.

#include <QWidget>
#include <chrono>
#include <functional>

#include "app/OperatorMessages.h"

namespace zx {

class Station;

struct TuningContext {
    using Sleeper = std::function<void(std::chrono::milliseconds)>;

    QWidget* owner = nullptr;
    Station& station;
    OperatorMessages& messages;
    Sleeper sleep;  // the waits the commands take on the window thread

    void Tell(OperatorMessage::Icon icon, const std::string& text) const {
        messages.show({icon, std::nullopt, QString::fromStdString(text), false});
    }
};

}  // namespace zx
