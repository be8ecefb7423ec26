/*
 * Runs the update check as a fixed sequence. It fetches the description file into a throwaway
 * folder, parses the published version, compares it with ownVersion_, and, only when the published
 * version is newer, fetches the program into folder_. Each stage reports through show_ before
 * returning Failed, UpToDate or Downloaded. The scratch folder is a local of Run, so QTemporaryDir
 * removes it on every return path.
 */
#include "tools/UpdateCheck.h"

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cctype>
#include <system_error>

#include "tools/DownloadResult.h"
#include "tools/UpdateDownloader.h"
#include "tools/VersionInfoFile.h"

namespace zx {

namespace {

// The description file's own name, in any case: a server that names its program that way has
// pointed its address at the wrong file.
bool IsVersionInfoName(std::string_view name) {
    // Comparing the sizes first keeps std::equal from reading past the end of
    // kVersionInfoFileName.
    return name.size() == kVersionInfoFileName.size() &&
           std::equal(name.begin(), name.end(), kVersionInfoFileName.begin(), [](char a, char b) {
               // std::tolower needs values representable as unsigned char, hence the casts.
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

}  // namespace

std::string VersionInfoAddress(std::string_view server) {
    while (!server.empty() && server.back() == '/') server.remove_suffix(1);
    const bool hasScheme = server.find("://") != std::string_view::npos;
    return (hasScheme ? "" : "http://") + std::string(server) + std::string(kVersionInfoServerPath);
}

UpdateCheck::UpdateCheck(UpdateDownloader& downloader, std::filesystem::path folder, Show show,
                         std::uint32_t ownVersion)
    : downloader_(downloader), folder_(std::move(folder)), show_(std::move(show)), ownVersion_(ownVersion) {}

UpdateCheck::Outcome UpdateCheck::Run(const std::string& versionInfoAddress) {
    // The description file never lands among the operator's files, and goes whatever happens.
    const QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/zentrix2-update-XXXXXX"));
    // A folder that cannot be created is reported like a failed download.
    if (!scratch.isValid()) {
        show_(DownloadResultText(kDownloadFileFailed));
        return Outcome::Failed;
    }
    const std::filesystem::path scratchFolder = scratch.path().toStdString();
    const std::string infoName(kVersionInfoFileName);
    const int code = downloader_.DownloadFile(versionInfoAddress, scratchFolder, infoName);
    // Only negative codes count as failure for the description file.
    if (code < 0) {
        // The address was built from the server setting, so a bad address gets the text that names
        // that setting.
        show_(code == kDownloadBadAddress ? std::string(kNoServerText) : DownloadResultText(code));
        return Outcome::Failed;
    }
    const VersionInfoFile info(scratchFolder / infoName);
    // A missing key reads as empty text, which has no '.', so ParsePublishedVersion gives no
    // value.
    const auto published = ParsePublishedVersion(info.Value("VERSION", "ver"));
    if (!published) {
        show_(std::string(kBadVersionText));
        return Outcome::Failed;
    }
    return CompareAndDownload(info, *published);
}

UpdateCheck::Outcome UpdateCheck::CompareAndDownload(const VersionInfoFile& info, std::uint32_t published) {
    if (published <= ownVersion_) {
        show_(std::string(kUpToDateText));
        return Outcome::UpToDate;
    }
    show_(std::string(kNewVersionText) + info.Value("INFO", "info"));
    const std::string address = info.Value("URL", "url");
    const std::string localName = LocalNameFromAddress(address);
    // A local name equal to the description file's name is refused before any request is made.
    const int code = IsVersionInfoName(localName) ? kDownloadBadLocalName
                                                  : downloader_.DownloadFile(address, folder_, localName);
    if (code != kDownloadOk) {
        show_(DownloadResultText(code));
        return Outcome::Failed;
    }
    std::error_code error;
    // If absolute() fails, the message falls back to the relative path.
    const std::filesystem::path saved = std::filesystem::absolute(folder_ / localName, error);
    show_(DownloadResultText(code) + "\r\n" + std::string(kSavedAtText) + (error ? folder_ / localName : saved).string());
    return Outcome::Downloaded;
}

}  // namespace zx
