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

}  // namespace

void QtOperatorMessages::show(const OperatorMessage& message) {
    // Also on stderr, so that whoever starts the station from a terminal or a script sees why it
    // stopped.
    std::fprintf(stderr, "zentrix2: %s\n", qUtf8Printable(message.text));
    if (!operatorCanSeeBoxes()) return;

    const auto icon =
        message.icon == OperatorMessage::Icon::Error     ? QMessageBox::Critical
        : message.icon == OperatorMessage::Icon::Warning ? QMessageBox::Warning
        : message.icon == OperatorMessage::Icon::None    ? QMessageBox::NoIcon
                                                         : QMessageBox::Information;
    QMessageBox box(icon, message.caption.value_or(QGuiApplication::applicationDisplayName()), message.text,
                    QMessageBox::Ok);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, message.topmost);
    box.exec();
}

}  // namespace zx
