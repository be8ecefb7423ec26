/*
 * Reads every archive of an old program's extern folder into one LegacyExternData, one file at a
 * time, through ReadLegacyArchive. Each file's body first reads a V1 element of sizes and checks
 * each size against kMaxLegacyDimension. It then reads PLAN elements row by row; the tables
 * instead read texts and checks, and the extern files read eight decimals. The first file that
 * fails stops the reading and is named, and everything read so far is cleared. The caller
 * therefore gets either the whole folder or none of it.
 */
#include "params/LegacyExternFolder.h"

#include "params/LegacyArchive.h"

namespace zx {

namespace {

// lowest is 0 for frame sizes and 1 for table sizes, because a table counts its header row and
// column.
void CheckDimension(const LegacyElements& in, const char* what, std::int64_t value, std::int64_t lowest) {
    if (value < lowest || value > kMaxLegacyDimension)
        throw LegacyContentProblem(in.Where() + " 的" + what + " " + std::to_string(value) + " 超出范围（" +
                                   std::to_string(lowest) + "–" + std::to_string(kMaxLegacyDimension) + "）");
}

// Y count × X count values: the rows read element by element, growing with what the file holds.
ParameterMatrix ReadMatrix(LegacyElements& in, std::int64_t yCount, std::int64_t xCount) {
    // Rows are appended as they arrive, so memory grows with the values the file holds, not with
    // the announced size.
    std::vector<std::int32_t> values;
    for (std::int64_t y = 0; y < yCount; ++y) {
        const std::vector<std::int32_t> row = in.Integers("PLAN", xCount);
        values.insert(values.end(), row.begin(), row.end());
    }
    // The matrix is built only after every row has been read. A file announcing 65535 × 65535 but
    // holding fewer rows throws in Integers first and allocates nothing this large.
    ParameterMatrix matrix(boost::extents[yCount][xCount]);
    std::copy(values.begin(), values.end(), matrix.data());
    return matrix;
}

void ReadFrameFile(LegacyElements& in, ParameterMatrix& matrix) {
    // size[0] is the Y count and size[1] the X count.
    const std::vector<std::int32_t> size = in.Integers("V1", 2);
    CheckDimension(in, "Y 数", size[0], 0);
    CheckDimension(in, "X 数", size[1], 0);
    matrix = ReadMatrix(in, size[0], size[1]);
}

void ReadSamplesFile(LegacyElements& in, LegacyExternData& data) {
    const std::vector<std::int32_t> size = in.Integers("V1", 3);
    CheckDimension(in, "Y 数", size[0], 0);
    CheckDimension(in, "X 数", size[1], 0);
    CheckDimension(in, "样本数", size[2], 0);
    const std::int64_t yCount = size[0];
    const std::int64_t xCount = size[1];
    const std::int64_t count = size[2];
    std::vector<std::int32_t> values;
    // Only the number of zero-sum samples matters: the kept frames are taken from the front of the
    // values.
    std::int64_t zeroSamples = 0;
    for (std::int64_t s = 0; s < count; ++s) {
        std::int64_t sum = 0;
        for (std::int64_t y = 0; y < yCount; ++y) {
            const std::vector<std::int32_t> row = in.Integers("PLAN", xCount);
            for (std::int32_t v : row) sum += v;
            values.insert(values.end(), row.begin(), row.end());
        }
        if (sum == 0) ++zeroSamples;
    }
    // For example, 5 samples of which 2 add up to 0 keep the first 3 frames, wherever the zero
    // samples were.
    const std::int64_t kept = count - zeroSamples;
    data.fileSampleCount = size[2];
    data.samples.resize(boost::extents[kept][yCount][xCount]);
    // Copies only the first kept × Y × X values; the values past them are dropped.
    std::copy(values.begin(), values.begin() + kept * yCount * xCount, data.samples.data());
}

void ReadTableTexts(LegacyElements& in, LegacyTable& table) {
    const std::vector<std::int32_t> size = in.Integers("V1", 2);
    // Both sizes must be at least 1, since the header row and column are counted in them.
    CheckDimension(in, "列数", size[0], 1);
    CheckDimension(in, "行数", size[1], 1);
    table.columns = size[0];
    table.rows = size[1];
    table.texts.clear();
    // Starts at 1 to skip the header row. With columns 3 and rows 4 it reads three PLAN elements
    // of two texts each.
    for (std::int32_t r = 1; r < table.rows; ++r) table.texts.push_back(in.Texts("PLAN", table.columns - 1));
}

std::vector<std::int32_t> ReadChecks(LegacyElements& in) {
    // Any count the element announces, up to 65535 values.
    return in.Integers("V1", LegacyElements::kAnyValues, kMaxLegacyDimension);
}

std::array<double, 8> ReadExtern(LegacyElements& in) {
    const std::vector<double> values = in.Decimals("V1", 8);
    // values holds exactly eight here, because Decimals refuses any other count.
    std::array<double, 8> result{};
    std::copy(values.begin(), values.end(), result.begin());
    return result;
}

}  // namespace

std::filesystem::path LegacyExternFolderOf(const std::filesystem::path& iniFile) {
    // For example, /data/PanelA.ini gives /data/PanelA_ExternPara; stem drops only the last
    // extension.
    return iniFile.parent_path() / (iniFile.stem().string() + kLegacyFolderSuffix);
}

LegacyExternRead ReadLegacyExternFolder(const std::filesystem::path& folder) {
    LegacyExternRead read;
    LegacyExternData& data = read.data;
    std::vector<std::int32_t> ignored;
    // Each body fills its own part of data, so the order decides only which failing file is named
    // first.
    const std::pair<const char*, std::function<void(LegacyElements&)>> files[] = {
        {"RawDataArry.xml", [&](LegacyElements& in) { ReadSamplesFile(in, data); }},
        {"RawDataFrame.xml", [&](LegacyElements& in) { ReadFrameFile(in, data.frame); }},
        {"RawDataAvg.xml", [&](LegacyElements& in) { ReadFrameFile(in, data.average); }},
        {"RawDataUpper.xml", [&](LegacyElements& in) { ReadFrameFile(in, data.upper); }},
        {"RawDataLower.xml", [&](LegacyElements& in) { ReadFrameFile(in, data.lower); }},
        {"sample_list_Ctl1.xml", [&](LegacyElements& in) { ReadTableTexts(in, data.sampleTable); }},
        {"sample_list_Ctl2.xml", [&](LegacyElements& in) { data.sampleTable.headerChecks = ReadChecks(in); }},
        {"sample_list_Ctl3.xml", [&](LegacyElements& in) { data.sampleTable.rowChecks = ReadChecks(in); }},
        {"para_list_Ctl1.xml", [&](LegacyElements& in) { ReadTableTexts(in, data.limitTable); }},
        {"para_list_Ctl2.xml", [&](LegacyElements& in) { data.limitTable.headerChecks = ReadChecks(in); }},
        {"para_list_Ctl3.xml", [&](LegacyElements& in) { data.limitTable.rowChecks = ReadChecks(in); }},
        {"TestUpperExternPara.xml", [&](LegacyElements& in) { data.upperExtern = ReadExtern(in); }},
        {"TestLowerExternPara.xml", [&](LegacyElements& in) { data.lowerExtern = ReadExtern(in); }},
    };
    for (const auto& [name, body] : files) {
        // Each file is read whole before the next one; an empty problem means it was read.
        read.problem = ReadLegacyArchive(folder / name, kMaxLegacyArchiveBytes, body);
        if (!read.problem.empty()) {
            read.file = name;
            // Clears what the earlier files filled, so a refused folder leaves no partial data.
            read.data = {};
            return read;
        }
    }
    return read;
}

}  // namespace zx
