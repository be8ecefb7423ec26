// The area dialog (131): what the operator types, what it accepts, what it refuses and says.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "../CaseNames.h"
#include "MainWindowSupport.h"
#include "app/areas/GroupSetting.h"

namespace zx {
namespace {

using testing_support::RecordingMessages;

// One row per typing case: the texts typed into the lower-threshold, upper-threshold and gain
// fields, and the single message the dialog must show, or nullptr when it must take the values as
// typed.
struct TypedCase {
    const char* name;
    const char* lower;
    const char* upper;
    const char* gain;
    const char* message;  // nullptr: accepted
};

class GroupSettingTypingTest : public testing::TestWithParam<TypedCase> {};

TEST_P(GroupSettingTypingTest, AcceptsOrRefusesWhatWasTyped) {
    const TypedCase& c = GetParam();
    RecordingMessages messages;
    // The constructor takes the upper threshold before the lower, as the next test's field check
    // shows (1014 holds 19000, 1015 holds 28000); the typed texts then replace all three values
    // before the button named "1" is clicked.
    GroupSetting dialog({GroupSetting::kTouchArea, QStringLiteral("info"), 28000, 19000, 96}, messages);
    dialog.show();
    dialog.findChild<QLineEdit*>(QStringLiteral("1014"))->setText(QString::fromUtf8(c.lower));
    dialog.findChild<QLineEdit*>(QStringLiteral("1015"))->setText(QString::fromUtf8(c.upper));
    dialog.findChild<QLineEdit*>(QStringLiteral("1016"))->setText(QString::fromUtf8(c.gain));
    // Clicking the button named "1" runs the checks: an accepted dialog closes with
    // QDialog::Accepted, and a refused one shows its message and stays open.
    dialog.findChild<QPushButton*>(QStringLiteral("1"))->click();

    if (c.message == nullptr) {
        EXPECT_TRUE(messages.shown.empty());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_FALSE(dialog.isVisible());
        // Each accepted value is compared with Qt's toInt of the same text, so only texts that
        // parse as whole numbers can reach this branch.
        EXPECT_EQ(dialog.Accepted().lower, QString::fromUtf8(c.lower).toInt());
        EXPECT_EQ(dialog.Accepted().upper, QString::fromUtf8(c.upper).toInt());
        EXPECT_EQ(dialog.Accepted().gain, QString::fromUtf8(c.gain).toInt());
        return;
    }
    // A refusal shows exactly one message: when several fields are wrong, only the first failing
    // check speaks. For example, lower 200 over upper 100 with gain 300 reports the thresholds,
    // not the gain.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QString::fromUtf8(c.message));
    EXPECT_TRUE(dialog.isVisible());  // stays open with the operator's text
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("1014"))->text(), QString::fromUtf8(c.lower));
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("1016"))->text(), QString::fromUtf8(c.gain));
}

// The rows mark the edges of each check. Gains 0 and 255 pass; 256 and -1 fail. Upper 65535
// passes; 65536 and a negative lower fail the range check. Equal thresholds are refused like
// crossed ones. An empty text, letters, a leading space and a value past 32 bits all fail the
// integer check of their field.
INSTANTIATE_TEST_SUITE_P(
    Typed, GroupSettingTypingTest,
    testing::Values(TypedCase{"plain values", "19000", "28000", "96", nullptr},
                    TypedCase{"gain 255", "1", "2", "255", nullptr},
                    TypedCase{"gain 0", "1", "2", "0", nullptr},
                    TypedCase{"equal thresholds", "100", "100", "96", "阈值下限不能大于阈值上限"},
                    TypedCase{"gain 256", "1", "2", "256", "增益不能大于255或者为负数"},
                    TypedCase{"gain -1", "1", "2", "-1", "增益不能大于255或者为负数"},
                    TypedCase{"thresholds checked before gain", "200", "100", "300",
                              "阈值下限不能大于阈值上限"},
                    TypedCase{"upper 65535", "0", "65535", "9", nullptr},
                    TypedCase{"upper beyond 16 bits", "1", "65536", "9", "阈值必须在0到65535之间"},
                    TypedCase{"negative lower", "-1", "100", "9", "阈值必须在0到65535之间"},
                    TypedCase{"empty lower", "", "100", "96", "阈值下限必须是整数"},
                    TypedCase{"letters in upper", "1", "abc", "96", "阈值上限必须是整数"},
                    TypedCase{"space in gain", "1", "2", " 9", "增益必须是整数"},
                    TypedCase{"lower beyond 32 bits", "4294967296", "2", "9", "阈值下限必须是整数"}),
    [](const auto& param) { return test::NameFromText(param.param.name); });

// A key-area dialog is built and never shown; its object name, title, the three editable fields,
// the read-only information field and the cancel button text are read straight after construction.
TEST(GroupSettingTest, ShowsItsValuesAndTheCaptionOfTheAreaKind) {
    RecordingMessages messages;
    GroupSetting dialog(
        {GroupSetting::kKeyArea, QString::fromUtf8("最大值=1,最小值=0,平均值=0"), 28000, 19000, 96},
        messages);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("131"));
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("按键参数设置"));
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("1014"))->text(), QStringLiteral("19000"));
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("1015"))->text(), QStringLiteral("28000"));
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("1016"))->text(), QStringLiteral("96"));
    QLineEdit* information = dialog.findChild<QLineEdit*>(QStringLiteral("1017"));
    EXPECT_TRUE(information->isReadOnly());
    EXPECT_EQ(information->text(), QString::fromUtf8("最大值=1,最小值=0,平均值=0"));
    EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("2"))->text(), QString::fromUtf8("放弃"));

    // CaptionOf maps an area kind to a window title: -1 gives the default touch-screen caption, 0
    // the plain touch-screen one, and an unknown kind such as 7 the "unrecognised" text.
    EXPECT_EQ(GroupSetting::CaptionOf(-1), QString::fromUtf8("触摸屏参数设置(默认)"));
    EXPECT_EQ(GroupSetting::CaptionOf(0), QString::fromUtf8("触摸屏参数设置"));
    EXPECT_EQ(GroupSetting::CaptionOf(7), QString::fromUtf8("无法识别"));
}

}  // namespace
}  // namespace zx
