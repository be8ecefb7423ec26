// The controller's HID interface as a real kernel presents it, emulated: the kernel's HID driver
// holds it from plug-in, so the link detaches the driver to claim it and gives it back on close;
// the hidraw node that goes and comes back meanwhile is no unplug for the hot-plug monitor.

#include <gtest/gtest.h>
#include <libusb.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <memory>
#include <string>
#include <vector>

#include "UsbfsEmulator.h"
#include "device/backend/LibusbBackend.h"
#include "device/backend/UdevHotplugMonitor.h"
#include "device/controller/UsbTransport.h"
#include "sim/VirtualController.h"

namespace zx {
namespace {

using namespace std::chrono_literals;
using Change = std::pair<DeviceChange, std::string>;

class KernelDriverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        controller->setReportInterval(0us);
        if (QCoreApplication::instance() == nullptr) {
            static int argc = 1;
            static char name[] = "kernel_driver_tests";
            static char* argv[] = {name, nullptr};
            application_ = std::make_unique<QCoreApplication>(argc, argv);
        }
    }

    int Open() { return transport.Open(0x03EB, 0x212C, "Atmel", "Atmel maXTouch Control"); }

    // Lets the monitor read what the kernel has said by now (the emulation's uevents are
    // delivered within a few milliseconds).
    void Settle() {
        QDeadlineTimer deadline(500);
        while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    std::vector<Change> Await(std::size_t count) {
        QDeadlineTimer deadline(10000);
        while (changes.size() < count && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return changes;
    }

    std::shared_ptr<sim::VirtualController> controller = std::make_shared<sim::VirtualController>();
    test::UsbfsEmulator emulator{controller};  // before libusb and libudev are first used
    std::unique_ptr<QCoreApplication> application_;
    LibusbBackend backend;
    UsbTransport transport{backend, nullptr};
    UdevHotplugMonitor monitor{{{0x03EB, 0x212C}}};
    std::vector<Change> changes;
};

// Without the detach there is no link at all on a real kernel.
TEST_F(KernelDriverTest, ClaimWithoutDetachingTheHidDriverIsRefused) {
    libusb_context* context = nullptr;
    ASSERT_EQ(libusb_init(&context), 0);
    libusb_device_handle* handle = libusb_open_device_with_vid_pid(context, 0x03EB, 0x212C);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(libusb_kernel_driver_active(handle, 1), 1);
    EXPECT_EQ(libusb_claim_interface(handle, 1), LIBUSB_ERROR_BUSY);
    libusb_close(handle);
    libusb_exit(context);
}

TEST_F(KernelDriverTest, LinkDetachesTheHidDriverAndGivesItBackOnClose) {
    ASSERT_EQ(Open(), 0);
    EXPECT_FALSE(emulator.hidDriverBound());
    const std::array<std::uint8_t, 6> read{0x01, 0x51, 0x02, 7, 0x00, 0x00};
    UsbTransport::Report answer{};
    ASSERT_EQ(transport.Request(read, &answer, false), 0);  // claims again on every request
    EXPECT_EQ(answer[3], 0xA2);

    transport.Close();
    EXPECT_TRUE(emulator.hidDriverBound());
    ASSERT_EQ(Open(), 0);  // and once more, as after a replug countdown
    EXPECT_FALSE(emulator.hidDriverBound());
}

TEST_F(KernelDriverTest, HeldInterfaceIsNoUnplugForTheHotplugMonitor) {
    ASSERT_TRUE(monitor.Start(
        [this](DeviceChange change, const std::string& name) { changes.emplace_back(change, name); }));
    ASSERT_EQ(Open(), 0);
    Settle();
    transport.Close();
    Settle();
    ASSERT_EQ(Open(), 0);
    Settle();
    EXPECT_TRUE(changes.empty()) << changes.front().second;

    emulator.unplug();
    const std::vector<Change> expected = {
        {DeviceChange::Removal, "USB#VID_03EB&PID_212C&MI_00#1-1:1.0"},
        {DeviceChange::Removal, "HID#VID_03EB&PID_212C&MI_01&COL01#HIDRAW0"},
        {DeviceChange::Removal, "HID#VID_03EB&PID_212C&MI_01&COL02#HIDRAW0"},
    };
    EXPECT_EQ(Await(3), expected);
    transport.Close();
}

}  // namespace
}  // namespace zx
