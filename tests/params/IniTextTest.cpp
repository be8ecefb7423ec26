// The store writes its INI file itself; QSettings must read it as if it had written it. The
// reference is QSettings' own writer: for every kind of value it writes, the store's text must
// be the same, byte for byte, and values read back from a file must be written back unchanged.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantList>
#include <ostream>
#include <string>

#include "params/IniText.h"

namespace zx::test {
namespace {

// A key path with slash-separated groups and the value stored under it. The name only labels the
// case.
struct IniCase {
    const char* name;
    QString key;
    QVariant value;
};

void PrintTo(const IniCase& c, std::ostream* os) {
    *os << c.name;
}

// A C string literal would end at the NUL, so the NUL is added as a QChar between two UTF-8 parts.
QString WithNul(const char* before, const char* after) {
    return QString::fromUtf8(before) + QChar(QChar::Null) + QString::fromUtf8(after);
}

// Kinds of value that QSettings encodes in its own ways: texts that need quoting or escapes, lists
// of none, one or several items, byte arrays, geometry types, an invalid value, a date-time, and
// keys or section names that need escaping.
const IniCase kCases[] = {
    {"Dword", "Software/Zentrx2/ScreenThreshold/RawdataMax", 30000},
    {"NegativeDword", "Software/Zentrx2/ScreenThreshold/RawdataMin", -1},
    {"Pattern", "Software/Zentrx2/ScannerSetting/Trigger/TriggerString", QString("\\d{7}")},
    {"ChineseNoteWithCommaAndCrLf", "Software/Zentrx2/Note", QString::fromUtf8("重要, 请复检\r\n工号：9527")},
    {"LeadingSpace", "S/a", QString(" lead")},
    {"TrailingSpace", "S/a", QString("trail ")},
    {"QuotesAndBackslashes", "S/a", QString("a\"q\\b")},
    {"SemicolonAndEquals", "S/a", QString("a;b=c")},
    {"LeadingAt", "S/a", QString("@at")},
    {"LoneAt", "S/a", QString("@")},
    {"MarkerLookalike", "S/a", QString("@Variant(x)")},
    {"ControlCharacterBeforeHexDigits", "S/a",
     QString::fromUtf8("a\x01"
                       "e9g")},
    {"AllNamedEscapes", "S/a", QString::fromUtf8("\a\b\f\n\r\t\v")},
    {"NulCharacter", "S/a", WithNul("x", "1a\xC3\xA9")},
    {"Delete", "S/a",
     QString::fromUtf8("x\x7F"
                       "7")},
    {"OutsideTheBasicPlane", "S/a", QString::fromUtf8("emoji \xF0\x9F\x98\x80 \xC3\xA9")},
    {"EmptyText", "S/a", QString()},
    {"StringList", "S/a", QStringList{"@x", "y,z", " sp "}},
    {"EmptyStringList", "S/a", QStringList{}},
    {"OneItemStringList", "S/a", QStringList{"one"}},
    {"VariantList", "S/a", QVariantList{1, QString("two")}},
    {"OneItemVariantList", "S/a", QVariantList{1}},
    {"ByteArray", "S/a", QByteArray("ab\0c\xFF", 5)},
    {"Rect", "S/a", QRect(1, -2, 3, 4)},
    {"Size", "S/a", QSize(5, 6)},
    {"Point", "S/a", QPoint(-7, 8)},
    {"Invalid", "S/a", QVariant()},
    {"DateTime", "S/a", QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC)},
    {"KeyWithSpacePercentAndChinese", QString::fromUtf8("Software/K ey/名字%"), 1},
    {"KeyWithoutGroup", "top", 1},
    {"SectionNamedGeneral", "general/x", 1},
    {"SectionOutsideLatin1", QString::fromUtf8("Ω/x"), 1},
};

// A file that cannot be opened reads as empty bytes, so it shows up as a mismatch in the
// comparison.
QByteArray ReadAll(const QString& file) {
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// What QSettings writes for `values`, in a file of its own.
QByteArray WrittenByQSettings(const QString& file, const QMap<QString, QVariant>& values) {
    {
        // The inner braces destroy this QSettings before the file is read, because its writes
        // reach the disk no later than its destruction.
        QSettings settings(file, QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it) settings.setValue(it.key(), it.value());
    }
    return ReadAll(file);
}

class IniTextTest : public ::testing::TestWithParam<IniCase> {
  protected:
    // Each parameter gets its own temporary folder, which is removed with the fixture, so the
    // fixed names qt.ini and copy.ini never carry over from one case to the next.
    QTemporaryDir dir_;
};

TEST_P(IniTextTest, IsWhatQSettingsWrites) {
    // One key per case, so the two texts can differ only in how that one value and its key are
    // written.
    const QMap<QString, QVariant> values{{GetParam().key, GetParam().value}};
    // The texts are compared as std::string so that a failing expectation prints both of them.
    EXPECT_EQ(IniText(values).toStdString(),
              WrittenByQSettings(dir_.filePath("qt.ini"), values).toStdString());
}

// QSettings parses a file it has never seen (no cached values): writing back what it read gives
// the same file, so a rewrite loses nothing.
TEST_P(IniTextTest, ValuesReadFromTheFileAreWrittenBackUnchanged) {
    // QSettings' own file is the reference that the values read back must reproduce byte for byte.
    const QByteArray written =
        WrittenByQSettings(dir_.filePath("qt.ini"), {{GetParam().key, GetParam().value}});
    ASSERT_TRUE(QFile::copy(dir_.filePath("qt.ini"), dir_.filePath("copy.ini")));

    // allKeys returns each key in slash form, so read holds the keys the case wrote, with their
    // values as QSettings decoded them.
    QSettings copy(dir_.filePath("copy.ini"), QSettings::IniFormat);
    QMap<QString, QVariant> read;
    for (const QString& key : copy.allKeys()) read.insert(key, copy.value(key));

    // The comparison is with the written bytes, not with the case's value. A value that QSettings
    // reads back as a different type must therefore still turn into the same text.
    EXPECT_EQ(IniText(read).toStdString(), written.toStdString());
}

// Case names become test names, so each one must be unique.
INSTANTIATE_TEST_SUITE_P(Values, IniTextTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<IniCase>& row) {
                             return std::string(row.param.name);
                         });

// Keys at several depths, sections whose names differ only by a hyphen, and keys without a group,
// some given out of alphabetical order. Together they pin where IniText places each section and
// each key.
TEST(IniTextLayoutTest, SectionsAndKeysInTheOrderQSettingsWritesThem) {
    QTemporaryDir dir;
    const QMap<QString, QVariant> values{{"Software/Zentrx2/ScreenThreshold/RawdataMax", 30000},
                                         {"Software/Zentrx2/DiffMode/Gain", 4},
                                         {"Software/Zentrx2/a-b/x", 1},
                                         {"Software/Zentrx2/a/x", 2},
                                         {"a-b/x", 3},
                                         {"a/x", 4},
                                         {"zeta", 5},
                                         {"alpha", 6},
                                         {"Other/list", QStringList{"a", "b"}}};
    EXPECT_EQ(IniText(values).toStdString(),
              WrittenByQSettings(dir.filePath("qt.ini"), values).toStdString());
    // No values give no bytes at all, not even an empty section.
    EXPECT_EQ(IniText({}), QByteArray());
}

}  // namespace
}  // namespace zx::test
