/*
 * Decodes the description file's bytes into UTF-8 once, at construction, and answers each Value
 * query by rescanning that text line by line. ToUtf8 chooses the encoding from a byte-order mark;
 * without a mark it keeps valid UTF-8 and decodes anything else as GBK. Value tracks the current
 * section as it walks the lines and returns the first matching key's value, cut to
 * kValueBufferSize - 1 code points.
 */
#include "tools/VersionInfoFile.h"

#include <algorithm>
#include <boost/locale/encoding.hpp>
#include <cctype>
#include <fstream>
#include <iterator>

namespace zx {

namespace {

// Larger description files are read only up to here.
constexpr std::size_t kMaxFileBytes = 1 << 20;

bool IsValidUtf8(std::string_view bytes) {
    try {
        // With `stop`, the first invalid sequence throws, so reaching the return means the whole
        // input is valid UTF-8.
        boost::locale::conv::to_utf<char>(bytes.data(), bytes.data() + bytes.size(), "UTF-8",
                                          boost::locale::conv::stop);
        return true;
    } catch (const boost::locale::conv::conversion_error&) {
        return false;
    }
}

std::string ToUtf8(std::string_view bytes) {
    using boost::locale::conv::skip;
    using boost::locale::conv::to_utf;
    // A byte that is not UTF-8 after the UTF-8 mark is dropped: values are UTF-8 whatever came.
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return to_utf<char>(bytes.data() + 3, bytes.data() + bytes.size(), "UTF-8", skip);
    if (bytes.starts_with("\xFF\xFE"))
        return to_utf<char>(bytes.data() + 2, bytes.data() + bytes.size(), "UTF-16LE", skip);
    if (bytes.starts_with("\xFE\xFF"))
        return to_utf<char>(bytes.data() + 2, bytes.data() + bytes.size(), "UTF-16BE", skip);
    if (IsValidUtf8(bytes)) return std::string(bytes);
    // `skip` drops any bytes that GBK cannot decode.
    return to_utf<char>(bytes.data(), bytes.data() + bytes.size(), "GBK", skip);
}

std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// At most `count` characters (code points) of a UTF-8 text.
std::string_view FirstCharacters(std::string_view text, std::size_t count) {
    std::size_t i = 0;
    // Each pass takes one lead byte and then the continuation bytes (10xxxxxx) after it. Example:
    // "版本1" with a count of 2 keeps 6 bytes.
    for (std::size_t taken = 0; i < text.size() && taken < count; ++taken) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    return text.substr(0, i);
}

}  // namespace

VersionInfoFile::VersionInfoFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes(kMaxFileBytes, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file that cannot be opened reads nothing, gcount is 0, and the text stays empty.
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    text_ = ToUtf8(bytes);
}

VersionInfoFile VersionInfoFile::FromBytes(std::string_view bytes) {
    VersionInfoFile file;
    file.text_ = ToUtf8(bytes);
    return file;
}

std::string VersionInfoFile::Value(std::string_view section, std::string_view key) const {
    std::string_view rest = text_;
    bool inSection = false;
    while (!rest.empty()) {
        // With CR LF line ends, an empty line follows each CR; it is trimmed to nothing and
        // skipped.
        const std::size_t end = rest.find_first_of("\r\n");
        const std::string_view line = Trim(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            // A "[" line without a "]" leaves every section. Example: "[ version ]" matches
            // "VERSION".
            inSection =
                close != std::string_view::npos && EqualNoCase(Trim(line.substr(1, close - 1)), section);
            continue;
        }
        const std::size_t equals = line.find('=');
        // Lines without '=' are skipped. With duplicate keys, the first one in the section wins.
        if (!inSection || equals == std::string_view::npos || !EqualNoCase(Trim(line.substr(0, equals)), key))
            continue;
        std::string_view value = Trim(line.substr(equals + 1));
        // Quotes are removed only when the same kind of quote opens and closes the value; "'a\""
        // stays as it is.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return std::string(FirstCharacters(value, kValueBufferSize - 1));
    }
    return {};
}

}  // namespace zx
