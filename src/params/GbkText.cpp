/*
 * Converts text between UTF-8 and GBK through Boost.Locale and skips what cannot be converted. The
 * length and buffer checks convert the whole text and then count the resulting bytes.
 */
#include "params/GbkText.h"

#include <boost/locale/encoding.hpp>

namespace zx {

std::string ToGbk(std::string_view utf8) {
    return boost::locale::conv::from_utf(utf8.data(), utf8.data() + utf8.size(), "GBK",
                                         boost::locale::conv::skip);
}

std::string FromGbk(std::string_view gbk) {
    return boost::locale::conv::to_utf<char>(gbk.data(), gbk.data() + gbk.size(), "GBK",
                                             boost::locale::conv::skip);
}

std::size_t GbkLength(std::string_view utf8) {
    // Counted by converting, so a skipped character adds zero bytes.
    return ToGbk(utf8).size();
}

bool FitsGbkBuffer(std::string_view utf8, std::size_t bufferBytes) {
    return GbkLength(utf8) <= bufferBytes;
}

}  // namespace zx
