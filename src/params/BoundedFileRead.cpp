/*
 * Reads a file whole into a string after checking its size on disk against the caller's limit.
 * Each failure leaves bytes empty and sets problem to a UTF-8 message for the operator.
 */
#include "params/BoundedFileRead.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace zx {

FileBytes ReadFileBytes(const std::filesystem::path& file, std::uintmax_t maxBytes) {
    FileBytes read;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error) {
        read.problem = "无法打开文件（" + error.message() + "）";
        return read;
    }
    if (size > maxBytes) {
        read.problem =
            "文件过大（" + std::to_string(size) + " 字节，最多 " + std::to_string(maxBytes) + " 字节）";
        return read;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        read.problem = "无法打开文件（" + std::string(std::strerror(errno)) + "）";
        return read;
    }
    read.bytes.resize(static_cast<std::size_t>(size));
    in.read(read.bytes.data(), static_cast<std::streamsize>(size));
    // A file that shrank after file_size keeps only the bytes actually read; a bad stream clears
    // them.
    read.bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) {
        read.problem = "无法读取文件";
        read.bytes.clear();
    }
    return read;
}

}  // namespace zx
