// An old program's parameter set as anything may have left it: its INI file and the archives of
// its "_ExternPara" folder. The folder is read whole or refused naming the file, with nothing of
// it handed on; a folder that was read goes into the sample-limit set, the header checks, the
// grid's extern parameters and sample limits as the import puts them there, and the parameter
// file keeps every value of the imported set.
//
// The input is the INI file's text, then each archive after a line "@@@ <file name>"; a name
// that is not one of the folder's files is skipped, a file the input does not give is missing.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

#include "ScratchFolder.h"
#include "grid/ColorGrid.h"
#include "params/LegacyExternFolder.h"
#include "params/LegacyIniFile.h"
#include "params/LegacySampleLimits.h"
#include "params/ParameterFile.h"

namespace {

const std::set<std::string, std::less<>> kArchiveNames{
    "RawDataArry.xml",        "RawDataFrame.xml",     "RawDataAvg.xml",       "RawDataUpper.xml",
    "RawDataLower.xml",       "sample_list_Ctl1.xml", "sample_list_Ctl2.xml", "sample_list_Ctl3.xml",
    "para_list_Ctl1.xml",     "para_list_Ctl2.xml",   "para_list_Ctl3.xml",   "TestUpperExternPara.xml",
    "TestLowerExternPara.xml"};

constexpr std::string_view kSeparator = "\n@@@ ";

void WriteFile(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Writes the set's files; the INI file's path.
std::filesystem::path WriteSet(std::string_view input) {
    const std::filesystem::path folder = zx::fuzz::ScratchFolder() / "set";
    std::filesystem::remove_all(folder);
    const std::filesystem::path ini = folder / "panel.ini";
    const std::filesystem::path archives = zx::LegacyExternFolderOf(ini);
    std::filesystem::create_directories(archives);
    std::size_t end = input.find(kSeparator);
    WriteFile(ini, input.substr(0, end));
    while (end != std::string_view::npos) {
        const std::size_t nameStart = end + kSeparator.size();
        const std::size_t nameEnd = input.find('\n', nameStart);
        if (nameEnd == std::string_view::npos) break;
        const std::string_view name = input.substr(nameStart, nameEnd - nameStart);
        end = input.find(kSeparator, nameEnd);
        const std::size_t textEnd = end == std::string_view::npos ? input.size() : end;
        if (kArchiveNames.contains(name))
            WriteFile(archives / name, input.substr(nameEnd + 1, textEnd - nameEnd - 1));
    }
    return ini;
}

bool NothingHandedOn(const zx::LegacyExternData& data) {
    return data.samples.num_elements() == 0 && data.average.num_elements() == 0 &&
           data.upper.num_elements() == 0 && data.lower.num_elements() == 0 &&
           data.sampleTable == zx::LegacyTable{} && data.limitTable == zx::LegacyTable{};
}

// The grid as the import leaves it: shaped like the imported limits (as a station whose
// controller has that matrix), sample test on, the average judged.
void ApplyToGrid(const zx::LegacyExternData& data) {
    zx::grid::CColorGrid grid;
    const auto rows = static_cast<int>(data.average.shape()[0]);
    const auto columns = static_cast<int>(data.average.shape()[1]);
    grid.SetSize(rows > 0 && rows <= 255 ? rows : 52, columns > 0 && columns <= 255 ? columns : 32);
    grid.SetExternParameters(zx::LegacyExternParameters(data.upperExtern),
                             zx::LegacyExternParameters(data.lowerExtern));
    grid.SetTestMode(grid.GetTestMode() | zx::grid::TM_SAMPLE);
    grid.SetSampleUpper(data.upper);
    grid.SetSampleLower(data.lower);
    grid.EvaluateFrame(data.average);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path ini = WriteSet(std::string_view(reinterpret_cast<const char*>(data), size));
    const zx::LegacyIniRead iniRead = zx::ReadLegacyIni(ini);
    if (!iniRead.problem.empty()) return 0;
    const zx::LegacyExternRead read = zx::ReadLegacyExternFolder(zx::LegacyExternFolderOf(ini));
    if (!read.problem.empty()) {
        if (read.file.empty() || !NothingHandedOn(read.data)) std::abort();
        return 0;
    }

    zx::ParameterSet set;
    zx::TakeLegacySampleLimits(read.data, set.sampleLimits);
    zx::TableHeaderChecks checks{};
    zx::TakeLegacyHeaderChecks(read.data.sampleTable, checks);
    ApplyToGrid(read.data);

    const std::filesystem::path file = zx::fuzz::ScratchFolder() / "imported.xml";
    WriteFile(file, zx::ParameterFileText(set));
    const zx::ParameterFileRead saved = zx::ReadParameterFile(file);
    if (saved.status != zx::ParameterFileRead::Status::Ok ||
        !(saved.contents.set.sampleLimits == set.sampleLimits))
        std::abort();
    return 0;
}
