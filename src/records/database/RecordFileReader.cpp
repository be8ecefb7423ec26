/*
 * Reads a whole record file as bytes, cuts it into lines, and files each line under the last label
 * line seen. A line of dashes closes a record, which is built from the first line of each section;
 * the file name and the modification time fill in a missing verdict and time. Labels are compared
 * as raw bytes, so the file is never decoded as a whole: only the values taken are converted with
 * ScannedTextAsUtf8. RecordFilesIn lists the files that a caller then passes to ReadRecordFile one
 * by one.
 */
#include "records/database/RecordFileReader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>

#include "records/RecordBytes.h"

namespace zx {

namespace {

const std::string kDashes(88, '-');

// The section labels as they stand in the file (GBK).
struct Labels {
    // Each label is converted once to the file's encoding, so lines can be compared with it byte
    // for byte.
    std::string counter = ToRecordBytes("[测试计数序列]");
    std::string model = ToRecordBytes("[测试产品型号]");
    std::string scanner = ToRecordBytes("[扫描枪数据]");
    std::string result = ToRecordBytes("[测试结果]");
    std::string summary = ToRecordBytes("[测试简报]");
    std::string rawData = ToRecordBytes("[测试原始采样数据]");
    std::string time = ToRecordBytes("[测试时间]");
    std::string info = ToRecordBytes("[自定义信息]");
    bool IsLabel(const std::string& line) const {
        return line == counter || line == model || line == scanner || line == result || line == summary ||
               line == rawData || line == time || line == info;
    }
};

// Splits on LF and drops trailing CRs. Empty lines are kept; a last line without LF is kept only
// when it is not empty.
std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (const char c : bytes) {
        if (c == '\n') {
            while (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// The multibyte literals of the pattern must match the text exactly. The time counts as read only
// when all six numbers were read.
bool ParseTime(const std::string& utf8, LocalTime& t) {
    return std::sscanf(utf8.c_str(), "%d年%d月%d日 %d时%d分%d秒", &t.year, &t.month, &t.day, &t.hour, &t.minute,
                       &t.second) == 6;
}

LocalTime ModificationTime(const std::filesystem::path& file) {
    struct stat info {};
    // A file that cannot be stat'ed gives 0 seconds, which is the epoch in local time.
    const std::time_t seconds = ::stat(file.c_str(), &info) == 0 ? info.st_mtime : 0;
    std::tm tm{};
    localtime_r(&seconds, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// One X line per text line, its Y lines separated by ",", the last followed by " ".
void ParseRawData(const std::vector<std::string>& lines, RecordRow& row) {
    std::vector<std::vector<std::int32_t>> xLines;
    for (const std::string& line : lines) {
        std::vector<std::int32_t> values;
        std::stringstream items(line);
        std::string item;
        while (std::getline(items, item, ',')) {
            // Spaces are removed, so an item left empty reads as 0, as does text that strtol
            // cannot read.
            item.erase(std::remove(item.begin(), item.end(), ' '), item.end());
            values.push_back(item.empty() ? 0 : static_cast<std::int32_t>(std::strtol(item.c_str(), nullptr, 10)));
        }
        xLines.push_back(std::move(values));
    }
    if (xLines.empty()) return;
    const std::size_t yCount = xLines.front().size();
    // Lines of different lengths leave the row without readings rather than with a misaligned
    // frame.
    if (std::any_of(xLines.begin(), xLines.end(), [yCount](const auto& v) { return v.size() != yCount; })) return;
    row.xCount = static_cast<std::int32_t>(xLines.size());
    row.yCount = static_cast<std::int32_t>(yCount);
    row.readings.assign(static_cast<std::size_t>(row.xCount) * yCount, 0);
    for (std::size_t x = 0; x < xLines.size(); ++x)
        for (std::size_t y = 0; y < yCount; ++y) row.readings[y * xLines.size() + x] = xLines[x][y];
}

std::string VerdictInName(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    const std::string pass = "结果PASS";
    const std::string fail = "结果FAIL";
    // PASS is checked first, so a name holding both markers counts as a pass; a name with neither
    // gives an empty verdict.
    if (name.find(pass) != std::string::npos) return "PASS";
    if (name.find(fail) != std::string::npos) return "FAIL";
    return "";
}

}  // namespace

RecordFileContents ReadRecordFile(const std::filesystem::path& file, const std::string& station) {
    RecordFileContents contents;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        contents.problem = "cannot be read";
        return contents;
    }
    std::ostringstream buffer;
    // Read in binary mode, so CRs stay in the text; Lines removes them.
    buffer << in.rdbuf();
    const Labels labels;
    std::map<std::string, std::vector<std::string>> sections;
    std::string current;
    bool anyLabel = false;
    for (const std::string& line : Lines(buffer.str())) {
        if (line == kDashes) {
            // A dash line with no section before it starts no record; this covers the file's first
            // line and two dash lines in a row.
            if (sections.empty()) continue;
            RecordRow row;
            row.station = station;
            const auto value = [&sections](const std::string& label) {
                const auto found = sections.find(label);
                // Only the first line of a section is its value; a label with no lines yields an
                // empty string.
                return found == sections.end() || found->second.empty() ? std::string()
                                                                        : ScannedTextAsUtf8(found->second.front());
            };
            const std::string counter = value(labels.counter);
            // A missing counter gives -1; text that strtoll cannot read gives 0.
            row.counter = counter.empty() ? -1 : std::strtoll(counter.c_str(), nullptr, 10);
            row.model = value(labels.model);
            row.scanner = value(labels.scanner);
            row.verdict = value(labels.result);
            if (row.verdict.empty()) row.verdict = VerdictInName(file);
            LocalTime time;
            if (!ParseTime(value(labels.time), time)) time = ModificationTime(file);
            row.localTime = FormatLocalTime(time);
            row.recordedAt = EpochSeconds(time);
            // The raw-data section is read whole, each of its lines being one X line.
            if (sections.count(labels.rawData)) ParseRawData(sections[labels.rawData], row);
            contents.rows.push_back(std::move(row));
            // Cleared so that the next record starts with no sections. Lines after the last dash
            // line never make a record.
            sections.clear();
            current.clear();
            continue;
        }
        if (labels.IsLabel(line)) {
            anyLabel = true;
            current = line;
            // An empty entry is made so that a label with no lines still counts as present.
            sections[current];
            continue;
        }
        // Lines before the first label and empty lines are skipped.
        if (!current.empty() && !line.empty()) sections[current].push_back(line);
    }
    if (!anyLabel || contents.rows.empty()) {
        // A file with no complete record yields no rows and a problem text.
        contents.rows.clear();
        contents.problem = "not a test record file (no record sections ending in a line of dashes)";
    }
    return contents;
}

std::vector<std::filesystem::path> RecordFilesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // The error_code overloads end the walk at the first error and keep what was found so far; a
    // missing folder gives an empty list.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".csv") files.push_back(it->path());
    // Sorted by whole path, so the files come in path order, folder by folder.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace zx
