#pragma once
// Saving the station's parameter set to a parameter file (command 32857, after the file dialog).
// The file is replaced whole or not at all: a save that fails leaves the old file as it was and
// says why.

#include <filesystem>

#include "acquisition/ParameterFileOutcome.h"
#include "acquisition/Station.h"
#include "params/ParameterSet.h"

namespace zx {

class ParameterFileSave {
public:
    static constexpr const char* kSaved = "文件参数保存成功！";
    static constexpr const char* kSaveFailed = "保存文件失败！";

    explicit ParameterFileSave(Station& station) : station_(station) {}

    // The parameter set as the station holds it: the areas from the area records; the
    // configuration byte, marks and sample-limit set from the station's parameters; the test
    // modes, screen limits and adjacent percentages (truncated to integers) from the grid.
    ParameterSet Current() const;

    // With acquisition stopped.
    ParameterFileOutcome Run(const std::filesystem::path& file) const;

private:
    Station& station_;
};

}  // namespace zx
