/*
 * Reads an archive element by element and turns every failure into a message for the operator.
 * ReadLegacyArchive checks the file size, then reads the envelope header and the tag check, and
 * builds the Boost archive without its own header. It hands a LegacyElements to the caller's body,
 * which asks for each element in order. Each request moves the position and name that Where
 * reports. Read turns sequence and archive exceptions into LegacyContentProblem, and
 * ReadLegacyArchive turns those and the envelope errors into the returned text, which is empty on
 * success.
 */
#include "params/LegacyArchive.h"

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/xml_iarchive.hpp>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "params/ArchiveEnvelope.h"
#include "params/ArchiveSequence.h"
#include "params/ArchiveTags.h"

namespace zx {

// A nested subclass, so the header can declare Archive without naming xml_iarchive.
class LegacyElements::Archive : public boost::archive::xml_iarchive {
  public:
    using boost::archive::xml_iarchive::xml_iarchive;
};

LegacyElements::LegacyElements(Archive& archive, bool hasItemVersion)
    : archive_(archive), hasItemVersion_(hasItemVersion) {}

template <class Value>
std::vector<Value> LegacyElements::Read(const char* name, std::int64_t expected, std::int64_t limit) {
    // Counted before reading, so a failure names the element that failed; the first element is
    // number 1.
    ++position_;
    name_ = name;
    std::vector<Value> values;
    // kAnyValues becomes the sequence's any-count marker, so the element may announce any count up
    // to limit.
    parameter_file::SequenceIn<Value> element{
        values, expected == kAnyValues ? parameter_file::kAnyCount : expected, hasItemVersion_, limit};
    try {
        static_cast<boost::archive::xml_iarchive&>(archive_) >> boost::serialization::make_nvp(name, element);
    } catch (const parameter_file::CountMismatch& e) {
        // With kAnyValues the message puts "最多" before the expected count; otherwise it states the
        // exact count required.
        throw LegacyContentProblem(Where() + " 有 " + std::to_string(e.announced) + " 个值，应为" +
                                   (expected == kAnyValues ? "最多 " : " ") + std::to_string(e.expected) +
                                   " 个");
    } catch (const parameter_file::ValueOutOfRange& e) {
        throw LegacyContentProblem(Where() + " 的值 " + std::to_string(e.value) + " 超出 32 位整数的范围");
    } catch (const boost::archive::archive_exception&) {
        throw LegacyContentProblem(Where() + " 缺失、不完整或格式不正确");
    }
    return values;
}

std::vector<std::int32_t> LegacyElements::Integers(const char* name, std::int64_t expected,
                                                   std::int64_t limit) {
    return Read<std::int32_t>(name, expected, limit);
}

std::vector<double> LegacyElements::Decimals(const char* name, std::int64_t expected) {
    // Decimals and texts take no limit from the caller; INT32_MAX bounds the count only when
    // kAnyValues is asked for.
    return Read<double>(name, expected, INT32_MAX);
}

std::vector<std::string> LegacyElements::Texts(const char* name, std::int64_t expected) {
    return Read<std::string>(name, expected, INT32_MAX);
}

std::string LegacyElements::Where() const {
    return "第 " + std::to_string(position_) + " 个元素 " + name_;
}

std::string ReadLegacyArchive(const std::filesystem::path& file, std::uintmax_t maxBytes,
                              const std::function<void(LegacyElements&)>& body) {
    std::error_code error;
    // The size is checked before the stream opens, so an oversized file is refused without reading
    // any of it.
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error) return "无法打开文件（" + error.message() + "）";
    if (size > maxBytes)
        return "文件过大（" + std::to_string(size) + " 字节，最多 " + std::to_string(maxBytes) + " 字节）";
    std::ifstream in(file, std::ios::binary);
    // errno holds the reason the open failed.
    if (!in) return "无法打开文件（" + std::string(std::strerror(errno)) + "）";
    try {
        const unsigned version = archive_envelope::ReadHeader(in);
        // A version above 3 marks items that carry their own version; the tag check and
        // LegacyElements both receive this flag.
        if (std::string problem = archive_tags::Check(in, version > 3); !problem.empty()) return problem;
        // no_header because ReadHeader has already consumed the header; no_codecvt leaves the
        // stream's bytes unconverted.
        LegacyElements::Archive archive(in, boost::archive::no_header | boost::archive::no_codecvt);
        LegacyElements elements(archive, version > 3);
        body(elements);
        // Anything after the last element the body read, other than the closing tag, refuses the
        // file.
        if (!archive_envelope::OnlyClosingTagFollows(in))
            return "最后一个元素之后应只有结束标记 </boost_serialization>";
    } catch (const archive_envelope::Malformed& e) {
        return std::string("不是存档文件：") + e.what();
    } catch (const LegacyContentProblem& e) {
        return e.what();
    } catch (const boost::archive::archive_exception& e) {
        return std::string("不是存档文件（") + e.what() + "）";
    } catch (const std::bad_alloc&) {
        // An allocation that fails while reading becomes a message and does not leave the
        // function.
        return "内存不足，无法读取文件";
    }
    return {};
}

}  // namespace zx
