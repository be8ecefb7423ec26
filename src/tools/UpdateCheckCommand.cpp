/*
 * Runs UpdateCheck on a QThread while the calling thread spins a local event loop that keeps the
 * progress dialog responsive. The worker reaches the GUI only through calls queued onto
 * windowThread, an object of the calling thread. Progress updates do not wait; messages block the
 * worker until show_ returns. The cancel button sets an atomic that the downloader polls, and Run
 * returns after the worker's finished signal quits the loop.
 */
#include "tools/UpdateCheckCommand.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <atomic>
#include <memory>

#include "tools/HttpUpdateDownloader.h"

namespace zx {

namespace {

void ShowProgress(QProgressDialog& dialog, std::int64_t received, std::int64_t total) {
    dialog.setLabelText(QString::fromUtf8("已接收 %1 字节").arg(received));
    // Without a total the bar only shows that something is going on.
    if (total > 0 && total <= INT_MAX) {
        dialog.setMaximum(static_cast<int>(total));
        dialog.setValue(static_cast<int>(std::min(received, total)));
    }
}

}  // namespace

UpdateCheckCommand::UpdateCheckCommand(QWidget* window, Show show)
    : window_(window), show_(std::move(show)) {}

UpdateCheck::Outcome UpdateCheckCommand::Run(const std::string& server, const std::filesystem::path& folder) {
    std::atomic<bool> cancel{false};
    QProgressDialog progress(QString::fromUtf8("已接收 0 字节"), QString::fromUtf8("取消"), 0, 0, window_);
    progress.setWindowTitle(QString::fromUtf8("软件升级"));
    progress.setWindowModality(Qt::ApplicationModal);
    // Without these settings the dialog would close or reset itself whenever the value reached the
    // maximum.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumDuration(0);
    QObject::connect(&progress, &QProgressDialog::canceled, [&cancel] { cancel = true; });
    // Receives the worker's calls on this thread; goes first, so nothing queued outlives the dialog.
    QObject windowThread;

    UpdateCheck::Outcome outcome = UpdateCheck::Outcome::Failed;
    const std::unique_ptr<QThread> worker(QThread::create([&] {
        HttpUpdateDownloader downloader(
            [&](std::int64_t received, std::int64_t total) {
                // The values are captured by copy because the worker carries on without waiting.
                QMetaObject::invokeMethod(
                    &windowThread, [&progress, received, total] { ShowProgress(progress, received, total); },
                    Qt::QueuedConnection);
            },
            &cancel);
        UpdateCheck check(downloader, folder, [&](const std::string& message) {
            QMetaObject::invokeMethod(
                &windowThread, [this, &message] { show_(QString::fromStdString(message)); },
                Qt::BlockingQueuedConnection);
        });
        outcome = check.Run(VersionInfoAddress(server));
    }));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    progress.show();
    loop.exec();
    // finished is emitted before the thread has fully stopped; waiting makes sure the unique_ptr
    // destroys a stopped QThread.
    worker->wait();
    return outcome;
}

}  // namespace zx
