#pragma once
// The update check's downloads over HTTP(S) with Qt Network. Blocks the calling thread in its own
// event loop until the transfer ends: the window runs it on a worker thread, the headless check
// on its main thread. The system's proxy settings apply.
//
// Time limits: connecting and sending the request may take 26 s (20 s connect, 6 s send), the
// answer then must keep coming with no gap longer than 6 s; a connection that cannot be made is
// tried once more after 1 s. The transfer goes into a temporary file in the same folder that
// replaces the target only after the whole answer arrived, so a failed or cancelled download
// leaves an existing file as it was.

#include <QString>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "tools/UpdateDownloader.h"

class QUrl;

namespace zx {

struct DownloadLimits {
    int connectMs = 20000;
    int sendMs = 6000;
    int receiveMs = 6000;
    int retryDelayMs = 1000;
    int retries = 1;
};

class HttpUpdateDownloader final : public UpdateDownloader {
  public:
    // Bytes received so far and the total (-1 when the server does not say).
    using Progress = std::function<void(std::int64_t received, std::int64_t total)>;

    // `cancel` (optional) is polled while a transfer runs; set, the transfer ends with
    // kDownloadCancelled.
    explicit HttpUpdateDownloader(Progress progress = {}, const std::atomic<bool>* cancel = nullptr,
                                  DownloadLimits limits = DownloadLimits());

    int DownloadFile(const std::string& address, const std::filesystem::path& folder,
                     const std::string& localName) override;

  private:
    // `answered`: the server sent a status line, so a failure is not worth another try.
    int Attempt(const QUrl& url, const QString& target, bool& answered);
    bool Cancelled() const { return cancel_ != nullptr && cancel_->load(); }
    bool WaitBeforeRetry();

    Progress progress_;
    const std::atomic<bool>* cancel_;
    DownloadLimits limits_;
};

}  // namespace zx
