// The scanner settings dialog offscreen against a real settings store: the connection check
// boxes, the warning, the placeholder edit, what OK stores (and refuses) and what Cancel leaves;
// then the main window's focus path.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <functional>
#include <string>
#include <vector>

#include "app/devices/FocusScannerKeys.h"
#include "app/OperatorMessages.h"
#include "app/scannersettings/CScannerSettingDlg.h"
#include "app/scannersettings/CUserMenuEdit.h"
#include "device/scanner/SerialPortNames.h"
#include "device/scanner/VirtualKeys.h"
#include "grid/ColorGrid.h"
#include "params/StationSettingsLoader.h"
#include "records/RecordLog.h"
#include "records/RecordTestSupport.h"
#include "records/scanner/ScanTriggers.h"

namespace zx::test {
namespace {

// Keeps every shown message in order, for the tests to inspect.
class RecordingMessages final : public OperatorMessages {
  public:
    void show(const OperatorMessage& message) override { shown.push_back(message); }
    std::vector<OperatorMessage> shown;
};

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    // An unopenable file reads as an empty array, so the before-and-after comparison also holds
    // when the store was never written.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ScannerSettingsDialog : public ::testing::Test {
  protected:
    // A dialog on the store as it is now, with `ports` in its port list.
    std::unique_ptr<CScannerSettingDlg> Open(std::vector<std::string> ports = {"/dev/ttyACM0",
                                                                               "/dev/ttyUSB0"}) {
        // Port names are resolved through byIdFolder. That folder does not exist unless
        // FakeSerialDevices creates it, so by default every port keeps its kernel name.
        return std::make_unique<CScannerSettingDlg>(store, std::move(ports), messages, nullptr,
                                                    SerialPortNames(byIdFolder.toStdString()));
    }
    template <typename Widget>
    static Widget* Control(QWidget& dialog, int id) {
        auto* widget = dialog.findChild<Widget*>(QString::number(id));
        // A missing control records a failure but still returns null, and the test goes on.
        EXPECT_NE(widget, nullptr) << id;
        return widget;
    }

    QTemporaryDir folder;
    // Lives in the temporary folder, which is removed along with the fixture.
    QString storeFile = folder.filePath(QStringLiteral("Zentrix2.ini"));
    CRegEditClass store{storeFile};
    RecordingMessages messages;
    QString byIdFolder = folder.filePath(QStringLiteral("serial/by-id"));  // none unless a test makes it
};

// Ports as device files of a fake /dev, and udev's by-id links to them.
class FakeSerialDevices {
  public:
    // The by-id folder is the same path as the fixture's byIdFolder, so the dialog resolves links
    // made here.
    explicit FakeSerialDevices(const QString& root) : dev_(root + QStringLiteral("/dev")), byId_(root + "/serial/by-id") {
        QDir().mkpath(dev_);
        QDir().mkpath(byId_);
    }
    std::string Port(const char* name) const {
        const QString path = dev_ + '/' + QString::fromLatin1(name);
        // Creates an empty file to act as the device node.
        QFile(path).open(QIODevice::WriteOnly);
        return path.toStdString();
    }
    // The link `name` now leads to `port`.
    std::string Link(const char* name, const std::string& port) const {
        const QString link = byId_ + '/' + QString::fromLatin1(name);
        // QFile::link does not replace an existing file, so any old link is removed before the
        // link is pointed again.
        QFile::remove(link);
        EXPECT_TRUE(QFile::link(QString::fromStdString(port), link));
        return link.toStdString();
    }

  private:
    QString dev_;
    QString byId_;
};

// The chosen port is stored under its by-id name, which finds the scanner again after the
// kernel renumbered it; a stored kernel name (as stored before) still selects its entry.
TEST_F(ScannerSettingsDialog, ChosenPortIsStoredByItsStableName) {
    const FakeSerialDevices devices(folder.path());
    const std::string acm0 = devices.Port("ttyACM0");
    const std::string acm1 = devices.Port("ttyACM1");
    const std::string scanner = devices.Link("usb-Scanner_SN123-if00", acm1);
    devices.Link("usb-Modem_77-if00", acm0);

    auto dialog = Open({acm0, acm1});
    // Check box 1088 selects the serial connection and enables the port list.
    Control<QCheckBox>(*dialog, 1088)->click();
    // Index 1 is ttyACM1, which the scanner's link points to; the index is also stored as COMNum.
    Control<QComboBox>(*dialog, 1070)->setCurrentIndex(1);
    dialog->accept();
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    ScannerSettings stored = LoadStationSettings(store).scanner;
    EXPECT_EQ(stored.COMName, scanner);
    EXPECT_EQ(stored.COMNum, 1);

    // Replugged while its old node was held: the scanner is ttyACM0 now, the old node is gone.
    devices.Link("usb-Modem_77-if00", acm1);
    devices.Link("usb-Scanner_SN123-if00", acm0);
    auto reopened = Open({acm0, acm1});
    EXPECT_EQ(Control<QComboBox>(*reopened, 1070)->count(), 2) << "the stored name is no extra entry";
    // The stored by-id name is resolved to ttyACM0, which selects entry 0 instead of adding an
    // extra entry.
    EXPECT_EQ(Control<QComboBox>(*reopened, 1070)->currentIndex(), 0);
    reopened->accept();
    EXPECT_EQ(LoadStationSettings(store).scanner.COMName, scanner);

    // A port without a by-id link keeps its kernel name, and such a stored name selects it.
    const std::string uart = devices.Port("ttyS0");
    auto withUart = Open({acm0, acm1, uart});
    Control<QComboBox>(*withUart, 1070)->setCurrentIndex(2);
    withUart->accept();
    EXPECT_EQ(LoadStationSettings(store).scanner.COMName, uart);
    // A stored kernel name is matched directly against the list.
    EXPECT_EQ(Control<QComboBox>(*Open({acm0, acm1, uart}), 1070)->currentIndex(), 2);
}

TEST_F(ScannerSettingsDialog, ConnectionCheckBoxesExcludeEachOther) {
    auto dialog = Open();
    auto* keyboard = Control<QCheckBox>(*dialog, 1087);
    auto* serial = Control<QCheckBox>(*dialog, 1088);
    auto* mode = Control<QComboBox>(*dialog, 1086);
    auto* port = Control<QComboBox>(*dialog, 1070);
    // By default the keyboard connection is on, the mode list is usable and the port list is not.
    ASSERT_TRUE(keyboard->isChecked());
    EXPECT_TRUE(mode->isEnabled());
    EXPECT_FALSE(port->isEnabled());

    serial->click();
    EXPECT_TRUE(serial->isChecked());
    EXPECT_FALSE(keyboard->isChecked());
    EXPECT_FALSE(mode->isEnabled());
    EXPECT_TRUE(port->isEnabled());

    keyboard->click();
    EXPECT_TRUE(keyboard->isChecked());
    EXPECT_FALSE(serial->isChecked());

    // Unchecking the checked box leaves neither box checked, which stores no connection.
    keyboard->click();  // neither: no scanner
    EXPECT_FALSE(mode->isEnabled());
    EXPECT_FALSE(port->isEnabled());
    // The port chosen while the list is disabled is still stored, together with its index.
    port->setCurrentIndex(1);
    dialog->accept();
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    const ScannerSettings stored = LoadStationSettings(store).scanner;
    EXPECT_EQ(stored.ConnectType, scanner::kConnectNone);
    EXPECT_EQ(stored.COMNum, 1);
    EXPECT_EQ(stored.COMName, "/dev/ttyUSB0");
}

TEST_F(ScannerSettingsDialog, ControlCharactersWithKeyboardWatchWarnEveryTime) {
    auto dialog = Open();
    auto* control = Control<QRadioButton>(*dialog, 1071);
    auto* textMatch = Control<QRadioButton>(*dialog, 1072);
    // Each click warns, even when the choice does not change, which gives two messages.
    control->click();
    control->click();
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text, QString::fromUtf8(CScannerSettingDlg::kControlWarning));
    EXPECT_EQ(messages.shown[1].caption, QString());
    EXPECT_TRUE(Control<QCheckBox>(*dialog, 1089)->isEnabled());
    EXPECT_FALSE(Control<QLineEdit>(*dialog, 1093)->isEnabled());

    textMatch->click();
    // After text match and then focus mode, choosing control characters again raises no warning.
    Control<QComboBox>(*dialog, 1086)->setCurrentIndex(scanner::kKeyboardFocus);
    control->click();
    EXPECT_EQ(messages.shown.size(), 2u);
}

TEST_F(ScannerSettingsDialog, OkStoresTheCounterAndTheNextRecordCarriesIt) {
    auto dialog = Open();
    Control<QLineEdit>(*dialog, 1094)->setText(QStringLiteral("100"));
    dialog->accept();
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(LoadStationSettings(store).scanner.CounterNum, 100);

    grid::CColorGrid grid;
    // A judged frame with one passing node, so the log has a result to record.
    JudgeOnePassingNode(grid);
    CountingTone tone;
    RecordLog log(grid, store, tone, nullptr);
    log.SetBaseFolder(folder.filePath(QStringLiteral("records")).toStdString());
    log.ApplySettings(dialog->Settings());
    // Requests a record with an empty code and trigger 0.
    log.RequestRecord("", 0);
    const auto files = QDir(folder.filePath(QStringLiteral("records/TestLog"))).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    // The file name begins with the counter followed by a dot.
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("100.RU-VIR888"))) << files[0].toStdString();
    // Making a record advanced the stored counter by one.
    EXPECT_EQ(LoadStationSettings(store).scanner.CounterNum, 101);
}

TEST_F(ScannerSettingsDialog, CancelStoresNothing) {
    auto dialog = Open();
    const QByteArray before = ReadAll(storeFile);
    Control<QLineEdit>(*dialog, 1094)->setText(QStringLiteral("100"));
    // Both the counter edit and the connection are changed before Cancel, yet the store file keeps
    // its exact bytes.
    Control<QCheckBox>(*dialog, 1088)->click();
    dialog->reject();
    EXPECT_EQ(ReadAll(storeFile), before);
}

TEST_F(ScannerSettingsDialog, EmptyPortListDisablesThePortsAndStoresNoPort) {
    auto dialog = Open({});
    auto* port = Control<QComboBox>(*dialog, 1070);
    // With no ports, checking serial still leaves the port list disabled.
    Control<QCheckBox>(*dialog, 1088)->click();
    EXPECT_FALSE(port->isEnabled());
    EXPECT_EQ(port->currentText(), QString());
    dialog->accept();
    // -1 is stored as "no port index".
    EXPECT_EQ(LoadStationSettings(store).scanner.COMNum, -1);
}

struct RefusedCase {
    const char* name;
    int control;
    QString text;
    const char* messageStart;
};

class RefusedOnOk : public ScannerSettingsDialog, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedOnOk, SaysWhyAndStoresNothing) {
    const RefusedCase& c = GetParam();
    auto dialog = Open();
    const QByteArray before = ReadAll(storeFile);
    // The control is either a line edit or a plain text edit, and whichever of the two exists gets
    // the text.
    if (auto* edit = dialog->findChild<QLineEdit*>(QString::number(c.control))) edit->setText(c.text);
    if (auto* edit = dialog->findChild<QPlainTextEdit*>(QString::number(c.control)))
        edit->setPlainText(c.text);
    dialog->accept();
    // A refused OK leaves the dialog unaccepted.
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.startsWith(QString::fromUtf8(c.messageStart)))
        << messages.shown[0].text.toStdString();
    EXPECT_EQ(ReadAll(storeFile), before);
}

// 2147483648 is one above the 32-bit signed maximum. U+4E2D takes three bytes in UTF-8, so 512 of
// them make 1536 bytes (over 1023) and 128 make 384 bytes (over 255). The expression has an
// unclosed group.
INSTANTIATE_TEST_SUITE_P(
    Controls, RefusedOnOk,
    ::testing::Values(RefusedCase{"CounterWithLetters", 1094, QStringLiteral("12a"), "测试计数"},
                      RefusedCase{"EmptyCounter", 1094, QString(), "测试计数"},
                      RefusedCase{"CounterBeyond32Bits", 1094, QStringLiteral("2147483648"), "测试计数"},
                      RefusedCase{"AdditionalInfoOver1023Bytes", 1085, QString(512, QChar(0x4E2D)),
                                  "其它自定义信息"},
                      RefusedCase{"ExpressionThatDoesNotCompile", 1093, QStringLiteral("(\\d{7}"),
                                  "文本格式比对方式的正则表达式无法使用！\r\n错误的正则表达式:"},
                      RefusedCase{"PatternOver255Bytes", 1067, QString(128, QChar(0x4E2D)), "文件名称格式"}),
    [](const auto& param) { return std::string(param.param.name); });

struct SelectionCase {
    const char* name;
    const char* text;
    int start;
    int end;
    int expectedStart;
    int expectedEnd;
};

class PlaceholderSelection : public ::testing::TestWithParam<SelectionCase> {};

// Returns the start and end of the selection. When caret or selection lies inside a {…}
// placeholder, both grow to cover it, braces included.
TEST_P(PlaceholderSelection, GrowsOverAnOpenPlaceholder) {
    const SelectionCase& c = GetParam();
    EXPECT_EQ(CUserMenuEdit::PlaceholderSelection(QString::fromUtf8(c.text), c.start, c.end),
              std::make_pair(c.expectedStart, c.expectedEnd));
}

// In "a{产品型号}b" the '{' sits at 1 and the '}' at 6, so the grown range is 1 to 7. In "{a}{bc}"
// caret 5 lies in the second placeholder, which spans 3 to 7. With no closing brace the end is
// kept.
INSTANTIATE_TEST_SUITE_P(Carets, PlaceholderSelection,
                         ::testing::Values(SelectionCase{"CaretOutside", "a{产品型号}b", 7, 7, 7, 7},
                                           SelectionCase{"CaretInside", "a{产品型号}b", 3, 3, 1, 7},
                                           SelectionCase{"SelectionInside", "a{产品型号}b", 2, 4, 1, 7},
                                           SelectionCase{"CaretAfterAClosedOne", "{a}b", 3, 3, 3, 3},
                                           SelectionCase{"NoCloseAfter", "x{abc", 3, 4, 1, 4},
                                           SelectionCase{"InsideTheSecond", "{a}{bc}", 5, 5, 3, 7}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(UserMenuEdit, PlaceholderReplacesThePlaceholderAroundTheCaretAndStaysOnTheClipboard) {
    CUserMenuEdit edit;
    edit.setText(QString::fromUtf8("A{产品型号}B"));
    // Position 4 lies inside the placeholder, between its second and third characters.
    edit.setCursorPosition(4);
    std::unique_ptr<QMenu> menu(edit.CreateMenu());
    QAction* time = menu->findChild<QAction*>(QStringLiteral("32834"));
    ASSERT_NE(time, nullptr);
    // Action 32834 replaces the whole placeholder around the caret, not just the text at the
    // caret.
    time->trigger();
    EXPECT_EQ(edit.text(), QString::fromUtf8("A{测试时间}B"));
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("{测试时间}"));
}

TEST(UserMenuEdit, EditCommandsFollowTheSelectionAndTheClipboard) {
    CUserMenuEdit edit;
    edit.setText(QStringLiteral("abc"));
    QApplication::clipboard()->clear();
    const auto enabled = [&edit](int id) {
        // A new menu is built for each check, so every state reflects the edit and the clipboard
        // at that moment.
        std::unique_ptr<QMenu> menu(edit.CreateMenu());
        return menu->findChild<QAction*>(QString::number(id))->isEnabled();
    };
    EXPECT_FALSE(enabled(CUserMenuEdit::kCutCommand));
    EXPECT_FALSE(enabled(CUserMenuEdit::kCopyCommand));
    EXPECT_FALSE(enabled(CUserMenuEdit::kClearCommand));
    EXPECT_FALSE(enabled(CUserMenuEdit::kPasteCommand));
    edit.setSelection(0, 2);
    EXPECT_TRUE(enabled(CUserMenuEdit::kCutCommand));
    EXPECT_TRUE(enabled(CUserMenuEdit::kCopyCommand));
    EXPECT_TRUE(enabled(CUserMenuEdit::kClearCommand));
    QApplication::clipboard()->setText(QStringLiteral("x"));
    EXPECT_TRUE(enabled(CUserMenuEdit::kPasteCommand));
    std::unique_ptr<QMenu> menu(edit.CreateMenu());
    menu->findChild<QAction*>(QString::number(CUserMenuEdit::kClearCommand))->trigger();
    // Clear removes the selected "ab" and keeps the rest.
    EXPECT_EQ(edit.text(), QStringLiteral("c"));
}

// A scanner typing into the focused window, each code ended by CR LF.
ScannerSettings FocusModeEndedByCrLf() {
    ScannerSettings settings;
    settings.HIDMode = scanner::kKeyboardFocus;
    settings.TriggerType = scanner::kTriggerControl;
    // A CR LF ends each code, and RETURN counts as that end in the test below.
    settings.TriggerFlag = scanner::kFlagCrLf;
    return settings;
}

// The window's key presses in focus mode: digits and ENTER make one record; ENTER, SPACE and
// ESC never reach the window.
TEST(FocusPath, WindowKeysTriggerAndSwallowTheControlKeys) {
    class Requests : public RecordRequester {
      public:
        void RequestRecord(std::string_view code, std::uint32_t trigger) override {
            codes.emplace_back(code);
            triggers.push_back(trigger);
        }
        std::vector<std::string> codes;
        std::vector<std::uint32_t> triggers;
    } requests;
    ScanBuffer buffer;
    ScanTriggers triggers(buffer, requests);
    triggers.ApplySettings(FocusModeEndedByCrLf());

    class KeyWindow : public QWidget {
      public:
        void keyPressEvent(QKeyEvent* event) override { reached.push_back(event->key()); }
        std::vector<int> reached;
    } window;
    window.show();
    QApplication::setActiveWindow(&window);
    window.setFocus();
    // Installed on the window after it is shown, active and focused, so the key events reach it.
    FocusScannerKeys keys(window, triggers);
    const auto press = [&window](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                                 const QString& text = {}) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(&window, &event);
    };
    press(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // A keypad digit is recorded as its plain character.
    press(Qt::Key_1, Qt::KeypadModifier, QStringLiteral("1"));
    press(Qt::Key_Exclam, Qt::ShiftModifier, QStringLiteral("!"));
    press(Qt::Key_Return);
    press(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    press(Qt::Key_Escape);

    // The characters as typed: case, keypad digit and punctuation kept.
    EXPECT_THAT(requests.codes, ::testing::ElementsAre("a1!"));
    EXPECT_EQ(buffer.Text(), "");  // the space after the record, emptied by ESC
    // Only the three printable keys reach the window; RETURN, SPACE and ESC are consumed.
    EXPECT_EQ(window.reached, (std::vector<int>{Qt::Key_A, Qt::Key_1, Qt::Key_Exclam}));
}

// A window the main window keeps open beside itself (the yield window) passes a scan on to the
// station; a modal dialog of the main window keeps its keys.
TEST(FocusPath, KeysOfTheMainWindowsOwnNonModalWindowsAreTheStations) {
    class Requests : public RecordRequester {
      public:
        void RequestRecord(std::string_view code, std::uint32_t) override { codes.emplace_back(code); }
        std::vector<std::string> codes;
    } requests;
    ScanBuffer buffer;
    ScanTriggers triggers(buffer, requests);
    triggers.ApplySettings(FocusModeEndedByCrLf());

    QWidget main;
    main.show();
    // Watches keys on behalf of the main window and its windows.
    FocusScannerKeys keys(main, triggers);
    struct Case {
        const char* name;
        bool modal;
        std::vector<std::string> codes;
    };
    // A non-modal dialog owned by the main window hands over "42"; a modal one hands over nothing.
    for (const Case& c : {Case{"beside the main window", false, {"42"}}, Case{"modal", true, {}}}) {
        SCOPED_TRACE(c.name);
        requests.codes.clear();
        QDialog owned(&main);
        owned.setModal(c.modal);
        // Owned by the dialog, which deletes it on each pass.
        auto* edit = new QLineEdit(&owned);
        owned.show();
        QApplication::setActiveWindow(&owned);
        edit->setFocus();
        // Activation and focus arrive through events, so events are processed up to 50 times until
        // the edit has focus.
        for (int i = 0; i < 50 && QApplication::focusWidget() != edit; ++i) QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), edit);
        for (const auto& [key, text] : {std::pair{Qt::Key_4, "4"}, std::pair{Qt::Key_2, "2"},
                                        std::pair{Qt::Key_Return, ""}}) {
            // Sent to the focused edit, as if typed in it.
            QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString::fromUtf8(text));
            QApplication::sendEvent(edit, &event);
        }
        EXPECT_EQ(requests.codes, c.codes);
    }
}

}  // namespace
}  // namespace zx::test
