#include "device/controller/PanelAreas.h"

#include <vector>

#include "device/controller/ObjectType.h"
#include "device/controller/ProtocolResult.h"

namespace zx {

namespace {
constexpr std::uint8_t kEnableBit = 0x01;
constexpr std::uint8_t kTouchReporting = 0x80;  // the touch screen always keeps its reports on
constexpr std::uint8_t kByte7 = 255;
}  // namespace

// An absent key array has size 0 and fails the same way.
int PanelAreas::CheckKeyArray() const {
    return protocol_.ObjectSize(object::T15) == kKeyBlock ? result::kOk : result::kBadArgument;
}

int PanelAreas::ReadArea(std::uint8_t type, int blockSize, AreaSetting& area) {
    std::vector<std::uint8_t> block(static_cast<std::size_t>(blockSize));
    if (const int rc = protocol_.ReadObject(type, 0, 0, block); rc != 0) return rc;
    area.ENABLE = block[0] & kEnableBit;
    area.XORIGN = block[1];
    area.YORIGN = block[2];
    area.XSIZE = block[3];
    area.YSIZE = block[4];
    area.GAIN = block[6];
    return result::kOk;
}

// Only the bytes of the area change. The rest of the block is the panel's own touch
// configuration, and the back up that follows an area write would make losing it permanent.
// A block that cannot be read is not written.
int PanelAreas::WriteArea(std::uint8_t type, int blockSize, std::uint8_t setBits, const AreaSetting& area,
                          OtherBytes other) {
    std::vector<std::uint8_t> block(static_cast<std::size_t>(blockSize), 0);
    if (other == OtherBytes::Keep) {
        if (const int rc = protocol_.ReadObject(type, 0, 0, block); rc != 0) return rc;
    }
    // Byte 0's other bits are the panel's own settings, kept as read.
    block[0] = static_cast<std::uint8_t>((block[0] & ~kEnableBit) | setBits | (area.ENABLE & kEnableBit));
    block[1] = static_cast<std::uint8_t>(area.XORIGN);
    block[2] = static_cast<std::uint8_t>(area.YORIGN);
    block[3] = static_cast<std::uint8_t>(area.XSIZE);
    block[4] = static_cast<std::uint8_t>(area.YSIZE);
    block[6] = area.GAIN;
    block[7] = kByte7;
    return protocol_.WriteObject(type, 0, 0, block);
}

int PanelAreas::ReadTouchArea(AreaSetting& area) { return ReadArea(object::T9, kTouchBlock, area); }

int PanelAreas::WriteTouchArea(const AreaSetting& area, OtherBytes other) {
    return WriteArea(object::T9, kTouchBlock, kTouchReporting, area, other);
}

int PanelAreas::ReadKeyArea(AreaSetting& area) {
    if (const int rc = CheckKeyArray(); rc != 0) return rc;
    return ReadArea(object::T15, kKeyBlock, area);
}

int PanelAreas::WriteKeyArea(const AreaSetting& area, OtherBytes other) {
    if (const int rc = CheckKeyArray(); rc != 0) return rc;
    return WriteArea(object::T15, kKeyBlock, 0, area, other);
}

}  // namespace zx
