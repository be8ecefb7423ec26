/*
 * Reads the XML text around a Boost.Serialization archive's elements without the archive library.
 * ReadHeader consumes the stream up to the root start tag, skips an optional byte-order mark, XML
 * declaration and DOCTYPE, and returns the version attribute. After the elements,
 * OnlyClosingTagFollows consumes the rest and checks it is only the closing root tag. Each reads
 * at most 4096 characters.
 */
#include "params/ArchiveEnvelope.h"

#include <map>
#include <string_view>

namespace zx::archive_envelope {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view SkipSpace(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    return text;
}

// Drops `open` ... `close` from the front of the text when it begins with `open`.
std::string_view SkipMarkup(std::string_view text, std::string_view open, std::string_view close) {
    if (!text.starts_with(open)) return text;
    const std::size_t end = text.find(close);
    // An opening without its close yields an empty view, so the root check in ReadHeader then
    // fails.
    return end == std::string_view::npos ? std::string_view() : SkipSpace(text.substr(end + close.size()));
}

// The attributes of a start tag (the text between its name and its '>'), name → value.
std::map<std::string, std::string> Attributes(std::string_view text) {
    std::map<std::string, std::string> attributes;
    // Parses name="value" or name='value' pairs; a value ends at the next matching quote. A
    // malformed pair stops parsing and keeps the pairs found so far. A repeated name keeps its
    // last value.
    for (text = SkipSpace(text); !text.empty(); text = SkipSpace(text)) {
        const std::size_t equals = text.find('=');
        if (equals == std::string_view::npos) break;
        std::string_view name = text.substr(0, equals);
        while (!name.empty() && IsSpace(name.back())) name.remove_suffix(1);
        text = SkipSpace(text.substr(equals + 1));
        if (text.empty() || (text.front() != '"' && text.front() != '\'')) break;
        const std::size_t end = text.find(text.front(), 1);
        if (end == std::string_view::npos) break;
        attributes[std::string(name)] = std::string(text.substr(1, end - 1));
        text.remove_prefix(end + 1);
    }
    return attributes;
}

}  // namespace

unsigned ReadHeader(std::istream& in) {
    constexpr std::string_view kRoot = "<boost_serialization";
    std::string head;
    char c = 0;
    // Everything up to the end of the root's start tag; a header is a few hundred bytes.
    while (head.size() < 4096 && in.get(c)) {
        head += c;
        // Stops only at a '>' after the root name has appeared, so the '>' of the declaration or
        // DOCTYPE does not end the read.
        if (c == '>' && head.find(kRoot) != std::string::npos) break;
    }
    std::string_view text = head;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    text = SkipMarkup(SkipSpace(text), "<?xml", "?>");
    text = SkipMarkup(text, "<!DOCTYPE", ">");
    // After the root name there must be white space, unless the tag is exactly
    // "<boost_serialization>".
    if (!text.starts_with(kRoot) || !text.ends_with('>') ||
        (text.size() > kRoot.size() + 1 && !IsSpace(text[kRoot.size()])))
        throw Malformed("文件开头没有 boost_serialization 档案头");
    const auto attributes = Attributes(text.substr(kRoot.size(), text.size() - kRoot.size() - 1));
    const auto signature = attributes.find("signature");
    const auto version = attributes.find("version");
    // The version must be one to five decimal digits, so stoul below cannot fail and the value
    // fits in unsigned.
    if (signature == attributes.end() || signature->second != "serialization::archive" ||
        version == attributes.end() || version->second.empty() || version->second.size() > 5 ||
        version->second.find_first_not_of("0123456789") != std::string::npos)
        throw Malformed("档案头缺少 signature 或 version");
    return static_cast<unsigned>(std::stoul(version->second));
}

bool OnlyClosingTagFollows(std::istream& in) {
    std::string rest;
    char c = 0;
    while (rest.size() < 4096 && in.get(c)) rest += c;
    std::string_view text = SkipSpace(rest);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    // Anything past the first 4096 characters is never read.
    return text == "</boost_serialization>";
}

}  // namespace zx::archive_envelope
