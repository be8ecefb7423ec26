// The udev hot-plug monitor on the real libudev, with umockdev standing in for sysfs and the
// uevents: the names it gives the bridge and the controller's interfaces on arrival and removal.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "HotplugTestbed.h"
#include "device/backend/UdevHotplugMonitor.h"

namespace zx {
namespace {

using Change = std::pair<DeviceChange, std::string>;

class UdevHotplugMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QCoreApplication::instance() == nullptr) {
            static int argc = 1;
            static char name[] = "udev_hotplug_tests";
            static char* argv[] = {name, nullptr};
            application_ = std::make_unique<QCoreApplication>(argc, argv);
        }
    }

    // Lets the event loop run until `count` changes have been reported (or 10 s have passed).
    std::vector<Change> Await(std::size_t count) {
        QDeadlineTimer deadline(10000);
        while (changes_.size() < count && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        std::vector<Change> result;
        result.swap(changes_);
        return result;
    }

    bool StartMonitor() {
        return monitor_.Start([this](DeviceChange change, const std::string& name) { changes_.emplace_back(change, name); });
    }

    test::HotplugTestbed testbed_;  // before libudev is used
    std::unique_ptr<QCoreApplication> application_;
    UdevHotplugMonitor monitor_{{{0x03EB, 0x212C}, {0x04B4, 0xE006}}};
    std::vector<Change> changes_;
};

TEST_F(UdevHotplugMonitorTest, ControllerInterfacesAndBridgeArriveAndLeaveWithTheirNames) {
    const std::string controller = testbed_.addDevice(0x03EB, 0x212C, {{0, 1}, {1, 2}, {2, 1}});
    const std::string bridge = testbed_.addDevice(0x04B4, 0xE006, {{0, 1}});
    const std::string foreign = testbed_.addDevice(0x046D, 0xC52B, {{0, 1}});
    ASSERT_TRUE(StartMonitor());

    testbed_.plug(controller, true);
    testbed_.plug(foreign, true);
    testbed_.plug(bridge, true);
    const std::vector<Change> arrivals = Await(5);
    const std::vector<Change> expectedArrivals = {
        {DeviceChange::Arrival, "HID#VID_03EB&PID_212C&MI_00#HIDRAW0"},
        {DeviceChange::Arrival, "HID#VID_03EB&PID_212C&MI_01&COL01#HIDRAW1"},
        {DeviceChange::Arrival, "HID#VID_03EB&PID_212C&MI_01&COL02#HIDRAW1"},
        {DeviceChange::Arrival, "HID#VID_03EB&PID_212C&MI_02#HIDRAW2"},
        {DeviceChange::Arrival, "HID#VID_04B4&PID_E006#HIDRAW3"},
    };
    EXPECT_EQ(arrivals, expectedArrivals);

    testbed_.plug(controller, false);
    testbed_.plug(bridge, false);
    const std::vector<Change> removals = Await(5);
    ASSERT_EQ(removals.size(), 5u);
    for (std::size_t i = 0; i < removals.size(); ++i) {
        EXPECT_EQ(removals[i].first, DeviceChange::Removal);
        EXPECT_EQ(removals[i].second, expectedArrivals[i].second);
    }
}

TEST_F(UdevHotplugMonitorTest, DeviceThatWasThereAtStartIsNamedOnRemoval) {
    const std::string controller = testbed_.addDevice(0x03EB, 0x212C, {{0, 0}, {1, 2}});
    ASSERT_TRUE(StartMonitor());
    testbed_.plug(controller, false);
    const std::vector<Change> removals = Await(3);
    const std::vector<Change> expected = {
        {DeviceChange::Removal, "USB#VID_03EB&PID_212C&MI_00#1-1:1.0"},
        {DeviceChange::Removal, "HID#VID_03EB&PID_212C&MI_01&COL01#HIDRAW0"},
        {DeviceChange::Removal, "HID#VID_03EB&PID_212C&MI_01&COL02#HIDRAW0"},
    };
    EXPECT_EQ(removals, expected);
}

// Claiming the controller's interface detaches the kernel's HID driver, and its hidraw node goes;
// closing the link gives the interface back and the node returns. The controller never left:
// nothing is reported until it is really unplugged, and then with the names it has by then.
TEST_F(UdevHotplugMonitorTest, HidDriverLettingGoOfAnInterfaceIsNoRemoval) {
    const std::string controller = testbed_.addDevice(0x03EB, 0x212C, {{0, 0}, {1, 2}});
    ASSERT_TRUE(StartMonitor());
    testbed_.bindHidDriver(controller, 1, false);
    testbed_.bindHidDriver(controller, 1, true);
    testbed_.bindHidDriver(controller, 1, false);
    testbed_.plug(controller, false);
    const std::vector<Change> expected = {
        {DeviceChange::Removal, "USB#VID_03EB&PID_212C&MI_00#1-1:1.0"},
        {DeviceChange::Removal, "HID#VID_03EB&PID_212C&MI_01&COL01#HIDRAW0"},
        {DeviceChange::Removal, "HID#VID_03EB&PID_212C&MI_01&COL02#HIDRAW0"},
    };
    EXPECT_EQ(Await(3), expected);  // the unplug's own removals come after the driver's changes
}

// A burst of changes (the bridge plugged and unplugged twice) is reported one device for
// each pass of the event loop, all of it and in order: a handler that holds the thread (a
// controller arrival waits for the device to settle) never makes one pass drain the burst.
TEST_F(UdevHotplugMonitorTest, BurstIsReportedOneDeviceForEachPassOfTheEventLoop) {
    const std::string bridge = testbed_.addDevice(0x04B4, 0xE006, {{0, 1}});
    ASSERT_TRUE(StartMonitor());
    constexpr int kCycles = 2;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        testbed_.plug(bridge, true);
        testbed_.plug(bridge, false);
    }
    std::size_t mostInOnePass = 0;
    std::vector<Change> reported;
    QDeadlineTimer deadline(10000);
    while (reported.size() < 2 * kCycles && !deadline.hasExpired()) {
        QCoreApplication::processEvents();  // one pass
        mostInOnePass = std::max(mostInOnePass, changes_.size());
        reported.insert(reported.end(), changes_.begin(), changes_.end());
        changes_.clear();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(reported.size(), 2u * kCycles);
    for (std::size_t i = 0; i < reported.size(); ++i) {
        EXPECT_EQ(reported[i].first, i % 2 == 0 ? DeviceChange::Arrival : DeviceChange::Removal) << i;
        EXPECT_EQ(reported[i].second, "HID#VID_04B4&PID_E006#HIDRAW0") << i;
    }
    EXPECT_EQ(mostInOnePass, 1u);
}

}  // namespace
}  // namespace zx
