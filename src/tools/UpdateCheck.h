#pragma once
// The online update check ("软件升级(P)"): fetches the server's description file into a
// temporary folder of its own (removed afterwards, whatever the outcome), compares the published
// version with this program's and, when it is newer, downloads the new program file into the
// download folder. Nothing is installed or started. The new-version message says the file goes
// next to the program; the download folder is the current directory, so the success message
// names the file's path. A program address whose file name is the description file's is
// refused like any other name that is not a safe file name ("文件名不正确，未下载！").
//
// Every message goes to `show`, in order; the caller decides how it reaches the operator (a
// message box, a line of standard output). The check keeps no state between runs.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "tools/UpdateVersion.h"

namespace zx {

class UpdateDownloader;
class VersionInfoFile;

inline constexpr std::string_view kVersionInfoServerPath = "/software/zentrix2_version_info.ini";
inline constexpr std::string_view kUpToDateText = "当前为最新版本，无需升级！";
inline constexpr std::string_view kBadVersionText = "错误的版本号!";
// The description file's address is not an http(s) address with a host: the server setting is
// empty (as on a fresh station) or malformed. Names the setting to set.
inline constexpr std::string_view kNoServerText =
    "不正确！\n未设置升级服务器，或其地址不正确：请在设置文件 Zentrix2.ini 的 [Software] 段写入 "
    "Zentrx2\\Update\\Server=主机[:端口]（或 https://主机[:端口]）";
inline constexpr std::string_view kNewVersionText = "发现新版本，将会自动下载到本程序同路径！\r\n";
// Follows "下载成功！" on a line of its own, with the downloaded file's path.
inline constexpr std::string_view kSavedAtText = "文件已保存到：";

// The description file's address on `server` ("HOST[:PORT]", or a base address that already
// names its scheme, "https://HOST[:PORT]").
std::string VersionInfoAddress(std::string_view server);

class UpdateCheck {
  public:
    enum class Outcome {
        UpToDate,
        Downloaded,
        Failed,  // the description file or the new program could not be fetched, or its version is wrong
    };

    using Show = std::function<void(const std::string& message)>;

    UpdateCheck(UpdateDownloader& downloader, std::filesystem::path folder, Show show,
                std::uint32_t ownVersion = PackVersion(kProgramVersion));

    Outcome Run(const std::string& versionInfoAddress);

  private:
    Outcome CompareAndDownload(const VersionInfoFile& info, std::uint32_t published);

    UpdateDownloader& downloader_;
    std::filesystem::path folder_;
    Show show_;
    std::uint32_t ownVersion_;
};

}  // namespace zx
