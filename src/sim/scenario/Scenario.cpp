/*
 * Turns a scenario JSON document into a Scenario, one section at a time, each reader checking
 * value ranges and refusing keys it does not know. ParseScenario starts from the Scenario struct's
 * defaults, lets each section in the file write over them, then sorts the hotplug and scanner
 * steps by time. LoadScenario puts the file name in front of any failure.
 */
#include "sim/scenario/Scenario.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "device/controller/FrameStream.h"
#include "params/StationSettingsKeys.h"
#include "sim/BoundedJson.h"
#include "sim/scenario/ScenarioObject.h"

namespace zx::sim {

namespace {

using nlohmann::json;

constexpr std::int64_t kMaxReading = 0xFFFF;       // a node reading is 16 bits
constexpr std::int64_t kMaxMs = 24 * 3600 * 1000;  // times within a run: up to a day
constexpr std::int64_t kMaxReportIntervalUs = 1000 * 1000;
constexpr std::int64_t kMaxLine = 254;             // reported as line + 1 in a byte
constexpr std::int64_t kMinDword = -2147483648LL;  // settings integers are 32-bit values
constexpr std::int64_t kMaxDword = 2147483647;

// Starts from the area it is handed, so the caller decides the values that keys the file leaves
// out fall back on.
ScenarioArea ReadArea(ScenarioObject object, ScenarioArea area) {
    object.Boolean("enable", area.enable);
    object.Integer("xOrigin", 0, 255, area.xOrigin);
    object.Integer("yOrigin", 0, 255, area.yOrigin);
    object.Integer("xSize", 0, 255, area.xSize);
    object.Integer("ySize", 0, 255, area.ySize);
    // Origins, sizes and gain are limited to a byte, the two thresholds to a full 16-bit reading.
    object.Integer("gain", 0, 255, area.gain);
    object.Integer("upper", 0, kMaxReading, area.upper);
    object.Integer("lower", 0, kMaxReading, area.lower);
    // Runs after every known key has been read, so only keys this reader does not know are
    // refused.
    object.RefuseUnknownKeys();
    return area;
}

void ReadController(ScenarioObject c, Scenario& s) {
    c.Byte("family", s.identity.family);
    c.Byte("variant", s.identity.variant);
    c.Byte("version", s.identity.version);
    c.Byte("build", s.identity.build);
    c.Byte("matrixX", s.identity.matrixX);
    c.Byte("matrixY", s.identity.matrixY);
    // Without sizes of its own the touch area is the whole matrix, as the controller comes.
    s.touch.xSize = s.identity.matrixX;
    s.touch.ySize = s.identity.matrixY;
    // Read after the matrix sizes were set, so a touch object's own xSize or ySize overrides them.
    if (auto touch = c.Object("touch")) s.touch = ReadArea(*touch, s.touch);
    if (auto keys = c.Object("keys")) s.keys = ReadArea(*keys, s.keys);
    c.Boolean("corruptCrc", s.corruptCrc);
    c.RefuseUnknownKeys();
}

NodeDefect ReadDefect(ScenarioObject object) {
    NodeDefect defect;
    // Defect coordinates must fall inside the stream's lines, the same grid FingerSweep paints.
    object.Integer("x", 0, kStreamXLines - 1, defect.x);
    object.Integer("y", 0, kStreamYLines - 1, defect.y);
    object.Integer("value", 0, kMaxReading, defect.value);
    object.Integer("firstMs", 0, kMaxMs, defect.firstMs);
    int kind = 0;
    // The index of the chosen name becomes the Kind, so this list must stay in the enum's order:
    // low 0, high 1, zero 2, noisy 3.
    object.Choice("kind", {"low", "high", "zero", "noisy"}, kind);
    defect.kind = static_cast<NodeDefect::Kind>(kind);
    object.RefuseUnknownKeys();
    return defect;
}

void ReadPanel(ScenarioObject p, Scenario& s) {
    p.Integer("baseline", 0, kMaxReading, s.baseline);
    p.Integer("noise", 0, kMaxReading, s.noise);
    p.Integer("emptyLevel", 0, kMaxReading, s.emptyLevel);
    p.Integer("seed", 0, 0xFFFFFFFFLL, s.seed);
    if (auto placement = p.Object("placement")) {
        placement->Integer("presentMs", 0, kMaxMs, s.presentMs);
        placement->Integer("absentMs", 0, kMaxMs, s.absentMs);
        placement->RefuseUnknownKeys();
    }
    // Defects keep the order of the file's array.
    for (ScenarioObject& defect : p.ArrayOfObjects("defects")) s.defects.push_back(ReadDefect(defect));
    p.RefuseUnknownKeys();
}

ShortedLine ReadShortedLine(ScenarioObject object) {
    ShortedLine line;
    object.Integer("kind", 1, 3, line.kind);
    object.Integer("x", -1, kMaxLine, line.x);
    object.Integer("y", -1, kMaxLine, line.y);
    object.RefuseUnknownKeys();
    return line;
}

void ReadReferences(ScenarioObject r, ReferenceLevels& references) {
    r.Integer("level", 0, kMaxReading, references.level);
    r.Integer("noise", 0, kMaxReading, references.noise);
    // Each listed node gets a fixed value and is range-checked like a defect, inside the stream's
    // lines.
    for (ScenarioObject& node : r.ArrayOfObjects("nodes")) {
        NodeReading reading;
        node.Integer("x", 0, kStreamXLines - 1, reading.x);
        node.Integer("y", 0, kStreamYLines - 1, reading.y);
        node.Integer("value", 0, kMaxReading, reading.value);
        node.RefuseUnknownKeys();
        references.nodes.push_back(reading);
    }
    r.RefuseUnknownKeys();
}

FingerSweepPath ReadFingerSweep(ScenarioObject object) {
    FingerSweepPath path;
    object.Integer("startMs", 0, kMaxMs, path.startMs);
    // stepMs starts at 1, which keeps the division by stepMs in FingerSweep::Frame away from zero.
    object.Integer("stepMs", 1, kMaxMs, path.stepMs);
    // A radius as large as the Y line count already gives a square covering every line.
    object.Integer("radius", 0, kStreamYLines, path.radius);
    // Capped at 0x7FFF so its negation fits the int16_t of a frame node.
    object.Integer("depth", 0, 0x7FFF, path.depth);
    object.Boolean("repeat", path.repeat);
    object.RefuseUnknownKeys();
    return path;
}

HotplugStep ReadHotplugStep(ScenarioObject object) {
    HotplugStep step;
    object.Integer("atMs", 0, kMaxMs, step.atMs);
    object.Boolean("plugged", step.plugged);
    int device = 0;
    // The index becomes the Device: controller 0, bridge 1, matching the enum's order.
    object.Choice("device", {"controller", "bridge"}, device);
    step.device = static_cast<HotplugStep::Device>(device);
    object.RefuseUnknownKeys();
    return step;
}

// Keys a keyboard-type scanner can type: printable ASCII, CR (ENTER), TAB and ESC.
bool Typeable(const std::string& text) {
    // Bytes at or above 0x80 fall outside the printable range whether char is signed or not.
    for (const char c : text) {
        const bool printable = c >= 0x20 && c <= 0x7E;
        if (!printable && c != '\r' && c != '\t' && c != '\x1b') return false;
    }
    return true;
}

ScannerStep ReadScannerStep(ScenarioObject object) {
    ScannerStep step;
    object.Integer("atMs", 0, kMaxMs, step.atMs);
    std::string keys;
    std::string serial;
    object.Text("keys", keys);
    object.Text("serial", serial);
    // Unknown keys are refused before the content checks, so that error is reported first.
    object.RefuseUnknownKeys();
    // True when both are empty or both are set, so each scan needs exactly one of the two.
    if (keys.empty() == serial.empty())
        throw std::runtime_error(object.PathOf("keys") +
                                 ": a scan has either \"keys\" or \"serial\", not empty");
    // Serial text is not checked here: keys is empty then, and an empty text counts as typeable.
    if (!Typeable(keys))
        throw std::runtime_error(object.PathOf("keys") +
                                 " may hold printable ASCII, \\r (ENTER), \\t (TAB) and \\u001b (ESC) only");
    step.path = keys.empty() ? ScannerStep::Path::Serial : ScannerStep::Path::Keyboard;
    step.text = keys.empty() ? serial : keys;
    return step;
}

// "OutPutSetting" or "ScannerSetting/Connect": a key of the station settings below the
// station's root, with "\\" or "/" between its parts.
bool IsStationSettingsKey(const std::string& key) {
    // The key gets the station root prefix and every / becomes \\, so "ScannerSetting/Connect" and
    // "ScannerSetting\\Connect" match the same entry of kStationSettingsKeys.
    std::string path = "Software\\Zentrx2\\" + key;
    std::replace(path.begin(), path.end(), '/', '\\');
    return std::find(kStationSettingsKeys.begin(), kStationSettingsKeys.end(), path) !=
           kStationSettingsKeys.end();
}

// Checked here, written to the store as they are: each key an object of values, each value a
// 32-bit integer or a text.
json ReadSettings(ScenarioObject settings) {
    const json& entries = settings.Entries();
    for (const auto& [key, values] : entries.items()) {
        if (!IsStationSettingsKey(key)) {
            throw std::runtime_error(settings.PathOf(key) + " is not a key of the station settings");
        }
        // Wrapping the values with settings.PathOf(key) places their error paths under that key.
        ScenarioObject named(values, settings.PathOf(key));
        for (const auto& item : named.Entries().items())
            named.IntegerOrText(item.key(), kMinDword, kMaxDword);
    }
    return entries;
}

}  // namespace

Scenario ParseScenario(const json& document) {
    Scenario s;
    ScenarioObject top(document, "");
    top.Text("name", s.name);
    if (auto controller = top.Object("controller")) ReadController(*controller, s);
    if (auto panel = top.Object("panel")) ReadPanel(*panel, s);
    if (auto line = top.Object("short")) s.shortedLine = ReadShortedLine(*line);
    if (auto selfTest = top.Object("selfTest")) {
        selfTest->Boolean("powerFault", s.powerFault);
        selfTest->RefuseUnknownKeys();
    }
    if (auto references = top.Object("references")) ReadReferences(*references, s.references);
    if (auto sweep = top.Object("fingerSweep")) s.fingerSweep = ReadFingerSweep(*sweep);
    if (auto timing = top.Object("timing")) {
        timing->Integer("reportIntervalUs", 0, kMaxReportIntervalUs, s.reportIntervalUs);
        timing->RefuseUnknownKeys();
    }
    if (auto bridge = top.Object("bridge")) {
        bridge->Boolean("present", s.bridgePresent);
        bridge->RefuseUnknownKeys();
    }
    if (auto settings = top.Object("settings")) s.settings = ReadSettings(*settings);
    for (ScenarioObject& step : top.ArrayOfObjects("hotplug")) s.hotplug.push_back(ReadHotplugStep(step));
    // Equal times keep their order in the file, so two steps at the same ms happen in the order
    // written.
    std::stable_sort(s.hotplug.begin(), s.hotplug.end(),
                     [](const HotplugStep& a, const HotplugStep& b) { return a.atMs < b.atMs; });
    for (ScenarioObject& step : top.ArrayOfObjects("scanner")) s.scanner.push_back(ReadScannerStep(step));
    // Same stable ordering for scans, which ScannerTimeline then plays front to back.
    std::stable_sort(s.scanner.begin(), s.scanner.end(),
                     [](const ScannerStep& a, const ScannerStep& b) { return a.atMs < b.atMs; });
    // Checked last, after every section was read, so a misspelled top-level key fails the whole
    // scenario.
    top.RefuseUnknownKeys();
    return s;
}

Scenario LoadScenario(const std::filesystem::path& file) {
    std::ifstream in(file);
    // An unreadable file fails before the try, so its message is not prefixed twice.
    if (!in) throw std::runtime_error("cannot read scenario " + file.string());
    try {
        return ParseScenario(ParseBoundedJson(in));
    } catch (const std::exception& e) {
        throw std::runtime_error("scenario " + file.string() + ": " + e.what());
    }
}

}  // namespace zx::sim
