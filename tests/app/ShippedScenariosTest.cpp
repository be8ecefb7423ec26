// The shipped scenarios set only settings the station reads: a value under a name the station
// never reads is written to the simulation's store and silently changes nothing.

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>
#include <filesystem>

#include "params/CRegEditClass.h"
#include "params/StationSettingsLoader.h"
#include "sim/scenario/Scenario.h"

namespace zx {
namespace {

// Loading the settings from an empty store writes every value the station reads back with its
// default, so the store then names them all.
QStringList ValuesTheStationReads(const QTemporaryDir& folder) {
    const QString file = folder.filePath(QStringLiteral("complete.ini"));
    const CRegEditClass store(file);
    LoadStationSettings(store);
    LoadPlacementSettings(store);
    return QSettings(file, QSettings::IniFormat).allKeys();
}

TEST(ShippedScenarios, SetOnlySettingsTheStationReads) {
    QTemporaryDir folder;
    const QStringList known = ValuesTheStationReads(folder);
    ASSERT_FALSE(known.isEmpty());
    int settings = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZX_SCENARIO_DIR)) {
        if (entry.path().extension() != ".json") continue;
        const sim::Scenario scenario = sim::LoadScenario(entry.path());
        for (const auto& [key, values] : scenario.settings.items()) {
            for (const auto& item : values.items()) {
                QString path = QString::fromStdString("Software/Zentrx2/" + key + "/" + item.key());
                path.replace(QLatin1Char('\\'), QLatin1Char('/'));
                EXPECT_TRUE(known.contains(path)) << entry.path().filename() << ": " << qPrintable(path);
                ++settings;
            }
        }
    }
    EXPECT_GT(settings, 0);
}

}  // namespace
}  // namespace zx
