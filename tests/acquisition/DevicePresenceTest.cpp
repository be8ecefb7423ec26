// Plugging and unplugging the virtual devices while the station runs: the device-change
// matching, the replug countdown and the reconnection, with waits shortened 200-fold.

#include "acquisition/DevicePresence.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "PresenceStation.h"
#include "acquisition/ParameterFileLoad.h"
#include "acquisition/ParameterFileSave.h"
#include "app/tuning/TuningObject.h"
#include "device/controller/AreaConfigurationWriter.h"
#include "device/controller/ObjectType.h"
#include "sim/scenario/Scenario.h"

namespace zx {
namespace {

using namespace std::chrono_literals;
using test::PresenceStation;

const std::string kWait = std::string("banner:") + DevicePresence::kBannerWait;
const std::string kConnected = std::string("title:") + DevicePresence::kTitleConnected;
const std::string kDisconnected = std::string("title:") + DevicePresence::kTitleDisconnected;

sim::Scenario WithoutDevices() {
    sim::Scenario scenario = test::QuickScenario();
    scenario.bridgePresent = false;
    return scenario;
}

TEST(DevicePresence, StartUpConnectsAndAcquires) {
    PresenceStation s;
    ASSERT_EQ(s.StartUp(), 0);
    EXPECT_TRUE(s.FramesFlow());
    EXPECT_TRUE(s.station.Bridge().isOpen());
    const auto calls = s.journal.Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), kConnected);
    EXPECT_EQ(s.journal.Count("starting"), 1);
}

TEST(DevicePresence, StartUpWithoutControllerMarksDisconnected) {
    sim::Scenario scenario = WithoutDevices();
    PresenceStation s(scenario);
    s.devices.Controller().setPresent(false);
    EXPECT_NE(s.StartUp(), 0);
    const std::vector<std::string> expected{kDisconnected, "status:设备未连接", "repaint", "menus:grey",
                                            "event:disconnected"};
    EXPECT_EQ(s.journal.Calls(), expected);
    EXPECT_EQ(s.station.Grid().YCount(), 0);
    EXPECT_FALSE(s.station.Grid().GetNodesHidden());
    EXPECT_FALSE(s.station.Acquisition().HasThread());
}

TEST(DevicePresence, WatchingFailureIsAWarningAndTheStationStillStarts) {
    PresenceStation s;
    SimHotplugSource broken(true);
    int result = -1;
    s.window.Run([&] { result = s.presence.StartUp(broken); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(s.journal.Count("warning:RegisterDeviceNotification   failed"), 1);
    EXPECT_TRUE(s.FramesFlow());
}

// The checks run on the upper-cased name, independently of each other.
struct NameCase {
    const char* name;
    const char* interfaceName;
    DeviceChange change;
    int removedPosts;      // UM_CONTROLLER_REMOVED messages
    bool countdown;        // a reconnection started
    bool bridgeOpenAfter;  // the bridge link (a countdown that finds no controller closes it)
};

class DeviceChangeMatching : public ::testing::TestWithParam<NameCase> {};

TEST_P(DeviceChangeMatching, RunsTheChecksOnTheUpperCasedName) {
    const NameCase& c = GetParam();
    sim::Scenario scenario = test::QuickScenario();
    PresenceStation s(scenario);
    s.devices.Controller().setPresent(false);  // no open may succeed: only the matching shows
    ASSERT_NE(s.StartUp(), 0);
    s.station.OpenBridge();
    s.journal.Clear();

    int posts = 0;
    DevicePresence counting(s.station, s.journal, [&posts](std::function<void()>) { ++posts; }, &test::ShortSleep);
    counting.SetEvents(&s.journal);
    s.window.Run([&] { counting.OnDeviceChange(c.change, c.interfaceName); });
    EXPECT_EQ(posts, c.removedPosts);
    if (c.countdown) {
        EXPECT_TRUE(s.journal.WaitFor("event:reinsert"));
    } else {
        std::this_thread::sleep_for(50ms);  // a countdown would have shown its first banner
        EXPECT_EQ(s.journal.Count("event:countdown:15"), 0);
    }
    counting.Shutdown();
    EXPECT_EQ(s.station.Bridge().isOpen(), c.bridgeOpenAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Names, DeviceChangeMatching,
    ::testing::Values(
        NameCase{"DataInterfaceRemoved", "HID#VID_03EB&PID_212C&MI_01&COL01#HIDRAW1", DeviceChange::Removal, 2, true, false},
        NameCase{"LowerCaseStillMatches", "hid#vid_03eb&pid_212c&mi_01&col01#hidraw1", DeviceChange::Removal, 2, true, false},
        NameCase{"SecondCollectionRemoved", "HID#VID_03EB&PID_212C&MI_01&COL02#HIDRAW1", DeviceChange::Removal, 2, false, true},
        NameCase{"OtherInterfaceRemoved", "HID#VID_03EB&PID_212C&MI_02#HIDRAW2", DeviceChange::Removal, 1, false, true},
        NameCase{"OtherInterfaceArrives", "HID#VID_03EB&PID_212C&MI_00#HIDRAW0", DeviceChange::Arrival, 0, false, true},
        NameCase{"BridgeRemoved", "hid#vid_04b4&pid_e006#hidraw5", DeviceChange::Removal, 0, false, false},
        NameCase{"ForeignDevice", "HID#VID_046D&PID_C52B&MI_01&COL01#HIDRAW7", DeviceChange::Removal, 0, false, true}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(DevicePresence, ControllerRemovedMessageShowsTheWaitBanner) {
    PresenceStation s;
    ASSERT_EQ(s.StartUp(), 0);
    ASSERT_TRUE(s.FramesFlow());
    s.journal.Clear();
    s.window.Run([&] { s.presence.OnControllerRemoved(); });
    EXPECT_FALSE(s.station.Transport().IsLinked());
    const std::vector<std::string> expected{kDisconnected, kWait};
    EXPECT_EQ(s.journal.Calls(), expected);
}

TEST(DevicePresence, UnplugMidFrameCountsDownAndReplugResumesVerdicts) {
    PresenceStation s;
    ASSERT_EQ(s.StartUp(), 0);
    ASSERT_TRUE(s.FramesFlow());
    ASSERT_TRUE(s.devices.Controller().framesStreamed() > 0);
    s.PlugController(false);  // frames stream without pause: the unplug meets one in flight
    ASSERT_TRUE(s.journal.WaitFor("event:reinsert"));
    ASSERT_TRUE(s.CountdownEnds());

    // The countdown's own reopen found nothing: disconnected, the bridge link closed.
    EXPECT_FALSE(s.station.Transport().IsOpen());
    EXPECT_FALSE(s.station.Acquisition().HasThread());
    EXPECT_FALSE(s.station.Bridge().isOpen());
    EXPECT_EQ(s.station.Grid().YCount(), 0);
    std::vector<std::string> banners;
    for (const std::string& call : s.journal.Calls()) {
        const bool changed = banners.empty() || banners.back() != call.substr(7);
        if (call.rfind("banner:", 0) == 0 && call != kWait && changed) banners.push_back(call.substr(7));
    }
    ASSERT_EQ(banners.size(), 16u);
    EXPECT_EQ(banners.front(), "请等待 14 秒程序拔出设备");
    EXPECT_EQ(banners[14], "请等待 0 秒程序拔出设备");
    EXPECT_EQ(banners.back(), DevicePresence::kBannerReinsert);
    // Red on the white box, every one of them; and the lost controller's verdict is gone.
    EXPECT_EQ(s.journal.BannerColours(), std::set<grid::Colour>{grid::COLOUR_RED});
    EXPECT_EQ(s.station.Grid().GetVerdict(), "");

    const std::int32_t passes = s.station.Grid().GetPassCounter();
    EXPECT_EQ(passes, 0);  // nothing counted while disconnected
    s.journal.Clear();
    s.PlugController(true);
    s.PlugBridge(true);
    ASSERT_TRUE(s.FramesFlow(5));
    EXPECT_EQ(s.station.Grid().GetVerdict(), "PASS");
    EXPECT_GT(s.station.Grid().GetPassCounter(), passes);
    EXPECT_EQ(s.journal.Count(kConnected), 1);
    EXPECT_EQ(s.journal.Count("ready"), 1);
    EXPECT_TRUE(s.station.Bridge().isOpen());
    // The grid reset cleared the banner with the same colour.
    EXPECT_EQ(s.station.Grid().GetBanner(), (grid::TextLine{false, "", grid::COLOUR_RED}));
}

// A product lies on the fixture, judged and recorded, the buzzer sounding for it. The
// controller is pulled: the buzzer goes off at once (not at the end of the countdown) and stays
// off while the controller is away, and the placement ends as a product taken away. Whatever
// lies there when the controller is back is a new placement with its own record.
TEST(DevicePresence, LostControllerSilencesTheBuzzerAndEndsThePlacement) {
    PresenceStation s;
    s.SoundOnPass();
    ASSERT_EQ(s.StartUp(), 0);
    ASSERT_TRUE(s.BuzzerBecomes(true));
    ASSERT_TRUE(s.FramesFlow(1));  // the record is asked for right after the output is written
    ASSERT_EQ(s.records.requests, 1);

    s.PlugController(false);
    ASSERT_TRUE(s.journal.WaitFor("event:disconnected"));
    EXPECT_FALSE(s.devices.Bridge().buzzerOn());
    const auto calls = s.journal.Calls();
    const auto at = [&calls](const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) - calls.begin();
    };
    EXPECT_LT(at("event:placement:taken"), at("event:disconnected"));
    EXPECT_LT(at("event:output:0"), at("event:disconnected"));
    ASSERT_TRUE(s.CountdownEnds());
    EXPECT_FALSE(s.devices.Bridge().buzzerOn());

    s.journal.Clear();
    s.PlugBridge(true);  // the countdown that found no controller closed it
    s.PlugController(true);
    ASSERT_TRUE(s.BuzzerBecomes(true));
    ASSERT_TRUE(s.FramesFlow(1));
    EXPECT_EQ(s.journal.Count("event:placement:put"), 1);
    EXPECT_EQ(s.records.requests, 2);
}

// The controller unplugged at any one request of the connection start-up, as a real unplug
// with its removal notice: the station counts down for the replug like after any lost
// controller (never the fatal refusal of a configuration it could not read), and connects
// again once the controller is back.
TEST(DevicePresence, UnplugDuringTheConnectionStartUpCountsDownAndReplugConnects) {
    int requests = 0;
    {
        PresenceStation probe;
        ASSERT_EQ(probe.station.Transport().Open(0x03EB, 0x212C, "Atmel", "Atmel maXTouch Control"), 0);
        ASSERT_TRUE(probe.station.Startup().InitialiseConnection());
        requests = probe.devices.Controller().requestsTaken();
    }
    for (int request = 1; request <= requests; ++request) {
        SCOPED_TRACE("unplugged at request " + std::to_string(request) + " of " + std::to_string(requests));
        PresenceStation s;
        s.devices.Controller().atRequest(request, [&s] {
            s.devices.Controller().setPresent(false);
            s.window.Post([&s] { s.hotplug.ControllerPlugged(false); });
        });
        ASSERT_EQ(s.StartUp(), 0);
        ASSERT_TRUE(s.journal.WaitFor("event:reinsert"));
        ASSERT_TRUE(s.CountdownEnds());
        EXPECT_EQ(s.journal.Count("ready"), 0);
        s.PlugController(true);
        ASSERT_TRUE(s.FramesFlow());
        EXPECT_EQ(s.journal.Count("ready"), 1);
        EXPECT_EQ(s.station.Grid().GetVerdict(), "PASS");
        for (const std::string& call : s.journal.Calls()) EXPECT_FALSE(call.starts_with("refused:")) << call;
    }
}

// A settings command holds acquisition (its dialog is open) while the controller is pulled and
// put back. The returning controller is connected (its start-up runs), but no frame is taken
// behind the command's back; and the command's own requests, made while the start-up reads,
// wait for it instead of mixing with its requests (which garbled both: a refused configuration,
// a half-applied file). Once the command ends, frames run again.
struct HeldCommandCase {
    const char* name;
    // The command's controller traffic, on the window thread: true when it worked.
    std::function<bool(PresenceStation&, const std::filesystem::path& file)> traffic;
};

class ReplugDuringAHeldCommand : public ::testing::TestWithParam<HeldCommandCase> {};

TEST_P(ReplugDuringAHeldCommand, ConnectsButNeitherAcquiresNorMixesRequests) {
    const HeldCommandCase& c = GetParam();
    PresenceStation s;
    ASSERT_EQ(s.StartUp(), 0);
    ASSERT_TRUE(s.FramesFlow());
    const std::filesystem::path file = s.folder.filePath("panel.xml").toStdString();
    s.window.Run([&] {
        s.station.SuspendAcquisition();
        ASSERT_EQ(ParameterFileSave(s.station).Run(file).result, ParameterFileOutcome::Result::Done);
    });
    s.PlugController(false);
    ASSERT_TRUE(s.journal.WaitFor("event:disconnected"));

    // The command talks to the controller from the second request of the start-up on.
    std::atomic<bool> worked{false};
    std::atomic<bool> done{false};
    s.devices.Controller().atRequest(2, [&] {
        s.window.Post([&] {
            worked = c.traffic(s, file);
            s.journal.Mark("command done");
            done = true;
        });
    });
    s.journal.Clear();
    s.PlugController(true);
    ASSERT_TRUE(s.journal.WaitFor("ready"));
    s.window.Run([] {});
    ASSERT_TRUE(done);
    EXPECT_TRUE(worked);
    s.station.Startup().Join();
    EXPECT_FALSE(s.station.Acquisition().HasThread()) << "frames behind the command";
    const auto calls = s.journal.Calls();
    const auto ready = std::find(calls.begin(), calls.end(), "ready");
    const auto traffic = std::find(ready, calls.end(), "command done");
    EXPECT_NE(traffic, calls.end()) << "the command's requests ran inside the start-up's";
    for (const std::string& call : calls) EXPECT_FALSE(call.starts_with("refused:")) << call;

    s.window.Run([&] { EXPECT_EQ(s.station.RestartAcquisition(), ""); });  // the command's end
    ASSERT_TRUE(s.FramesFlow());
    EXPECT_EQ(s.station.Grid().GetVerdict(), "PASS");
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ReplugDuringAHeldCommand,
    ::testing::Values(
        HeldCommandCase{"ParameterFileLoad",
                        [](PresenceStation& s, const std::filesystem::path& file) {
                            return ParameterFileLoad(s.station).Run(file).result ==
                                   ParameterFileOutcome::Result::Done;
                        }},
        HeldCommandCase{"AreaDialogWrite",
                        [](PresenceStation& s, const std::filesystem::path&) {
                            const AreaPair areas = s.station.Areas().Get();
                            return AreaConfigurationWriter(s.station.Protocol())
                                       .WriteAreas(areas.touch, areas.key)
                                       .code == 0;
                        }},
        HeldCommandCase{"TuningDialogRead",
                        [](PresenceStation& s, const std::filesystem::path&) {
                            std::vector<std::uint8_t> image;
                            return TuningObject(s.station.Protocol(), object::T46, 8).Read(image) == 0;
                        }},
        HeldCommandCase{"SampleSampling",
                        [](PresenceStation& s, const std::filesystem::path&) {
                            const std::uint64_t before = s.station.Step().Frames();
                            if (!s.station.RestartAcquisition().empty()) return false;
                            const bool sampled = s.FramesFlow(1);
                            s.station.SuspendAcquisition();
                            return sampled && s.station.Step().Frames() > before;
                        }}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(DevicePresence, DataInterfaceRemovalAndLinkErrorStartOneCountdown) {
    PresenceStation s;
    ASSERT_EQ(s.StartUp(), 0);
    ASSERT_TRUE(s.FramesFlow());
    s.PlugController(false);  // the removal of COL01 and the failed IN transfer, together
    ASSERT_TRUE(s.journal.WaitFor("event:reinsert"));
    ASSERT_TRUE(s.CountdownEnds());
    s.window.Run([] {});  // a late link error has been handled too
    EXPECT_EQ(s.journal.Count("event:countdown:15"), 1);
    EXPECT_EQ(s.journal.Count("event:reinsert"), 1);
}

TEST(DevicePresence, LinkErrorDuringACountdownStartsNoSecondOne) {
    PresenceStation s(test::QuickScenario(), [](std::chrono::milliseconds d) {
        boost::this_thread::sleep_for(boost::chrono::microseconds(d.count() * 20));
    });
    ASSERT_EQ(s.StartUp(), 0);
    ASSERT_TRUE(s.FramesFlow());
    s.PlugController(false);
    ASSERT_TRUE(s.journal.WaitFor("event:countdown:10"));  // well past the start of the countdown
    s.window.Run([&] { s.presence.OnLinkError(); });
    ASSERT_TRUE(s.CountdownEnds());
    std::this_thread::sleep_for(50ms);  // a second countdown would have begun its first wait
    EXPECT_FALSE(s.presence.CountdownRunning());
    EXPECT_EQ(s.journal.Count("event:countdown:15"), 1);
}

TEST(DevicePresence, ReplugDuringTheCountdownKeepsTheStationConnected) {
    PresenceStation s(test::QuickScenario(), [](std::chrono::milliseconds d) {
        boost::this_thread::sleep_for(boost::chrono::microseconds(d.count() * 20));
    });
    ASSERT_EQ(s.StartUp(), 0);
    ASSERT_TRUE(s.FramesFlow());
    s.PlugController(false);
    s.PlugBridge(false);
    ASSERT_TRUE(s.journal.WaitFor("event:disconnected"));
    s.PlugBridge(true);
    s.journal.Clear();
    s.PlugController(true);  // opened on arrival: the countdown ends
    ASSERT_TRUE(s.FramesFlow());
    ASSERT_TRUE(s.CountdownEnds());
    ASSERT_TRUE(s.FramesFlow());
    EXPECT_TRUE(s.station.Transport().IsLinked());
    EXPECT_TRUE(s.station.Bridge().isOpen());
    // Nothing of the countdown over the live grid: the banner does not count on after the
    // connection (until the grid reset clears it) and no countdown event follows it; no reopen
    // of its own.
    const auto calls = s.journal.Calls();
    const auto ready = std::find(calls.begin(), calls.end(), "ready");
    ASSERT_NE(ready, calls.end());
    std::set<std::string> banners;
    for (auto call = ready; call != calls.end(); ++call) {
        if (call->starts_with("banner:")) banners.insert(*call);
        EXPECT_FALSE(call->starts_with("event:countdown")) << *call;
    }
    EXPECT_LE(banners.size(), 1u);
    EXPECT_EQ(s.journal.Count("event:reinsert"), 0);
    EXPECT_EQ(s.journal.Count("event:disconnected"), 0);
    EXPECT_EQ(s.journal.Count("ready"), 1);
    EXPECT_FALSE(s.station.Grid().GetBanner().shown);
}

TEST(DevicePresence, BridgeArrivingAloneOpensOnlyTheBridge) {
    PresenceStation s(WithoutDevices());
    s.devices.Controller().setPresent(false);
    ASSERT_NE(s.StartUp(), 0);
    s.journal.Clear();
    s.PlugBridge(true);
    EXPECT_TRUE(s.station.Bridge().isOpen());
    EXPECT_FALSE(s.station.Transport().IsOpen());
    EXPECT_FALSE(s.station.Acquisition().HasThread());
    EXPECT_FALSE(s.presence.CountdownRunning());
    EXPECT_TRUE(s.journal.Calls().empty());
    EXPECT_EQ(s.station.Step().Frames(), 0u);
}

TEST(DevicePresence, ShutdownEndsARunningCountdownWhereItWaits) {
    PresenceStation s(test::QuickScenario(), &DevicePresence::RealSleep);  // the product's 15 s
    s.devices.Controller().setPresent(false);
    ASSERT_NE(s.StartUp(), 0);
    s.window.Run([&] { s.presence.StartReconnection(); });
    ASSERT_TRUE(s.journal.WaitFor("event:countdown:15"));
    s.window.Run([&] { s.presence.Shutdown(); });
    EXPECT_FALSE(s.presence.CountdownRunning());
    EXPECT_EQ(s.journal.Count("event:reinsert"), 0);
    s.window.Run([&] { s.presence.StartReconnection(); });  // nothing starts after a shutdown
    EXPECT_FALSE(s.presence.CountdownRunning());
}

TEST(DevicePresence, ScenarioUnplugAndReplugTimes) {
    const sim::Scenario scenario = sim::ParseScenario(nlohmann::json::parse(R"({"hotplug": [
        {"atMs": 5000, "plugged": true},
        {"atMs": 2000, "device": "bridge"}]})"));
    ASSERT_EQ(scenario.hotplug.size(), 2u);
    EXPECT_EQ(scenario.hotplug[0].atMs, 2000);  // in the order they happen
    EXPECT_EQ(scenario.hotplug[0].device, sim::HotplugStep::Device::Bridge);
    EXPECT_FALSE(scenario.hotplug[0].plugged);
    EXPECT_EQ(scenario.hotplug[1].device, sim::HotplugStep::Device::Controller);
    EXPECT_TRUE(scenario.hotplug[1].plugged);
    for (const char* bad : {R"({"hotplug": [{"device": "printer"}]})", R"({"hotplug": [{"atMs": -1}]})"}) {
        EXPECT_THROW(sim::ParseScenario(nlohmann::json::parse(bad)), std::exception) << bad;
    }
}

}  // namespace
}  // namespace zx
