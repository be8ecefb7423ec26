#pragma once
// A virtual controller on the in-process backend with the transport and the object protocol
// over it, opened and with its information block read. Zero latency unless a test asks for it.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "device/controller/ControllerUsbIds.h"
#include "device/controller/MessageWaitStop.h"
#include "device/controller/ObjectProtocol.h"
#include "device/controller/UsbTransport.h"
#include "sim/VirtualController.h"
#include "sim/backend/SimUsbBackend.h"

namespace zx::test {

struct ControllerSetup {
    sim::ControllerIdentity identity{};
    std::vector<sim::ObjectSpec> objects = sim::ControllerRegisterMap::DefaultObjects();
};

class ControllerRig {
public:
    explicit ControllerRig(const ControllerSetup& setup = {})
        : controller(std::make_shared<sim::VirtualController>(setup.identity, std::make_shared<sim::PanelModel>(),
                                                              setup.objects)) {
        controller->setReportInterval(std::chrono::microseconds(0));
        SetMessageWaitStop(false);
    }
    ~ControllerRig() { SetMessageWaitStop(false); }

    int Open() { return transport.Open(kMaxTouchVendorId, kMaxTouchProductId, kMaxTouchManufacturer, kMaxTouchProduct); }
    // Open and read the information block; the result of the read.
    int Connect() {
        if (const int rc = Open(); rc != 0) return rc;
        return protocol.ReadInformationBlock();
    }
    std::uint16_t Address(std::uint8_t type, std::uint8_t instance = 0) {
        return controller->registers().address(type, instance);
    }
    std::vector<std::uint8_t> Memory(std::uint16_t address, std::size_t count) {
        std::vector<std::uint8_t> bytes(count);
        EXPECT_TRUE(controller->registers().read(address, bytes));
        return bytes;
    }

    std::shared_ptr<sim::VirtualController> controller;
    SimUsbBackend backend{controller};
    UsbTransport transport{backend};
    ObjectProtocol protocol{transport};
};

// The default objects with one of them replaced (or removed when size is 0).
inline std::vector<sim::ObjectSpec> ObjectsWith(std::uint8_t type, std::uint8_t size, std::uint8_t instances = 1,
                                                std::uint8_t reportIds = 0xFF) {
    std::vector<sim::ObjectSpec> objects;
    for (sim::ObjectSpec object : sim::ControllerRegisterMap::DefaultObjects()) {
        if (object.type == type) {
            if (size == 0) continue;
            object.size = size;
            object.instances = instances;
            if (reportIds != 0xFF) object.reportIds = reportIds;
        }
        objects.push_back(object);
    }
    return objects;
}

}  // namespace zx::test
