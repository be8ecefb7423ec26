// The parameter sets of the older program versions: the INI file with its rules and encodings,
// the "_ExternPara" folder's archives read whole or refused by the file that is wrong, the
// conversion into the sample-limit set, and the imported set kept by the parameter file.

#include <gtest/gtest.h>

#include <QString>
#include <boost/archive/xml_oarchive.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>
#include <functional>
#include <optional>
#include <sstream>

#include "CaseNames.h"
#include "LegacySetFixture.h"
#include "params/GbkText.h"
#include "params/LegacyExternFolder.h"
#include "params/LegacyIniFile.h"
#include "params/LegacySampleLimits.h"
#include "params/ParameterFile.h"
#include "params/TextNumbers.h"

namespace zx {
namespace {

using test::ArchiveText;
using test::LegacySetFiles;
using test::Numbers;
using test::TempFolder;

// ---- numbers in texts -----------------------------------------------------------------------

struct NumberCase {
    // Selects the function under test. Any text that Read does not match falls through to
    // ExactUnsigned.
    const char* reading;
    std::string text;
    std::optional<double> expected;  // nothing: refused
};

// The integer readings are widened to double so that every case compares with one expected type. A
// refused integer stays nullopt.
std::optional<double> Read(const NumberCase& c) {
    const std::string_view reading = c.reading;
    const auto widen = [](auto value) -> std::optional<double> {
        if (!value) return std::nullopt;
        return static_cast<double>(*value);
    };
    if (reading == "leading integer") return LeadingInteger(c.text);
    if (reading == "leading decimal") return LeadingDecimal(c.text);
    if (reading == "exact integer") return widen(ExactInteger(c.text));
    if (reading == "exact decimal") return ExactDecimal(c.text);
    // This is reached for "exact unsigned". With a bound of INT32_MAX, the case "2147483648", one
    // above the bound, is refused.
    return widen(ExactUnsigned(c.text, INT32_MAX));
}

// The text with its signs spelled out, for a case name.
std::string Spelled(const std::string& text) {
    // Empty text is spelled "empty" so that its case still gets a name. Signs, points and blanks
    // become words before NameFromText sees them, so cases such as "-1" and "+3" keep their sign
    // in the name.
    std::string spelled = text.empty() ? "empty" : "";
    for (char c : text) {
        if (c == '-')
            spelled += " minus ";
        else if (c == '+')
            spelled += " plus ";
        else if (c == '.')
            spelled += " point ";
        else if (c == ' ')
            spelled += " blank ";
        else
            spelled += c;
    }
    return spelled;
}

class Numbers_ : public testing::TestWithParam<NumberCase> {};

TEST_P(Numbers_, ReadAsTheStationReadsThem) {
    EXPECT_EQ(Read(GetParam()), GetParam().expected);
}

// The leading readings take digits up to the first other character, clamp to the 32-bit range, and
// read 0 when no number comes first. So "0.5" gives 0 and "99999999999" gives 2147483647. The
// exact readings refuse anything but the number and surrounding blanks, so "12a", "-", "1e3",
// "inf" and "." give nothing. Exact unsigned also refuses any sign, even "+3".
INSTANTIATE_TEST_SUITE_P(
    Texts, Numbers_,
    testing::Values(
        NumberCase{"leading integer", "12abc", 12}, NumberCase{"leading integer", "  -7", -7},
        NumberCase{"leading integer", "0.5", 0}, NumberCase{"leading integer", "abc", 0},
        NumberCase{"leading integer", "99999999999", 2147483647.0},
        NumberCase{"leading integer", "-99999999999", -2147483648.0},
        NumberCase{"leading decimal", "1.25x", 1.25}, NumberCase{"leading decimal", " -0.5", -0.5},
        NumberCase{"leading decimal", "x1", 0}, NumberCase{"exact integer", " 1000 ", 1000},
        NumberCase{"exact integer", "-15", -15}, NumberCase{"exact integer", "12a", std::nullopt},
        NumberCase{"exact integer", "", std::nullopt}, NumberCase{"exact integer", "-", std::nullopt},
        NumberCase{"exact integer", "2147483648", std::nullopt}, NumberCase{"exact decimal", "12.5", 12.5},
        NumberCase{"exact decimal", ".5", 0.5}, NumberCase{"exact decimal", "1e3", std::nullopt},
        NumberCase{"exact decimal", "inf", std::nullopt}, NumberCase{"exact decimal", ".", std::nullopt},
        NumberCase{"exact unsigned", "28000", 28000}, NumberCase{"exact unsigned", "-1", std::nullopt},
        NumberCase{"exact unsigned", "+3", std::nullopt},
        NumberCase{"exact unsigned", "2147483648", std::nullopt}),
    [](const auto& testCase) {
        return test::NameFromText(std::string(testCase.param.reading) + " " + Spelled(testCase.param.text));
    });

// ---- the INI file ---------------------------------------------------------------------------

TEST(LegacyIni, AreasConfigurationMarksAndBandSettings) {
    // XSIZE=20abc reads as 20. The panel's THRESUPPER 40000 and THRESLOWER 5000 come back as 32000
    // and 10000. The sixth value is 1 both for the panel, which has no ENABLE line, and for the
    // key's ENABLE=5.
    const LegacyIniSet set = LegacyIniFromText(
        "[PANEL]\nXORIGN=2\nYORIGN=3\nXSIZE=20abc\nYSIZE=40\nGAIN=96\nTHRESUPPER=40000\nTHRESLOWER=5000\n"
        "[KEY]\nXORIGN=22\nYORIGN=3\nXSIZE=4\nYSIZE=10\nGAIN=80\nENABLE=5\nTHRESUPPER=50000\nTHRESLOWER=100\n"
        "[CONFIG]\nUICOLORMODE=6\nTESTMODE=1\n"
        "[MARK3]\nTYPE=2\nENABLE=1\nX=33\nY=5\n"
        "[EXTERNPARA]\nPERCENTMODE=1\nPERCENTVAL=7.25\nOFFSETMODE=0\nOFFSETUPPER= 30 \n");
    EXPECT_EQ(set.panel, (AreaSetting{2, 3, 20, 40, 96, 1, 32000, 10000}));
    EXPECT_EQ(set.key, (AreaSetting{22, 3, 4, 10, 80, 1, 50000, 100}));  // key thresholds as they are
    EXPECT_EQ(set.UICOLORMODE, 2);
    EXPECT_EQ(set.TESTMODE, 1);
    const MarkSetting& mark = set.marks[3];
    EXPECT_EQ((std::array{mark.TYPE(), mark.ENABLE(), mark.X(), mark.Y()}), (std::array{2, 1, 1, 5}));
    // marks[4] has no section in the text and stays default-constructed.
    EXPECT_EQ(set.marks[4], MarkSetting{});
    // PERCENTVAL stays the text "7.25" rather than a number, and the blanks around OFFSETUPPER's
    // 30 are dropped.
    EXPECT_EQ(set.band, (LegacyBandControls{1, "7.25", 0, "30", "0"}));  // a missing key reads as 0
}

struct ThresholdCase {
    const char* upper;
    const char* lower;
    std::uint16_t expectedUpper;
    std::uint16_t expectedLower;
};

class LegacyIniThresholds : public testing::TestWithParam<ThresholdCase> {};

// Compared as 16-bit values, as the old program kept them.
TEST_P(LegacyIniThresholds, TouchThresholdsAreHeldInsideTheirRange) {
    // Only the two threshold lines are given, so each case isolates how those two values are held
    // in range.
    const LegacyIniSet set = LegacyIniFromText(std::string("[PANEL]\nTHRESUPPER=") + GetParam().upper +
                                               "\nTHRESLOWER=" + GetParam().lower + "\n");
    EXPECT_EQ(set.panel.THRESUPPER, GetParam().expectedUpper);
    EXPECT_EQ(set.panel.THRESLOWER, GetParam().expectedLower);
}

// Each value is first cut to 16 bits, then the upper value is capped at 32000 and the lower raised
// to at least 10000. So 70000 becomes 4464 (70000 - 65536) and 75536 becomes exactly 10000. For
// -1, the 65535 it becomes is capped to 32000 as an upper value but kept as a lower one.
INSTANTIATE_TEST_SUITE_P(Values, LegacyIniThresholds,
                         testing::Values(ThresholdCase{"32001", "9999", 32000, 10000},
                                         ThresholdCase{"32000", "10000", 32000, 10000},
                                         ThresholdCase{"31999", "10001", 31999, 10001},
                                         ThresholdCase{"70000", "75536", 4464, 10000},
                                         ThresholdCase{"-1", "-1", 32000, 65535}),
                         [](const auto& testCase) {
                             return test::NameFromText(std::string("upper ") + testCase.param.upper +
                                                       " lower " + testCase.param.lower);
                         });

// A name for the case and a function that turns the UTF-8 text into one file encoding.
struct EncodingCase {
    const char* name;
    std::function<std::string(const std::string&)> encode;
};

class LegacyIniEncodings : public testing::TestWithParam<EncodingCase> {};

// A set copied from a Windows station imports as it is, whatever the editor there saved.
TEST_P(LegacyIniEncodings, ImportAsTheSameSet) {
    // The text holds what the reader must tolerate: a comment line, lower-case section and key
    // names, a quoted value, Chinese text, and a second [PANEL] section whose XORIGN=9 must not
    // replace the first XORIGN=1.
    const std::string text =
        "; 旧版本参数\n[panel]\nxorign=1\nYORIGN=2\nXSIZE=30\nYSIZE=50\nGAIN=96\nTHRESUPPER=31000\n"
        "THRESLOWER=11000\n[EXTERNPARA]\nPERCENTVAL=百分之十\nOFFSETUPPER=\"25\"\n[PANEL]\nXORIGN=9\n";
    LegacyIniSet expected;
    // The sixth field is 1 although the text has no ENABLE line, as for the panel in the first
    // test.
    expected.panel = {1, 2, 30, 50, 96, 1, 31000, 11000};
    expected.band.PERCENTVAL = "百分之十";
    expected.band.OFFSETUPPER = "25";
    // The expected set is the same for every encoding. The reader must therefore undo the BOM, the
    // CR LF line ends and the GBK or UTF-16 bytes before it parses anything.
    EXPECT_EQ(LegacyIniFromText(GetParam().encode(text)), expected);
}

// Writes the little-endian byte-order mark, then each UTF-16 code unit low byte first. A character
// outside the basic plane arrives as two units from toStdU16String.
std::string Utf16Le(const std::string& utf8) {
    const std::u16string wide = QString::fromStdString(utf8).toStdU16String();
    std::string bytes = "\xFF\xFE";
    for (char16_t c : wide) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

// Only LF is widened to CR LF, so a CR already in the text would stay and gain another.
std::string CrLf(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Files, LegacyIniEncodings,
    testing::Values(
        EncodingCase{"utf8 lf", [](const std::string& text) { return text; }},
        EncodingCase{"utf8 bom crlf", [](const std::string& text) { return "\xEF\xBB\xBF" + CrLf(text); }},
        EncodingCase{"gbk crlf", [](const std::string& text) { return ToGbk(CrLf(text)); }},
        EncodingCase{"utf16 bom crlf", [](const std::string& text) { return Utf16Le(CrLf(text)); }}),
    [](const auto& testCase) { return test::NameFromText(testCase.param.name); });

TEST(LegacyIni, UnreadableFileIsSaid) {
    TempFolder folder;
    // A file that does not exist is reported through problem.
    EXPECT_FALSE(ReadLegacyIni(folder.path() / "none.ini").problem.empty());
    // One byte past kMaxLegacyIniBytes is enough to be refused for size. The message is matched by
    // its size phrase, not compared whole.
    test::WriteBytes(folder.path() / "huge.ini", std::string(kMaxLegacyIniBytes + 1, ' '));
    EXPECT_NE(ReadLegacyIni(folder.path() / "huge.ini").problem.find("文件过大"), std::string::npos);
}

// ---- the "_ExternPara" folder ---------------------------------------------------------------

LegacyExternRead ReadSet(const LegacySetFiles& files, TempFolder& folder) {
    // Writes the fixture's files below the temporary folder, then reads the folder that
    // LegacyExternFolderOf derives from the path Write returns. The caller's folder keeps the
    // files until the caller's scope ends.
    return ReadLegacyExternFolder(LegacyExternFolderOf(files.Write(folder.path())));
}

TEST(LegacyFolder, FolderBesideTheIniFile) {
    // The .ini extension gives way to "_ExternPara", and the space in the stem is kept.
    EXPECT_EQ(LegacyExternFolderOf("/stations/a/panel type.ini"),
              std::filesystem::path("/stations/a/panel type_ExternPara"));
}

TEST(LegacyFolder, ReadsEveryFile) {
    TempFolder folder;
    const LegacySetFiles files;
    const LegacyExternRead read = ReadSet(files, folder);
    // On failure, read.file and read.problem say which file was refused and why.
    ASSERT_TRUE(read.problem.empty()) << read.file << ": " << read.problem;
    const LegacyExternData& d = read.data;
    EXPECT_EQ(d.fileSampleCount, 2);
    ASSERT_EQ(d.samples.shape()[0], 2u);
    EXPECT_EQ(d.samples[1][2][3], 223);
    EXPECT_EQ(d.samples[0][1][0], 110);
    EXPECT_EQ(d.average[2][1], 171);
    EXPECT_EQ(d.upper[2][1], 191);
    EXPECT_EQ(d.lower[0][0], 130);
    EXPECT_EQ(d.sampleTable.rows, 3);
    EXPECT_EQ(d.sampleTable.texts[1][3], "1.25");
    EXPECT_EQ(d.limitTable.rows, 4);
    EXPECT_EQ(d.upperExtern[0], 27000.0);
    EXPECT_EQ(d.lowerExtern[7], 6.0);
}

// The old program kept room for 100 samples: the unused ones are all zero and do not count.
TEST(LegacyFolder, AllZeroSamplesDoNotCount) {
    TempFolder folder;
    LegacySetFiles files;
    // Pads the fixture's two samples with zero ones up to 100. One value set in sample 2 makes
    // that sample count, so samples 0 to 2 remain and the 97 zero samples after them are dropped,
    // while fileSampleCount still reports all 100.
    files.samples.resize(100, std::vector<std::vector<int>>(3, std::vector<int>(4, 0)));
    files.samples[2][1][1] = 5;
    const LegacyExternRead read = ReadSet(files, folder);
    ASSERT_TRUE(read.problem.empty()) << read.problem;
    EXPECT_EQ(read.data.fileSampleCount, 100);
    ASSERT_EQ(read.data.samples.shape()[0], 3u);
    EXPECT_EQ(read.data.samples[2][1][1], 5);
}

// Written by the archive library itself: vectors of integers, decimals and wide strings.
TEST(LegacyFolder, ReadsArchivesAsTheLibraryWritesThem) {
    TempFolder folder;
    LegacySetFiles files;
    // write returns the text only after the archive has been destroyed, because the archive writes
    // its closing tags when it is destroyed.
    const auto write = [](auto&& body) {
        std::ostringstream out;
        {
            boost::archive::xml_oarchive archive(out);
            body(archive);
        }
        return out.str();
    };
    files.replaced["sample_list_Ctl1.xml"] = write([](auto& archive) {
        std::vector<int> size{9, 2};
        // The wide strings of the row come out as narrow texts, and the empty cells are kept.
        std::vector<std::wstring> row{L"123", L"100", L"110", L"0.5", L"", L"", L"", L""};
        archive << boost::serialization::make_nvp("V1", size) << boost::serialization::make_nvp("PLAN", row);
    });
    files.replaced["TestUpperExternPara.xml"] = write([](auto& archive) {
        std::vector<double> values{30000.7, 9999.5, 1, 2, 3, 4, 5, 6};
        archive << boost::serialization::make_nvp("V1", values);
    });
    const LegacyExternRead read = ReadSet(files, folder);
    ASSERT_TRUE(read.problem.empty()) << read.file << ": " << read.problem;
    EXPECT_EQ(read.data.sampleTable.texts,
              (std::vector<std::vector<std::string>>{{"123", "100", "110", "0.5", "", "", "", ""}}));
    // 30000.7 is capped at 28000 and 9999.5 is truncated to 9999. The other six values pass as
    // they are.
    EXPECT_EQ(LegacyExternParameters(read.data.upperExtern),
              (std::array<std::int32_t, 8>{28000, 9999, 1, 2, 3, 4, 5, 6}));
}

// A way to spoil one file of a valid set, the file the reader must blame, and a piece of text its
// message must contain. With the default empty piece, any message matches, so only the file and a
// non-empty message are checked.
struct Damage {
    const char* name;
    const char* file;
    std::function<void(LegacySetFiles&)> damage;
    const char* problem = "";  // part of the message
};

class LegacyFolderDamage : public testing::TestWithParam<Damage> {};

// Nothing of a refused folder is handed on, and the operator learns which file is wrong.
TEST_P(LegacyFolderDamage, RefusesTheFolderNamingTheFile) {
    TempFolder folder;
    LegacySetFiles files;
    GetParam().damage(files);
    const LegacyExternRead read = ReadSet(files, folder);
    EXPECT_EQ(read.file, GetParam().file);
    EXPECT_FALSE(read.problem.empty());
    EXPECT_NE(read.problem.find(GetParam().problem), std::string::npos) << read.problem;
    // A refused folder hands on no samples and an empty table, not the parts read before the bad
    // file.
    EXPECT_EQ(read.data.samples.num_elements(), 0u);
    EXPECT_EQ(read.data.sampleTable, LegacyTable{});
}

// Removes the last line that starts with a tab and <item>, up to and including its line end, so
// the archive holds one value fewer than it announces.
std::string WithoutLastItem(const std::string& text) {
    const std::size_t item = text.rfind("\t<item>");
    return text.substr(0, item) + text.substr(text.find('\n', item) + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LegacyFolderDamage,
    testing::Values(
        Damage{"missing average", "RawDataAvg.xml",
               [](LegacySetFiles& f) { f.missing = {"RawDataAvg.xml"}; }},
        Damage{"line with fewer values than announced", "RawDataUpper.xml",
               [](LegacySetFiles& f) {
                   // ArchiveTexts gives the texts the fixture would write, so a case can edit one
                   // of them and put the result in replaced.
                   f.replaced["RawDataUpper.xml"] = WithoutLastItem(f.ArchiveTexts()["RawDataUpper.xml"]);
               }},
        Damage{"sample line missing", "RawDataArry.xml", [](LegacySetFiles& f) { f.samples[1].pop_back(); }},
        Damage{"value that is no number", "RawDataArry.xml",
               [](LegacySetFiles& f) {
                   std::string text = f.ArchiveTexts()["RawDataArry.xml"];
                   // 16 is the length of "<item>101</item>", so exactly that element is swapped
                   // for one that is no number.
                   text.replace(text.find("<item>101</item>"), 16, "<item>1x1</item>");
                   f.replaced["RawDataArry.xml"] = text;
               }},
        Damage{"dimension beyond the bound", "RawDataFrame.xml",
               [](LegacySetFiles& f) {
                   // The frame archive is reduced to V1 alone, announcing 70000 by 4.
                   f.replaced["RawDataFrame.xml"] = ArchiveText({{"V1", Numbers({70000, 4})}});
               }},
        Damage{"table row missing", "para_list_Ctl1.xml",
               [](LegacySetFiles& f) {
                   // The limit table is written with only its first two rows of texts.
                   f.replaced["para_list_Ctl1.xml"] = ArchiveText(
                       {{"V1", Numbers({9, 4})}, {"PLAN", f.limitTexts[0]}, {"PLAN", f.limitTexts[1]}});
               }},
        Damage{"seven extern parameters", "TestLowerExternPara.xml",
               [](LegacySetFiles& f) { f.lowerExtern.pop_back(); }},
        Damage{"cut short", "sample_list_Ctl3.xml",
               [](LegacySetFiles& f) {
                   const std::string text = f.ArchiveTexts()["sample_list_Ctl3.xml"];
                   // Half of the text stops in the middle of the archive, before its closing tags.
                   f.replaced["sample_list_Ctl3.xml"] = text.substr(0, text.size() / 2);
               }},
        Damage{"not an archive", "sample_list_Ctl2.xml",
               [](LegacySetFiles& f) { f.replaced["sample_list_Ctl2.xml"] = "V1=1,2,3\n"; }},
        // The archive library compares a closing tag with the name it expects by reading that
        // name as far as the tag is long: these are refused before the library reads them.
        Damage{"closing tag longer than its element", "RawDataUpper.xml",
               [](LegacySetFiles& f) {
                   std::string text = f.ArchiveTexts()["RawDataUpper.xml"];
                   // 7 is the length of "</item>". The longer closing name still begins with
                   // "item", which is why it must be caught before the library sees it.
                   f.replaced["RawDataUpper.xml"] = text.replace(text.find("</item>"), 7, "</itemion>");
               },
               "第 7 行：结束标记 </itemion> 与开始标记 <item> 不符"},
        Damage{"text in a tag of another name", "sample_list_Ctl1.xml",
               [](LegacySetFiles& f) {
                   std::string text = f.ArchiveTexts()["sample_list_Ctl1.xml"];
                   f.replaced["sample_list_Ctl1.xml"] =
                       text.replace(text.find("<item>0.5</item>"), 16, "<itemion>0.5</itemion>");
               },
               "元素 PLAN 中应为 <item>，而不是 <itemion>"},
        Damage{"item version in an archive without it", "TestUpperExternPara.xml",
               [](LegacySetFiles& f) {
                   std::string text = f.ArchiveTexts()["TestUpperExternPara.xml"];
                   f.replaced["TestUpperExternPara.xml"] =
                       text.replace(text.find("version=\"14\""), 12, "version=\"3\"");
               },
               "第 6 行：元素 V1 中应为 <item>，而不是 <item_version>"}),
    [](const auto& testCase) { return test::NameFromText(testCase.param.name); });

// ---- into the sample-limit set --------------------------------------------------------------

LegacyExternData ReadData(const LegacySetFiles& files) {
    // The folder is removed when ReadData returns, while the data goes back by value. EXPECT is
    // used rather than ASSERT because ASSERT only works in a function that returns void.
    TempFolder folder;
    LegacyExternRead read = ReadSet(files, folder);
    EXPECT_TRUE(read.problem.empty()) << read.file << ": " << read.problem;
    return read.data;
}

TEST(LegacySampleLimits, TablesBecomeTheSampleAndParameterLists) {
    LegacySetFiles files;
    // The text "0.5" sits in an integer column and comes out as 0 at index 3 of sampleList row 1.
    files.sampleTexts[0][2] = "0.5";  // column 3, an integer column
    files.rowChecks = {0, 0, 7};      // row 2: neither on nor off
    const LegacyExternData data = ReadData(files);
    SampleLimitSet set;
    // Sized beforehand so that row 2 holds the check that a row with the value 7, neither on nor
    // off, must keep.
    set.sampleList.resize(boost::extents[3][9]);
    set.sampleList[2][0] = 1;  // the check row 2 had
    set.limitMode = kLimitModeOffset;
    TakeLegacySampleLimits(data, set);

    ASSERT_EQ(set.sampleList.shape()[0], 3u);
    const auto row = [&](const ParameterMatrix& m, std::size_t r) {
        return std::vector<std::int32_t>(m[r].begin(), m[r].end());
    };
    EXPECT_EQ(row(set.sampleList, 0), std::vector<std::int32_t>(9, 0));
    // Rows 1 and 2 come from the first and second text rows. "0.5" in a decimal column becomes 500
    // and "1.25" becomes 1250, and each empty cell becomes -1.
    EXPECT_EQ(row(set.sampleList, 1), (std::vector<std::int32_t>{0, 123, 100, 0, 500, -1, -1, -1, -1}));
    EXPECT_EQ(row(set.sampleList, 2), (std::vector<std::int32_t>{1, 223, 200, 210, 1250, -1, -1, -1, -1}));
    ASSERT_EQ(set.parameterList.shape()[0], 3u);
    ASSERT_EQ(set.parameterList.shape()[1], 8u);
    EXPECT_EQ(row(set.parameterList, 0), (std::vector<std::int32_t>{243, 120, 180, 2500, -1, -1, -1, -1}));
    EXPECT_EQ(row(set.parameterList, 2), (std::vector<std::int32_t>{153, 130, 141, 750, -1, -1, -1, -1}));
    EXPECT_EQ(set.samples, data.samples);
    EXPECT_EQ(set.upper, data.upper);
    EXPECT_EQ(set.limitMode, kLimitModeOffset);  // the band settings are not the folder's
}

TEST(LegacySampleLimits, HeaderChecksOnOffOrUnchanged) {
    LegacyTable table;
    // Traced against the expected result, header check i lands in checks[i + 1]: 1 clears it, 0
    // sets it, and 2 leaves checks[5] as it was. checks[0] and the last three entries are not
    // touched.
    table.headerChecks = {1, 0, 1, 0, 2};
    TableHeaderChecks checks{false, true, false, true, true, true, false, false, false};
    TakeLegacyHeaderChecks(table, checks);
    EXPECT_EQ(checks, (TableHeaderChecks{false, false, true, false, true, true, false, false, false}));
}

struct ExternCase {
    double first;
    double second;
    std::int32_t expectedFirst;
    std::int32_t expectedSecond;
};

class LegacyExtern : public testing::TestWithParam<ExternCase> {};

TEST_P(LegacyExtern, TruncatedAndCapped) {
    // The third and fourth of the eight values show truncation toward zero for either sign: -2.9
    // gives -2 and 3.9 gives 3.
    const auto values = LegacyExternParameters({GetParam().first, GetParam().second, -2.9, 3.9, 0, 0, 0, 0});
    EXPECT_EQ(values[0], GetParam().expectedFirst);
    EXPECT_EQ(values[1], GetParam().expectedSecond);
    EXPECT_EQ(values[2], -2);
    EXPECT_EQ(values[3], 3);
}

// After truncation, the first value is capped at 28000 and the second at 10000. So 30000.7 and
// 10000.5 give 28000 and 10000, while 27999.9 and 9999.9 give 27999 and 9999.
INSTANTIATE_TEST_SUITE_P(Values, LegacyExtern,
                         testing::Values(ExternCase{30000.7, 10000.5, 28000, 10000},
                                         ExternCase{27999.9, 9999.9, 27999, 9999},
                                         ExternCase{28000, 0.5, 28000, 0}),
                         [](const auto& testCase) {
                             // The values times ten, taken as integers, name the cases without a
                             // decimal point: 30000.7 and 10000.5 give 300007 and 100005.
                             return test::NameFromText(
                                 std::to_string(static_cast<int>(testCase.param.first * 10)) + " " +
                                 std::to_string(static_cast<int>(testCase.param.second * 10)));
                         });

// The imported set is the station's from then on: the parameter file keeps every value of it.
TEST(LegacySampleLimits, ImportedSetSurvivesTheParameterFile) {
    ParameterSet saved;
    // The default fixture's set goes into an otherwise default ParameterSet. It is written out as
    // text, read back, and must compare equal in every field.
    TakeLegacySampleLimits(ReadData(LegacySetFiles{}), saved.sampleLimits);
    TempFolder folder;
    test::WriteBytes(folder.path() / "panel.xml", ParameterFileText(saved));
    const ParameterFileRead read = ReadParameterFile(folder.path() / "panel.xml");
    ASSERT_EQ(read.status, ParameterFileRead::Status::Ok) << read.problem;
    EXPECT_EQ(read.contents.set.sampleLimits, saved.sampleLimits);
}

}  // namespace
}  // namespace zx
