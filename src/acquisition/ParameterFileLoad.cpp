#include "acquisition/ParameterFileLoad.h"

#include <thread>

#include "acquisition/ConnectionStartup.h"
#include "acquisition/MarksOnGrid.h"
#include "device/controller/AreaConfigurationWriter.h"
#include "device/controller/FrameStream.h"
#include "params/AreaValidation.h"
#include "params/StationSettingsKeys.h"

namespace zx {

namespace {

ParameterFileOutcome Refused(std::string message) {
    return {ParameterFileOutcome::Result::Refused, std::move(message)};
}

std::string Problem(const std::filesystem::path& file, const std::string& problem) {
    return std::string(ParameterFileLoad::kLoadFailed) + "\n" + file.string() + "\n" + problem;
}

}  // namespace

ParameterFileLoad::ParameterFileLoad(Station& station, Sleeper sleep)
    : station_(station),
      sleep_(sleep ? std::move(sleep)
                   : Sleeper([](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); })) {}

ParameterFileOutcome ParameterFileLoad::Run(const std::filesystem::path& file) {
    const ParameterFileRead read = ReadParameterFile(file);
    if (read.status == ParameterFileRead::Status::NewerVersion) return Refused(kNewerVersion);
    if (read.status != ParameterFileRead::Status::Ok) return Refused(Problem(file, read.problem));

    const ParameterSet& set = read.contents.set;
    ControllerMatrix matrix;
    if (const auto device = station_.Protocol().Device())
        matrix = {device->MatrixX(), device->MatrixY(), device->VersionByte()};
    const AreaValidation check = ValidateAreaSettings(set.panel, set.key, matrix);
    if (check.code != AREA_OK) return Refused(check.message);
    return Apply(file, read.contents);
}

// The grid after the new areas, before the controller holds them.
void ParameterFileLoad::ShapeGrid(const AreaSetting& touch, const AreaSetting& key) {
    grid::CColorGrid& grid = station_.Grid();
    const auto guard = grid.Lock();
    grid.SetSize(kStreamYLines, kStreamXLines);
    grid.SetAllValues(0);
    grid.SetAllAdjacentPercent(0);
    grid.ClearGroups();
    const bool wholeMatrix = touch.XORIGN == 0 && touch.YORIGN == 0 && touch.XSIZE == kStreamXLines &&
                             touch.YSIZE == kStreamYLines;
    if (!wholeMatrix) {
        grid.AddGroup(touch.XORIGN, touch.YORIGN, touch.XSIZE, touch.YSIZE, 0);
        grid.ApplyGroup(0, true);
        grid.SetGroupThresholds(touch.THRESUPPER, touch.THRESLOWER, 0);
    }
    if (key.ENABLE == 1) {
        grid.AddGroup(key.XORIGN, key.YORIGN, key.XSIZE, key.YSIZE, 1);
        grid.ApplyGroup(1, true);
        grid.SetGroupThresholds(touch.THRESUPPER, touch.THRESLOWER, 1);
        grid.ApplyStatus(key.YORIGN, key.XORIGN, key.YORIGN + key.YSIZE - 1, key.XORIGN + key.XSIZE - 1,
                         grid::NS_KEY, grid::NS_MASK, grid::OP_ASSIGN);
    }
}

// The grid sized to the new areas, so that the file's adjacent percentages land on all of their
// nodes (the areas the station had before the load may be smaller).
void ParameterFileLoad::FinishGrid(const AreaSetting& touch, const AreaSetting& key) {
    grid::CColorGrid& grid = station_.Grid();
    const auto guard = grid.Lock();
    grid.ApplyStatusAll(grid::NS_TOUCH, grid::OP_ASSIGN);
    grid.SetPanelThresholds(touch.THRESLOWER, touch.THRESUPPER);
    grid.SetSize(
        ConnectionStartup::UsedExtent(true, touch.YORIGN, touch.YSIZE, key.ENABLE, key.YORIGN, key.YSIZE),
        ConnectionStartup::UsedExtent(true, touch.XORIGN, touch.XSIZE, key.ENABLE, key.XORIGN, key.XSIZE));
    grid.SetAllValues(0);
    grid.SetDisplayStyle(station_.Parameters().configuration.UICOLORMODE());
}

// The screen limits into the settings store, in the order of their list; the names of the values
// that could not be stored.
std::string ParameterFileLoad::WriteScreenLimits(const ScreenLimitSettings& s) {
    const std::pair<const char*, std::int32_t> values[] = {
        {"ViewMode", s.ViewMode},
        {"ScreenThresholdEnable", s.ScreenThresholdEnable},
        {"RawdataMax", s.RawdataMax},
        {"RawdataMaxEnable", s.RawdataMaxEnable},
        {"RawdataMin", s.RawdataMin},
        {"RawdataMinEnable", s.RawdataMinEnable},
        {"RawdataRange", s.RawdataRange},
        {"RawdataRangeEnable", s.RawdataRangeEnable},
        {"RawdataVariance", s.RawdataVariance},
        {"RawdataVarianceEnable", s.RawdataVarianceEnable},
        {"RawdataRangeDiscardVariance", s.RawdataRangeDiscardVariance},
        {"RawdataRangeDiscardVarianceEnable", s.RawdataRangeDiscardVarianceEnable},
    };
    std::string failed;
    for (const auto& [name, value] : values) {
        if (station_.Store().WriteDword(kScreenThresholdKey, name, value) != 0)
            failed += std::string(" ") + name;
    }
    return failed;
}

ParameterFileOutcome ParameterFileLoad::Apply(const std::filesystem::path& file,
                                              const ParameterFileContents& contents) {
    const ParameterSet& set = contents.set;
    StationParameters& parameters = station_.Parameters();
    grid::CColorGrid& grid = station_.Grid();
    TakeConfigurationAndMarks(contents, parameters.configuration, parameters.marks);

    std::string failures;
    ShapeGrid(set.panel, set.key);
    const AreaWriteResult written =
        AreaConfigurationWriter(station_.Protocol()).WriteAreas(set.panel, set.key);
    if (written.code != 0)
        failures += std::string("写入控制器失败：") + written.step + "（代码 " +
                    std::to_string(written.code) + "）\n";
    FinishGrid(set.panel, set.key);

    grid.SetTestMode(set.testMode);
    station_.Step().SetDifferenceMode((set.testMode & grid::TM_DIFFERENCE) != 0);
    if (const std::string failed = WriteScreenLimits(set.screenLimits); !failed.empty())
        failures += "屏幕限值无法存入设置：" + failed + "\n";
    grid.LoadAdjacentPercent(set.adjacentPercent);
    parameters.sampleLimits = set.sampleLimits;

    if (!station_.Startup().InitialiseConnection()) {
        // The configuration the controller now holds was refused, or the controller went away:
        // the station has said so and handles it.
        return {ParameterFileOutcome::Result::Failed, {}, false};
    }
    sleep_(kSettleWait);
    grid.SetSampleUpper(parameters.sampleLimits.upper);
    grid.SetSampleLower(parameters.sampleLimits.lower);
    ApplyMarks(parameters.marks, grid);

    if (!failures.empty()) {
        failures.pop_back();
        return {ParameterFileOutcome::Result::Failed, Problem(file, failures)};
    }
    return {ParameterFileOutcome::Result::Done, kLoaded};
}

}  // namespace zx
