/*
 * Provides the help menu's fixed tutorial table and turns each tutorial's configured location into
 * a URL. Tutorials() hands out the table in declaration order. ReadTutorialLocation starts from
 * TutorialFolder() joined with the entry's file name, lets the store replace that text, and then
 * classifies the trimmed result.
 */
#include "tools/TutorialLocations.h"

#include <QDir>
#include <string>

#include "params/CRegEditClass.h"
#include "params/StationSettingsKeys.h"

namespace zx {

namespace {

constexpr Tutorial kTutorials[] = {
    {32845, "基本操作视频教程", "BasicOperation", "basic-operation.mp4"},
    {32846, "连接方法视频教程", "Connection", "connection.mp4"},
    {32847, "样本比对功能视频教程", "SampleComparison", "sample-comparison.mp4"},
    {32848, "相邻点比对功能视频教程", "AdjacentNode", "adjacent-node.mp4"},
    {32858, "固件恢复教程", "FirmwareRecovery", "firmware-recovery.zip"},
};

}  // namespace

std::span<const Tutorial> Tutorials() {
    return kTutorials;
}

QString TutorialFolder() {
    // QStringLiteral accepts only a string literal, so the folder is fixed when the program is
    // built.
    return QStringLiteral(ZX_TUTORIAL_DIR);
}

QUrl ReadTutorialLocation(const CRegEditClass& store, const Tutorial& tutorial) {
    std::string location =
        QDir(TutorialFolder()).filePath(QString::fromUtf8(tutorial.fileName)).toStdString();
    const int result = store.ReadString(kHelpKey, tutorial.valueName, location, kTutorialLocationBufferSize);
    // A result of 1 writes `location` back, so the setting exists afterwards with whatever
    // ReadString left in it.
    if (result == 1) store.WriteString(kHelpKey, tutorial.valueName, location);
    const QString text = QString::fromStdString(location).trimmed();
    // A blank or whitespace-only setting yields an empty QUrl.
    if (text.isEmpty()) return {};
    // An address names its scheme ("https://..."); anything else is a path on this station.
    if (text.contains(QStringLiteral("://"))) return QUrl(text, QUrl::StrictMode);
    return QUrl::fromLocalFile(text);
}

}  // namespace zx
