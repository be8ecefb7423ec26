// The parameter file as stations exchange it: a hand-written file in the stations' format loads
// (with or without the class attributes, with Windows line ends), a saved file is that text to
// the byte, every value survives a round trip, the version rule, the mark and configuration
// rules, and damaged or hostile files are refused with a message that says what is wrong.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "CaseNames.h"
#include "params/FileReplace.h"
#include "params/ParameterFile.h"

namespace zx {
// A set shows as the file it makes, so a difference reads as a difference of two files.
void PrintTo(const ParameterSet& set, std::ostream* os) {
    *os << "\n" << ParameterFileText(set);
}
}  // namespace zx

namespace zx::test {
namespace {

// A case is printed by its own name.
template <class Case>
requires requires(const Case& c) {
    c.name;
}
// Found by gtest through argument lookup, so a failing case shows its name.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

namespace fs = std::filesystem;

// Reads the file as raw bytes, so line ends and the trailing empty line are compared as they
// stand.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stations' hand-written file; every variant and damage case starts from this text.
std::string Fixture() {
    return ReadText(fs::path(ZX_PARAMS_TEST_DATA) / "panel-type-a.xml");
}

// Fills the matrix in storage order, row by row, so values holds rows × columns numbers: Matrix(2,
// 3, {1, 2, 3, 4, 5, 6}) has 4, 5, 6 as its second row.
ParameterMatrix Matrix(std::size_t rows, std::size_t columns, std::initializer_list<std::int32_t> values) {
    ParameterMatrix m(boost::extents[rows][columns]);
    std::copy(values.begin(), values.end(), m.data());
    return m;
}

// What the fixture holds, written down independently of the reader.
ParameterSet FixtureSet() {
    // The expected result of reading the fixture, built without the reader so a reader fault
    // cannot hide behind its own output.
    ParameterSet set;
    set.panel = {2, 3, 20, 40, 96, 1, 28000, 19000};
    set.key = {24, 3, 4, 8, 80, 1, 30000, 20000};
    set.configuration.value = 0x06;  // UICOLORMODE 2, TESTMODE 1
    set.marks[0].Set(1, 1, 5, 7);
    set.marks[1].Set(2, 1, 6, 8);
    set.marks[2].Set(2, 0, 31, 63);
    set.testMode = 7;
    set.screenLimits = {3, 1, 30000, 1, 20000, 1, 5000, 1, 402, 1, 4000, 1};
    set.adjacentPercent = Matrix(2, 3, {1000, 1100, 1200, 1300, 1400, 1500});
    SampleLimitSet& s = set.sampleLimits;
    // Two samples of 2 rows × 3 columns, filled sample by sample from frames.
    s.samples.resize(boost::extents[2][2][3]);
    const std::int32_t frames[] = {25000, 25100, 25200, 25300, 25400, 25500,
                                   26000, 26100, 26200, 26300, 26400, 26500};
    std::copy(std::begin(frames), std::end(frames), s.samples.data());
    s.average = Matrix(2, 3, {25500, 25600, 25700, 25800, 25900, 26000});
    s.upper = Matrix(2, 3, {28050, 28160, 28270, 28380, 28490, 28600});
    s.lower = Matrix(2, 3, {22950, 23040, 23130, 23220, 23310, 23400});
    s.sampleList = Matrix(3, 9, {0,  0,  0,  0,  0, 0,     0,     0,     0,   1,  25500, 25000, 25250, 144,
                                 -1, -1, -1, -1, 1, 26500, 26000, 26250, 144, -1, -1,    -1,    -1});
    s.parameterList =
        Matrix(3, 8, {28600, 28050, 28325, 181, -1,    -1,    -1,    -1,  26000, 25500, 25750, 171,
                      -1,    -1,    -1,    -1,  23400, 22950, 23175, 149, -1,    -1,    -1,    -1});
    s.limitMode = 1;
    s.percent = 1500;
    s.upperOffset = 2500;
    s.lowerOffset = 1800;
    return set;
}

class ParameterFileTest : public ::testing::Test {
  protected:
    // Binary mode keeps a case's \r\n and byte order mark exactly as the text has them.
    fs::path Write(const std::string& name, const std::string& text) {
        const fs::path path = fs::path(folder_.path().toStdString()) / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Every Load overwrites the same file.xml in the test's temporary folder.
    ParameterFileRead Load(const std::string& text) { return ReadParameterFile(Write("file.xml", text)); }

    // Removed with its files when the test ends.
    QTemporaryDir folder_;
};

TEST_F(ParameterFileTest, SavedFileIsTheStationsTextToTheByte) {
    // The writer must reproduce the stations' file byte for byte, trailing blank line included.
    EXPECT_EQ(ParameterFileText(FixtureSet()), Fixture());
}

// ---- files of other stations ------------------------------------------------------------------

struct Variant {
    const char* name;
    std::function<std::string(std::string)> change;
};

// Replaces every occurrence; the search resumes after the inserted text, so "\n" → "\r\n" never
// finds the new \n again: in "a\nb" the \n at 1 becomes \r\n and the next search starts at 3.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Each parameterized fixture inherits ParameterFileTest for its temporary folder, Write and Load.
class OtherStationsFileTest : public ParameterFileTest, public ::testing::WithParamInterface<Variant> {};

TEST_P(OtherStationsFileTest, LoadsEveryValue) {
    const ParameterFileRead read = Load(GetParam().change(Fixture()));
    ASSERT_EQ(read.status, ParameterFileRead::Status::Ok) << read.problem;
    EXPECT_EQ(read.contents.version, (ProgramVersion{1, 3, 0, 27}));
    EXPECT_EQ(read.contents.set, FixtureSet());
    // Each of the fixture's mark groups names its own position, so all twelve are taken.
    EXPECT_EQ(read.contents.markTaken, (std::array<bool, kMarkCount>{true, true, true, true, true, true, true,
                                                                     true, true, true, true, true}));
}

// The reader must not depend on class attributes, CR LF line ends, a UTF-8 byte order mark,
// archive version 18 or the trailing blank line; renaming PANELCTL still loads, so its element
// name is not required.
INSTANTIATE_TEST_SUITE_P(
    Variants, OtherStationsFileTest,
    ::testing::Values(
        Variant{"AsWritten", [](std::string file) { return file; }},
        Variant{"WithoutClassAttributes",
                [](std::string file) {
                    return Replace(file, " class_id=\"0\" tracking_level=\"0\" version=\"0\"", "");
                }},
        Variant{"WindowsLineEnds", [](std::string file) { return Replace(file, "\n", "\r\n"); }},
        Variant{"ByteOrderMark", [](std::string file) { return "\xEF\xBB\xBF" + file; }},
        Variant{"ArchiveVersion18",
                [](std::string file) { return Replace(file, "version=\"14\"", "version=\"18\""); }},
        Variant{"NoEmptyLastLine",
                [](std::string file) {
                    return Replace(file, "</boost_serialization>\n\n", "</boost_serialization>");
                }},
        Variant{"OtherElementNames",
                [](std::string file) { return Replace(file, "PANELCTL", "SCREENLIMITS"); }}),
    CaseName());

// ---- round trips ------------------------------------------------------------------------------

struct RoundTrip {
    const char* name;
    std::function<ParameterSet()> make;
};

class RoundTripTest : public ParameterFileTest, public ::testing::WithParamInterface<RoundTrip> {};

// The write goes through ReplaceFile, whose result must be false; the version read back is
// kProgramVersion whatever the set held, since the writer stamps its own.
TEST_P(RoundTripTest, EveryValueComesBack) {
    const ParameterSet set = GetParam().make();
    const fs::path path = fs::path(folder_.path().toStdString()) / "saved.xml";
    ASSERT_FALSE(ReplaceFile(path, ParameterFileText(set)));
    const ParameterFileRead read = ReadParameterFile(path);
    ASSERT_EQ(read.status, ParameterFileRead::Status::Ok) << read.problem;
    EXPECT_EQ(read.contents.set, set);
    EXPECT_EQ(read.contents.version, kProgramVersion);
}

ParameterSet FullSizeSet() {
    ParameterSet set = FixtureSet();
    // Gain 255 and thresholds 65535 and 0 are the ends of the ranges the reader enforces.
    set.panel = {0, 0, 32, 52, 255, 1, 65535, 0};
    set.key = {0, 0, 0, 0, 0, 0, 0, 0};
    set.adjacentPercent.resize(boost::extents[52][32]);
    SampleLimitSet& s = set.sampleLimits;
    // Ten samples over the full 52 × 32 grid.
    s.samples.resize(boost::extents[10][52][32]);
    for (ParameterMatrix* m : {&s.average, &s.upper, &s.lower}) m->resize(boost::extents[52][32]);
    std::int32_t v = -1000;
    // Every value differs, starting at -1000 so negatives are included: the 16640 sample values
    // run from -1000 to 15639.
    for (std::size_t i = 0; i < s.samples.num_elements(); ++i) s.samples.data()[i] = v++;
    for (std::size_t i = 0; i < 52 * 32; ++i) {
        set.adjacentPercent.data()[i] = v++;
        s.average.data()[i] = v++;
        // v runs from 15640 to under 19000 in this loop, so upper and lower sit within that
        // distance of INT32_MAX and INT32_MIN.
        s.upper.data()[i] = INT32_MAX - v;
        s.lower.data()[i] = INT32_MIN + v;
    }
    for (int i = 0; i < kMarkCount; ++i)
        set.marks[static_cast<std::size_t>(i)].Set(i % 4, i % 2, 31 - i, 63 - i);
    set.testMode = 0x17;
    return set;
}

INSTANTIATE_TEST_SUITE_P(
    Sets, RoundTripTest,
    ::testing::Values(RoundTrip{"FreshStationWithEmptySampleArrays", [] { return ParameterSet(); }},
                      RoundTrip{"SmallPanelType", FixtureSet},
                      RoundTrip{"FullSizeGridAndSamplesWithExtremeValues", FullSizeSet},
                      RoundTrip{"EmptyRowsOfKnownWidth",
                                [] {
                                    ParameterSet set;
                                    // Zero rows with a nonzero width, and rows with zero width:
                                    // with no rows written, only the dimensions can carry these
                                    // shapes back.
                                    set.sampleLimits.sampleList.resize(boost::extents[0][9]);
                                    set.sampleLimits.samples.resize(boost::extents[3][0][32]);
                                    set.adjacentPercent.resize(boost::extents[4][0]);
                                    return set;
                                }}),
    CaseName());

TEST_F(ParameterFileTest, EmptyArraysWriteTheirDimensionsButNoRows) {
    const std::string text = ParameterFileText(ParameterSet());
    for (const char* element : kParameterFileElements) {
        const std::string name = element;
        // The "\n<" before the name and the > or space after it keep a name from matching a longer
        // one, such as ADJACRNYARRY inside ADJACRNYARRYEXT; the space form covers the first
        // element with its class attributes.
        const bool present = text.find("\n<" + name + ">") != std::string::npos ||
                             text.find("\n<" + name + " ") != std::string::npos;
        // Row elements repeat once per row, so an empty array writes none of them; every other
        // element, dimensions included, must appear.
        const bool isRow =
            name == "ADJACRNYARRY" ||
            (name.starts_with("OFFSETMODE") && !name.ends_with("DIMS") && name != "OFFSETMODEOTHERPARA");
        EXPECT_EQ(present, !isRow) << element;
    }
    // The empty sample array still writes all three of its dimensions, each 0.
    EXPECT_NE(
        text.find("<OFFSETMODERAWDATAARRYDIMS>\n\t<count>3</count>\n\t<item_version>0</item_version>\n"
                  "\t<item>0</item>\n\t<item>0</item>\n\t<item>0</item>\n</OFFSETMODERAWDATAARRYDIMS>\n"),
        std::string::npos);
}

// ---- versions, marks, configuration ---------------------------------------------------------------

struct VersionCase {
    const char* name;
    ProgramVersion version;
    bool accepted;
};

class VersionTest : public ParameterFileTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionTest, NewerProgramsFilesAreRefused) {
    const ProgramVersion& v = GetParam().version;
    // Swaps the fixture's version items 1, 3, 0, 27 for the case's four parts.
    const std::string text =
        Replace(Fixture(), "\t<item>1</item>\n\t<item>3</item>\n\t<item>0</item>\n\t<item>27</item>\n",
                "\t<item>" + std::to_string(v.major) + "</item>\n\t<item>" + std::to_string(v.minor) +
                    "</item>\n\t<item>" + std::to_string(v.build) + "</item>\n\t<item>" +
                    std::to_string(v.revision) + "</item>\n");
    const ParameterFileRead read = Load(text);
    EXPECT_EQ(read.status,
              GetParam().accepted ? ParameterFileRead::Status::Ok : ParameterFileRead::Status::NewerVersion);
    EXPECT_EQ(read.contents.version, v);
}

INSTANTIATE_TEST_SUITE_P(Versions, VersionTest,
                         ::testing::Values(VersionCase{"SameVersion", {1, 3, 0, 27}, true},
                                           VersionCase{"OlderRevision", {1, 3, 0, 26}, true},
                                           VersionCase{"OlderMinorHigherRevision", {1, 2, 9, 99}, true},
                                           VersionCase{"NewerRevision", {1, 3, 0, 28}, false},
                                           VersionCase{"NewerBuild", {1, 3, 1, 0}, false},
                                           VersionCase{"NewerMajor", {2, 0, 0, 0}, false},
                                           VersionCase{"MajorBeyondOneByte", {200, 0, 0, 0}, false}),
                         CaseName());

TEST_F(ParameterFileTest, MarkGroupNotNamingItsPositionLeavesThatMark) {
    // Group 1 says it is mark 4: mark 1 keeps what the station has, mark 4 is not touched by it.
    const std::string text =
        Replace(Fixture(), "\t<item>1</item>\n\t<item>2</item>\n\t<item>1</item>\n\t<item>6</item>\n",
                "\t<item>4</item>\n\t<item>2</item>\n\t<item>1</item>\n\t<item>6</item>\n");
    const ParameterFileRead read = Load(text);
    ASSERT_EQ(read.status, ParameterFileRead::Status::Ok) << read.problem;
    // Group 1 now names position 4, so position 1 has no group and is not taken, while 4 stays
    // taken.
    EXPECT_FALSE(read.contents.markTaken[1]);
    EXPECT_TRUE(read.contents.markTaken[4]);

    ConfigurationByte configuration{0xF1};  // bits 4–7 are not the file's
    MarkSettings marks{};
    marks[1].Set(1, 1, 9, 9);
    marks[0].bytes[1] = 0x03;  // bits 0–1 of byte 1 belong to nobody
    const MarkSettings before = marks;
    // Takes only what the file owns: 0xF1 keeps its high nibble and receives the file's 0x06 below
    // it, giving 0xF6; marks not taken keep the station's values.
    TakeConfigurationAndMarks(read.contents, configuration, marks);
    EXPECT_EQ(marks[1], before[1]);
    // Mark 0 gets the fixture's type 1, X 5 and Y 7, while the bits of byte 1 that belong to
    // nobody stay 0x03.
    EXPECT_EQ(marks[0].TYPE(), 1);
    EXPECT_EQ(marks[0].X(), 5);
    EXPECT_EQ(marks[0].Y(), 7);
    EXPECT_EQ(marks[0].bytes[1] & 0x03, 0x03);
    EXPECT_EQ(marks[2].X(), 31);
    EXPECT_EQ(marks[2].Y(), 63);
    EXPECT_EQ(configuration.value, 0xF6);
}

TEST_F(ParameterFileTest, ConfigurationValuesAreCutToTwoBits) {
    // CONFIG 7 and -2 keep their low two bits: 7 gives 3 and -2, ending in binary 10, gives 2;
    // with UICOLORMODE in bits 0–1 and TESTMODE in bits 2–3, as 0x06 shows, the byte is 3 + 2 × 4
    // = 0x0B.
    const std::string text = Replace(Fixture(),
                                     "<CONFIG>\n\t<count>2</count>\n\t<item_version>0</item_version>\n"
                                     "\t<item>2</item>\n\t<item>1</item>",
                                     "<CONFIG>\n\t<count>2</count>\n\t<item_version>0</item_version>\n"
                                     "\t<item>7</item>\n\t<item>-2</item>");
    const ParameterFileRead read = Load(text);
    ASSERT_EQ(read.status, ParameterFileRead::Status::Ok) << read.problem;
    EXPECT_EQ(read.contents.set.configuration.UICOLORMODE(), 3);
    EXPECT_EQ(read.contents.set.configuration.TESTMODE(), 2);
    EXPECT_EQ(read.contents.set.configuration.value, 0x0B);
}

// ---- refused files ------------------------------------------------------------------------------

struct Damage {
    const char* name;
    std::function<std::string(std::string)> change;
    std::string problem;  // part of the message
};

class DamagedFileTest : public ParameterFileTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedFileTest, IsRefusedWithWhatIsWrong) {
    const ParameterFileRead read = Load(GetParam().change(Fixture()));
    EXPECT_EQ(read.status, ParameterFileRead::Status::Refused);
    // The message only has to contain the case's text, so wording around it may change.
    EXPECT_NE(read.problem.find(GetParam().problem), std::string::npos) << read.problem;
}

// Keeps the text before the first occurrence of mark; if mark is not found, find gives npos and
// all the text is kept.
std::string CutAt(const std::string& text, const std::string& mark) {
    return text.substr(0, text.find(mark));
}

// The first three PANEL values, matching FixtureSet's panel 2, 3, 20.
const std::string kItems3 = "\t<item>2</item>\n\t<item>3</item>\n\t<item>20</item>\n";

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedFileTest,
    ::testing::Values(
        Damage{"Empty", [](std::string) { return std::string(); }, "不是参数文件"},
        Damage{"Garbage", [](std::string) { return std::string("\x01\x02garbage<<>>\xff\xfe"); },
               "不是参数文件"},
        Damage{"PlainXml", [](std::string) { return std::string("<?xml version=\"1.0\"?>\n<config/>\n"); },
               "不是参数文件"},
        Damage{"WrongSignature",
               [](std::string file) { return Replace(file, "serialization::archive", "other::archive"); },
               "signature"},
        Damage{"CutInTheSamples", [](std::string file) { return CutAt(file, "\t<item>26300</item>"); },
               "第 11 个元素 OFFSETMODERAWDATAARRY 的第 4 行 不完整或格式不正确"},
        Damage{"CutBeforeTheClosingTag",
               [](std::string file) { return CutAt(file, "</boost_serialization>"); },
               "</boost_serialization>"},
        Damage{"TextAfterTheLastElement",
               [](std::string file) {
                   // An element after the last expected one stands where the closing tag must
                   // come, so the message names that tag.
                   return Replace(file, "</boost_serialization>", "<EXTRA/>\n</boost_serialization>");
               },
               "</boost_serialization>"},
        Damage{"MissingElement",
               [](std::string file) {
                   const std::size_t from = file.find("<KEY>");
                   // Removes the whole KEY element, so CONFIG's two values stand third where KEY's
                   // eight are expected.
                   return file.erase(from, file.find("<CONFIG>") - from);
               },
               "第 3 个元素 KEY 有 2 个值，应为 8 个"},
        Damage{
            "FewerValuesThanCounted",
            [](std::string file) { return Replace(file, kItems3, "\t<item>2</item>\n\t<item>3</item>\n"); },
            "第 2 个元素 PANEL 不完整或格式不正确"},
        Damage{"MoreValuesThanCounted",
               [](std::string file) { return Replace(file, kItems3, kItems3 + "\t<item>9</item>\n"); },
               "第 2 个元素 PANEL 不完整或格式不正确"},
        Damage{"RowShorterThanItsDimension",
               [](std::string file) {
                   // The second adjacency row now announces 2 values while its dimension says 3;
                   // the count is refused before its items matter.
                   return Replace(file,
                                  "<count>3</count>\n\t<item_version>0</item_version>\n\t<item>1300</item>",
                                  "<count>2</count>\n\t<item_version>0</item_version>\n\t<item>1300</item>");
               },
               "第 9 个元素 ADJACRNYARRY 的第 2 行 有 2 个值，应为 3 个"},
        Damage{"NotANumber",
               [](std::string file) { return Replace(file, "<item>28000</item>", "<item>28k</item>"); },
               "第 2 个元素 PANEL 不完整或格式不正确"},
        Damage{"ValueBeyond32Bits",
               [](std::string file) { return Replace(file, "<item>1000</item>", "<item>4294967296</item>"); },
               "第 9 个元素 ADJACRNYARRY 的第 1 行 的值 4294967296 超出 32 位整数的范围"},
        Damage{"DimensionOfTwoToThe31",
               [](std::string file) {
                   // 2147483648 is one past the largest 32-bit integer, so it fails as a number
                   // before any dimension bound applies.
                   return Replace(
                       file,
                       "<OFFSETMODERAWDATAARRYDIMS>\n\t<count>3</count>\n\t<item_version>0</item_version>\n"
                       "\t<item>2</item>",
                       "<OFFSETMODERAWDATAARRYDIMS>\n\t<count>3</count>\n\t<item_version>0</item_version>\n"
                       "\t<item>2147483648</item>");
               },
               "超出 32 位整数的范围"},
        Damage{"DimensionBeyondTheLimit",
               [](std::string file) {
                   // The largest 32-bit integer passes as a number and is stopped by the 0–65535
                   // bound on each dimension.
                   return Replace(
                       file,
                       "<OFFSETMODERAWDATAARRYDIMS>\n\t<count>3</count>\n\t<item_version>0</item_version>\n"
                       "\t<item>2</item>",
                       "<OFFSETMODERAWDATAARRYDIMS>\n\t<count>3</count>\n\t<item_version>0</item_version>\n"
                       "\t<item>2147483647</item>");
               },
               "元素 OFFSETMODERAWDATAARRYDIMS 的第 1 维 2147483647 超出范围（0–65535）"},
        Damage{"NegativeDimension",
               [](std::string file) {
                   // The same bound refuses a negative dimension.
                   return Replace(file,
                                  "<ADJACRNYARRYEXT>\n\t<count>2</count>\n\t<item_version>0</item_version>\n"
                                  "\t<item>2</item>",
                                  "<ADJACRNYARRYEXT>\n\t<count>2</count>\n\t<item_version>0</item_version>\n"
                                  "\t<item>-2</item>");
               },
               "元素 ADJACRNYARRYEXT 的第 1 维 -2 超出范围"},
        Damage{"HugeCount",
               [](std::string file) {
                   // PANEL's count of 7 becomes 2^40 and is compared with the 7 expected, not used
                   // to size anything.
                   return Replace(file, "<count>7</count>", "<count>1099511627776</count>");
               },
               "第 2 个元素 PANEL 有 1099511627776 个值，应为 7 个"},
        Damage{"GainBeyondAByte",
               [](std::string file) { return Replace(file, "<item>96</item>", "<item>300</item>"); },
               "元素 PANEL 的 GAIN 值 300 超出范围（0–255）"},
        Damage{"ThresholdBeyond16Bits",
               [](std::string file) {
                   // Ending the pattern at </KEY> changes only KEY's THRESUPPER and leaves equal
                   // values elsewhere alone.
                   return Replace(file, "<item>30000</item>\n\t<item>20000</item>\n</KEY>",
                                  "<item>70000</item>\n\t<item>20000</item>\n</KEY>");
               },
               "元素 KEY 的 THRESUPPER 值 70000 超出范围（0–65535）"},
        Damage{"KeyEnableTwo",
               [](std::string file) {
                   // KEY's ENABLE follows its GAIN of 80; 2 is outside 0–1.
                   return Replace(file, "<item>80</item>\n\t<item>1</item>",
                                  "<item>80</item>\n\t<item>2</item>");
               },
               "元素 KEY 的 ENABLE 值 2 超出范围（0–1）"},
        Damage{"NegativeOrigin",
               [](std::string file) {
                   // The count of 7 anchors the pattern on PANEL, so its first value, XORIGN,
                   // becomes -1.
                   return Replace(file,
                                  "<count>7</count>\n\t<item_version>0</item_version>\n\t<item>2</item>",
                                  "<count>7</count>\n\t<item_version>0</item_version>\n\t<item>-1</item>");
               },
               "元素 PANEL 的 XORIGN 值 -1 超出范围（0–255）"},
        // The archive library compares a closing tag with the name it expects by reading that
        // name as far as the tag is long: these are refused before the library reads them.
        Damage{"ClosingTagLongerThanItsElement",
               [](std::string file) { return file.replace(file.find("</item>"), 7, "</itemion>"); },
               "第 7 行：结束标记 </itemion> 与开始标记 <item> 不符"},
        Damage{"ValueTagOfAnotherName",
               [](std::string file) { return Replace(file, "<item>96</item>", "<itemion>96</itemion>"); },
               "第 19 行：元素 PANEL 中应为 <item>，而不是 <itemion>"},
        Damage{"ItemVersionInAnArchiveWithoutIt",
               [](std::string file) { return Replace(file, "version=\"14\"", "version=\"3\""); },
               "第 6 行：元素 VERSION 中应为 <item>，而不是 <item_version>"},
        Damage{"TagsInsideTheXmlDeclaration",
               [](std::string file) {
                   file = Replace(file, "standalone=\"yes\" ?>", "standalone=\"yes\" <PANEL>\n\t<count>7</count>\n?>");
                   return file.replace(file.find("</count>", file.find("<VERSION")), 8, "</cersion>");
               },
               "第 7 行：结束标记 </cersion> 与开始标记 <count> 不符"},
        Damage{"ElementClosedByAnother", [](std::string file) { return Replace(file, "</PANEL>", "</KEY>"); },
               "第 22 行：结束标记 </KEY> 与开始标记 <PANEL> 不符"},
        Damage{"MarkupInAValue",
               [](std::string file) { return Replace(file, "<item>96</item>", "<item><b>96</b></item>"); },
               "第 19 行：元素 PANEL 的值中不应有标记 <b>"},
        Damage{
            "HugeName",
            [](std::string file) { return Replace(file, "</PANEL>", "</" + std::string(100000, 'P') + ">"); },
            "第 22 行：标记名超过 64 个字符"},
        Damage{"MarkBeyondTheXLines",
               [](std::string file) {
                   // The mark X of 31 that pairs with Y 63 becomes 32, one past 0–31.
                   return Replace(file, "<item>31</item>\n\t<item>63</item>",
                                  "<item>32</item>\n\t<item>63</item>");
               },
               "元素 MARK 的 X 值 32 超出范围（0–31）"}),
    CaseName());

TEST_F(ParameterFileTest, MissingFileAndFolderAreRefused) {
    // A missing file and a path naming a folder both fail to open and give the same message.
    EXPECT_NE(ReadParameterFile(fs::path(folder_.path().toStdString()) / "missing.xml")
                  .problem.find("无法打开文件"),
              std::string::npos);
    EXPECT_NE(ReadParameterFile(folder_.path().toStdString()).problem.find("无法打开文件"),
              std::string::npos);
}

TEST_F(ParameterFileTest, OversizedFileIsRefusedUnread) {
    const fs::path path = Write("big.xml", Fixture());
    // The file must be refused by its size alone, one byte over kMaxParameterFileBytes, without
    // reading its contents.
    fs::resize_file(path, kMaxParameterFileBytes + 1);  // sparse: costs no disk
    const ParameterFileRead read = ReadParameterFile(path);
    EXPECT_EQ(read.status, ParameterFileRead::Status::Refused);
    EXPECT_NE(read.problem.find("文件过大"), std::string::npos) << read.problem;
}

}  // namespace
}  // namespace zx::test
