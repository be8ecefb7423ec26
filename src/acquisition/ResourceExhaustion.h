#pragma once
// Running out of memory or threads: std::bad_alloc, and a thread that cannot be started
// (boost::thread_resource_error, or std::system_error "resource unavailable" from std::thread),
// for example under a small process limit. A station in that state cannot be trusted to judge,
// sound or record, and an exception that leaves a thread would abort the process without a
// word. So every thread of the station runs its work through Run(), which catches them where
// the work begins; the first is handed to the owner (the headless run, the window), who tells
// it, switches the result output off and ends the station. Later ones are dropped: they follow
// from the first.
//
// Other exceptions pass through unchanged, and so does boost::thread_interrupted.

#include <atomic>
#include <boost/thread/exceptions.hpp>
#include <functional>
#include <new>
#include <string>
#include <system_error>

namespace zx {

class ResourceExhaustion {
  public:
    // `message`: what ran out and in which part of the station ("out of memory (acquisition):
    // the station stops"). Called once, on the thread that failed.
    using Handler = std::function<void(const std::string& message)>;

    // Set before any thread of the station starts.
    void SetHandler(Handler handler) { handler_ = std::move(handler); }

    // Runs `work`; false when it ran out of memory or threads (reported as in `where`, the part
    // of the station: "acquisition", "start-up", ...).
    template <typename Work>
    bool Run(const char* where, Work&& work) {
        try {
            work();
            return true;
        } catch (const std::bad_alloc&) {
            Report(where, "out of memory");
        } catch (const boost::thread_resource_error& e) {
            Report(where, "no thread could be started", e.code().value());
        } catch (const std::system_error& e) {
            if (e.code() != std::errc::resource_unavailable_try_again) throw;
            Report(where, "no thread could be started", e.code().value());
        }
        return false;
    }

    bool Happened() const { return happened_.load(); }

  private:
    void Report(const char* where, const char* what, int code = 0) noexcept;

    Handler handler_;
    std::atomic<bool> happened_{false};
};

}  // namespace zx
