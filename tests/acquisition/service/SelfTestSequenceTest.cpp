// The tester self-test's seven steps on the virtual controller: what passes, where a run stops,
// what advice and codes the technician gets, and how the signal step follows the finger.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <thread>

#include "CaseNames.h"
#include "SelfTestRig.h"
#include "acquisition/service/SelfTestRunner.h"
#include "acquisition/service/SelfTestTexts.h"
#include "device/controller/ObjectType.h"
#include "device/controller/ProtocolResult.h"

namespace zx::test {
namespace {

using namespace std::chrono_literals;
using service::RunEnd;

// Runs all seven steps on a connected default board with a grid of 32 by 52 nodes, while the
// finger sweep covers 8 nodes per frame.
TEST(SelfTestSequence, AGoodBoardPassesEveryStepOnceTheFingerCoveredEveryNode) {
    SelfTestRig rig;
    rig.SweepPerFrame(8);  // 2 × 4 places
    ASSERT_EQ(rig.controller.Connect(), 0);
    service::SetUpSelfTestGrid(rig.grid, 32, 52);

    // Run returns the end state, and the listener records the end it was told separately.
    // Comparing both checks that the listener heard the same end.
    EXPECT_EQ(rig.Run(), RunEnd::BoardGood);
    EXPECT_EQ(rig.listener.End(), RunEnd::BoardGood);
    // Started holds step numbers in the order they began. Exactly 1 to 7 means no step was
    // repeated or skipped.
    EXPECT_EQ(rig.listener.Started(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    const auto outcomes = rig.listener.Outcomes();
    ASSERT_EQ(outcomes.size(), 7u);
    for (const auto& outcome : outcomes) {
        EXPECT_TRUE(outcome.passed) << outcome.step;
        EXPECT_TRUE(outcome.advice.empty()) << outcome.step;
    }
    // Index 5 is step 6, because outcomes are zero-based while steps count from 1. Its one
    // measurement line ends with the bare board's range 14000~18000.
    ASSERT_EQ(outcomes[5].measurements.size(), 1u);
    EXPECT_NE(outcomes[5].measurements[0].find("，允许范围14000~18000 \r\n"), std::string::npos);
    // rfind with position 0 can only match at the start, so this checks that the header begins
    // with the run-time prefix built by RunHeader.
    EXPECT_EQ(rig.listener.Header().rfind("[此次样品测试时间是: ", 0), 0u);
    // GetStatus takes (y, x), so (51, 31) is the last node of the 52 by 32 grid. Its pass shows
    // the sweep reached the far corner.
    EXPECT_EQ(rig.grid.GetStatus(51, 31), grid::NS_PASS);

    // The user data holds the written count; T9 and T7 are set for the signal steps.
    auto& c = rig.controller;
    // Reads 64 raw bytes at T38's address. Step 3 must have written them as 0, 1, 2 and so on, one
    // per offset.
    const auto userData = c.Memory(c.Address(object::T38), 64);
    for (std::size_t i = 0; i < userData.size(); ++i) EXPECT_EQ(userData[i], i) << i;
    // The whole 36-byte T9 block is compared byte for byte, so any change in what the self-test
    // writes there shows up here.
    EXPECT_EQ(c.Memory(c.Address(object::T9), 36),
              (std::vector<std::uint8_t>{0x81, 0,    0,  32, 52, 0,  32,   255,  1,    0,    10, 15,
                                         1,    0x41, 10, 20, 30, 20, 0xFF, 0x0F, 0xFF, 0x0F, 5,  0xF6,
                                         5,    5,    0,  0,  0,  0,  32,   20,   51,   53,   0,  1}));
    EXPECT_EQ(c.Memory(c.Address(object::T7), 4), (std::vector<std::uint8_t>{255, 255, 255, 3}));
}

// One way for a board to fail and what the technician is told.
struct FailureCase {
    // Also used as the gtest case name by the generator at the end of the instantiation, so it
    // must be unique and usable as an identifier.
    const char* name;
    // Passed to the rig's constructor. Empty braces give the default board.
    ControllerSetup setup;
    // Applied after Connect and grid setup but before Run. It is nullptr where the setup alone
    // makes the board fail.
    std::function<void(SelfTestRig&)> fault;
    // One-based. The run must produce exactly this many outcomes, which proves no later step ran.
    int failedStep;
    std::vector<std::string> advice;  // empty: no advice block
    int errorCode;                    // 0: failed its check; otherwise the controller's code
};

// A lost link gives whatever the USB library reports.
constexpr int kAnyError = std::numeric_limits<int>::min();

class SelfTestFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(SelfTestFailure, StopsAtTheFailingStepWithItsAdviceOrCode) {
    const FailureCase& c = GetParam();
    SelfTestRig rig(c.setup);
    rig.SweepPerFrame(8);
    rig.controller.Connect();
    service::SetUpSelfTestGrid(rig.grid, 32, 52);
    // Because the fault comes after Connect, faults such as a vanished controller or a link lost
    // after writes act on the run, not on the connection.
    if (c.fault) c.fault(rig);

    EXPECT_EQ(rig.Run(), RunEnd::StepFailed);
    const auto outcomes = rig.listener.Outcomes();
    ASSERT_EQ(outcomes.size(), static_cast<std::size_t>(c.failedStep));  // nothing after it ran
    EXPECT_EQ(rig.listener.Started().back(), c.failedStep);
    const service::StepOutcome& failed = outcomes.back();
    EXPECT_FALSE(failed.passed);
    EXPECT_EQ(failed.advice, c.advice);
    // There are three cases: 0 needs a zero code, kAnyError accepts any nonzero code, and any
    // other value must match exactly.
    if (c.errorCode == 0) {
        EXPECT_EQ(failed.errorCode, 0);
    } else {
        EXPECT_NE(failed.errorCode, 0);
        if (c.errorCode != kAnyError) {
            EXPECT_EQ(failed.errorCode, c.errorCode);
        }
    }
}

// Takes the step's advice from the texts module itself, so expectations follow any change to those
// texts.
std::vector<std::string> Advice(int step) {
    return service::AdviceLines(step);
}
// A short's advice starts with the line naming the short point, followed by every general advice
// line of step 5.
std::vector<std::string> ShortAdvice(const char* first) {
    std::vector<std::string> lines{first};
    for (const std::string& line : Advice(5)) lines.push_back(line);
    return lines;
}

// Rows follow the steps in order. Checked row by row, each failed check carries advice with code
// 0, and each controller error carries no advice and a nonzero code.
INSTANTIATE_TEST_SUITE_P(
    Boards, SelfTestFailure,
    ::testing::Values(
        FailureCase{"NoControllerOnTheBus",
                    {},
                    [](SelfTestRig& r) { r.controller.controller->setPresent(false); },
                    1,
                    Advice(1),
                    0},
        FailureCase{"SwappedMatrix", {.identity = {.matrixX = 52, .matrixY = 32}}, nullptr, 2, Advice(2), 0},
        FailureCase{"OtherFamily", {.identity = {.family = 0xA4}}, nullptr, 2, Advice(2), 0},
        FailureCase{"UserDataWriteLost",
                    {},
                    [](SelfTestRig& r) { r.controller.controller->unplugAfterWrites(0); },
                    3,
                    {},
                    kAnyError},
        FailureCase{
            "NoUserData", {.objects = ObjectsWith(object::T38, 0)}, nullptr, 3, {}, result::kObjectMissing},
        FailureCase{
            "PowerFault",
            {},
            [](SelfTestRig& r) { r.controller.controller->setSelfTestAnswer(0x01, {.result = 0x01}); },
            4,
            Advice(4),
            0},
        FailureCase{"ShortToGroundOnX3AndY10",
                    {},
                    [](SelfTestRig& r) {
                        // The expected text shows answer bytes 4 and 11 as X=3 and Y=10, one below
                        // each byte. Kind 2 gives the ground-short wording.
                        r.controller.controller->setSelfTestAnswer(0x12, {0x12, 2, 4, 11});
                    },
                    5,
                    ShortAdvice("->1：请检查 X=3Y=10 提示的短路点，请顺着H1或者H2查找【对地短路】\r\n"),
                    0},
        FailureCase{"ShortBetweenSignalsOnY0Only",
                    {},
                    [](SelfTestRig& r) {
                        // An X byte of 0 names no X line, while a Y byte of 1 shows as Y=0. Kind 3
                        // gives the between-signals wording.
                        r.controller.controller->setSelfTestAnswer(0x12, {0x12, 3, 0, 1});
                    },
                    5,
                    ShortAdvice("->1：请检查 Y=0 提示的短路点，请顺着H1或者H2查找【信号间短路】\r\n"),
                    0},
        FailureCase{"ShortOfAnotherKind",
                    {},
                    [](SelfTestRig& r) {
                        // With kind 1 no short point is named, so the first line is a bare line
                        // end before the general advice.
                        r.controller.controller->setSelfTestAnswer(0x12, {0x12, 1, 4, 0});
                    },
                    5,
                    ShortAdvice("\r\n"),
                    0},
        FailureCase{"ReferencesBelowTheRange",
                    {},
                    [](SelfTestRig& r) { r.controller.controller->panel().setBaseline(13000, 0); },
                    6,
                    Advice(6),
                    0},
        FailureCase{"ReferencePageNeverTaken",
                    {},
                    [](SelfTestRig& r) { r.controller.controller->setDiagnosticStuck(true); },
                    6,
                    {},
                    result::kTimeout},
        FailureCase{"SignalFrameNeverArrives",
                    {},
                    [](SelfTestRig& r) { r.controller.controller->setStreamSilent(true); },
                    7,
                    {},
                    result::kFrameTimeout}),
    [](const ::testing::TestParamInfo<FailureCase>& row) { return std::string(row.param.name); });

// One node reads 18500: too high for the bare board, within the fixture's wider range.
class ReferencePeak : public ::testing::TestWithParam<bool> {};

TEST_P(ReferencePeak, PassesOnlyWithTheFixture) {
    const bool fixture = GetParam();
    SelfTestRig rig;
    rig.SweepPerFrame(8);
    // Every node reads 16000 except x 4, y 9, which reads 18500. That is above the bare board's
    // upper limit of 18000 but below the fixture's 19000.
    rig.controller.controller->panel().setPattern(
        [](int x, int y) -> std::uint16_t { return x == 4 && y == 9 ? 18500 : 16000; });
    rig.controller.Connect();
    service::SetUpSelfTestGrid(rig.grid, 32, 52);
    // Set before Run, since the fixture flag changes step 6's upper limit from 18000 to 19000.
    rig.listener.fixture = fixture;

    rig.Run();
    const auto outcomes = rig.listener.Outcomes();
    // With the fixture, step 6 passes and later steps run too, so only a minimum count is
    // asserted.
    ASSERT_GE(outcomes.size(), 6u);
    EXPECT_EQ(outcomes[5].passed, fixture);
    // 1664 nodes with one node 2500 above 16000 average 16000 + 2500/1664 ≈ 16001.5. The line
    // shows 16001, so the average is cut down rather than rounded.
    EXPECT_EQ(outcomes[5].measurements,
              std::vector<std::string>{
                  fixture ? "最大值=18500,最小值=16000,平均值=16001，允许范围14000~19000 \r\n"
                          : "最大值=18500,最小值=16000,平均值=16001，允许范围14000~18000 \r\n"});
}

// Bool yields false then true, and the generator names these BareBoard and WithFixture.
INSTANTIATE_TEST_SUITE_P(Fixture, ReferencePeak, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& row) {
                             return std::string(row.param ? "WithFixture" : "BareBoard");
                         });

// Without a finger step 7 never ends on its own: only a stop request ends it, and the nodes a
// finger did touch stay marked as passed.
TEST(SelfTestSequence, SignalStepWaitsForEveryNodeUntilStopped) {
    SelfTestRig rig;
    // The finger only ever rests on the first place (X 0–4, Y 0–4).
    rig.controller.controller->panel().setSignalSource(
        [sweep = sim::FingerSweep({.startMs = 0, .stepMs = 1000000, .radius = 2, .depth = 200})] {
            return sweep.Frame(0ms);
        });
    rig.controller.Connect();
    service::SetUpSelfTestGrid(rig.grid, 32, 52);

    service::SelfTestRunner runner;
    // Start runs the job on the runner's side and reports whether it began, so this thread stays
    // free to watch the listener.
    ASSERT_TRUE(runner.Start([&rig] { rig.Run(); }));
    while (rig.listener.Started().size() < 7) std::this_thread::sleep_for(10ms);
    // Waits long enough after step 7 starts for several passes. With most nodes untouched, the run
    // must still be going.
    std::this_thread::sleep_for(600ms);  // a few passes of step 7
    EXPECT_FALSE(rig.listener.End().has_value());
    EXPECT_FALSE(runner.Start([] {}, 0ms)) << "a second run must wait for the first";

    // A stop request is the only thing that ends step 7 here. WaitFinished allows five seconds for
    // the run to return.
    runner.RequestStop();
    ASSERT_TRUE(runner.WaitFinished(5s));
    EXPECT_EQ(rig.listener.End(), RunEnd::Stopped);
    EXPECT_EQ(rig.listener.Outcomes().size(), 6u);  // step 7 has no outcome
    // (4, 4) is the last node of the finger's place and keeps its pass after the stop. (5, 5) lies
    // just outside and was never touched.
    EXPECT_EQ(rig.grid.GetStatus(4, 4), grid::NS_PASS);
    EXPECT_NE(rig.grid.GetStatus(5, 5), grid::NS_PASS);
    // Once the first run has finished, a new Start succeeds even with a zero wait.
    EXPECT_TRUE(runner.Start([] {}, 0ms));
}

}  // namespace
}  // namespace zx::test
