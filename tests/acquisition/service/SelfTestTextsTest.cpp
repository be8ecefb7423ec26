// The texts of the self-test report and the tester's identity that are built from values.

#include <gtest/gtest.h>

#include "acquisition/service/SelfTestTexts.h"
#include "acquisition/service/TesterIdentity.h"
#include "device/controller/ControllerDevice.h"
#include "sim/ControllerRegisterMap.h"

namespace zx::service {
namespace {

TEST(SelfTestTexts, RunHeaderPadsEveryField) {
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 0;
    local.tm_mday = 3;
    local.tm_hour = 8;
    local.tm_min = 5;
    local.tm_sec = 9;
    EXPECT_EQ(RunHeader(local), "[此次样品测试时间是: 2026年01月03日 - 08时05分09秒]\r\n\r\n");
}

TEST(TesterIdentity, CaptionAndIdentityNameTheFirmware) {
    sim::ControllerRegisterMap registers({.family = 0xA2, .variant = 0x0B, .version = 0x1F, .build = 0x0A});
    std::vector<std::uint8_t> block(registers.infoBlockSize());
    registers.read(0, block);
    ControllerDevice device;
    ASSERT_EQ(device.Load(block), 0);
    EXPECT_EQ(TesterCaption(device), "Zentrix2 Tester(FW=1.f[F=0xA2 V=0x0B B=0x0A]) - 设备已经连接");
    EXPECT_EQ(FirmwareIdentity(device), "固件版本1.f,Family=0xA2 Variant=0x0B Build=0x0A");
}

}  // namespace
}  // namespace zx::service
