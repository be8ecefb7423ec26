#pragma once
// The bytes of the record files: 8-bit GBK text whose every LF is written as CR LF. A CR that a
// text already holds stays, so a CR LF break inside a text becomes CR CR LF in the file.

#include <string>
#include <string_view>

namespace zx {

// LF → CR LF, every other byte as it is.
std::string WithCrLf(std::string_view text);

// UTF-8 → GBK, then LF → CR LF. Characters GBK cannot hold, and bytes that are not UTF-8,
// are left out.
std::string ToRecordBytes(std::string_view utf8);

// A scanned code is 8-bit text as the scanner sent it, written into the record byte for byte.
// Where it must be UTF-8 (a file name, an event), a code that is valid UTF-8 is taken as it is
// and any other is read as GBK (a scanner on a Chinese station); bytes that are neither are
// left out there.
std::string ScannedTextAsUtf8(std::string_view bytes);

}  // namespace zx
