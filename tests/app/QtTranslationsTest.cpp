// Qt's own dialogs in the station's Chinese: with Qt's catalogue installed the file dialog's
// labels and buttons are Chinese, not "Look in", "File name" and "Cancel"; a folder without the
// catalogue installs nothing.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <algorithm>

#include "app/startup/QtTranslations.h"

namespace zx {
namespace {

// Counts only characters in U+4E00–U+9FFF, so Latin labels and punctuation alone, including
// full-width punctuation, return false.
bool HasChinese(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

TEST(QtTranslationsTest, FileDialogSpeaksChineseWithQtsCatalogue) {
    // Install returns nullptr when no zh_CN catalogue is found, and the ASSERT message then names
    // the folder that was searched.
    QTranslator* translator = QtTranslations::Install(*QCoreApplication::instance());
    ASSERT_NE(translator, nullptr) << "no Qt catalogue for zh_CN in " << QtTranslations::Folder().toStdString()
                                   << " (Debian: qt6-translations-l10n)";
    {
        QFileDialog dialog(nullptr, QString(), QDir::tempPath());
        // The native dialog does not build these widgets, so Qt's own dialog is forced to make the
        // object names below findable.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
            const auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(name));
            ASSERT_NE(label, nullptr) << name;
            EXPECT_TRUE(HasChinese(label->text())) << name << ": " << label->text().toStdString();
        }
        const auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        ASSERT_NE(buttons, nullptr);
        EXPECT_TRUE(HasChinese(buttons->button(QDialogButtonBox::Cancel)->text()))
            << buttons->button(QDialogButtonBox::Cancel)->text().toStdString();
    }
    // The QApplication is shared by the whole test program, so the translator is taken back out to
    // avoid changing the language seen by later tests.
    QCoreApplication::removeTranslator(translator);
    delete translator;

    QTemporaryDir empty;
    // A folder that holds no catalogue makes Install return nullptr instead of a translator.
    EXPECT_EQ(QtTranslations::Install(*QCoreApplication::instance(), empty.path()), nullptr);
}

}  // namespace
}  // namespace zx
