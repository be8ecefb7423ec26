#pragma once
// The update server's description file "zentrix2_version_info.ini": Windows INI text with the
// sections VERSION (ver), INFO (info) and URL (url).
//
// Read the way the Windows station read it: section and key names ignore case, blanks around
// names and values are dropped, a value in matching quotes loses them, lines starting with ";"
// are comments, a missing key reads as empty text and a value keeps at most 509 characters (a
// buffer of 510). A file written on Windows reads the same as one written here: CR LF line
// ends, a UTF-8 or UTF-16 byte-order mark, and GBK text are all understood; values are UTF-8.

#include <filesystem>
#include <string>
#include <string_view>

namespace zx {

inline constexpr std::string_view kVersionInfoFileName = "zentrix2_version_info.ini";

class VersionInfoFile {
  public:
    static constexpr std::size_t kValueBufferSize = 510;

    // An unreadable file reads as empty: every value is empty text.
    explicit VersionInfoFile(const std::filesystem::path& file);
    static VersionInfoFile FromBytes(std::string_view bytes);

    std::string Value(std::string_view section, std::string_view key) const;

  private:
    VersionInfoFile() = default;
    std::string text_;  // UTF-8, line ends as they came
};

}  // namespace zx
