// The COM-port scanner through the real QSerialPort over a pty pair (the test writes to the
// master side, the station opens the slave by its path), ending in the real record log; the
// choice of the port and the messages of ports that cannot be opened.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "CaseNames.h"
#include "RecordTestSupport.h"
#include "device/scanner/QtSerialScanner.h"
#include "grid/ColorGrid.h"
#include "params/CRegEditClass.h"
#include "records/RecordLog.h"
#include "records/scanner/ScannerInput.h"

namespace zx::test {
namespace {

// The master side of a pseudo terminal; the slave's path is what a scanner's port would be.
class PtyPair {
  public:
    // Opens, grants and unlocks the master side. Any failure throws, so a fixture that holds a
    // PtyPair fails to construct.
    PtyPair() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            throw std::runtime_error("no pty");
        // ptsname returns a static buffer, so the path is copied into a string at once.
        slave_ = ::ptsname(master_);
    }
    // Only the master is closed here. The slave belongs to whatever opened it by path.
    ~PtyPair() { ::close(master_); }
    const std::string& SlavePath() const { return slave_; }
    // Uses ASSERT inside a void function. A short write fails the test and returns from Write.
    void Write(std::string_view bytes) const {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

  private:
    int master_ = -1;
    std::string slave_;
};

// Runs the event loop until `done` holds or 10 s have passed.
bool ProcessUntil(const std::function<bool()>& done) {
    // Polls in 10 ms slices of event processing. It returns the final state of done, so callers
    // can ASSERT on a timeout.
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
}

// A keyboard backend that never starts anything, leaving the serial port as the only input.
class NoKeyboard : public KeyboardScannerBackend {
  public:
    void Start(KeyboardScannerListener&, const std::string&) override {}
    void Stop() override {}
};

// Collects what the input would show the user. A port failure is stored as "caption|text".
class ViewMessages : public ScannerInputView {
  public:
    void PortOpenFailed(const std::string& caption, const std::string& text) override {
        messages.push_back(caption + "|" + text);
    }
    void KeyboardUnreadable(const std::string& message) override { messages.push_back(message); }
    std::vector<std::string> messages;
};

class SerialScannerTest : public ::testing::Test {
  protected:
    // The grid is judged so that records have a verdict. The log writes under the temporary
    // folder.
    SerialScannerTest() {
        JudgeOnePassingNode(grid);
        log.SetBaseFolder(folder.path());
    }

    // Settings for a serial scanner on the pty's slave path, using the given trigger type and
    // flags.
    ScannerSettings Serial(std::int32_t triggerType, std::int32_t flags) const {
        ScannerSettings s;
        s.ConnectType = scanner::kConnectSerialPort;
        s.COMName = pty.SlavePath();
        s.TriggerType = triggerType;
        s.TriggerFlag = flags;
        return s;
    }

    // The log and triggers take the settings before the input connects. Bytes arriving once the
    // port is open are then judged with the new settings.
    void Apply(const ScannerSettings& s) {
        log.ApplySettings(s);
        triggers.ApplySettings(s);
        input.ConnectionInitialised(s);
    }

    // Members are built in declaration order. The store needs folder, the log needs grid, store,
    // tone and events, and input needs triggers, keyboard, serial and view, so these must stay
    // declared after what they use.
    PtyPair pty;
    TempFolder folder;
    CRegEditClass store{QString::fromStdString((folder.path() / "Zentrix2.ini").string())};
    grid::CColorGrid grid;
    CountingTone tone;
    RecordingEvents events;
    RecordLog log{grid, store, tone, &events};
    ScanBuffer buffer;
    ScanTriggers triggers{buffer, log};
    NoKeyboard keyboard;
    QtSerialScanner serial;
    ViewMessages view;
    ScannerInput input{triggers, keyboard, serial, view};
};

// The stored record holds "1234567" without CR LF, even though the serial trigger sends the batch
// with its "\r\n".
TEST_F(SerialScannerTest, CodeWithCrLfRecordsTheCodeAlone) {
    Apply(Serial(scanner::kTriggerControl, scanner::kFlagCrLf));
    ASSERT_THAT(view.messages, ::testing::IsEmpty());
    pty.Write("1234567\r\n");

    ASSERT_TRUE(ProcessUntil([&] { return !events.Named("record").empty(); }));
    const std::vector<nlohmann::json> records = events.Named("record");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["scanner"], "1234567");
    EXPECT_EQ(records[0]["trigger"], ScanTriggers::kCodeCrLf);
}

// Opens the port directly, with no ScannerInput. Each read is delivered as one batch.
TEST(SerialScanner, CodeSplitOverTwoBatchesNeverMatchesInTextMode) {
    PtyPair pty;
    QtSerialScanner serial;
    std::vector<std::string> batches;
    ASSERT_TRUE(serial.Open(pty.SlavePath(), [&](std::string_view b) { batches.emplace_back(b); }).Opened());
    class Requests : public RecordRequester {
      public:
        void RequestRecord(std::string_view, std::uint32_t) override { ++count; }
        int count = 0;
    } requests;
    ScanBuffer buffer;
    ScanTriggers triggers(buffer, requests);
    ScannerSettings settings;
    settings.ConnectType = scanner::kConnectSerialPort;
    // Serial connection with the default expression trigger, so neither "123" nor "4567\r" alone
    // holds seven digits.
    triggers.ApplySettings(settings);

    pty.Write("123");
    // Waits for the first batch before writing the second, so the two reads stay separate.
    ASSERT_TRUE(ProcessUntil([&] { return batches.size() == 1; }));
    pty.Write("4567\r");
    ASSERT_TRUE(ProcessUntil([&] { return batches.size() == 2; }));
    for (const std::string& batch : batches) triggers.OnSerialData(batch);

    EXPECT_EQ(batches, (std::vector<std::string>{"123", "4567\r"}));
    EXPECT_EQ(requests.count, 0);
}

// No file exists at the stored name, and COMNum -1 rules out falling back to an index. The name is
// kept, opening it fails, and the view gets the not-found text.
TEST_F(SerialScannerTest, MissingPortIsReportedWithItsName) {
    ScannerSettings s = Serial(scanner::kTriggerText, 0);
    s.COMName = (folder.path() / "ttyACM9").string();
    s.COMNum = -1;  // no port by index to fall back to either
    Apply(s);
    EXPECT_THAT(view.messages, ::testing::ElementsAre("COM InitPort Error|" + s.COMName +
                                                      " ERROR_FILE_NOT_FOUND,Error Code:2"));
}

// With a keyboard connection no port is opened. Bytes written to the pty produce no record after
// 100 ms of event processing.
TEST_F(SerialScannerTest, NoPortIsOpenedForAKeyboardScanner) {
    ScannerSettings s = Serial(scanner::kTriggerControl, scanner::kFlagCrLf);
    s.ConnectType = scanner::kConnectKeyboard;
    Apply(s);
    pty.Write("1234567\r\n");
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_TRUE(events.Named("record").empty());
}

struct ChoiceCase {
    const char* name;
    std::int32_t comNum;
    std::string comName;
    std::vector<std::string> ports;
    std::optional<std::string> chosen;
    bool namePresent = true;  // the stored name leads to a device file
};

class PortChoice : public ::testing::TestWithParam<ChoiceCase> {};

// namePresent stands in for the file check, so ChoosePort's rules are tested without real devices.
TEST_P(PortChoice, PrefersAPresentNameThenTheIndex) {
    const ChoiceCase& c = GetParam();
    ScannerSettings s;
    s.COMNum = c.comNum;
    s.COMName = c.comName;
    EXPECT_EQ(ScannerInput::ChoosePort(s, c.ports, [&](const std::string&) { return c.namePresent; }), c.chosen);
}

// The stored name as a by-id link: followed while its device is there, the index rule once the
// link dangles (udev removes or repoints it when the device goes).
TEST(PortChoiceOnDisk, ByIdLinkOfAGoneDeviceFallsBackToTheIndex) {
    TempFolder folder;
    const std::filesystem::path device = folder.path() / "ttyACM0";
    // Writes one byte so the target file exists and the link resolves.
    std::ofstream(device).put('\n');
    const std::filesystem::path link = folder.path() / "usb-Scanner_SN123-if00";
    std::filesystem::create_symlink(device, link);
    ScannerSettings s;
    s.COMName = link.string();
    s.COMNum = 0;
    const std::vector<std::string> ports{"/dev/ttyACM1"};
    // While the link resolves, the stored name itself is chosen, not its target.
    EXPECT_EQ(ScannerInput::ChoosePort(s, ports), link.string());
    // Removing the target leaves the link dangling, so the default check treats the name as absent
    // and index 0 picks "/dev/ttyACM1".
    std::filesystem::remove(device);
    EXPECT_EQ(ScannerInput::ChoosePort(s, ports), "/dev/ttyACM1");
}

const std::vector<std::string> kTwoPorts{"/dev/ttyACM0", "/dev/ttyUSB0"};

// A present name wins over the index, even when the list does not hold it. An index past the end
// takes the last port: 7 with two ports gives "/dev/ttyUSB0". A negative index or an empty list
// chooses nothing. An absent name falls back to the index. An absent name with index -1 is still
// chosen, so opening it fails and the failure is reported.
INSTANTIATE_TEST_SUITE_P(
    Ports, PortChoice,
    ::testing::Values(ChoiceCase{"IndexInTheList", 1, "", kTwoPorts, "/dev/ttyUSB0"},
                      ChoiceCase{"IndexBeyondTheListTakesTheLast", 7, "", kTwoPorts, "/dev/ttyUSB0"},
                      ChoiceCase{"NegativeIndexChoosesNone", -1, "", kTwoPorts, std::nullopt},
                      ChoiceCase{"EmptyListChoosesNone", 0, "", {}, std::nullopt},
                      ChoiceCase{"NameBeforeIndex", 0, "/dev/ttyUSB0", kTwoPorts, "/dev/ttyUSB0"},
                      ChoiceCase{"NameTheListDoesNotHold", -1, "/dev/pts/7", {}, "/dev/pts/7"},
                      ChoiceCase{"GoneNameFallsBackToTheIndex", 1, "/dev/serial/by-id/usb-Scanner-if00",
                                 kTwoPorts, "/dev/ttyUSB0", false},
                      ChoiceCase{"OldKernelNameGoneFallsBackToTheIndex", 0, "/dev/ttyACM0", {"/dev/ttyACM1"},
                                 "/dev/ttyACM1", false},
                      ChoiceCase{"GoneNameWithoutIndexIsChosenToBeReported", -1, "/dev/ttyACM0", kTwoPorts,
                                 "/dev/ttyACM0", false}),
    [](const auto& param) { return std::string(param.param.name); });

// Only NotFound and AccessDenied produce text, formatted as the path, the error name and its code.
// OtherError and a default result produce none.
TEST(PortErrors, OnlyMissingAndRefusedPortsAreShown) {
    EXPECT_EQ(ScannerInput::PortErrorText("/dev/ttyACM0", {SerialOpenResult::Kind::NotFound, 2}),
              "/dev/ttyACM0 ERROR_FILE_NOT_FOUND,Error Code:2");
    EXPECT_EQ(ScannerInput::PortErrorText("/dev/ttyACM0", {SerialOpenResult::Kind::AccessDenied, 16}),
              "/dev/ttyACM0 ERROR_ACCESS_DENIED,Error Code:16");
    EXPECT_EQ(ScannerInput::PortErrorText("/dev/ttyACM0", {SerialOpenResult::Kind::OtherError, 5}),
              std::nullopt);
    EXPECT_EQ(ScannerInput::PortErrorText("/dev/ttyACM0", {}), std::nullopt);
}

}  // namespace
}  // namespace zx::test
