#pragma once
// A parameter set of the old program written as files: the INI text and the "_ExternPara"
// folder's archives in the shape the old program's archive library writes them. The defaults
// make a small, complete, valid set for the simulated 32 × 52 panel; a test changes what it
// needs before writing.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "params/FileTestSupport.h"

namespace zx::test {

// One element of an archive: its name and its item texts as they stand in the file.
struct ArchiveElement {
    std::string name;
    std::vector<std::string> items;
};

// The archive's text; the first element carries the class attributes, as the library writes.
inline std::string ArchiveText(const std::vector<ArchiveElement>& elements) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<!DOCTYPE boost_serialization>\n"
        "<boost_serialization signature=\"serialization::archive\" version=\"14\">\n";
    bool first = true;
    for (const ArchiveElement& e : elements) {
        text += "<" + e.name + (first ? " class_id=\"0\" tracking_level=\"0\" version=\"0\">\n" : ">\n");
        first = false;
        text += "\t<count>" + std::to_string(e.items.size()) + "</count>\n\t<item_version>0</item_version>\n";
        for (const std::string& item : e.items) text += "\t<item>" + item + "</item>\n";
        text += "</" + e.name + ">\n";
    }
    return text + "</boost_serialization>\n\n";
}

inline std::vector<std::string> Numbers(const std::vector<long long>& values) {
    std::vector<std::string> items;
    for (long long v : values) items.push_back(std::to_string(v));
    return items;
}

// V1 {Y, X} and Y lines of X values, each value(y, x).
template <class Value>
std::vector<ArchiveElement> FrameElements(int yCount, int xCount, Value value) {
    std::vector<ArchiveElement> elements{{"V1", Numbers({yCount, xCount})}};
    for (int y = 0; y < yCount; ++y) {
        std::vector<long long> line;
        for (int x = 0; x < xCount; ++x) line.push_back(value(y, x));
        elements.push_back({"PLAN", Numbers(line)});
    }
    return elements;
}

struct LegacySetFiles {
    int yCount = 3;
    int xCount = 4;
    // The sampled frames [sample][y][x], as many as the file announces (zero samples included).
    std::vector<std::vector<std::vector<int>>> samples = {
        {{100, 101, 102, 103}, {110, 111, 112, 113}, {120, 121, 122, 123}},
        {{200, 201, 202, 203}, {210, 211, 212, 213}, {220, 221, 222, 223}},
    };
    int averageBase = 150;  // average(y, x) = base + 10y + x; upper +20, lower −20
    // Texts of the sample table's cells (row 1 up, column 1 up), header and number columns aside.
    std::vector<std::vector<std::string>> sampleTexts = {
        {"123", "100", "110", "0.5", "", "", "", ""},
        {"223", "200", "210", "1.25", "", "", "", ""},
    };
    std::vector<long long> headerChecks = {0, 0, 0, 1, 1, 0, 0, 0, 0};
    std::vector<long long> rowChecks = {0, 1, 1};
    std::vector<std::vector<std::string>> limitTexts = {
        {"243", "120", "180", "2.5", "", "", "", ""},
        {"173", "150", "161", "0.5", "", "", "", ""},
        {"153", "130", "141", "0.75", "", "", "", ""},
    };
    std::vector<std::string> upperExtern = {"27000", "9000", "3", "4", "5", "6", "7", "8"};
    std::vector<std::string> lowerExtern = {"11000", "1000", "1", "2", "3", "4", "5", "6"};
    // Files written instead of the generated ones (name → text), e.g. a damaged archive.
    std::map<std::string, std::string> replaced;
    std::vector<std::string> missing;  // files not written

    std::string ini =
        "[PANEL]\r\nXORIGN=0\r\nYORIGN=0\r\nXSIZE=4\r\nYSIZE=3\r\nGAIN=96\r\nTHRESUPPER=33000\r\n"
        "THRESLOWER=9000\r\n[KEY]\r\nXORIGN=0\r\nYORIGN=0\r\nXSIZE=0\r\nYSIZE=0\r\nGAIN=0\r\nENABLE=0\r\n"
        "THRESUPPER=0\r\nTHRESLOWER=0\r\n[CONFIG]\r\nUICOLORMODE=2\r\nTESTMODE=1\r\n"
        "[EXTERNPARA]\r\nPERCENTMODE=0\r\nPERCENTVAL=12.5\r\nOFFSETMODE=1\r\nOFFSETUPPER=30\r\nOFFSETLOWR="
        "25\r\n";

    std::map<std::string, std::string> ArchiveTexts() const {
        const auto frame = [&](int delta) {
            return ArchiveText(FrameElements(yCount, xCount,
                                             [&](int y, int x) { return averageBase + 10 * y + x + delta; }));
        };
        std::vector<ArchiveElement> raw{
            {"V1", Numbers({yCount, xCount, static_cast<long long>(samples.size())})}};
        for (const auto& sample : samples)
            for (const auto& line : sample) raw.push_back({"PLAN", Numbers({line.begin(), line.end()})});
        const auto table = [](const std::vector<std::vector<std::string>>& texts) {
            std::vector<ArchiveElement> elements{
                {"V1", Numbers({9, static_cast<long long>(texts.size() + 1)})}};
            for (const auto& row : texts) elements.push_back({"PLAN", row});
            return ArchiveText(elements);
        };
        std::map<std::string, std::string> files{
            {"RawDataArry.xml", ArchiveText(raw)},
            {"RawDataFrame.xml", frame(0)},
            {"RawDataAvg.xml", frame(0)},
            {"RawDataUpper.xml", frame(20)},
            {"RawDataLower.xml", frame(-20)},
            {"sample_list_Ctl1.xml", table(sampleTexts)},
            {"sample_list_Ctl2.xml", ArchiveText({{"V1", Numbers(headerChecks)}})},
            {"sample_list_Ctl3.xml", ArchiveText({{"V1", Numbers(rowChecks)}})},
            {"para_list_Ctl1.xml", table(limitTexts)},
            {"para_list_Ctl2.xml", ArchiveText({{"V1", Numbers({0, 0, 0, 0, 0, 0, 0, 0, 0})}})},
            {"para_list_Ctl3.xml", ArchiveText({{"V1", Numbers({0, 0, 0, 0})}})},
            {"TestUpperExternPara.xml", ArchiveText({{"V1", upperExtern}})},
            {"TestLowerExternPara.xml", ArchiveText({{"V1", lowerExtern}})},
        };
        for (const auto& [name, text] : replaced) files[name] = text;
        for (const std::string& name : missing) files.erase(name);
        return files;
    }

    // Writes `<folder>/<name>.ini` and `<folder>/<name>_ExternPara/`; the INI file's path.
    std::filesystem::path Write(const std::filesystem::path& folder,
                                const std::string& name = "panel") const {
        const std::filesystem::path extern_ = folder / (name + "_ExternPara");
        std::filesystem::create_directories(extern_);
        WriteBytes(folder / (name + ".ini"), ini);
        for (const auto& [file, text] : ArchiveTexts()) WriteBytes(extern_ / file, text);
        return folder / (name + ".ini");
    }
};

}  // namespace zx::test
