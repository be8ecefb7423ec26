// The real evdev path (udev enumeration and monitor, libevdev, the XKB state of each keyboard)
// against virtual keyboards under umockdev, through the trigger logic to a record request.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "EvdevTestbed.h"
#include "device/scanner/EvdevKeyboardReader.h"
#include "device/scanner/VirtualKeys.h"
#include "records/scanner/ScanTriggers.h"

namespace zx::test {
namespace {

class Requests : public RecordRequester {
  public:
    void RequestRecord(std::string_view code, std::uint32_t) override {
        std::lock_guard lock(mutex_);
        codes_.emplace_back(code);
        changed_.notify_all();
    }
    // The codes once `count` have arrived (or after 20 s, whatever came).
    std::vector<std::string> Wait(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(20), [&] { return codes_.size() >= count; });
        return codes_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> codes_;
};

// Keys to the triggers, as the station wires them; the unreadable message is kept.
class Listener : public KeyboardScannerListener {
  public:
    explicit Listener(ScanTriggers& triggers) : triggers_(triggers) {}
    void OnScannerKey(const ScannerKey& key) override { triggers_.OnWatchedKey(key); }
    void OnKeyboardUnreadable(const std::string& message) override { unreadable.push_back(message); }
    std::vector<std::string> unreadable;

  private:
    ScanTriggers& triggers_;
};

void Type(EvdevTestbed& bed, int keyboard, std::initializer_list<unsigned> codes) {
    for (const unsigned code : codes) {
        bed.Key(keyboard, code, 1);
        bed.Key(keyboard, code, 0);
    }
}

class EvdevReader : public ::testing::Test {
  protected:
    EvdevReader() {
        ScannerSettings settings;
        settings.TriggerString = "A\\d{7}";
        triggers.ApplySettings(settings);
    }
    ~EvdevReader() override { reader.Stop(); }

    EvdevTestbed bed;
    Requests requests;
    ScanBuffer buffer;
    ScanTriggers triggers{buffer, requests};
    Listener listener{triggers};
    EvdevKeyboardReader reader;
};

TEST_F(EvdevReader, ShiftAndDigitsMakeTheCodeAndOneRecord) {
    bed.AddKeyboard(3);
    reader.Start(listener, "us");
    bed.Key(3, KEY_LEFTSHIFT, 1);
    Type(bed, 3, {KEY_A});
    bed.Key(3, KEY_LEFTSHIFT, 0);
    Type(bed, 3, {KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_ENTER});

    EXPECT_THAT(requests.Wait(1), ::testing::ElementsAre("A1234567"));
    EXPECT_THAT(listener.unreadable, ::testing::IsEmpty());
}

TEST_F(EvdevReader, KeyboardPluggedInLaterIsReadAndOneUnpluggedIsDropped) {
    reader.Start(listener, "us");
    const std::string scanner = bed.AddKeyboard(5);
    bed.Announce(scanner, true);
    // Typed until the reader has the new keyboard: keys before it opened the node reach nobody.
    std::vector<std::string> codes;
    for (int attempt = 0; attempt < 100 && codes.empty(); ++attempt) {
        bed.Key(5, KEY_LEFTSHIFT, 1);
        Type(bed, 5, {KEY_A});
        bed.Key(5, KEY_LEFTSHIFT, 0);
        Type(bed, 5, {KEY_7, KEY_6, KEY_5, KEY_4, KEY_3, KEY_2, KEY_1});
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        codes = requests.Wait(0);
    }
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.front(), "A7654321");

    bed.Announce(scanner, false);
    reader.Stop();  // returns: no loop on the vanished device
}

}  // namespace
}  // namespace zx::test
