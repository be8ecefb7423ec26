/*
 * Puts itself between the code under test and an inner backend: enumeration goes straight through,
 * open records the path and then either refuses it or wraps the inner device, and the wrapper
 * records each write before passing it on, while reads go straight through. All records live in
 * one Log behind a shared_ptr, so a Device that outlives the backend still has somewhere to write.
 * One mutex guards the written reports, the open attempts and the refused paths. The accessors
 * hand back copies taken under that lock, so a test can inspect them while devices are still in
 * use.
 */
#pragma once
// A HID backend for tests that sits in front of another one: it keeps every report written
// through it, exactly as handed to the library (65 bytes, report ID first), and can refuse to
// open chosen paths.

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "device/backend/HidBackend.h"

namespace zx::test {

class ScriptedHidBackend : public HidBackend {
  public:
    explicit ScriptedHidBackend(std::shared_ptr<HidBackend> inner) : inner_(std::move(inner)) {}

    std::vector<HidDeviceInfo> enumerate(std::uint16_t vendorId, std::uint16_t productId) override {
        return inner_->enumerate(vendorId, productId);
    }

    std::unique_ptr<HidDevice> open(const std::string& path) override {
        {
            std::lock_guard lock(log_->mutex);
            log_->openAttempts.push_back(path);
            // A refused path is still logged as an attempt, and the inner backend is never asked
            // to open it.
            if (unopenable_.count(path) != 0) return nullptr;
        }
        auto device = inner_->open(path);
        // A failed inner open is passed on as nullptr unwrapped; the attempt stays logged.
        if (!device) return nullptr;
        return std::make_unique<Device>(std::move(device), log_);
    }

    void refuseToOpen(const std::string& path) {
        std::lock_guard lock(log_->mutex);
        unopenable_.insert(path);
    }
    std::vector<HidReport> written() const {
        std::lock_guard lock(log_->mutex);
        return log_->written;
    }
    std::vector<std::string> openAttempts() const {
        std::lock_guard lock(log_->mutex);
        return log_->openAttempts;
    }
    // Refused paths are kept, so a path stays unopenable after clear.
    void clear() {
        std::lock_guard lock(log_->mutex);
        log_->written.clear();
        log_->openAttempts.clear();
    }

  private:
    // Shared with every Device this backend opens, so each Device keeps it alive on its own.
    struct Log {
        mutable std::mutex mutex;
        std::vector<HidReport> written;
        std::vector<std::string> openAttempts;
    };

    class Device : public HidDevice {
      public:
        Device(std::unique_ptr<HidDevice> inner, std::shared_ptr<Log> log)
            : inner_(std::move(inner)), log_(std::move(log)) {}
        int write(const HidReport& report) override {
            {
                // The report is logged even if the inner write then fails, and the lock is let go
                // before forwarding so a slow inner write never holds up the accessors.
                std::lock_guard lock(log_->mutex);
                log_->written.push_back(report);
            }
            return inner_->write(report);
        }
        int read(HidReport& report, std::chrono::milliseconds timeout) override {
            return inner_->read(report, timeout);
        }

      private:
        std::unique_ptr<HidDevice> inner_;
        std::shared_ptr<Log> log_;
    };

    std::shared_ptr<HidBackend> inner_;
    std::shared_ptr<Log> log_ = std::make_shared<Log>();
    // Guarded by log_->mutex as well, although it is not part of Log.
    std::set<std::string> unopenable_;
};

}  // namespace zx::test
