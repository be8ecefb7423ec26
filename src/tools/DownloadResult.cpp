/*
 * Maps download result codes to operator texts and checks download arguments before any network or
 * file work. CheckDownloadArguments tests in a fixed order and returns at the first failure, so an
 * empty address and an empty name together report the empty address.
 */
#include "tools/DownloadResult.h"

#include <algorithm>
#include <cctype>

namespace zx {

namespace {

// Only the prefix's length is compared; tolower gets unsigned char values so bytes above 127 are
// well defined, and only ASCII case is folded.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// What follows "http://" or "https://", or nothing when the address has neither scheme.
std::string_view AfterScheme(std::string_view address) {
    for (const std::string_view scheme : {std::string_view("http://"), std::string_view("https://")})
        if (StartsWithNoCase(address, scheme)) return address.substr(scheme.size());
    return {};
}

bool HasHost(std::string_view address) {
    const std::string_view rest = AfterScheme(address);
    // The authority ends at the first path, query or fragment sign; with none, npos makes substr
    // take the whole rest.
    const std::size_t end = rest.find_first_of("/?#");
    const std::string_view authority = rest.substr(0, end);
    const std::size_t at = authority.rfind('@');
    const std::string_view hostAndPort = at == std::string_view::npos ? authority : authority.substr(at + 1);
    // An empty host, or one that starts with its port as in ":80", does not count; an address
    // without a scheme also fails here because its rest is empty.
    return !hostAndPort.empty() && hostAndPort.front() != ':';
}

}  // namespace

std::string DownloadResultText(int code) {
    switch (code) {
        case kDownloadOk:
            return "下载成功！";
        case kDownloadBadAddress:
            return "不正确！";
        case kDownloadConnectFailed:
            return "建立网络连接失败！";
        case kDownloadRequestFailed:
            return "向服务器发起GET请求失败！";
        case kDownloadServerRefused:
            return "服务器不接受请求！";
        case kDownloadEmptyAddress:
            return "参数一不能为空！";
        case kDownloadEmptyLocalName:
            return "参数二不能为空！";
        case kDownloadFileFailed:
            return "保存文件时创建或写入文件失败！";
        case kDownloadBadLocalName:
            return "文件名不正确，未下载！";
        case kDownloadCancelled:
            return "下载已取消！";
        default:
            return "未知错误！";
    }
}

std::string LocalNameFromAddress(std::string_view address) {
    const std::size_t slash = address.rfind('/');
    return std::string(slash == std::string_view::npos ? address : address.substr(slash + 1));
}

int CheckDownloadArguments(std::string_view address, std::string_view localName) {
    if (address.empty()) return kDownloadEmptyAddress;
    if (localName.empty()) return kDownloadEmptyLocalName;
    if (!HasHost(address)) return kDownloadBadAddress;
    // The view is built with length 3 so it contains the NUL, which a plain literal would end at;
    // with "." and "..", this keeps the name a plain file name in the folder.
    if (localName == "." || localName == ".." ||
        localName.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos)
        return kDownloadBadLocalName;
    return kDownloadOk;
}

}  // namespace zx
