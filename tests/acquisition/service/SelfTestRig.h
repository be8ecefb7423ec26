#pragma once
// The self-test sequence on a virtual controller, with a listener that keeps what it was told.
// The finger sweep advances one place per frame the sequence asks for, so a run's length does
// not depend on how fast the machine is.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

#include "acquisition/service/SelfTestGrid.h"
#include "acquisition/service/SelfTestSequence.h"
#include "device/controller/ControllerFixture.h"
#include "grid/ColorGrid.h"
#include "sim/scenario/FingerSweep.h"

namespace zx::test {

class RecordingListener final : public service::SelfTestListener {
  public:
    void RunStarted(const std::string& header) override {
        Add([&] { header_ = header; });
    }
    void StepStarted(int step) override {
        Add([&] { started_.push_back(step); });
    }
    void StepFinished(const service::StepOutcome& outcome) override {
        Add([&] { outcomes_.push_back(outcome); });
    }
    void RunFinished(service::RunEnd end) override {
        Add([&] { end_ = end; });
    }
    void GridChanged() override {}
    bool UsesFixture() const override { return fixture; }

    std::vector<int> Started() const { return Get(started_); }
    std::vector<service::StepOutcome> Outcomes() const { return Get(outcomes_); }
    std::optional<service::RunEnd> End() const { return Get(end_); }
    std::string Header() const { return Get(header_); }

    std::atomic<bool> fixture{false};

  private:
    template <typename F>
    void Add(F change) {
        std::lock_guard lock(mutex_);
        change();
    }
    template <typename T>
    T Get(const T& value) const {
        std::lock_guard lock(mutex_);
        return value;
    }
    mutable std::mutex mutex_;
    std::string header_;
    std::vector<int> started_;
    std::vector<service::StepOutcome> outcomes_;
    std::optional<service::RunEnd> end_;
};

struct SelfTestRig {
    explicit SelfTestRig(const ControllerSetup& setup = {}) : controller(setup) {
        // References well inside 14000–18000.
        controller.controller->panel().setBaseline(16000, 60);
    }

    // A finger that visits one place of a sweep of this radius per self-test frame.
    void SweepPerFrame(int radius) {
        controller.controller->panel().setSignalSource(
            [sweep = sim::FingerSweep(
                 {.startMs = 0, .stepMs = 1, .radius = radius, .depth = 200, .repeat = true}),
             frame = 0]() mutable { return sweep.Frame(std::chrono::milliseconds(frame++)); });
    }

    service::RunEnd Run() { return sequence.Run(); }

    ControllerRig controller;
    grid::CColorGrid grid;
    RecordingListener listener;
    service::SelfTestSequence sequence{controller.transport, controller.protocol, grid, listener};
};

}  // namespace zx::test
