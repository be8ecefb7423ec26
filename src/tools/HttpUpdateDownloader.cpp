/*
 * Downloads one address over HTTP or HTTPS into a named file in a folder, with retries, time
 * limits and cancellation. DownloadFile checks the arguments and the URL, then calls Attempt up to
 * retries + 1 times, with WaitBeforeRetry in between; only a connection failure the server never
 * answered is retried. Attempt runs a local event loop and writes through QSaveFile, so the target
 * is replaced only on commit. The cancel flag is polled rather than signalled, so a cancel is seen
 * within about kCancelPollMs.
 */
#include "tools/HttpUpdateDownloader.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <optional>

#include "tools/DownloadResult.h"

namespace zx {

namespace {

constexpr int kCancelPollMs = 50;

// Gives every request the system proxy settings for its own URL.
class SystemProxyFactory final : public QNetworkProxyFactory {
  public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
        return systemProxyForQuery(query);
    }
};

// Gives 0 while no HTTP status has arrived, since an empty attribute converts to 0.
int HttpStatus(const QNetworkReply& reply) {
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

}  // namespace

HttpUpdateDownloader::HttpUpdateDownloader(Progress progress, const std::atomic<bool>* cancel,
                                           DownloadLimits limits)
    : progress_(std::move(progress)), cancel_(cancel), limits_(limits) {}

int HttpUpdateDownloader::DownloadFile(const std::string& address, const std::filesystem::path& folder,
                                       const std::string& localName) {
    if (const int code = CheckDownloadArguments(address, localName); code != kDownloadOk) return code;
    // StrictMode and the checks below refuse addresses that pass the looser host test of
    // CheckDownloadArguments.
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return kDownloadBadAddress;
    const QString target = QString::fromStdString((folder / localName).string());

    // Stays a connection failure when retries is negative and no attempt runs.
    int code = kDownloadConnectFailed;
    for (int attempt = 0; attempt <= limits_.retries; ++attempt) {
        if (attempt > 0 && !WaitBeforeRetry()) return kDownloadCancelled;
        bool answered = false;
        code = Attempt(url, target, answered);
        // Retries 2 allows three attempts; any answer, file error, refusal or cancel ends the loop
        // at once.
        if (code != kDownloadConnectFailed || answered) break;
    }
    return code;
}

bool HttpUpdateDownloader::WaitBeforeRetry() {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < limits_.retryDelayMs) {
        if (Cancelled()) return false;
        // Sleeps in steps of at most kCancelPollMs, the last one cut to the remaining delay, so a
        // cancel is noticed quickly.
        QThread::msleep(static_cast<unsigned long>(
            std::min<qint64>(kCancelPollMs, limits_.retryDelayMs - waited.elapsed())));
    }
    // A cancel that arrives during the last sleep still prevents the retry.
    return !Cancelled();
}

int HttpUpdateDownloader::Attempt(const QUrl& url, const QString& target, bool& answered) {
    if (Cancelled()) return kDownloadCancelled;
    QSaveFile file(target);
    // QSaveFile writes elsewhere until commit, so a failed or cancelled attempt leaves any file
    // already at target unchanged.
    if (!file.open(QIODevice::WriteOnly)) return kDownloadFileFailed;

    QNetworkAccessManager manager;
    manager.setProxyFactory(new SystemProxyFactory);  // the manager owns it
    QNetworkRequest request(url);
    // Redirects are followed except from HTTPS to HTTP.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = manager.get(request);

    QEventLoop loop;
    std::optional<int> ended;  // set when the transfer is stopped before it finishes by itself
    qint64 written = 0;
    const auto stop = [&](int code) {
        // The first reason is kept: a timeout after a cancel still reports the cancel.
        if (!ended) ended = code;
        reply->abort();
    };

    QTimer quiet;  // the longest the transfer may wait for the next step
    quiet.setSingleShot(true);
    QObject::connect(&quiet, &QTimer::timeout, &loop, [&] { stop(kDownloadConnectFailed); });
    // Until the request is sent the timer allows the connect and send limits together; after that
    // each step restarts it with the receive limit.
    quiet.start(limits_.connectMs + limits_.sendMs);
    QObject::connect(reply, &QNetworkReply::requestSent, &loop, [&] { quiet.start(limits_.receiveMs); });

    QTimer cancelPoll;
    QObject::connect(&cancelPoll, &QTimer::timeout, &loop, [&] {
        if (Cancelled()) stop(kDownloadCancelled);
    });
    cancelPoll.start(kCancelPollMs);

    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        quiet.start(limits_.receiveMs);
        answered = true;
        // Checked on every chunk, so a non-200 answer is aborted before any of its body is
        // written.
        if (HttpStatus(*reply) != 200) return stop(kDownloadServerRefused);
        const QByteArray bytes = reply->readAll();
        if (file.write(bytes) != bytes.size()) stop(kDownloadFileFailed);
        written += bytes.size();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
        if (progress_) progress_(received, total);
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The reply may already be finished, and exec would then wait for a finished signal that has
    // already gone.
    if (!reply->isFinished()) loop.exec();
    quiet.stop();
    cancelPoll.stop();

    const int status = HttpStatus(*reply);
    // Any status read here counts as an answer, which keeps DownloadFile from retrying.
    if (status != 0) answered = true;
    int code = kDownloadOk;
    if (ended) {
        code = *ended;
    } else if (status != 0 && status != 200) {
        code = kDownloadServerRefused;
    } else if (reply->error() == QNetworkReply::ProtocolUnknownError) {
        code = kDownloadRequestFailed;
    } else if (reply->error() != QNetworkReply::NoError) {
        code = kDownloadConnectFailed;
    } else {
        // Bytes left unread by readyRead are drained here and counted before the length check.
        const QByteArray rest = reply->readAll();
        written += rest.size();
        // A connection closed before the announced length arrived is a broken transfer.
        // (A compressed answer announces its compressed length, so it is not compared.)
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && !reply->hasRawHeader("Content-Encoding") && length.toLongLong() != written)
            code = kDownloadConnectFailed;
        else
            code = file.write(rest) == rest.size() && file.commit() ? kDownloadOk : kDownloadFileFailed;
    }
    return code;
}

}  // namespace zx
