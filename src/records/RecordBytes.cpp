/*
 * Produces the bytes of record files. WithCrLf puts a CR before each LF, ToRecordBytes converts
 * UTF-8 to GBK first and then does the same, and ScannedTextAsUtf8 keeps a scanned code that
 * passes the UTF-8 shape check and otherwise decodes it as GBK.
 */
#include "records/RecordBytes.h"

#include <algorithm>

#include "params/GbkText.h"

namespace zx {

std::string WithCrLf(std::string_view text) {
    std::string out;
    // The output is exactly one byte longer per LF, so one reservation covers the whole result.
    out.reserve(text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

namespace {

bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the sequence length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3 and
        // 11110xxx is 4; a stray continuation byte or 0xF8 and above gives 0, which rejects the
        // text.
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        // Each following byte must be 10xxxxxx; for example, C3 A9 passes and C3 41 fails.
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

}  // namespace

std::string ScannedTextAsUtf8(std::string_view bytes) {
    return IsUtf8(bytes) ? std::string(bytes) : FromGbk(bytes);
}

std::string ToRecordBytes(std::string_view utf8) {
    // GBK trail bytes are 0x40 … 0xFE, so every 0x0A after the conversion is a real LF.
    return WithCrLf(ToGbk(utf8));
}

}  // namespace zx
