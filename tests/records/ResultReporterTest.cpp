// The per-frame reporting over frame sequences: the buzzer on the virtual bridge, driven through
// the real bridge link from the verdicts of a real grid; placement and record requests.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RecordTestSupport.h"
#include "device/bridge/CUSBChannel.h"
#include "grid/ColorGrid.h"
#include "records/ResultReporter.h"
#include "sim/backend/SimHidBackend.h"
#include "sim/bridge/VirtualBridge.h"

namespace zx::test {
namespace {

constexpr std::int32_t kPresent = 30000;  // placement value of a product on the fixture
constexpr std::int32_t kAbsent = 100;

// Notes each request with the grid's verdict at that moment, the verdict the record log writes.
class CountingRequester : public RecordRequester {
  public:
    explicit CountingRequester(const grid::CColorGrid& grid) : grid_(grid) {}
    void RequestRecord(std::string_view scannerCode, std::uint32_t trigger) override {
        codes.emplace_back(scannerCode);
        triggers.push_back(trigger);
        verdicts += trigger == kUnsettledPlacementTrigger ? "U" : grid_.GetVerdict().substr(0, 1);
    }
    std::vector<std::string> codes;
    std::vector<std::uint32_t> triggers;
    std::string verdicts;  // 'P' or 'F' per request, 'U' for a product taken away unsettled

  private:
    const grid::CColorGrid& grid_;
};

class ReporterRig {
  public:
    explicit ReporterRig(std::uint8_t outputOptions) {
        sim::BridgeReport settings = sim::VirtualBridge::factorySettings();
        settings[0] = outputOptions;
        bridge->setSettingsBlock(settings);
        EXPECT_EQ(channel.open(), 0);
        EXPECT_EQ(channel.loadSettings(), 0);
        bridge->setRecording(true);

        grid.SetSize(1, 1);  // one panel node: 19000 … 28000 passes
        grid.SetTestMode(grid::TM_THRESHOLD);
        grid.SetPanelThresholds(19000, 28000);
    }

    // One frame: 'P' a passing product, 'F' a failing one, '-' no verdict; lower case: the
    // same verdict with the product off the fixture. Returns what the frame did to the result
    // output: '1' / '0' written, '.' left untouched.
    char Frame(char code) {
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(code)));
        grid.ChangeCheckMask(grid::CHK_ALL, 0);
        grid.ChangeResultFlags(grid::RF_ACTIVE, 0);
        grid::IntMatrix frame = grid::MakeIntMatrix(1, 1);
        frame[0][0] = upper == 'F' ? 30000 : 23000;
        grid.EvaluateFrame(frame);
        if (upper == '-')
            grid.ChangeResultFlags(grid::RF_SHORT_UNSHOWN, 0);
        else
            grid.ForgetShorts();
        grid.UpdateVerdict();

        const std::size_t before = bridge->recordedReports().size();
        reporter.ReportFrame(code == upper ? kPresent : kAbsent);
        if (bridge->recordedReports().size() == before) return '.';
        return bridge->statusBlock()[8] ? '1' : '0';
    }

    std::string Frames(const std::string& codes) {
        std::string written;
        for (char c : codes) written += Frame(c);
        return written;
    }

    std::shared_ptr<sim::VirtualBridge> bridge = std::make_shared<sim::VirtualBridge>();
    CUSBChannel channel{std::make_shared<SimHidBackend>(std::vector{bridge})};
    grid::CColorGrid grid;
    CountingRequester requester{grid};
    ScanBuffer scanBuffer;
    RecordingEvents events;
    ResultReporter reporter{grid, channel, requester, scanBuffer, &events};
};

struct SequenceCase {
    const char* name;
    std::uint8_t options;  // bit 0 enabled, bit 1 inverted
    std::int32_t stableFrameCnt;
    std::int32_t connectType;
    const char* frames;
    const char* written;   // per frame: '1', '0' or '.' (untouched)
    const char* recorded;  // the verdict of each record request, in order ('U' unsettled)
};

void PrintTo(const SequenceCase& c, std::ostream* os) {
    *os << c.name;
}

class ReporterSequences : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(ReporterSequences, OutputAndRecordRequests) {
    const SequenceCase& c = GetParam();
    ReporterRig rig(c.options);
    rig.reporter.ApplySettings(PlacementSettings{28000, c.stableFrameCnt}, c.connectType);
    bool buzzer = false;
    rig.bridge->setBuzzerObserver([&buzzer](bool on) { buzzer = on; });

    const std::string written = rig.Frames(c.frames);

    EXPECT_EQ(written, c.written);
    const auto lastWrite = written.find_last_of("01");
    EXPECT_EQ(buzzer, lastWrite != std::string::npos && written[lastWrite] == '1');
    EXPECT_EQ(rig.requester.verdicts, c.recorded);
    for (std::size_t i = 0; i < rig.requester.codes.size(); ++i) {
        EXPECT_EQ(rig.requester.codes[i], "");
        EXPECT_EQ(rig.requester.triggers[i],
                  c.recorded[i] == 'U' ? kUnsettledPlacementTrigger : kPlacementTrigger);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, ReporterSequences,
    ::testing::Values(
        SequenceCase{"FailSoundsInTheFourthFrameWithTheDefault3", 0x01, 3, 0, "FFFFFF", "...111", "F"},
        SequenceCase{"StableCount0SoundsAtOnce", 0x01, 0, 0, "FF", "11", "F"},
        SequenceCase{"FailToPassSwitchesOffInTheFirstPassFrame", 0x01, 3, 0, "FFFFPP", "...100", "F"},
        SequenceCase{"InvertedSoundsOnAStablePass", 0x03, 3, 0, "PPPPPF", "...110", "P"},
        SequenceCase{"InvertedWithoutEnabledWritesZero", 0x02, 0, 0, "PPFF", "0000", "P"},
        SequenceCase{"NeitherEnabledNorInvertedWritesZero", 0x00, 0, 0, "FFPP", "0000", "F"},
        SequenceCase{"NoVerdictLeavesTheOutputAndAsksNothing", 0x01, 0, 0, "--F--", "..1..", "F"},
        SequenceCase{"ProductRemovedSwitchesOffAndReplacedCountsAgain", 0x01, 3, 0, "FFFFfFFFF", "...10...1",
                     "FF"},
        SequenceCase{"LongPlacementAsksOnce", 0x03, 3, 1, "PPPPPPPPPPPP", "...111111111", "P"},
        SequenceCase{"OffFixtureNeverAsks", 0x01, 0, 0, "ffpp", "0000", ""},
        SequenceCase{"NoScannerConnectionNeverAsks", 0x01, 0, 255, "FFfFF", "11011", ""},
        SequenceCase{"OtherConnectionTypeNeverAsks", 0x01, 0, 2, "FF", "11", ""},
        // The counters start with the placement: an empty fixture's verdicts do not count.
        SequenceCase{"BadPanelOnAFailingEmptyFixtureWaitsForItsOwnFrames", 0x01, 3, 0, "ffffffFFFF",
                     "000000...1", "F"},
        SequenceCase{"GoodPanelUnsettledAtFirstNeverSoundsFail", 0x01, 3, 0, "ffffffFFPPPP", "000000..0000",
                     "P"},
        SequenceCase{"InvertedGoodPanelAfterAPassingEmptyFixtureWaits", 0x03, 3, 0, "ppppPPPP", "0000...1",
                     "P"},
        SequenceCase{"OneFrameOfAFailingPanelAfterAnEmptyFixture", 0x01, 1, 0, "fffF", "000.", ""},
        // The record waits for the verdict the buzzer acts on, and comes once per placement.
        SequenceCase{"RecordWaitsForTheStableVerdict", 0x01, 3, 0, "FPPPP", ".0000", "P"},
        SequenceCase{"RecordAfterAFlipCountsFromTheFlip", 0x01, 2, 0, "PPFFFPPP", "00..1000", "F"},
        SequenceCase{"StableCount0RecordsTheFirstVerdict", 0x01, 0, 0, "FP", "10", "F"},
        SequenceCase{"NegativeStableCountRecordsTheFirstVerdict", 0x01, -1, 0, "PF", "01", "P"},
        SequenceCase{"SettledThenFlippingAsksOnce", 0x01, 1, 0, "PPFFPPFF", "00.100.1", "P"},
        SequenceCase{"NeverSettledIsRecordedUnsettled", 0x01, 2, 0, "PFPFPFPp", "0.0.0.00", "U"},
        SequenceCase{"NoVerdictFramesDoNotMakeAVerdictStable", 0x01, 1, 0, "P-P", "0.0", ""},
        SequenceCase{"UnsettledPlacementThenSettledOneAsksForBoth", 0x01, 1, 0, "PFpFF", "0.0.1", "UF"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ResultReporter, PlacementRecordedFollowsThePlacement) {
    ReporterRig rig(0x01);
    rig.reporter.ApplySettings(PlacementSettings{}, 0);  // StableFrameCnt 3
    rig.Frame('-');
    EXPECT_FALSE(rig.reporter.PlacementRecorded());  // no verdict yet: nothing asked
    rig.Frames("FFF");
    EXPECT_FALSE(rig.reporter.PlacementRecorded());  // not yet stable
    rig.Frame('F');
    EXPECT_TRUE(rig.reporter.PlacementRecorded());
    rig.Frame('f');
    EXPECT_FALSE(rig.reporter.PlacementRecorded());

    rig.reporter.ApplySettings(PlacementSettings{28000, 0}, 255);
    rig.Frame('F');
    EXPECT_FALSE(rig.reporter.PlacementRecorded());
}

TEST(ResultReporter, EveryNodeMaskedMeansNoProductEver) {
    ReporterRig rig(0x01);
    rig.reporter.ApplySettings(PlacementSettings{}, 0);
    rig.grid.ApplyStatusAt(grid::NS_MASK, 0, 0, grid::OP_ASSIGN);
    for (int i = 0; i < 3; ++i) {
        rig.grid.EvaluateFrame(grid::MakeIntMatrix(1, 1));
        rig.grid.UpdateVerdict();
        std::int32_t max = 0, min = 0, placement = 0;
        rig.grid.GetAreaStats(max, min, placement, 0);
        EXPECT_EQ(placement, -1);
        const std::size_t before = rig.bridge->recordedReports().size();
        rig.reporter.ReportFrame(placement);
        EXPECT_GT(rig.bridge->recordedReports().size(), before);  // written every frame …
        EXPECT_EQ(rig.bridge->statusBlock()[8], 0);               // … as 0
    }
    EXPECT_TRUE(rig.requester.codes.empty());
}

TEST(ResultReporter, ThePlacementRecordEmptiesTheScanBufferOnlyWhenItIsAsked) {
    ReporterRig rig(0x01);
    rig.reporter.ApplySettings(PlacementSettings{}, 0);  // StableFrameCnt 3
    rig.scanBuffer.Append("12345");
    rig.Frames("PPP");  // not yet stable: no request, the scanner's input stays
    EXPECT_EQ(rig.scanBuffer.Text(), "12345");
    rig.Frame('P');
    EXPECT_EQ(rig.scanBuffer.Text(), "");
    rig.scanBuffer.Append("678");
    rig.Frame('P');  // same placement: no request, the scanner's input stays
    EXPECT_EQ(rig.scanBuffer.Text(), "678");
}

TEST(ResultReporter, AnnouncesOutputChangesAndPlacements) {
    ReporterRig rig(0x01);
    rig.reporter.ApplySettings(PlacementSettings{28000, 0}, 0);
    rig.Frames("FFfF");

    using nlohmann::json;
    const std::vector<json> expected = {
        json{{"event", "placement"}, {"present", true}, {"value", kPresent}},
        json{{"event", "output"}, {"value", 1}},
        json{{"event", "placement"}, {"present", false}, {"value", kAbsent}, {"settled", true}},
        json{{"event", "output"}, {"value", 0}},
        json{{"event", "placement"}, {"present", true}, {"value", kPresent}},
        json{{"event", "output"}, {"value", 1}},
    };
    EXPECT_EQ(rig.events.All(), expected);
}

// A product taken away before its verdict settled is not a good panel: the removal says so and,
// where a scanner connection asks for placement records, a record is asked for it as unsettled.
TEST(ResultReporter, RemovalTellsWhetherTheVerdictSettled) {
    for (const std::int32_t connectType : {0, 255}) {
        SCOPED_TRACE(connectType);
        ReporterRig rig(0x01);
        rig.reporter.ApplySettings(PlacementSettings{28000, 2}, connectType);
        rig.Frames("PFpPPPpFFp");
        std::vector<bool> settled;
        for (const auto& e : rig.events.Named("placement"))
            if (!e["present"].get<bool>()) settled.push_back(e["settled"].get<bool>());
        EXPECT_EQ(settled, (std::vector<bool>{false, true, false}));
        EXPECT_EQ(rig.requester.verdicts, connectType == 0 ? "UPU" : "");
    }
}

// Only a product that had a verdict is recorded unsettled: not one taken away before its first
// judged frame, nor one whose controller was lost.
TEST(ResultReporter, NoUnsettledRecordWithoutAVerdictOrWithALostController) {
    ReporterRig rig(0x01);
    rig.reporter.ApplySettings(PlacementSettings{28000, 5}, 0);
    rig.Frames("-p");
    rig.Frames("PF");
    rig.reporter.ControllerLost();
    EXPECT_EQ(rig.requester.verdicts, "");
    rig.Frames("PFp");
    EXPECT_EQ(rig.requester.verdicts, "U");
}

TEST(ResultReporter, WithoutABridgeTheFramesGoOnAndNothingIsAnnouncedAsWritten) {
    ReporterRig rig(0x01);
    rig.reporter.ApplySettings(PlacementSettings{28000, 0}, 0);
    rig.bridge->setPresent(false);
    rig.Frames("FFP");
    EXPECT_TRUE(rig.events.Named("output").empty());
    EXPECT_EQ(rig.requester.codes.size(), 1u);  // the record does not depend on the bridge
}

TEST(ResultReporter, SettingsChangeFromAnotherThreadWhileFramesRun) {
    ReporterRig rig(0x01);
    rig.reporter.ApplySettings(PlacementSettings{28000, 0}, 0);
    std::thread window([&rig] {
        for (int i = 0; i < 50; ++i)
            rig.reporter.ApplySettings(PlacementSettings{28000 + i % 2, i % 4}, i % 2);
    });
    rig.Frames("FFFFF");
    window.join();
    rig.reporter.ApplySettings(PlacementSettings{kPresent + 1, 0}, 0);
    EXPECT_EQ(rig.Frame('F'), '0');  // the new trigger counts from the next frame
}

}  // namespace
}  // namespace zx::test
