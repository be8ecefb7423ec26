// Where the help menu's tutorials are: a file in the station's tutorial folder until a line
// points the setting elsewhere, a path or an address.

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include "params/CRegEditClass.h"
#include "tools/TutorialLocations.h"

namespace zx {
namespace {

// Each test gets a fresh settings file inside its own temporary folder, so a setting written by
// one test never reaches another.
class TutorialLocationsTest : public testing::Test {
  protected:
    // Reads a help value straight from the INI file behind store_, bypassing the code under test,
    // to see what that code wrote back.
    QString Setting(const char* name) const {
        return QSettings(store_.StoreFile(), QSettings::IniFormat)
            .value(QStringLiteral("Software/Zentrx2/Help/") + QString::fromUtf8(name))
            .toString();
    }
    // The QSettings object is a temporary, so its destructor writes the value to disk before
    // ReadTutorialLocation opens the same file through store_.
    void Set(const char* name, const QString& location) const {
        QSettings(store_.StoreFile(), QSettings::IniFormat)
            .setValue(QStringLiteral("Software/Zentrx2/Help/") + QString::fromUtf8(name), location);
    }

    QTemporaryDir folder_;
    // Declared after folder_, so the folder already exists when its path is used here; swapping
    // the two members would build the store from a folder not yet created.
    CRegEditClass store_{folder_.filePath(QStringLiteral("Zentrix2.ini"))};
};

TEST_F(TutorialLocationsTest, FiveItemsInMenuOrder) {
    const auto tutorials = Tutorials();
    ASSERT_EQ(tutorials.size(), 5u);
    const int commands[] = {32845, 32846, 32847, 32848, 32858};
    const char* texts[] = {"基本操作视频教程", "连接方法视频教程", "样本比对功能视频教程",
                           "相邻点比对功能视频教程", "固件恢复教程"};
    for (std::size_t i = 0; i < tutorials.size(); ++i) {
        EXPECT_EQ(tutorials[i].command, commands[i]);
        EXPECT_STREQ(tutorials[i].text, texts[i]);
    }
}

TEST_F(TutorialLocationsTest, MissingSettingIsWrittenWithTheFileInTheTutorialFolder) {
    for (const Tutorial& tutorial : Tutorials()) {
        const QString expected = TutorialFolder() + QLatin1Char('/') + QString::fromUtf8(tutorial.fileName);
        // With no setting, the location is the tutorial's file name joined to TutorialFolder() as
        // a local-file URL, and that same path is written back as the setting.
        EXPECT_EQ(ReadTutorialLocation(store_, tutorial), QUrl::fromLocalFile(expected))
            << tutorial.valueName;
        EXPECT_EQ(Setting(tutorial.valueName), expected) << tutorial.valueName;
    }
}

TEST_F(TutorialLocationsTest, ConfiguredAddressOrPathIsOpenedAsGiven) {
    const Tutorial& basic = Tutorials()[0];
    Set(basic.valueName, QStringLiteral("https://line.example/videos/基本.mp4"));
    EXPECT_EQ(ReadTutorialLocation(store_, basic),
              QUrl(QStringLiteral("https://line.example/videos/基本.mp4")));

    Set(basic.valueName, QStringLiteral("/srv/videos/basic operation.mp4"));
    // A plain path, spaces included, becomes a local-file URL instead of being parsed as an
    // address.
    EXPECT_EQ(ReadTutorialLocation(store_, basic),
              QUrl::fromLocalFile(QStringLiteral("/srv/videos/basic operation.mp4")));

    Set(basic.valueName, QStringLiteral("  "));  // emptied by the line: nothing to open
    EXPECT_TRUE(ReadTutorialLocation(store_, basic).isEmpty());
}

}  // namespace
}  // namespace zx
