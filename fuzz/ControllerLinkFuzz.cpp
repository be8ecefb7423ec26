// The controller's answers as the station parses them, through the real transport, object
// protocol, connection start-up, frame step, diagnostic pages and message reading over the
// simulated device: the information block and object table with its CRC (registers changed
// before the link opens), answers replaced by other bytes, reports injected into the stream,
// and the device unplugged at any request. Every outcome must be an error code, a refusal or
// a judged frame.

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ScratchFolder.h"
#include "acquisition/StartupView.h"
#include "acquisition/Station.h"
#include "device/controller/ControllerMessages.h"
#include "device/controller/ControllerUsbIds.h"
#include "device/controller/DiagnosticPageReader.h"
#include "device/controller/MessageWaitStop.h"
#include "sim/VirtualController.h"
#include "sim/backend/SimUsbBackend.h"

namespace {

// The input, shared by the requesting thread and the transport's event thread.
class Script {
  public:
    Script(const std::uint8_t* data, std::size_t size) : input_(data, size) {}
    template <typename F>
    auto Take(F take) {
        std::lock_guard lock(mutex_);
        return take(input_);
    }

  private:
    std::mutex mutex_;
    FuzzedDataProvider input_;
};

zx::sim::UsbReport ReportFrom(FuzzedDataProvider& input) {
    zx::sim::UsbReport report{};
    const std::vector<std::uint8_t> bytes = input.ConsumeBytes<std::uint8_t>(report.size());
    std::copy(bytes.begin(), bytes.end(), report.begin());
    return report;
}

// The simulated device handle with the script's faults applied at each request.
class TamperedHandle : public zx::UsbDeviceHandle {
  public:
    TamperedHandle(std::shared_ptr<zx::UsbDeviceHandle> inner, zx::sim::VirtualController& controller,
                   Script& script)
        : inner_(std::move(inner)), controller_(controller), script_(script) {}

    int deviceDescriptor(zx::UsbDeviceDescriptor& out) override { return inner_->deviceDescriptor(out); }
    int claimInterface(int number) override { return inner_->claimInterface(number); }
    int stringDescriptorAscii(std::uint8_t index, std::string& out) override {
        return inner_->stringDescriptorAscii(index, out);
    }
    int interruptOut(std::uint8_t endpoint, std::span<const std::uint8_t> data, int& transferred,
                     unsigned timeoutMs) override {
        script_.Take([this](FuzzedDataProvider& input) {
            if (input.remaining_bytes() == 0) return;
            switch (input.ConsumeIntegralInRange(0, 15)) {
                case 0:
                    controller_.replaceNextAnswer(ReportFrom(input));
                    break;
                case 1:
                    controller_.injectInReport(ReportFrom(input));
                    break;
                case 2:
                    controller_.failNextInTransfer();
                    break;
                case 3:
                    if (input.ConsumeIntegralInRange(0, 7) == 0) controller_.setPresent(false);
                    break;
                default:
                    break;  // the request goes through untouched
            }
        });
        return inner_->interruptOut(endpoint, data, transferred, timeoutMs);
    }
    int submitInterruptIn(std::uint8_t endpoint, std::size_t length, InHandler handler) override {
        return inner_->submitInterruptIn(endpoint, length, std::move(handler));
    }
    int resubmitInterruptIn() override { return inner_->resubmitInterruptIn(); }
    int handleEvents(std::chrono::milliseconds timeout) override { return inner_->handleEvents(timeout); }
    void close() override { inner_->close(); }

  private:
    std::shared_ptr<zx::UsbDeviceHandle> inner_;
    zx::sim::VirtualController& controller_;
    Script& script_;
};

class TamperedBackend : public zx::UsbBackend {
  public:
    TamperedBackend(std::shared_ptr<zx::sim::VirtualController> controller, Script& script)
        : controller_(controller), inner_(controller), script_(script) {}
    std::shared_ptr<zx::UsbDeviceHandle> open(std::uint16_t vendorId, std::uint16_t productId) override {
        auto handle = inner_.open(vendorId, productId);
        return handle ? std::make_shared<TamperedHandle>(handle, *controller_, script_) : nullptr;
    }

  private:
    std::shared_ptr<zx::sim::VirtualController> controller_;
    zx::SimUsbBackend inner_;
    Script& script_;
};

class NoBridge : public zx::HidBackend {
  public:
    std::vector<zx::HidDeviceInfo> enumerate(std::uint16_t, std::uint16_t) override { return {}; }
    std::unique_ptr<zx::HidDevice> open(const std::string&) override { return nullptr; }
};

class QuietView : public zx::StartupView {
  public:
    void ConfigurationRefused(const std::string&) override {}
    void ConnectionReady(const zx::ControllerDevice&) override {}
    void SettingsLoaded(const zx::StationSettings&, const zx::PlacementSettings&) override {}
    void RepaintGrid() override {}
};

// A controller that never answers its self test keeps each frame waiting 10 s for the answer.
// Once an input has run for a while, every wait for messages ends at once, as when the station
// stops: the input still runs to its end, and no input takes longer than the fuzzer allows.
class WaitCutOff {
  public:
    explicit WaitCutOff(std::chrono::milliseconds after)
        : thread_([this, after] {
              std::unique_lock lock(mutex_);
              if (!done_.wait_for(lock, after, [this] { return finished_; })) zx::SetMessageWaitStop(true);
          }) {}
    ~WaitCutOff() {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_one();
        thread_.join();
        zx::SetMessageWaitStop(false);
    }

  private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread thread_;
};

QString StoreFile() {
    return QString::fromStdString((zx::fuzz::ScratchFolder() / "Zentrix2.ini").string());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const WaitCutOff cutOff(std::chrono::seconds(2));
    Script script(data, size);
    auto controller = std::make_shared<zx::sim::VirtualController>();
    controller->setReportInterval(std::chrono::microseconds(0));
    // The controller's own configuration: any bytes of the information block, the object table
    // and the objects behind it.
    script.Take([&](FuzzedDataProvider& input) {
        const int changes = input.ConsumeIntegralInRange(0, 24);
        controller->configure([&](zx::sim::ControllerRegisterMap& registers) {
            for (int i = 0; i < changes; ++i) {
                const auto address = input.ConsumeIntegralInRange<std::uint16_t>(0, 0x3FF);
                registers.setByte(address, input.ConsumeIntegral<std::uint8_t>());
            }
        });
    });

    TamperedBackend usb(controller, script);
    QuietView view;
    zx::Station station(usb, std::make_shared<NoBridge>(), zx::CRegEditClass(StoreFile()), view);
    if (station.Transport().Open(zx::kMaxTouchVendorId, zx::kMaxTouchProductId, zx::kMaxTouchManufacturer,
                                 zx::kMaxTouchProduct) == 0 &&
        station.Startup().InitialiseConnection()) {
        const int frames =
            script.Take([](FuzzedDataProvider& input) { return input.ConsumeIntegralInRange(0, 3); });
        for (int frame = 0; frame < frames; ++frame) station.Step().Run();
        zx::DiagnosticData pages;
        const int read =
            zx::DiagnosticPageReader(station.Protocol()).Read(zx::DiagnosticPageReader::kDeltaMode, pages);
        if (read == 0 &&
            pages.values.size() != static_cast<std::size_t>(pages.x) * static_cast<std::size_t>(pages.y)) {
            std::abort();
        }
        zx::ControllerMessages(station.Protocol()).Drain();
    }
    station.Shutdown();
    return 0;
}
