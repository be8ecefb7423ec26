#pragma once
// Result codes of one download of the update check, the texts the operator sees for them, and
// the checks every download passes before anything goes on the network or the disk.

#include <string>
#include <string_view>

namespace zx {

enum DownloadCode : int {
    kDownloadOk = 0,
    kDownloadBadAddress = -1,     // not an http:// or https:// address
    kDownloadConnectFailed = -2,  // no connection, or the connection failed during the transfer
    kDownloadRequestFailed = -3,  // the GET request could not be created
    kDownloadServerRefused = -4,  // any status other than 200
    kDownloadEmptyAddress = -5,
    kDownloadEmptyLocalName = -6,
    kDownloadFileFailed = -7,    // the local file could not be created, written or put in place
    kDownloadBadLocalName = -8,  // ".", "..", a path separator or a NUL: never written
    kDownloadCancelled = -9,     // the operator cancelled; nothing was replaced
};

// "下载成功！", "不正确！", ...; "未知错误！" for a code without a text of its own.
std::string DownloadResultText(int code);

// The local name of a downloaded file: the part of the address after its last "/" (the whole
// address when it has none).
std::string LocalNameFromAddress(std::string_view address);

// kDownloadOk, or the code of the first check that fails: empty address, empty local name,
// address without an http:// or https:// scheme and a host, local name that is not a plain file
// name in the download folder.
int CheckDownloadArguments(std::string_view address, std::string_view localName);

}  // namespace zx
