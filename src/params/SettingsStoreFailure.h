#pragma once
// A settings store file that could not be read or written, as the store reports it: which
// access failed, the file, and why.

#include <string>

namespace zx {

struct SettingsStoreFailure {
    enum class Access { Read, Write };

    Access access = Access::Write;
    std::string path;
    std::string reason;  // the system's text, such as "No space left on device"

    // For the operator: "设置无法保存：<path>" or "设置无法读取：<path>", then the reason on a line
    // of its own.
    std::string Message() const { return Heading() + path + "\n" + reason; }
    // The same on one line for a status bar, the reason first: "设置无法保存：<reason>（<path>）".
    std::string OneLine() const { return Heading() + reason + "（" + path + "）"; }

    std::string Heading() const { return access == Access::Write ? "设置无法保存：" : "设置无法读取："; }

    friend bool operator==(const SettingsStoreFailure&, const SettingsStoreFailure&) = default;
};

}  // namespace zx
