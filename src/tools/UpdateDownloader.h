#pragma once
// One download of the update check: an HTTP GET of `address` into the file `localName` of
// `folder`. Returns a DownloadCode. An existing file of that name is replaced only by a
// complete, successful transfer.

#include <filesystem>
#include <string>

namespace zx {

class UpdateDownloader {
  public:
    virtual ~UpdateDownloader() = default;
    virtual int DownloadFile(const std::string& address, const std::filesystem::path& folder,
                             const std::string& localName) = 0;
};

}  // namespace zx
