/*
 * Both windows' texts print the same five device fields, major, minor, family, variant and build,
 * through a 160-byte snprintf helper.
 */
#include "acquisition/service/TesterIdentity.h"

#include <cstdio>

namespace zx::service {

namespace {
std::string Format(const char* format, const ControllerDevice& device) {
    char text[160];
    // The 8-bit fields are widened to unsigned to match %02X.
    std::snprintf(text, sizeof text, format, device.Major(), device.Minor(), unsigned{device.Family()},
                  unsigned{device.Variant()}, unsigned{device.Build()});
    return text;
}
}  // namespace

std::string TesterCaption(const ControllerDevice& device) {
    return Format("Zentrix2 Tester(FW=%x.%x[F=0x%02X V=0x%02X B=0x%02X]) - 设备已经连接", device);
}

std::string FirmwareIdentity(const ControllerDevice& device) {
    return Format("固件版本%x.%x,Family=0x%02X Variant=0x%02X Build=0x%02X", device);
}

}  // namespace zx::service
