#include "records/RecordBytes.h"

#include <algorithm>

#include "params/GbkText.h"

namespace zx {

std::string WithCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::string ToRecordBytes(std::string_view utf8) {
    // GBK trail bytes are 0x40 … 0xFE, so every 0x0A after the conversion is a real LF.
    return WithCrLf(ToGbk(utf8));
}

}  // namespace zx
