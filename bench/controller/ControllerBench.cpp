// Frame requests and the per-frame controller work over the in-process virtual controller,
// with the default timing model (one IN report per millisecond) and with zero latency.

#include <benchmark/benchmark.h>

#include <atomic>
#include <ctime>
#include <memory>

#include "device/controller/ControllerUsbIds.h"
#include "device/controller/DiagnosticPageReader.h"
#include "device/controller/FrameRequest.h"
#include "device/controller/ObjectProtocol.h"
#include "device/controller/PinFaultSelfTest.h"
#include "device/controller/UsbTransport.h"
#include "sim/VirtualController.h"
#include "sim/backend/SimUsbBackend.h"

namespace zx {
namespace {

// Reads the calling thread's own CPU clock as one nanosecond count, for example 2 s and 500 ns
// gives 2000000500; called from onStreamPacket, it measures the receive thread rather than the
// benchmark thread.
std::int64_t ThreadCpuNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Called on the receive loop's thread for every stream packet: keeps that thread's CPU time.
class ReceiveCpuProbe : public TransportListener {
public:
    void onStreamPacket(int, int) override { cpu = ThreadCpuNanoseconds(); }
    void onLinkError(int) override {}
    // Atomic because the receive thread stores it while the benchmark thread reads it before and
    // after the loop.
    std::atomic<std::int64_t> cpu{0};
};

// Members are built in declaration order, so the controller exists before the backend, the backend
// before the transport and the transport before the protocol; the constructor body then runs
// against the finished chain.
struct Rig {
    explicit Rig(std::chrono::microseconds interval) {
        // Set before Open and the information-block read, so both already run under the chosen
        // report timing.
        controller->setReportInterval(interval);
        if (transport.Open(kMaxTouchVendorId, kMaxTouchProductId, kMaxTouchManufacturer, kMaxTouchProduct) != 0 ||
            protocol.ReadInformationBlock() != 0) {
            ok = false;
        }
    }
    std::shared_ptr<sim::VirtualController> controller = std::make_shared<sim::VirtualController>();
    SimUsbBackend backend{controller};
    ReceiveCpuProbe probe;
    UsbTransport transport{backend, &probe};
    ObjectProtocol protocol{transport};
    bool ok = true;
};

void FrameRequestAt(benchmark::State& state, std::chrono::microseconds interval) {
    Rig rig(interval);
    if (!rig.ok) {
        state.SkipWithError("controller did not connect");
        return;
    }
    std::array<std::uint8_t, UsbTransport::kFrameBytes> frame{};
    // Without this request the probe may still hold 0, and the baseline would charge all of the
    // receive thread's earlier CPU time to the measured frames.
    RequestFrame(rig.protocol, kFrameCodeAcquisition, frame);  // warm the receive thread's clock
    const std::int64_t cpuBefore = rig.probe.cpu;
    std::int64_t failures = 0;
    for (auto _ : state) {
        // Failures are counted rather than skipped, so one failed request does not end the run;
        // the total is reported as a counter.
        if (RequestFrame(rig.protocol, kFrameCodeAcquisition, frame) != 0) ++failures;
        benchmark::DoNotOptimize(frame.data());
    }
    const double frames = static_cast<double>(state.iterations());
    // Nanoseconds to microseconds, then per frame: 4000000 ns over 1000 frames gives 4 µs.
    state.counters["rx_thread_cpu_us_per_frame"] = static_cast<double>(rig.probe.cpu - cpuBefore) / 1000.0 / frames;
    state.counters["failed"] = static_cast<double>(failures);
}

void BM_FrameRequest_DefaultTiming(benchmark::State& state) { FrameRequestAt(state, std::chrono::microseconds(1000)); }
void BM_FrameRequest_ZeroLatency(benchmark::State& state) { FrameRequestAt(state, std::chrono::microseconds(0)); }

void BM_PinFaultSelfTest_DefaultTiming(benchmark::State& state) {
    Rig rig(std::chrono::microseconds(1000));
    PinFaultSelfTest test(rig.protocol);
    for (auto _ : state) {
        if (test.Run() != 0) state.SkipWithError("self test failed");
    }
}

void BM_DiagnosticRead_DefaultTiming(benchmark::State& state) {
    Rig rig(std::chrono::microseconds(1000));
    DiagnosticPageReader reader(rig.protocol);
    DiagnosticData data;
    for (auto _ : state) {
        if (reader.Read(DiagnosticPageReader::kReferenceMode, data) != 0) state.SkipWithError("T37 read failed");
    }
}

// Real time is used because each request waits on the simulated device; process CPU time counts
// every thread, the receive thread included.
BENCHMARK(BM_FrameRequest_DefaultTiming)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_FrameRequest_ZeroLatency)->Unit(benchmark::kMicrosecond)->UseRealTime()->MeasureProcessCPUTime();
// Fixed iteration counts keep the slower multi-request operations short at 1 ms per report.
BENCHMARK(BM_PinFaultSelfTest_DefaultTiming)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_DiagnosticRead_DefaultTiming)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
}  // namespace zx

BENCHMARK_MAIN();
