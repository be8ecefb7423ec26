#include "sim/scenario/Scenario.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "sim/BoundedJson.h"

namespace zx::sim {

namespace {

using nlohmann::json;

template <typename T>
void Read(const json& object, const char* key, T& value) {
    if (object.contains(key)) value = object.at(key).get<T>();
}

HotplugStep ReadHotplugStep(const json& object) {
    HotplugStep step;
    Read(object, "atMs", step.atMs);
    Read(object, "plugged", step.plugged);
    std::string device = "controller";
    Read(object, "device", device);
    if (device == "controller") {
        step.device = HotplugStep::Device::Controller;
    } else if (device == "bridge") {
        step.device = HotplugStep::Device::Bridge;
    } else {
        throw std::runtime_error("unknown hotplug device \"" + device + "\" (controller or bridge)");
    }
    if (step.atMs < 0) throw std::runtime_error("hotplug atMs cannot be negative");
    return step;
}

ScenarioArea ReadArea(const json& object, ScenarioArea area) {
    Read(object, "enable", area.enable);
    Read(object, "xOrigin", area.xOrigin);
    Read(object, "yOrigin", area.yOrigin);
    Read(object, "xSize", area.xSize);
    Read(object, "ySize", area.ySize);
    Read(object, "gain", area.gain);
    Read(object, "upper", area.upper);
    Read(object, "lower", area.lower);
    return area;
}

NodeDefect ReadDefect(const json& object) {
    NodeDefect defect;
    Read(object, "x", defect.x);
    Read(object, "y", defect.y);
    Read(object, "value", defect.value);
    Read(object, "firstMs", defect.firstMs);
    if (defect.firstMs < 0) throw std::runtime_error("defect firstMs cannot be negative");
    const std::string kind = object.value("kind", "low");
    if (kind == "low") {
        defect.kind = NodeDefect::Kind::Low;
    } else if (kind == "high") {
        defect.kind = NodeDefect::Kind::High;
    } else if (kind == "zero") {
        defect.kind = NodeDefect::Kind::Zero;
    } else {
        throw std::runtime_error("unknown defect kind \"" + kind + "\" (low, high or zero)");
    }
    return defect;
}

std::uint8_t Byte(const json& object, const char* key, std::uint8_t fallback) {
    const int value = object.value(key, static_cast<int>(fallback));
    if (value < 0 || value > 255) throw std::runtime_error(std::string(key) + " must be 0 to 255");
    return static_cast<std::uint8_t>(value);
}

}  // namespace

Scenario ParseScenario(const json& document) {
    if (!document.is_object()) throw std::runtime_error("a scenario is a JSON object");
    Scenario s;
    Read(document, "name", s.name);
    if (document.contains("controller")) {
        const json& c = document.at("controller");
        s.identity.family = Byte(c, "family", s.identity.family);
        s.identity.variant = Byte(c, "variant", s.identity.variant);
        s.identity.version = Byte(c, "version", s.identity.version);
        s.identity.build = Byte(c, "build", s.identity.build);
        s.identity.matrixX = Byte(c, "matrixX", s.identity.matrixX);
        s.identity.matrixY = Byte(c, "matrixY", s.identity.matrixY);
        if (c.contains("touch")) s.touch = ReadArea(c.at("touch"), s.touch);
        if (c.contains("keys")) s.keys = ReadArea(c.at("keys"), s.keys);
        Read(c, "corruptCrc", s.corruptCrc);
    }
    if (document.contains("panel")) {
        const json& p = document.at("panel");
        Read(p, "baseline", s.baseline);
        Read(p, "noise", s.noise);
        Read(p, "emptyLevel", s.emptyLevel);
        Read(p, "seed", s.seed);
        if (p.contains("placement")) {
            Read(p.at("placement"), "presentMs", s.presentMs);
            Read(p.at("placement"), "absentMs", s.absentMs);
        }
        if (p.contains("defects")) {
            for (const json& d : p.at("defects")) s.defects.push_back(ReadDefect(d));
        }
    }
    if (document.contains("short")) {
        ShortedLine line;
        Read(document.at("short"), "kind", line.kind);
        Read(document.at("short"), "x", line.x);
        Read(document.at("short"), "y", line.y);
        s.shortedLine = line;
    }
    if (document.contains("timing")) Read(document.at("timing"), "reportIntervalUs", s.reportIntervalUs);
    if (document.contains("bridge")) Read(document.at("bridge"), "present", s.bridgePresent);
    if (document.contains("settings")) s.settings = document.at("settings");
    if (document.contains("hotplug")) {
        for (const json& h : document.at("hotplug")) s.hotplug.push_back(ReadHotplugStep(h));
        std::stable_sort(s.hotplug.begin(), s.hotplug.end(),
                         [](const HotplugStep& a, const HotplugStep& b) { return a.atMs < b.atMs; });
    }
    if (s.noise < 0 || s.presentMs < 0 || s.absentMs < 0 || s.reportIntervalUs < 0) {
        throw std::runtime_error("noise, presentMs, absentMs and reportIntervalUs cannot be negative");
    }
    return s;
}

Scenario LoadScenario(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read scenario " + file.string());
    try {
        return ParseScenario(ParseBoundedJson(in));
    } catch (const std::exception& e) {
        throw std::runtime_error("scenario " + file.string() + ": " + e.what());
    }
}

}  // namespace zx::sim
