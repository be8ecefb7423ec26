// The gain and sensor dialogs on a simulated station: the bytes the virtual controller holds
// after an apply, the backup and the restart, and faults of the controller that the operator is
// told about while the station keeps running.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include "../DialogSupport.h"
#include "../MainWindowSupport.h"
#include "app/devices/SimulatedDevices.h"
#include "app/devices/StationDevices.h"
#include "app/tuning/CSptCTEConfigT46.h"
#include "app/tuning/CSptCTEConfigT56.h"
#include "device/controller/ObjectType.h"

namespace zx {
namespace {

using testing_support::Control;
using testing_support::FastScenario;
using testing_support::FramesGoOn;
using testing_support::ShowConnected;
using testing_support::SimulatedWindow;
using testing_support::WaitFor;
using testing_support::WithDialog;

class TuningDialogsTest : public ::testing::Test {
  protected:
    void SetUp() override { ShowConnected(w); }

    // The virtual controller behind the simulated devices. Its registers and counters are what the
    // tests inspect.
    sim::VirtualController& Controller() { return w.window->Devices()->Simulated()->Controller(); }
    // Actions are found by an object name equal to their numeric id.
    void Trigger(int id) { w.window->findChild<QAction*>(QString::number(id))->trigger(); }
    // Reads `count` bytes from the start address of the object of `type`.
    std::vector<std::uint8_t> ObjectBytes(std::uint8_t type, std::size_t count) {
        std::vector<std::uint8_t> bytes(count);
        Controller().registers().read(Controller().registers().address(type), bytes);
        return bytes;
    }
    // Writes the host sent into the object, accepted or not.
    int WritesTo(std::uint8_t type) {
        const std::uint16_t address = Controller().registers().address(type);
        const auto writes = Controller().memoryWrites();
        return static_cast<int>(std::count_if(
            writes.begin(), writes.end(), [address](const auto& write) { return write.address == address; }));
    }
    // True if any message shown so far contains `part`, so earlier messages can match too.
    bool Told(const char* part) const {
        return std::any_of(
            w.messages.shown.begin(), w.messages.shown.end(),
            [part](const OperatorMessage& m) { return m.text.contains(QString::fromUtf8(part)); });
    }

    SimulatedWindow w{FastScenario()};
};

TEST_F(TuningDialogsTest, GainOkWritesTheImageBacksItUpAndTheControllerComesBack) {
    const int backups = Controller().backups();
    T46Controls shown;
    ASSERT_TRUE(WithDialog<CSptCTEConfigT46>([&] { Trigger(32806); },
                                             [&](CSptCTEConfigT46& dialog) {
                                                 shown = dialog.Controls();
                                                 Control<QSlider>(dialog, 1059)->setValue(12);
                                                 Control<QSlider>(dialog, 1060)->setValue(3);
                                                 Control<QCheckBox>(dialog, 1061)->setChecked(false);
                                                 Control<QPushButton>(dialog, 1)->click();
                                             }));
    // The controls open on the bytes the controller delivered: 6 and 8 come from bytes 9 and 10 of
    // the image.
    EXPECT_EQ(shown, (T46Controls{true, 6, 8}));  // the controller's image as delivered
    ASSERT_FALSE(w.messages.shown.empty());
    EXPECT_EQ(w.messages.shown.back().caption, QString::fromUtf8("请注意设备将自动重启！"));
    EXPECT_EQ(Controller().resets(), 1);
    EXPECT_GT(Controller().backups(), backups);
    // The restarted controller holds the image from its backup, and frames are judged again.
    EXPECT_EQ(ObjectBytes(object::T46, 11), (std::vector<std::uint8_t>{0, 0, 10, 16, 0, 0, 1, 0, 0, 3, 12}));
    EXPECT_TRUE(FramesGoOn(w));
}

TEST_F(TuningDialogsTest, GainWriteFailureIsToldAndCancelResumesWithThresholdMode) {
    // Writes to the gain object are refused, so OK fails while reads still work.
    Controller().setWritesRefused(object::T46, true);
    bool stayedOpen = false;
    ASSERT_TRUE(WithDialog<CSptCTEConfigT46>([&] { Trigger(32806); },
                                             [&](CSptCTEConfigT46& dialog) {
                                                 Control<QPushButton>(dialog, 1)->click();
                                                 stayedOpen = dialog.isVisible();
                                                 Control<QPushButton>(dialog, 2)->click();
                                             }));
    // A refused write leaves the dialog open, causes no reset and leaves the eleven bytes as they
    // were.
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(Told("写入控制器对象 T46 失败（代码 2）"));
    EXPECT_EQ(Controller().resets(), 0);
    EXPECT_EQ(ObjectBytes(object::T46, 11), (std::vector<std::uint8_t>{4, 0, 10, 16, 0, 0, 1, 0, 0, 6, 8}));
    // After the cancel the grid still has threshold mode set, and frames keep arriving.
    EXPECT_TRUE(w.window->GetStation()->Grid().GetTestMode() & grid::TM_THRESHOLD);
    EXPECT_TRUE(FramesGoOn(w));
}

TEST_F(TuningDialogsTest, UnreadableObjectOpensNoDialogAndIsNeverWritten) {
    // Each id is paired with the object its dialog reads. A refused read must stop the dialog
    // before it opens and before any write.
    for (const auto& [id, type] : {std::pair{32806, object::T46}, std::pair{32837, object::T56}}) {
        Controller().setReadsRefused(type, true);
        EXPECT_FALSE(WithDialog<QDialog>([&] { Trigger(id); }, [](QDialog& dialog) { dialog.reject(); }))
            << id;
        // The message names the object by its number.
        EXPECT_TRUE(Told(("读取控制器对象 T" + std::to_string(type) + " 失败").c_str())) << id;
        EXPECT_EQ(WritesTo(type), 0) << id;
        EXPECT_TRUE(FramesGoOn(w)) << id;
    }
}

TEST_F(TuningDialogsTest, SensorApplyWritesTheImageAndKeepsTheDialogOpen) {
    const int backups = Controller().backups();
    QString delays;
    bool openAfterApply = false;
    ASSERT_TRUE(
        WithDialog<CSptCTEConfigT56>([&] { Trigger(32837); },
                                     [&](CSptCTEConfigT56& dialog) {
                                         delays = Control<QPlainTextEdit>(dialog, 1066)->toPlainText();
                                         Control<QLineEdit>(dialog, 1065)->setText(QStringLiteral("20"));
                                         Control<QRadioButton>(dialog, 1069)->setChecked(true);
                                         // Apply writes the image while the dialog stays open. OK
                                         // writes again, so the backups go up by two.
                                         Control<QPushButton>(dialog, CSptCTEConfigT56::kApply)->click();
                                         openAfterApply = dialog.isVisible();
                                         Control<QLineEdit>(dialog, 1084)->setText(QStringLiteral("2"));
                                         Control<QPushButton>(dialog, 1)->click();
                                     }));
    EXPECT_TRUE(delays.startsWith(QStringLiteral("010,011,012,")));
    EXPECT_TRUE(openAfterApply);
    EXPECT_EQ(Controller().backups(), backups + 2);
    const std::vector<std::uint8_t> bytes = ObjectBytes(object::T56, 50);
    // Edit 1065's 20 lands in byte 3, radio 1069 sets byte 36 to 3, and edit 1084's 2, entered
    // after the apply, lands in byte 49.
    EXPECT_EQ(bytes[3], 20);
    EXPECT_EQ(bytes[36], 3);
    EXPECT_EQ(bytes[49], 2);
    EXPECT_EQ(bytes[4], 10);
    EXPECT_EQ(bytes[35], 41);
    EXPECT_TRUE(FramesGoOn(w));
}

TEST_F(TuningDialogsTest, SensorRefusedEditAndFailedWriteAreToldTheDialogStaysOpen) {
    ASSERT_TRUE(WithDialog<CSptCTEConfigT56>(
        [&] { Trigger(32837); },
        [&](CSptCTEConfigT56& dialog) {
            auto* sequence = Control<QPlainTextEdit>(dialog, 1066);
            const QString valid = sequence->toPlainText();
            // Cutting the list to its first 31 values makes OK refuse it before any write reaches
            // the object.
            sequence->setPlainText(valid.section(QLatin1Char(','), 0, 30));  // 31 values
            Control<QPushButton>(dialog, 1)->click();
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_TRUE(Told("现在是 31 个"));
            EXPECT_EQ(WritesTo(object::T56), 0);

            // The valid list is put back so that only the refused write can cause the second
            // message.
            sequence->setPlainText(valid);
            Controller().setWritesRefused(object::T56, true);
            Control<QPushButton>(dialog, CSptCTEConfigT56::kApply)->click();
            EXPECT_TRUE(Told("写入控制器对象 T56 失败（代码 2）"));
            Control<QPushButton>(dialog, 2)->click();
        }));
    EXPECT_TRUE(FramesGoOn(w));
}

}  // namespace
}  // namespace zx
