#include "acquisition/ParameterFileLoad.h"

#include <thread>

#include "acquisition/AreaApplication.h"
#include "acquisition/MarksOnGrid.h"
#include "params/PanelTypeStore.h"
#include "params/StationSettingsKeys.h"

namespace zx {

namespace {

ParameterFileOutcome Refused(std::string message) {
    return {ParameterFileOutcome::Result::Refused, std::move(message)};
}

std::string Problem(const std::filesystem::path& file, const std::string& problem) {
    return std::string(ParameterFileLoad::kLoadFailed) + "\n" + file.string() + "\n" + problem;
}

std::string Shape(std::size_t rows, std::size_t columns) {
    return std::to_string(rows) + "×" + std::to_string(columns);
}

}  // namespace

// Sample limits of another shape than the grid the file's own areas give would fail every node
// (limits 0): such a file is refused, naming both shapes. Empty arrays (no samples yet) fit.
std::string ParameterFileLoad::SampleLimitsMisfit(const ParameterSet& set) {
    const auto [rows, columns] = AreaApplication::GridShape(set.panel, set.key);
    for (const ParameterMatrix* limits : {&set.sampleLimits.upper, &set.sampleLimits.lower}) {
        if (limits->num_elements() == 0) continue;
        if (static_cast<int>(limits->shape()[0]) == rows && static_cast<int>(limits->shape()[1]) == columns)
            continue;
        return "采样上下限的尺寸（" + Shape(limits->shape()[0], limits->shape()[1]) + "）与文件区域的屏幕（" +
               Shape(static_cast<std::size_t>(rows), static_cast<std::size_t>(columns)) + "）不符";
    }
    return {};
}

ParameterFileLoad::ParameterFileLoad(Station& station, Sleeper sleep)
    : station_(station),
      sleep_(sleep ? std::move(sleep)
                   : Sleeper([](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); })) {}

ParameterFileOutcome ParameterFileLoad::Run(const std::filesystem::path& file) {
    // The check against the controller's matrix, the writes and the reading back are one
    // sequence on the link: a connection start-up (which reads that matrix) waits for it, or it
    // for the start-up.
    const auto link = station_.Protocol().TakeLink();
    const ParameterFileRead read = ReadParameterFile(file);
    if (read.status == ParameterFileRead::Status::NewerVersion) return Refused(kNewerVersion);
    if (read.status != ParameterFileRead::Status::Ok) return Refused(Problem(file, read.problem));

    const ParameterSet& set = read.contents.set;
    const AreaValidation check = AreaApplication(station_).Check(set.panel, set.key);
    if (check.code != AREA_OK) return Refused(check.message);
    if (const std::string misfit = SampleLimitsMisfit(set); !misfit.empty()) return Refused(Problem(file, misfit));
    return Apply(file, read.contents);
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
    if (const std::string failed = AreaApplication(station_).Apply(set.panel, set.key); !failed.empty())
        failures += failed + "\n";

    // A file never switches judging off: difference mode (bit 0x10, which a station saving in
    // that mode writes) is the operator's choice at the station, not the panel type's.
    parameters.testMode = set.testMode & ~grid::TM_DIFFERENCE;
    if (const std::string failed = WriteScreenLimits(set.screenLimits); !failed.empty())
        failures += "屏幕限值无法存入设置：" + failed + "\n";
    // The marks and the display style stay with the station after a restart too.
    if (PanelTypeStore(station_.Store()).Save(parameters.configuration, parameters.marks) != 0)
        failures += "标记和显示风格无法存入设置\n";
    parameters.adjacentPercent = set.adjacentPercent;
    parameters.sampleLimits = set.sampleLimits;

    // Reads the areas back from the controller, reshapes the grid and derives its settings from
    // the record again.
    if (!station_.Startup().InitialiseConnection()) {
        // The configuration the controller now holds was refused, or the controller went away:
        // the station has said so and handles it.
        return {ParameterFileOutcome::Result::Failed, {}, false};
    }
    sleep_(kSettleWait);
    ApplyMarks(parameters.marks, grid);

    if (!failures.empty()) {
        failures.pop_back();
        return {ParameterFileOutcome::Result::Failed, Problem(file, failures)};
    }
    return {ParameterFileOutcome::Result::Done, kLoaded};
}

}  // namespace zx
