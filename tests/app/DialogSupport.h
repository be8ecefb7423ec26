#pragma once
// Driving the main window's modal dialogs in tests: the dialog that a command opens is found
// while its event loop runs, and the test's steps run on it there.

#include <QApplication>
#include <QTimer>
#include <functional>

namespace zx::testing_support {

// Runs `command`; when a modal dialog of type D opens during it, `steps` runs once on it. The
// steps must close the dialog. False when no such dialog opened.
template <class D>
bool WithDialog(const std::function<void()>& command, const std::function<void(D&)>& steps) {
    bool seen = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        if (dialog == nullptr || seen) return;
        seen = true;
        steps(*dialog);
    });
    poll.start();
    command();
    return seen;
}

// The child of `parent` with a control ID.
template <class W>
W* Control(const QWidget& parent, int id) {
    return parent.findChild<W*>(QString::number(id));
}

}  // namespace zx::testing_support
