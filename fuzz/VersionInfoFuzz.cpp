// The update server's description file, as whatever bytes the server (or a proxy in between)
// sends: every value read from it is UTF-8 of at most 509 characters.

#include <boost/locale/encoding.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tools/VersionInfoFile.h"

namespace {

bool IsUtf8(const std::string& text) {
    try {
        boost::locale::conv::to_utf<char>(text, "UTF-8", boost::locale::conv::stop);
        return true;
    } catch (const boost::locale::conv::conversion_error&) {
        return false;
    }
}

std::size_t Characters(const std::string& text) {
    std::size_t count = 0;
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const zx::VersionInfoFile file = zx::VersionInfoFile::FromBytes(bytes);
    for (const auto& [section, key] : {std::pair{"VERSION", "ver"}, {"INFO", "info"}, {"URL", "url"}}) {
        const std::string value = file.Value(section, key);
        if (!IsUtf8(value) || Characters(value) > zx::VersionInfoFile::kValueBufferSize - 1) std::abort();
    }
    return 0;
}
