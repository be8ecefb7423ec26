#include "tools/UpdateCheck.h"

#include <system_error>

#include "tools/DownloadResult.h"
#include "tools/UpdateDownloader.h"
#include "tools/VersionInfoFile.h"

namespace zx {

std::string VersionInfoAddress(std::string_view server) {
    while (!server.empty() && server.back() == '/') server.remove_suffix(1);
    const bool hasScheme = server.find("://") != std::string_view::npos;
    return (hasScheme ? "" : "http://") + std::string(server) + std::string(kVersionInfoServerPath);
}

UpdateCheck::UpdateCheck(UpdateDownloader& downloader, std::filesystem::path folder, Show show,
                         std::uint32_t ownVersion)
    : downloader_(downloader), folder_(std::move(folder)), show_(std::move(show)), ownVersion_(ownVersion) {}

UpdateCheck::Outcome UpdateCheck::Run(const std::string& versionInfoAddress) {
    const std::string infoName(kVersionInfoFileName);
    const int code = downloader_.DownloadFile(versionInfoAddress, infoName);
    if (code < 0) {
        show_(code == kDownloadBadAddress ? std::string(kNoServerText) : DownloadResultText(code));
        return Outcome::Failed;
    }
    const std::filesystem::path infoFile = folder_ / infoName;
    const VersionInfoFile info(infoFile);
    const auto published = ParsePublishedVersion(info.Value("VERSION", "ver"));
    if (!published) {
        // The description file stays for the maintainer to look at.
        show_(std::string(kBadVersionText));
        return Outcome::Failed;
    }
    const Outcome outcome = CompareAndDownload(info, *published);
    std::error_code ignored;
    std::filesystem::remove(infoFile, ignored);
    return outcome;
}

UpdateCheck::Outcome UpdateCheck::CompareAndDownload(const VersionInfoFile& info, std::uint32_t published) {
    if (published <= ownVersion_) {
        show_(std::string(kUpToDateText));
        return Outcome::UpToDate;
    }
    show_(std::string(kNewVersionText) + info.Value("INFO", "info"));
    const std::string address = info.Value("URL", "url");
    const int code = downloader_.DownloadFile(address, LocalNameFromAddress(address));
    show_(DownloadResultText(code));
    return code == kDownloadOk ? Outcome::Downloaded : Outcome::Failed;
}

}  // namespace zx
