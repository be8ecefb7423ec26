/*
 * Restores one of two fixed controller configurations and turns the result into the technician's
 * message. Run picks SwitchToOld or SwitchToNew by generation. Each passes the controller's return
 * codes through a Steps tracker, which keeps the first nonzero code with its operation label.
 * WriteAreas writes the key and touch areas through PanelAreas. Message then reads the
 * RecoveryOutcome the sequence returned.
 */
#include "acquisition/service/RecoverySequence.h"

#include <algorithm>
#include <array>
#include <thread>
#include <vector>

#include "device/controller/ObjectType.h"
#include "device/controller/PanelAreas.h"
#include "device/controller/SignalLimits.h"

namespace zx::service {

namespace {

// Pause after the information block is read, and again after the old generation's writes all
// succeed.
constexpr std::chrono::milliseconds kSettle{500};
// Gain given to both the key area and the touch area in WriteAreas.
constexpr std::uint8_t kGain = 96;
// Limit pair written into T9's signal limits, upper first, by both generations.
constexpr std::uint16_t kUpperLimit = 28000;
constexpr std::uint16_t kLowerLimit = 19000;

// T9 instance 0 of the older tester: the self-test's block with gain 96.
constexpr std::array<std::uint8_t, 36> kOldTouchScreenBlock{
    0x81, 0,    0,    32,   52, 0,    96, 255, 1, 0, 10, 15, 1,  0x41, 10, 20, 30, 20,
    0xFF, 0x0F, 0xFF, 0x0F, 5,  0xF6, 5,  5,   0, 0, 0,  0,  32, 20,   51, 53, 0,  1};
// T7 bytes written by the old generation only.
constexpr std::array<std::uint8_t, 4> kPowerBlock{255, 255, 255, 0x03};
// Written into T46, cut to the number of bytes the controller reports for that object.
constexpr std::array<std::uint8_t, RecoverySequence::kT46Bytes> kNewTouchEngineBlock{4, 0, 10, 16, 0, 0,
                                                                                     1, 0, 0,  0,  15};

// Runs operations in order until one fails.
class Steps {
  public:
    // Records only the first failure. For example, Do("A",0) returns true, Do("B",5) stores
    // {5,"B"} and returns false, and Do("C",0) then returns false with the outcome still {5,"B"}.
    // The code argument is computed before Do is entered.
    bool Do(const char* operation, int code) {
        if (outcome_.code != 0) return false;
        if (code != 0) outcome_ = {code, operation};
        return code == 0;
    }
    RecoveryOutcome Outcome() const { return outcome_; }

  private:
    RecoveryOutcome outcome_;
};

}  // namespace

RecoveryOutcome RecoverySequence::Run(Generation generation) {
    return generation == Generation::Old ? SwitchToOld() : SwitchToNew();
}

RecoveryOutcome RecoverySequence::SwitchToOld() {
    Steps steps;
    // Not chained with the writes: the settle pause happens only when the read succeeded.
    if (steps.Do("读取信息块", protocol_.ReadInformationBlock())) std::this_thread::sleep_for(kSettle);
    // The && chain stops evaluating later calls once one Do returns false.
    steps.Do("写入T9", protocol_.WriteObject(object::T9, 0, 0, kOldTouchScreenBlock)) &&
        steps.Do("写入T7", protocol_.WriteObject(object::T7, 0, 0, kPowerBlock)) &&
        steps.Do("写入区域", WriteAreas()) &&
        steps.Do("写入T9门限",
                 SignalLimits(protocol_).Write(object::T9, {{1, kUpperLimit, kLowerLimit, 1}})) &&
        steps.Do("备份", protocol_.BackUp());
    if (steps.Outcome().Succeeded()) std::this_thread::sleep_for(kSettle);
    return steps.Outcome();
}

RecoveryOutcome RecoverySequence::SwitchToNew() {
    Steps steps;
    // Same chain without the T9 and T7 writes.
    steps.Do("读取信息块", protocol_.ReadInformationBlock()) && steps.Do("写入区域", WriteAreas()) &&
        steps.Do("写入T9门限",
                 SignalLimits(protocol_).Write(object::T9, {{1, kUpperLimit, kLowerLimit, 1}})) &&
        steps.Do("备份", protocol_.BackUp());
    // A controller without T46 gets nothing written there.
    const auto t46Bytes =
        static_cast<std::size_t>(std::clamp(protocol_.ObjectSize(object::T46), 0, kT46Bytes));
    // Clamping maps a size of 0 or less to no write. A size of 20 gives 11 bytes, and a size of 7
    // gives the first 7 bytes of the block.
    if (t46Bytes > 0) {
        steps.Do("写入T46",
                 protocol_.WriteObject(object::T46, 0, 0, std::span(kNewTouchEngineBlock).first(t46Bytes)));
    }
    // Second backup, so the T46 bytes reach non-volatile memory as well.
    steps.Do("备份", protocol_.BackUp());
    return steps.Outcome();
}

// Keys off, the whole 32 × 52 matrix as the touch area, both with gain 96.
int RecoverySequence::WriteAreas() {
    PanelAreas areas(protocol_);
    AreaSetting keys;
    keys.GAIN = kGain;
    // A failed key area returns its code, and the touch area is not written.
    if (const int rc = areas.WriteKeyArea(keys, PanelAreas::OtherBytes::Clear); rc != 0) return rc;
    AreaSetting touch;
    touch.ENABLE = 1;
    touch.XSIZE = 32;
    touch.YSIZE = 52;
    touch.GAIN = kGain;
    return areas.WriteTouchArea(touch, PanelAreas::OtherBytes::Clear);
}

std::string RecoverySequence::Message(Generation generation, const RecoveryOutcome& outcome) {
    // The text depends on the generation only on success; a failure is reported as label plus
    // code.
    if (outcome.Succeeded())
        return generation == Generation::Old ? "初始化成功！" : "新版本高速版本初始化成功！";
    return outcome.operation + "失败，错误代码：" + std::to_string(outcome.code);
}

}  // namespace zx::service
