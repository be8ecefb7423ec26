// Reading the parameter file. The archive reads the elements once their tags are checked
// (ArchiveTags); the header and the closing root tag are read by hand (ArchiveEnvelope).

#include <boost/archive/archive_exception.hpp>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <istream>
#include <optional>
#include <system_error>
#include <vector>

#include "params/ArchiveEnvelope.h"
#include "params/ArchiveSequence.h"
#include "params/ArchiveTags.h"
#include "params/ParameterFile.h"

namespace zx {

namespace {

// Why the file is refused; the message is the operator's.
struct Refusal : std::runtime_error {
    // Carries the operator's message as what(). ReadParameterFile catches it and puts it in
    // problem.
    explicit Refusal(const std::string& problem) : std::runtime_error(problem) {}
};

std::string Quoted(const char* element) {
    return std::string("元素 ") + element;
}

// The archive's header; the archive version.
unsigned ReadHeader(std::istream& in) {
    // Header errors from the envelope reader become a refusal that says the file is not a
    // parameter file.
    try {
        return archive_envelope::ReadHeader(in);
    } catch (const archive_envelope::Malformed& e) {
        throw Refusal(std::string("不是参数文件：") + e.what());
    }
}

// After the last element only the closing root tag may follow.
void ReadTrailer(std::istream& in) {
    if (!archive_envelope::OnlyClosingTagFollows(in))
        throw Refusal("最后一个元素 OFFSETMODEOTHERPARA 之后应只有结束标记 </boost_serialization>");
}

// Walks kParameterFileElements in step with the archive. Name and Where describe the element at
// next_, so the caller must call Next after each Read, while ReadArray moves past its dimension
// element and its rows by itself.
class ElementReader {
  public:
    ElementReader(boost::archive::xml_iarchive& archive, bool hasItemVersion)
        : archive_(archive), hasItemVersion_(hasItemVersion) {}

    const char* Name() const { return kParameterFileElements[next_]; }
    // 1-based, for the operator's messages.
    std::size_t Position() const { return next_ + 1; }

    std::vector<std::int32_t> Read(std::int64_t expected) {
        std::vector<std::int32_t> values;
        ReadInto(values, expected);
        return values;
    }
    void Next() { ++next_; }

    // A dimension element with `rank` values and the rows that follow it.
    template <class Array>
    void ReadArray(Array& array) {
        constexpr std::size_t rank = Array::dimensionality;
        // dimensions holds rank values, the count the read is checked against.
        const std::vector<std::int32_t> dimensions = Read(rank);
        std::array<std::size_t, rank> extents{};
        std::int64_t rows = 1;
        for (std::size_t d = 0; d < rank; ++d) {
            if (dimensions[d] < 0 || dimensions[d] > kMaxParameterDimension)
                throw Refusal(Quoted(Name()) + " 的第 " + std::to_string(d + 1) + " 维 " +
                              std::to_string(dimensions[d]) + " 超出范围（0–" +
                              std::to_string(kMaxParameterDimension) + "）");
            extents[d] = static_cast<std::size_t>(dimensions[d]);
            // rows is the product of every dimension but the last, and each row element holds the
            // last dimension's values. Dimensions 3 × 4 × 5 give 12 row elements of 5 values each.
            // When any dimension but the last is 0, no row element is read.
            if (d + 1 < rank) rows *= dimensions[d];
        }
        const std::int64_t columns = dimensions[rank - 1];
        Next();
        // The values grow with what the file really holds: a row that is missing ends the read
        // long before a false dimension could cost memory.
        std::vector<std::int32_t> values;
        for (std::int64_t row = 0; row < rows; ++row) {
            // Keeps the current row so that a failure message can name it. It is reset afterwards
            // so later messages name only the element.
            rowInElement_ = row;
            ReadInto(values, columns);
        }
        rowInElement_ = -1;
        // values holds rows × columns integers, the product of all extents, so the copy fills the
        // resized array exactly.
        array.resize(extents);
        std::copy(values.begin(), values.end(), array.data());
        Next();
    }

    // Where the reader is, for a message: the element and, in a repeated one, its row.
    std::string Where() const {
        std::string where = "第 " + std::to_string(Position()) + " 个元素 " + Name();
        if (rowInElement_ >= 0) where += " 的第 " + std::to_string(rowInElement_ + 1) + " 行";
        return where;
    }

  private:
    void ReadInto(std::vector<std::int32_t>& values, std::int64_t expected) {
        // The third argument tells the sequence whether each element carries item_version, which
        // follows the archive version (see ReadOpenFile).
        parameter_file::IntSequenceIn element{values, expected, hasItemVersion_};
        try {
            archive_ >> boost::serialization::make_nvp(Name(), element);
        } catch (const parameter_file::CountMismatch& e) {
            // Count and range errors from the sequence become operator messages placed by Where.
            throw Refusal(Where() + " 有 " + std::to_string(e.announced) + " 个值，应为 " +
                          std::to_string(e.expected) + " 个");
        } catch (const parameter_file::ValueOutOfRange& e) {
            throw Refusal(Where() + " 的值 " + std::to_string(e.value) + " 超出 32 位整数的范围");
        }
    }

    boost::archive::xml_iarchive& archive_;
    bool hasItemVersion_;
    std::size_t next_ = 0;
    std::int64_t rowInElement_ = -1;
};

void CheckRange(const char* element, const char* field, std::int32_t value, std::int32_t lo,
                std::int32_t hi) {
    if (value < lo || value > hi)
        throw Refusal(Quoted(element) + " 的 " + field + " 值 " + std::to_string(value) + " 超出范围（" +
                      std::to_string(lo) + "–" + std::to_string(hi) + "）");
}

AreaSetting AreaFrom(const char* element, const std::vector<std::int32_t>& v, bool withEnable) {
    AreaSetting area;
    const char* names[] = {"XORIGN", "YORIGN", "XSIZE", "YSIZE"};
    // PANEL brings 7 values and KEY brings 8. For PANEL the thresholds are v[5] and v[6], and
    // KEY's ENABLE at v[5] moves them to v[6] and v[7].
    for (std::size_t i = 0; i < 4; ++i) CheckRange(element, names[i], v[i], 0, 255);
    CheckRange(element, "GAIN", v[4], 0, 255);
    std::size_t next = 5;
    if (withEnable) CheckRange(element, "ENABLE", v[next++], 0, 1);
    CheckRange(element, "THRESUPPER", v[next], 0, 65535);
    CheckRange(element, "THRESLOWER", v[next + 1], 0, 65535);
    area.XORIGN = v[0];
    area.YORIGN = v[1];
    area.XSIZE = v[2];
    area.YSIZE = v[3];
    area.GAIN = static_cast<std::uint8_t>(v[4]);
    // PANEL has no ENABLE in the file and is always enabled.
    area.ENABLE = withEnable ? static_cast<std::uint8_t>(v[5]) : 1;
    area.THRESUPPER = static_cast<std::uint16_t>(v[next]);
    area.THRESLOWER = static_cast<std::uint16_t>(v[next + 1]);
    return area;
}

void TakeMarks(const std::vector<std::int32_t>& v, ParameterFileContents& contents) {
    for (int i = 0; i < kMarkCount; ++i) {
        // Mark i's group is values 5i to 5i + 4 of the 60 read. Mark 3 reads values 15–19, and
        // value 15 must be 3.
        const std::int32_t* group = v.data() + i * 5;
        if (group[0] != i) continue;  // not this mark's group: the mark stays as it is
        CheckRange("MARK", "TYPE", group[1], 0, 3);
        CheckRange("MARK", "ENABLE", group[2], 0, 1);
        CheckRange("MARK", "X", group[3], 0, 31);
        CheckRange("MARK", "Y", group[4], 0, 63);
        // markTaken tells TakeConfigurationAndMarks which marks to copy. The other marks keep
        // whatever contents.set.marks started with.
        contents.set.marks[static_cast<std::size_t>(i)].Set(group[1], group[2], group[3], group[4]);
        contents.markTaken[static_cast<std::size_t>(i)] = true;
    }
}

ScreenLimitSettings ScreenLimitsFrom(const std::vector<std::int32_t>& v) {
    // Same order as the writer, ViewMode first and RawdataRangeDiscardVarianceEnable last.
    return {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]};
}

// Everything after the version: the contents are filled only when the whole file is good.
void ReadBody(ElementReader& in, ParameterFileContents& contents) {
    ParameterSet& set = contents.set;
    set.panel = AreaFrom("PANEL", in.Read(7), false);
    in.Next();
    set.key = AreaFrom("KEY", in.Read(8), true);
    in.Next();
    const std::vector<std::int32_t> config = in.Read(2);
    // Reset so that only the two CONFIG fields are set in the byte.
    set.configuration = {};
    set.configuration.SetUICOLORMODE(config[0]);
    set.configuration.SetTESTMODE(config[1]);
    in.Next();
    TakeMarks(in.Read(5 * kMarkCount), contents);
    in.Next();
    // The element has two values, and only the first is kept. The writer writes 0 as the second.
    set.testMode = static_cast<std::uint32_t>(in.Read(2)[0]);
    in.Next();
    set.screenLimits = ScreenLimitsFrom(in.Read(12));
    in.Next();
    // ReadArray moves past its own elements, so no Next follows these calls.
    in.ReadArray(set.adjacentPercent);
    SampleLimitSet& samples = set.sampleLimits;
    in.ReadArray(samples.samples);
    in.ReadArray(samples.average);
    in.ReadArray(samples.upper);
    in.ReadArray(samples.lower);
    in.ReadArray(samples.sampleList);
    in.ReadArray(samples.parameterList);
    // OFFSETMODEOTHERPARA is the last element, and ReadTrailer checks what follows it.
    const std::vector<std::int32_t> other = in.Read(4);
    samples.limitMode = other[0];
    samples.percent = other[1];
    samples.upperOffset = other[2];
    samples.lowerOffset = other[3];
}

ParameterFileRead ReadOpenFile(std::istream& in, const ProgramVersion& program) {
    ParameterFileRead result;
    const unsigned archiveVersion = ReadHeader(in);
    // The tags are checked before the archive reads anything. Archive versions above 3 carry
    // item_version.
    if (const std::string problem = archive_tags::Check(in, archiveVersion > 3); !problem.empty())
        throw Refusal(problem);
    // The header is already read: the archive reads the elements only, and never parses the
    // header or the closing tag itself.
    boost::archive::xml_iarchive archive(in, boost::archive::no_header | boost::archive::no_codecvt);
    ElementReader elements(archive, archiveVersion > 3);
    try {
        // The version is read first so that a file from a newer program is reported as
        // NewerVersion without the rest being read. That early return also skips the trailer
        // check.
        const std::vector<std::int32_t> v = elements.Read(4);
        result.contents.version = {v[0], v[1], v[2], v[3]};
        elements.Next();
        if (result.contents.version > program) {
            result.status = ParameterFileRead::Status::NewerVersion;
            return result;
        }
        ReadBody(elements, result.contents);
    } catch (const boost::archive::archive_exception&) {
        // Archive errors inside the elements are reported at the element, and the row, where
        // reading stopped.
        throw Refusal(elements.Where() + " 不完整或格式不正确");
    }
    ReadTrailer(in);
    // Ok only once the trailer has also been checked.
    result.status = ParameterFileRead::Status::Ok;
    return result;
}

}  // namespace

ParameterFileRead ReadParameterFile(const std::filesystem::path& file, const ProgramVersion& program) {
    // Defaults to Refused. Every caught error fills only problem in this result.
    ParameterFileRead refused;
    try {
        std::error_code error;
        // The size is checked before the file is opened, so an oversized file is refused without
        // being read.
        const std::uintmax_t size = std::filesystem::file_size(file, error);
        if (error) throw Refusal("无法打开文件（" + error.message() + "）");
        if (size > kMaxParameterFileBytes)
            throw Refusal("文件过大（" + std::to_string(size) + " 字节，最多 " +
                          std::to_string(kMaxParameterFileBytes) + " 字节）");
        std::ifstream in(file, std::ios::binary);
        if (!in) throw Refusal("无法打开文件（" + std::string(std::strerror(errno)) + "）");
        return ReadOpenFile(in, program);
    } catch (const Refusal& e) {
        refused.problem = e.what();
    } catch (const boost::archive::archive_exception& e) {
        refused.problem = std::string("不是参数文件（") + e.what() + "）";
    } catch (const std::bad_alloc&) {
        refused.problem = "内存不足，无法读取文件";
    }
    return refused;
}

void TakeConfigurationAndMarks(const ParameterFileContents& file, ConfigurationByte& configuration,
                               MarkSettings& marks) {
    // Only the two CONFIG fields are overwritten, and the station's other bits stay.
    configuration.SetUICOLORMODE(file.set.configuration.UICOLORMODE());
    configuration.SetTESTMODE(file.set.configuration.TESTMODE());
    for (std::size_t i = 0; i < marks.size(); ++i) {
        if (!file.markTaken[i]) continue;
        const MarkSetting& taken = file.set.marks[i];
        // Set keeps bits 0–1 of the station's byte 1 for this mark.
        marks[i].Set(taken.TYPE(), taken.ENABLE(), taken.X(), taken.Y());
    }
}

}  // namespace zx
