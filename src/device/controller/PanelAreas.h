#pragma once
// The test areas as the controller holds them: the touch area in T9 instance 0 (a 36-byte
// block), the key area in T15 instance 0 (exactly 11 bytes). Byte 0 bit 0 = enabled,
// bytes 1–4 = X origin, Y origin, X size, Y size, byte 6 = gain. The limits live in T25.

#include "device/controller/ObjectProtocol.h"
#include "params/AreaSetting.h"

namespace zx {

class PanelAreas {
public:
    // What an area write does with the block's bytes that are not the area's.
    enum class OtherBytes {
        Keep,   // the panel's own configuration stays
        Clear,  // written as 0: a fixed configuration that does not depend on what was there
    };

    static constexpr int kTouchBlock = 36;
    static constexpr int kKeyBlock = 11;

    explicit PanelAreas(ObjectProtocol& protocol) : protocol_(protocol) {}

    // Fill ENABLE, XORIGN, YORIGN, XSIZE, YSIZE and GAIN; a failed read leaves the area as it was.
    int ReadTouchArea(AreaSetting& area);
    int ReadKeyArea(AreaSetting& area);
    // Read the block, set byte 0's enable bit (and the touch screen's reporting bit 0x80; the
    // other bits of byte 0 stay as read), bytes 1–4 (origin, size), byte 6 (gain) and byte 7
    // (255), write it back: every other byte keeps what the controller held, bytes beyond the
    // block are not touched. 1 when the object is smaller than the block (T9) or not exactly
    // 11 bytes (T15); a failed read writes nothing and gives its error. With OtherBytes::Clear
    // nothing is read and the rest of the block is written as 0.
    int WriteTouchArea(const AreaSetting& area, OtherBytes other = OtherBytes::Keep);
    int WriteKeyArea(const AreaSetting& area, OtherBytes other = OtherBytes::Keep);

private:
    int ReadArea(std::uint8_t type, int blockSize, AreaSetting& area);
    int WriteArea(std::uint8_t type, int blockSize, std::uint8_t setBits, const AreaSetting& area,
                  OtherBytes other);
    int CheckKeyArray() const;

    ObjectProtocol& protocol_;
};

}  // namespace zx
