#pragma once
// Texts the Windows station kept as 8-bit text in code page 936 (GBK): the record files, and the
// settings texts whose buffers are counted in GBK bytes. The program holds them as UTF-8.
//
// Characters GBK cannot hold, and bytes that are not UTF-8, are left out, both when converting
// and when counting, so a length is the length of the text the record files receive.

#include <cstddef>
#include <string>
#include <string_view>

namespace zx {

std::string ToGbk(std::string_view utf8);

// GBK bytes (a file written on a Chinese Windows station) as UTF-8; bytes that are not GBK are
// left out.
std::string FromGbk(std::string_view gbk);

// Bytes of `utf8` in GBK: 1 for ASCII, 2 for a Chinese character.
std::size_t GbkLength(std::string_view utf8);

// Whether the text fits a buffer of `bufferBytes` GBK bytes (the store keeps no end mark, so a
// text may fill the buffer). The check a settings text passes before it is stored.
bool FitsGbkBuffer(std::string_view utf8, std::size_t bufferBytes);

}  // namespace zx
