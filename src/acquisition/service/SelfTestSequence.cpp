/*
 * Runs the seven self-test steps in order and tells the listener about each one. RunStep
 * dispatches a step to its check and returns a Result; a failure without a controller code adds
 * the step's advice and clears the grid's verdict. Steps 1 to 6 run with boost interruption
 * disabled and step 7 runs with it enabled. A stop is therefore seen after a failed step, in step
 * 7's pause or in the closing pause. Step 2 sizes the shared grid that steps 6 and 7 paint, and
 * step 3 writes the T9 and T7 blocks the signal steps read with.
 */
#include "acquisition/service/SelfTestSequence.h"

#include <array>
#include <boost/thread/thread.hpp>
#include <vector>

#include "acquisition/service/SelfTestGrid.h"
#include "acquisition/service/SelfTestTexts.h"
#include "device/controller/ControllerUsbIds.h"
#include "device/controller/DiagnosticPageReader.h"
#include "device/controller/FrameRequest.h"
#include "device/controller/ObjectType.h"
#include "device/controller/PinFaultResult.h"
#include "device/controller/PinFaultSelfTest.h"

namespace zx::service {

namespace {

// T9 instance 0 as the signal steps need it: the whole 32 × 52 matrix, reporting.
constexpr std::array<std::uint8_t, 36> kTouchScreenBlock{
    0x81, 0,    0,    32,   52, 0,    32, 255, 1, 0, 10, 15, 1,  0x41, 10, 20, 30, 20,
    0xFF, 0x0F, 0xFF, 0x0F, 5,  0xF6, 5,  5,   0, 0, 0,  0,  32, 20,   51, 53, 0,  1};
// T7: always awake, bits 0 and 1 of the last byte set.
constexpr std::array<std::uint8_t, 4> kPowerBlock{255, 255, 255, 0x03};

// Little-endian 16-bit signed value: low 0xF6 with high 0xFF gives 0xFFF6, which is −10.
std::int32_t Signed16(std::uint8_t low, std::uint8_t high) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
}

std::tm LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills a caller-owned struct instead of a shared static one.
    localtime_r(&now, &local);
    return local;
}

}  // namespace

SelfTestSequence::SelfTestSequence(UsbTransport& transport, ObjectProtocol& protocol, grid::CColorGrid& grid,
                                   SelfTestListener& listener)
    : transport_(transport), protocol_(protocol), grid_(grid), listener_(listener) {}

RunEnd SelfTestSequence::Run() {
    try {
        listener_.RunStarted(RunHeader(LocalNow()));
        for (int step = 1; step <= kSelfTestSteps; ++step) {
            listener_.StepStarted(step);
            StepOutcome outcome;
            outcome.step = step;
            const Result result = RunStep(step, outcome);
            outcome.passed = result.passed;
            outcome.errorCode = result.errorCode;
            // Failures that carry a controller code get no advice lines here. For step 5 these
            // lines follow the one CheckShorts already added.
            if (!result.passed && result.errorCode == 0) {
                std::vector<std::string> advice = AdviceLines(step);
                outcome.advice.insert(outcome.advice.end(), advice.begin(), advice.end());
                ShowAtRest();
            }
            listener_.StepFinished(outcome);
            if (!result.passed) {
                // A stop requested during the failed step surfaces here, so the run ends as
                // Stopped after StepFinished was sent.
                boost::this_thread::interruption_point();
                listener_.RunFinished(RunEnd::StepFailed);
                return RunEnd::StepFailed;
            }
        }
        // Interruptible pause: a stop during it turns a board that passed into Stopped.
        boost::this_thread::sleep_for(boost::chrono::milliseconds(kVerdictPause.count()));
    } catch (const boost::thread_interrupted&) {
        listener_.RunFinished(RunEnd::Stopped);
        return RunEnd::Stopped;
    }
    listener_.RunFinished(RunEnd::BoardGood);
    return RunEnd::BoardGood;
}

SelfTestSequence::Result SelfTestSequence::RunStep(int step, StepOutcome& outcome) {
    // Only step 7 waits on the technician; the others run to their end whatever is asked.
    boost::this_thread::disable_interruption untilTheStepEnds;
    switch (step) {
        case 1:
            return OpenLink();
        case 2:
            return CheckIdentity();
        case 3: {
            const Result userData = CheckUserData();
            // T9 and T7 are written only once the T38 check has passed; otherwise the T38 result
            // is returned.
            return userData.passed ? PrepareSignalSteps() : userData;
        }
        case 4:
            return CheckPower(outcome);
        case 5:
            return CheckShorts(outcome);
        case 6:
            return CheckReferences(outcome);
        default: {
            // Interruption is enabled again for the finger step only.
            boost::this_thread::restore_interruption whileWaitingForTheFinger(untilTheStepEnds);
            return FollowFinger();
        }
    }
}

// The grid after a failed check: nothing judged any more.
void SelfTestSequence::ShowAtRest() {
    grid_.ChangeResultFlags(0, grid::RF_ACTIVE);
    listener_.GridChanged();
}

SelfTestSequence::Result SelfTestSequence::OpenLink() {
    // Failure carries no error code, so the USB advice lines are shown.
    return {transport_.Open(kMaxTouchVendorId, kMaxTouchProductId, kMaxTouchManufacturer, kMaxTouchProduct) ==
            0};
}

// A block that cannot be read leaves an empty identity, which fails the check like a wrong one:
// both point at the controller's soldering.
SelfTestSequence::Result SelfTestSequence::CheckIdentity() {
    // Its return code is not checked: a failed read shows up as an empty Device() below.
    protocol_.ReadInformationBlock();
    const auto device = protocol_.Device();
    if (!device || device->Family() != kFamily ||
        (device->Variant() != kVariantA && device->Variant() != kVariantB) || device->MatrixX() != kMatrixX ||
        device->MatrixY() != kMatrixY) {
        return {false};
    }
    // A controller that arrived unseen (the link opened only now) still gets its grid.
    if (grid_.XCount() != kMatrixX || grid_.YCount() != kMatrixY) {
        SetUpSelfTestGrid(grid_, kMatrixX, kMatrixY);
        listener_.GridChanged();
    }
    return {true};
}

// The previous contents of T38 are not restored: the board is on the bench, not in service.
SelfTestSequence::Result SelfTestSequence::CheckUserData() {
    const int size = protocol_.ObjectSize(object::T38);
    // The buffer takes T38's reported size; with size 0 all three vectors are empty and compare
    // equal.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (const int rc = protocol_.ReadObject(object::T38, 0, 0, bytes); rc != 0) return {false, rc};
    std::vector<std::uint8_t> written(bytes.size());
    // Pattern 0, 1, 2 … wrapping after 255, so a size of 3 writes {0,1,2}.
    for (std::size_t i = 0; i < written.size(); ++i) written[i] = static_cast<std::uint8_t>(i & 0xFF);
    if (const int rc = protocol_.WriteObject(object::T38, 0, 0, written); rc != 0) return {false, rc};
    std::vector<std::uint8_t> readBack(written.size(), 0);
    if (const int rc = protocol_.ReadObject(object::T38, 0, 0, readBack); rc != 0) return {false, rc};
    // A mismatch fails without an error code, which brings the bonding and soldering advice.
    return {readBack == written};
}

SelfTestSequence::Result SelfTestSequence::PrepareSignalSteps() {
    // T9 is written before T7, and the first failure's code is returned.
    if (const int rc = protocol_.WriteObject(object::T9, 0, 0, kTouchScreenBlock); rc != 0)
        return {false, rc};
    if (const int rc = protocol_.WriteObject(object::T7, 0, 0, kPowerBlock); rc != 0) return {false, rc};
    return {true};
}

SelfTestSequence::Result SelfTestSequence::CheckPower(StepOutcome& /*outcome*/) {
    // A nonzero result is not passed as an error code, so the power advice lines follow.
    return {PinFaultSelfTest(protocol_).Run(PinFaultSelfTest::kPowerTest) == 0};
}

SelfTestSequence::Result SelfTestSequence::CheckShorts(StepOutcome& outcome) {
    if (PinFaultSelfTest(protocol_).Run(PinFaultSelfTest::kPinFaultTest) == 0) return {true};
    // The first advice line comes from the controller's fault report; AdviceLines adds the rest.
    outcome.advice.push_back(ShortAdviceLine(LastPinFault()));
    return {false};
}

SelfTestSequence::Result SelfTestSequence::CheckReferences(StepOutcome& outcome) {
    DiagnosticData data;
    if (const int rc = DiagnosticPageReader(protocol_).Read(DiagnosticPageReader::kReferenceMode, data);
        rc != 0) {
        return {false, rc};
    }
    grid_.SetAllValues(0);
    // The matrix is indexed rows by y; data.values is x-major. With data.y 52, x=1 and y=3 reads
    // index 55.
    grid::IntMatrix matrix = grid::MakeIntMatrix(data.y, data.x);
    for (int x = 0; x < data.x; ++x) {
        for (int y = 0; y < data.y; ++y) {
            matrix[y][x] = static_cast<std::int16_t>(data.values[static_cast<std::size_t>(x * data.y + y)]);
        }
    }
    grid_.SetPanelThresholds(kReferenceLower, kReferenceUpper);
    grid_.EvaluateFrame(matrix);
    grid_.ChangeResultFlags(0, grid::RF_ACTIVE);
    listener_.GridChanged();

    std::int32_t max = 0, min = 0, average = 0;
    grid_.GetAreaStats(max, min, average, 0);
    // Only this pass decision uses the fixture limit: with the fixture a maximum of 19000 passes.
    const int upper = listener_.UsesFixture() ? kReferenceUpperWithFixture : kReferenceUpper;
    outcome.measurements.push_back(RawdataLine(max, min, average, kReferenceLower, upper));
    return {max <= upper && min >= kReferenceLower};
}

// Every node must have dropped below −10 at least once; a touched node shows as passed.
SelfTestSequence::Result SelfTestSequence::FollowFinger() {
    // All statuses are cleared, so every node must be touched again during this run.
    grid_.ApplyStatusAll(0, grid::OP_ASSIGN);
    std::vector<std::uint8_t> frame(UsbTransport::kFrameBytes);
    const int xLines = grid_.XCount();
    const int yLines = grid_.YCount();
    while (true) {
        if (const int rc = RequestFrame(protocol_, kFrameCodeSelfTest, frame); rc != 0) return {false, rc};
        grid::IntMatrix matrix = grid::MakeIntMatrix(yLines, xLines);
        for (int x = 0; x < xLines; ++x) {
            for (int y = 0; y < yLines; ++y) {
                const std::size_t element =
                    static_cast<std::size_t>(x) * kStreamYLines + static_cast<std::size_t>(y);
                // Elements beyond the received frame are skipped and stay 0 in the matrix.
                if (2 * element + 1 >= frame.size()) continue;
                matrix[y][x] = Signed16(frame[2 * element], frame[2 * element + 1]);
                // A node is only ever set to passed here, so one touch is enough for the rest of
                // the step.
                if (matrix[y][x] < kTouchedBelow) grid_.ApplyStatusAt(grid::NS_PASS, y, x, grid::OP_ASSIGN);
            }
        }
        grid_.SetPanelThresholds(-kSignalLimit, kSignalLimit);
        grid_.EvaluateFrame(matrix);
        grid_.ChangeResultFlags(0, grid::RF_ACTIVE);
        listener_.GridChanged();
        // Interruptible in step 7: this is where a stop request ends the wait for the finger.
        boost::this_thread::sleep_for(boost::chrono::milliseconds(kPassPause.count()));

        const grid::StatusMatrix status = grid_.GetStatusMatrix();
        bool allTouched = true;
        for (auto row = status.begin(); row != status.end() && allTouched; ++row) {
            // Every node's bits must equal NS_PASS exactly.
            for (const std::uint32_t bits : *row) allTouched = allTouched && bits == grid::NS_PASS;
        }
        // The loop ends only here, on a frame request error, or by a stop thrown from the pause.
        if (allTouched) return {true};
    }
}

}  // namespace zx::service
