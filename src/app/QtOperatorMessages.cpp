#include "app/QtOperatorMessages.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <cstdio>

namespace zx {

namespace {

// On a platform without a screen nobody could close a modal box: the process would hang.
bool operatorCanSeeBoxes() {
    const QString platform = QGuiApplication::platformName();
    return platform != QStringLiteral("offscreen") && platform != QStringLiteral("minimal");
}

QMessageBox::Icon IconOf(const OperatorMessage& message) {
    return message.icon == OperatorMessage::Icon::Error     ? QMessageBox::Critical
           : message.icon == OperatorMessage::Icon::Warning ? QMessageBox::Warning
           : message.icon == OperatorMessage::Icon::None    ? QMessageBox::NoIcon
                                                            : QMessageBox::Information;
}

// The button the box was closed with.
QMessageBox::StandardButton Exec(const OperatorMessage& message, QMessageBox::StandardButtons buttons,
                                 QMessageBox::StandardButton defaultButton) {
    QMessageBox box(IconOf(message), message.caption.value_or(QGuiApplication::applicationDisplayName()),
                    message.text, buttons);
    box.setDefaultButton(defaultButton);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, message.topmost);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

void QtOperatorMessages::show(const OperatorMessage& message) {
    // Also on stderr, so that whoever starts the station from a terminal or a script sees why it
    // stopped.
    std::fprintf(stderr, "zentrix2: %s\n", qUtf8Printable(message.text));
    if (!operatorCanSeeBoxes()) return;
    Exec(message, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtOperatorMessages::ask(const OperatorMessage& question) {
    std::fprintf(stderr, "zentrix2: %s\n", qUtf8Printable(question.text));
    if (!operatorCanSeeBoxes()) return false;
    return Exec(question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace zx
