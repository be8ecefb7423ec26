#pragma once
// The "_ExternPara" folder of an old parameter set: beside the INI file, named after it (the
// file name without its extension, then "_ExternPara"). It holds the sample-limit data of the
// old program in small XML archives:
//
//   RawDataArry.xml          V1 {Y, X, samples}, then samples × Y elements PLAN of X values:
//                            the sampled frames, sample by sample, line by line
//   RawDataFrame.xml         V1 {Y, X}, then Y elements PLAN of X values: one frame (unused)
//   RawDataAvg.xml, RawDataUpper.xml, RawDataLower.xml
//                            the same shape: per-node average, upper and lower limit
//   sample_list_Ctl1.xml     V1 {columns, rows}, then rows − 1 elements PLAN of columns − 1
//                            texts: the sample table's cells below and right of its headers
//   sample_list_Ctl2.xml     V1: the header check of each column (1 on, 0 off, else unchanged)
//   sample_list_Ctl3.xml     V1: the check of each row, by the same rule
//   para_list_Ctl1/2/3.xml   the same for the limit summary table (its checks are not used)
//   TestUpperExternPara.xml, TestLowerExternPara.xml
//                            V1: eight decimal numbers each, the grid's extern parameters
//
// The folder is read whole before any of it is used: a file that is missing, unreadable or
// malformed, or an element with another number of values than announced, refuses the folder
// and names the file. Every size is bounded before anything is allocated for it.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "params/SampleLimitSet.h"

namespace zx {

// A table control as the old program saved it.
struct LegacyTable {
    std::int32_t columns = 0;  // header column included
    std::int32_t rows = 0;     // header row included
    // rows − 1 rows of columns − 1 texts: the texts of cells (r + 1, c + 1), UTF-8.
    std::vector<std::vector<std::string>> texts;
    std::vector<std::int32_t> headerChecks;  // per column
    std::vector<std::int32_t> rowChecks;     // per row

    friend bool operator==(const LegacyTable&, const LegacyTable&) = default;
};

struct LegacyExternData {
    std::int32_t fileSampleCount = 0;  // as RawDataArry.xml announces it
    // The first n sampled frames, [sample][y][x], where n is the file's sample count less the
    // number of samples whose values add up to 0 (unused rows of the old program's store).
    SampleFrames samples;
    ParameterMatrix frame;  // [y][x]
    ParameterMatrix average;
    ParameterMatrix upper;
    ParameterMatrix lower;
    LegacyTable sampleTable;
    LegacyTable limitTable;
    std::array<double, 8> upperExtern{};
    std::array<double, 8> lowerExtern{};
};

struct LegacyExternRead {
    std::string file;     // the file that refused the folder (its name), empty when all were read
    std::string problem;  // what is wrong with it, for the operator (UTF-8)
    LegacyExternData data;
};

inline constexpr const char* kLegacyFolderSuffix = "_ExternPara";
// The largest dimension a file may announce, and the largest file.
inline constexpr std::int64_t kMaxLegacyDimension = 65535;
inline constexpr std::uintmax_t kMaxLegacyArchiveBytes = 256u * 1024u * 1024u;

// The folder that belongs to an INI file: same directory, its name without the extension
// followed by "_ExternPara".
std::filesystem::path LegacyExternFolderOf(const std::filesystem::path& iniFile);

LegacyExternRead ReadLegacyExternFolder(const std::filesystem::path& folder);

}  // namespace zx
