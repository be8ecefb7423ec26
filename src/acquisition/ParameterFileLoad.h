#pragma once
// Loading a parameter file into the station (command 32856 after its file dialog, and the
// --params option after the first connection). Nothing is applied until the whole file has
// been read and checked (its version, every element and count, the areas against the
// controller's matrix): a refused file changes nothing.
//
// Then, in this order: the configuration byte and the marks; the areas to the grid and to the
// controller, with the backup command; the display style, the test modes (without difference
// mode: a file never switches judging off), the screen limits (also into the settings store),
// the adjacent percentages and the sample-limit set into the station's record; the connection
// initialisation, which reads the areas back from the controller, reshapes the grid and
// derives its settings from the record; after 100 ms the marks onto the reshaped grid.
// Sample limits that do not fit the grid of the file's own areas refuse the file.
//
// Runs on the window thread with acquisition stopped (Station::SuspendAcquisition); restarting
// it is the caller's, as the outcome says.

#include <chrono>
#include <filesystem>
#include <functional>

#include "acquisition/ParameterFileOutcome.h"
#include "acquisition/Station.h"
#include "params/ParameterFile.h"

namespace zx {

class ParameterFileLoad {
public:
    static constexpr const char* kLoaded = "文件参数载入成功！";
    static constexpr const char* kNewerVersion = "文件版本不正确,载入失败！";
    static constexpr const char* kLoadFailed = "文件参数载入失败！";
    static constexpr std::chrono::milliseconds kSettleWait{100};

    using Sleeper = std::function<void(std::chrono::milliseconds)>;

    explicit ParameterFileLoad(Station& station, Sleeper sleep = {});

    ParameterFileOutcome Run(const std::filesystem::path& file);

private:
    static std::string SampleLimitsMisfit(const ParameterSet& set);
    std::string WriteScreenLimits(const ScreenLimitSettings& limits);
    ParameterFileOutcome Apply(const std::filesystem::path& file, const ParameterFileContents& contents);

    Station& station_;
    Sleeper sleep_;
};

}  // namespace zx
