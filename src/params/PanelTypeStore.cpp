/*
 * Loads and saves a panel type's configuration byte and twelve marks as double words under one
 * store key, each mark packed low byte first. Load checks each value on its own, so a missing or
 * out-of-range value leaves only its own part unchanged.
 */
#include "params/PanelTypeStore.h"

#include <string>

namespace zx {

namespace {

constexpr std::string_view kConfiguration = "CONFIG";

std::string MarkName(int index) {
    return "MARK" + std::to_string(index);
}

}  // namespace

void PanelTypeStore::Load(ConfigurationByte& configuration, MarkSettings& marks) const {
    std::int32_t value = 0;
    if (store_.ReadDword(kPanelTypeKey, kConfiguration, value) == 0 && value >= 0 && value <= 0xFF)
        configuration.value = static_cast<std::uint8_t>(value);
    for (int i = 0; i < kMarkCount; ++i) {
        // A stored 0x1234 gives bytes {0x34, 0x12}.
        if (store_.ReadDword(kPanelTypeKey, MarkName(i), value) != 0 || value < 0 || value > 0xFFFF) continue;
        MarkSetting& mark = marks[static_cast<std::size_t>(i)];
        mark.bytes = {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8)};
    }
}

int PanelTypeStore::Save(const ConfigurationByte& configuration, const MarkSettings& marks) const {
    // Failures are ORed together rather than returned at once, so every value is still written
    // after one fails.
    int failed = store_.WriteDword(kPanelTypeKey, kConfiguration, configuration.value);
    for (int i = 0; i < kMarkCount; ++i) {
        const MarkSetting& mark = marks[static_cast<std::size_t>(i)];
        failed |= store_.WriteDword(kPanelTypeKey, MarkName(i), mark.bytes[0] | mark.bytes[1] << 8);
    }
    return failed;
}

}  // namespace zx
