// The settings store's file as anything may have left it (a hand edit, another program, a
// disk that failed half-way): the station reads its settings from it, a value it writes
// reads back as written, and the rewrite of the whole file that every write makes keeps every
// other value as it read before.

#include <fuzzer/FuzzedDataProvider.h>

#include <QFile>
#include <QSettings>
#include <QVariant>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "ScratchFolder.h"
#include "params/CRegEditClass.h"
#include "params/StationSettingsKeys.h"
#include "params/StationSettingsLoader.h"

namespace {

QString StoreFile() {
    return QString::fromStdString((zx::fuzz::ScratchFolder() / "Zentrix2.ini").string());
}

std::map<QString, QVariant> Everything(const QString& file) {
    QSettings settings(file, QSettings::IniFormat);
    std::map<QString, QVariant> values;
    for (const QString& key : settings.allKeys()) values[key] = settings.value(key);
    return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::int32_t number = input.ConsumeIntegral<std::int32_t>();
    const std::string text = input.ConsumeRandomLengthString(64);
    const std::string fileBytes = input.ConsumeRemainingBytesAsString();
    const QString file = StoreFile();
    {
        std::ofstream out(file.toStdString(), std::ios::binary | std::ios::trunc);
        out.write(fileBytes.data(), static_cast<std::streamsize>(fileBytes.size()));
    }

    const zx::CRegEditClass store(file);
    zx::LoadStationSettings(store);
    zx::LoadPlacementSettings(store);

    const std::map<QString, QVariant> before = Everything(file);
    const std::string_view key = zx::kScreenThresholdKey;
    if (store.WriteDword(key, "FuzzNumber", number) != 0) return 0;
    std::int32_t numberRead = 0;
    if (store.ReadDword(key, "FuzzNumber", numberRead) != 0 || numberRead != number) std::abort();
    // The station's texts come from its windows, so they are UTF-8.
    const bool utf8 = QString::fromStdString(text).toStdString() == text;
    if (utf8 && store.WriteString(key, "FuzzText", text) == 0) {
        std::string textRead;
        if (store.ReadString(key, "FuzzText", textRead, 4096) != 0 || textRead != text) std::abort();
    }
    std::map<QString, QVariant> after = Everything(file);
    after.erase("Software/Zentrx2/ScreenThreshold/FuzzNumber");
    after.erase("Software/Zentrx2/ScreenThreshold/FuzzText");
    for (const auto& [name, value] : before) {
        if (name.endsWith("/FuzzNumber") || name.endsWith("/FuzzText")) continue;
        const auto found = after.find(name);
        if (found == after.end() || found->second != value) std::abort();
    }
    return 0;
}
