#pragma once
// The station's two area records (touch area PANEL, key area KEY) as the controller holds
// them. Written by the connection start-up and the settings commands, read by every frame.

#include <mutex>

#include "params/AreaSetting.h"

namespace zx {

struct AreaPair {
    AreaSetting touch;
    AreaSetting key;
};

class AreaRecords {
public:
    AreaPair Get() const {
        std::lock_guard lock(mutex_);
        return areas_;
    }
    void Set(const AreaPair& areas) {
        std::lock_guard lock(mutex_);
        areas_ = areas;
    }

private:
    mutable std::mutex mutex_;
    AreaPair areas_;
};

}  // namespace zx
