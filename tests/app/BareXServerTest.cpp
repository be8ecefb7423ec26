// The main window on a bare X server, as a kiosk session starts it: no window manager to carry
// out "maximised". Started maximised, the window still covers the screen. The X server (Xvfb) is
// started here on a display number it picks itself, before the application connects to it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <memory>

#include "MainWindowSupport.h"

namespace zx {
namespace {

using testing_support::FastScenario;
using testing_support::SimulatedWindow;
using testing_support::WaitFor;

constexpr int kScreenWidth = 1600;  // not the window's restored 1024×768
constexpr int kScreenHeight = 900;

class BareXServer final : public testing::Environment {
  public:
    void SetUp() override {
        server_.setProgram(QStringLiteral("Xvfb"));
        server_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                              QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(kScreenWidth).arg(kScreenHeight),
                              QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-ac")});
        server_.start();
        ASSERT_TRUE(server_.waitForStarted(5000)) << "Xvfb (Debian: xvfb) cannot be started";
        // The display number, once the server accepts connections.
        QByteArray display;
        while (!display.endsWith('\n') && server_.waitForReadyRead(10000)) display += server_.readAllStandardOutput();
        ASSERT_FALSE(display.trimmed().isEmpty()) << "Xvfb named no display";
        qputenv("DISPLAY", ":" + display.trimmed());
        qputenv("QT_QPA_PLATFORM", "xcb");
        // No session bus: libdbus would start a bus daemon for this X server (autolaunch), whose
        // connection Qt never closes (LeakSanitizer reports its buffer). The window needs none.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
        application_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override {
        application_.reset();
        server_.terminate();
        server_.waitForFinished(5000);
    }

  private:
    QProcess server_;
    int argc_ = 1;
    char name_[16] = "bare_x_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
};

[[maybe_unused]] testing::Environment* const kBareXServer = testing::AddGlobalTestEnvironment(new BareXServer);

TEST(BareXServerTest, MaximisedStartCoversTheScreen) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    SimulatedWindow w(FastScenario());
    w.window->setWindowState(w.window->windowState() | Qt::WindowMaximized);
    w.window->show();
    const QRect available = w.window->screen()->availableGeometry();
    EXPECT_EQ(available.size(), QSize(kScreenWidth, kScreenHeight));
    EXPECT_TRUE(WaitFor([&] { return w.window->frameGeometry() == available; }, 5000))
        << w.window->frameGeometry().width() << "x" << w.window->frameGeometry().height() << " at "
        << w.window->frameGeometry().x() << "," << w.window->frameGeometry().y();
    EXPECT_TRUE(w.window->isMaximized());
}

}  // namespace
}  // namespace zx
