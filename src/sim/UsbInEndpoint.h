#pragma once
// The virtual device's interrupt IN endpoint: a queue of 64-byte reports, each released no
// sooner than one polling interval after the one before (a full-speed interrupt endpoint
// delivers one report per millisecond). A zero interval releases them at once.

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

namespace zx::sim {

using UsbReport = std::array<std::uint8_t, 64>;
using SimClock = std::chrono::steady_clock;

class UsbInEndpoint {
public:
    enum class Outcome { Report, Timeout, Woken };
    struct Take {
        Outcome outcome;
        UsbReport report{};
    };

    void setInterval(std::chrono::microseconds interval);
    void push(const UsbReport& report);
    void clear();
    std::size_t pending() const;
    // Reports handed to the host so far (the endpoint's busy time is this × the interval).
    std::uint64_t delivered() const;

    // Waits until the next report is due, the deadline passes or wake() is called.
    Take take(SimClock::time_point deadline);
    // The next report if it is due now; never waits.
    Take tryTake();
    // Ends every current take() early (used when a transfer is cancelled).
    void wake();

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::chrono::microseconds interval_{1000};
    struct Queued {
        SimClock::time_point due;
        UsbReport report;
    };
    std::deque<Queued> queue_;
    SimClock::time_point lastDue_{};
    std::uint64_t wakeGeneration_ = 0;
    std::uint64_t delivered_ = 0;
};

}  // namespace zx::sim
