/*
 * push stamps each report with a due time. take and tryTake hand reports out in order once they
 * are due, and each delivery is counted. wake ends only the take calls in progress, through a
 * generation counter.
 */
#include "sim/UsbInEndpoint.h"

#include <algorithm>

namespace zx::sim {

void UsbInEndpoint::setInterval(std::chrono::microseconds interval) {
    std::lock_guard lock(mutex_);
    interval_ = interval;
}

void UsbInEndpoint::push(const UsbReport& report) {
    {
        std::lock_guard lock(mutex_);
        // Each report is due one interval after the later of now and the previous due time. With
        // 1000 µs, three pushes at once are due after 1, 2 and 3 ms. clear does not reset
        // lastDue_, so the next push still waits behind the due times of the cleared reports.
        const auto due = std::max(SimClock::now(), lastDue_) + interval_;
        lastDue_ = due;
        queue_.push_back({due, report});
    }
    changed_.notify_all();
}

void UsbInEndpoint::clear() {
    std::lock_guard lock(mutex_);
    queue_.clear();
}

std::uint64_t UsbInEndpoint::delivered() const {
    std::lock_guard lock(mutex_);
    return delivered_;
}

std::size_t UsbInEndpoint::pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

UsbInEndpoint::Take UsbInEndpoint::take(SimClock::time_point deadline) {
    std::unique_lock lock(mutex_);
    // Captured on entry, so a wake() that came before this call does not end it.
    const std::uint64_t generation = wakeGeneration_;
    for (;;) {
        if (wakeGeneration_ != generation) return {Outcome::Woken};
        const auto now = SimClock::now();
        if (!queue_.empty() && queue_.front().due <= now) {
            Take result{Outcome::Report, queue_.front().report};
            queue_.pop_front();
            ++delivered_;
            return result;
        }
        // This check comes after the due check, so a report due exactly at the deadline is still
        // delivered.
        if (now >= deadline) return {Outcome::Timeout};
        // Sleeps until the earlier of deadline and the front's due time. A push or wake notifies
        // and the loop checks again; spurious wake-ups loop the same way.
        const auto until = queue_.empty() ? deadline : std::min(deadline, queue_.front().due);
        changed_.wait_until(lock, until);
    }
}

UsbInEndpoint::Take UsbInEndpoint::tryTake() {
    std::lock_guard lock(mutex_);
    // Same release rule as take, without waiting.
    if (queue_.empty() || queue_.front().due > SimClock::now()) return {Outcome::Timeout};
    Take result{Outcome::Report, queue_.front().report};
    queue_.pop_front();
    ++delivered_;
    return result;
}

void UsbInEndpoint::wake() {
    {
        std::lock_guard lock(mutex_);
        ++wakeGeneration_;
    }
    changed_.notify_all();
}

}  // namespace zx::sim
