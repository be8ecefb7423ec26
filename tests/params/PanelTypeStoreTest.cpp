// The configuration byte and the marks kept in the settings store between runs.

#include <gtest/gtest.h>

#include "SettingsStoreFixture.h"
#include "params/PanelTypeStore.h"

namespace zx {
namespace {

class PanelTypeStoreTest : public test::SettingsStoreFixture {};

// Values saved through one PanelTypeStore must come back through a fresh one, so they pass through
// the settings store rather than through the object.
TEST_F(PanelTypeStoreTest, SavedMarksAndStyleComeBack) {
    ConfigurationByte configuration;
    configuration.SetUICOLORMODE(2);
    configuration.SetTESTMODE(1);
    MarkSettings marks{};
    marks[0].Set(kMarkTypeMask, 1, 31, 51);
    marks[11].Set(kMarkTypeKey, 0, 3, 63);
    marks[11].bytes[1] |= 0x03;  // bits that belong to nobody are kept as they are
    // The test goes on only if Save returns 0.
    ASSERT_EQ(PanelTypeStore(Store()).Save(configuration, marks), 0);

    ConfigurationByte readConfiguration;
    MarkSettings readMarks{};
    PanelTypeStore(Store()).Load(readConfiguration, readMarks);
    EXPECT_EQ(readConfiguration, configuration);
    EXPECT_EQ(readMarks, marks);
}

TEST_F(PanelTypeStoreTest, MissingOrBadValuesLeaveTheirPartAsItWas) {
    // CONFIG 256 does not fit a byte, MARK0 is no number and MARK1 does not fit 16 bits, so each
    // leaves its part as it was; MARK3 is absent and stays default.
    WriteRaw("[Software/Zentrx2/PanelType]\nCONFIG=256\nMARK0=abc\nMARK1=65536\nMARK2=1061\n");
    ConfigurationByte configuration{0x0E};
    MarkSettings marks{};
    marks[0].Set(kMarkTypeKey, 1, 1, 1);
    marks[1].Set(kMarkTypeKey, 1, 2, 2);
    const MarkSettings before = marks;
    PanelTypeStore(Store()).Load(configuration, marks);
    EXPECT_EQ(configuration.value, 0x0E);
    EXPECT_EQ(marks[0], before[0]);
    EXPECT_EQ(marks[1], before[1]);
    // 1061 is 0x0425: the low byte 37 goes to bytes[0], the high byte 4 to bytes[1].
    EXPECT_EQ(marks[2].bytes[0], 1061 & 0xFF);
    EXPECT_EQ(marks[2].bytes[1], 1061 >> 8);
    EXPECT_EQ(marks[3], MarkSetting{});
}

}  // namespace
}  // namespace zx
