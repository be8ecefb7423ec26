#include "device/scanner/SerialPortNames.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace zx {

SerialPortNames::SerialPortNames(std::filesystem::path byIdFolder) : byIdFolder_(std::move(byIdFolder)) {}

std::string SerialPortNames::StableName(const std::string& port) const {
    std::error_code error;
    std::vector<std::filesystem::path> links;
    for (std::filesystem::directory_iterator it(byIdFolder_, error), end; !error && it != end; it.increment(error))
        links.push_back(it->path());
    // Sorted, so that a device with two links (two interfaces naming one node) always gives the same.
    std::sort(links.begin(), links.end());
    for (const std::filesystem::path& link : links)
        if (SamePort(link.string(), port)) return link.string();
    return port;
}

bool SerialPortNames::SamePort(const std::string& a, const std::string& b) {
    if (a == b) return true;
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

}  // namespace zx
