#pragma once
// The message boxes the operator sees. Behind an interface so that tests can read the texts
// instead of blocking on a modal box.

#include <QString>
#include <optional>

namespace zx {

struct OperatorMessage {
    enum class Icon { None, Information, Warning, Error };  // None: a plain box, OK only

    Icon icon = Icon::Information;
    std::optional<QString> caption;  // none: the system's default caption (the program's name)
    QString text;
    bool topmost = false;

    bool operator==(const OperatorMessage&) const = default;
};

class OperatorMessages {
  public:
    virtual ~OperatorMessages() = default;
    // Returns when the operator has acknowledged the message.
    virtual void show(const OperatorMessage& message) = 0;
    // A yes-or-no question; whether the operator answered yes. Where nobody can answer, the
    // question is shown as a message and taken as no (the cautious answer).
    virtual bool ask(const OperatorMessage& question) {
        show(question);
        return false;
    }
};

}  // namespace zx
