/*
 * Runs one update check through HttpUpdateDownloader and prints each message to out as a line. The
 * server comes from the argument when given, otherwise from the stored setting; downloads go to
 * the current directory.
 */
#include "tools/HeadlessUpdateCheck.h"

#include <filesystem>
#include <ostream>

#include "tools/HttpUpdateDownloader.h"
#include "tools/UpdateCheck.h"
#include "tools/UpdateServerSetting.h"

namespace zx {

int RunHeadlessUpdateCheck(const CRegEditClass& store, const std::optional<QString>& server,
                           std::ostream& out) {
    const std::string host = server ? server->toStdString() : ReadUpdateServer(store);
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    HttpUpdateDownloader downloader;
    UpdateCheck check(downloader, folder, [&out](const std::string& message) {
        // A CR LF inside a message becomes a plain line break.
        for (std::size_t i = 0; i < message.size(); ++i)
            if (!(message[i] == '\r' && i + 1 < message.size() && message[i + 1] == '\n')) out << message[i];
        out << '\n' << std::flush;
    });
    const UpdateCheck::Outcome outcome = check.Run(VersionInfoAddress(host));
    // Every outcome other than Failed counts as success for the exit code.
    return outcome == UpdateCheck::Outcome::Failed ? 1 : 0;
}

}  // namespace zx
