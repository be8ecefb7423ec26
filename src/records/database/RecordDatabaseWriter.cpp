/*
 * Runs a thread of its own that opens the station's SQLite file and, when a server is set, a
 * PostgreSQL connection, then loops under one mutex. Submit and the destructor change the shared
 * state and wake the thread through wake_. The thread writes pending rows to the file first, then
 * forwards the file's queue to the server. Each side keeps its own Health, so a failing side is
 * retried on its own schedule through Failed and Worked, which also emit the events. WaitUntilSent
 * waits on sent_, which the thread signals whenever it finds nothing due.
 */
#include "records/database/RecordDatabaseWriter.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "records/database/RecordDatabase.h"
#include "records/database/RecordDatabaseSettings.h"

namespace zx {

namespace {

using Clock = std::chrono::steady_clock;

// libpq waits for an unreachable server as long as the network lets it: a bounded wait keeps a
// dead line server from holding the writer (and the station's end) for minutes.
std::string WithConnectTimeout(const std::string& server) {
    // A string that already names a timeout keeps its own; any other gets five seconds appended as
    // one more key=value pair.
    if (server.find("connect_timeout") != std::string::npos) return server;
    return server + " connect_timeout=5";
}

}  // namespace

RecordDatabaseWriter::RecordDatabaseWriter(Target target, StationEvents* events)
    : target_(std::move(target)), events_(events) {
    // True from the start so that the thread's first pass tries the server even before any row is
    // submitted.
    forwardPending_ = !target_.server.empty();  // the file may hold rows of an earlier run
    try {
        // The lambda captures this, so the members above must be set before the thread starts, and
        // the destructor joins it before they go.
        thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error& error) {
        // No thread (a small process limit): the station still tests and writes its record
        // files; the rows wait in memory and the end of the run names them.
        if (events_)
            events_->Emit(MakeEvent<"error">({{"source", "database"},
                                              {"message", "记录数据库无法写入：" + TargetName(Side::Local) + "\n" +
                                                              error.what()},
                                              {"path", target_.localFile.string()},
                                              {"reason", error.what()}}));
    }
}

RecordDatabaseWriter::~RecordDatabaseWriter() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so that the thread, which checks it only while holding the lock,
        // cannot miss it between its check and its wait.
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        // Before returning, the thread makes its last local try and clears pending_ itself, so
        // nothing is left to report here.
        thread_.join();
        return;
    }
    // Without a thread, every submitted row is still in pending_; this names how many there are.
    TellUnstored("no thread");
}

void RecordDatabaseWriter::TellUnstored(const std::string& reason) {
    if (!events_ || pending_.empty()) return;
    events_->Emit(MakeEvent<"error">({{"source", "database"},
                                      {"message", "记录数据库无法写入：" + TargetName(Side::Local) + "\n" +
                                                      std::to_string(pending_.size()) + " 条测试记录只在记录文件中"},
                                      {"path", target_.localFile.string()},
                                      {"reason", reason}}));
}

void RecordDatabaseWriter::Submit(RecordRow row) {
    // Set here, on the caller's thread, so that every row carries the target's station whatever
    // the caller put in it.
    row.station = target_.station;
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(row));
    }
    wake_.notify_all();
}

bool RecordDatabaseWriter::WaitUntilSent(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // True once both the file and the server queue are done. While a side waits for its retry
    // time, sent_ is still signalled but the predicate stays false. Without a thread it never
    // turns true, so the timeout decides.
    return sent_.wait_for(lock, timeout, [this] { return pending_.empty() && !forwardPending_; });
}

std::string RecordDatabaseWriter::TargetName(Side side) const {
    return side == Side::Local ? target_.localFile.string() : "服务器 " + ServerForMessages(target_.server);
}

void RecordDatabaseWriter::Failed(Side side, const std::string& reason) {
    Health& health = side == Side::Local ? local_ : server_;
    // On the first failure of a run the wait is firstRetry; each later failure doubles the last
    // wait, up to retryLimit. With the defaults: 1000, 2000, 4000, 8000, 16000, then 30000 ms
    // instead of 32000.
    health.wait = health.failing ? std::min(health.wait * 2, target_.retryLimit) : target_.firstRetry;
    health.retryAt = Clock::now() + health.wait;
    // Only the first failure of a run emits an event; later ones only push the retry time further
    // out.
    if (health.failing) return;
    health.failing = true;
    if (!events_) return;
    const std::string message = "记录数据库无法写入：" + TargetName(side) + "\n" + reason;
    if (side == Side::Local)
        events_->Emit(MakeEvent<"error">(
            {{"source", "database"}, {"message", message}, {"path", target_.localFile.string()}, {"reason", reason}}));
    else
        events_->Emit(MakeEvent<"error">({{"source", "database"}, {"message", message}, {"reason", reason}}));
}

void RecordDatabaseWriter::Worked(Side side, std::int64_t queued) {
    Health& health = side == Side::Local ? local_ : server_;
    const bool wasFailing = health.failing;
    // The reset also puts retryAt back to the clock's epoch, so the side is due again at once.
    health = Health{};
    if (wasFailing && events_)
        events_->Emit(MakeEvent<"database">(
            {{"message", "记录数据库恢复写入：" + TargetName(side)}, {"queued", queued}}));
}

void RecordDatabaseWriter::Run() {
    // The connections are made here, on the thread that uses them, as Qt SQL requires.
    RecordDatabase local = RecordDatabase::Sqlite(target_.localFile);
    std::optional<RecordDatabase> server;
    if (!target_.server.empty()) server.emplace(RecordDatabase::Postgres(WithConnectTimeout(target_.server)));

    std::unique_lock lock(mutex_);
    for (;;) {
        const Clock::time_point now = Clock::now();
        // While stopping, the local file is tried whatever its retry time, and the server is not
        // tried at all.
        const bool localDue = !pending_.empty() && (stopping_ || now >= local_.retryAt);
        const bool serverDue = server && forwardPending_ && !stopping_ && now >= server_.retryAt;
        if (!localDue && !serverDue) {
            // Nothing is due, so waiters in WaitUntilSent re-check their predicate here.
            sent_.notify_all();
            if (stopping_) return;
            std::optional<Clock::time_point> due;
            if (!pending_.empty()) due = local_.retryAt;
            if (server && forwardPending_) due = due ? std::min(*due, server_.retryAt) : server_.retryAt;
            // Waits until the earlier of the two retry times; Submit and the destructor cut the
            // wait short through wake_.
            if (due)
                wake_.wait_until(lock, *due);
            else
                wake_.wait(lock);
            continue;
        }

        // The local file goes first: forwarding starts only on a pass where no pending row is due.
        if (localDue) {
            // One try each at the end: a file that cannot be written then is not waited for.
            const bool lastTry = stopping_;
            while (!pending_.empty()) {
                // A copy, because the lock is released during the insert and Submit may push to
                // the deque meanwhile; the front stays in place until it is stored.
                const RecordRow row = pending_.front();
                lock.unlock();
                // The row enters the forward queue only when a server is set. A failed insert
                // leaves it at the front for the next try.
                const bool stored = local.Insert(row, server.has_value());
                lock.lock();
                if (!stored) {
                    Failed(Side::Local, local.LastError());
                    break;
                }
                pending_.pop_front();
                // Each stored row may have entered the file's queue, so the server has work again.
                forwardPending_ = server.has_value();
                Worked(Side::Local, 0);
            }
            if (lastTry && !pending_.empty()) {
                TellUnstored(local.LastError());
                // The rows are dropped after the report so that the next pass finds nothing due
                // and returns. Otherwise stopping_ would keep the local side due forever.
                pending_.clear();
            }
            continue;
        }

        // Forward the local queue to the server, oldest first, until it is empty or fails.
        lock.unlock();
        std::string failure;
        bool serverFailed = false;
        bool interrupted = false;
        std::int64_t queued = 0;
        for (;;) {
            // Empty both when the queue is drained and when reading it failed; only a failure
            // leaves LastError non-empty.
            std::optional<RecordDatabase::Queued> next = local.NextQueued();
            if (!next) {
                failure = local.LastError();
                break;
            }
            // A record the server already has counts as written, so resending a row whose dequeue
            // never happened does no harm.
            if (!server->Insert(next->row)) {
                failure = server->LastError();
                serverFailed = true;
                // Closed so that the next try connects afresh.
                server->Close();
                break;
            }
            // The row leaves the queue only after the server has taken it; if this call fails, the
            // row is sent again later.
            if (!local.Dequeue(next->seq)) {
                failure = local.LastError();
                break;
            }
            // Checked after each row, so the destructor does not wait for a long queue to drain.
            std::lock_guard peek(mutex_);
            if (stopping_) {
                interrupted = true;  // the rest waits in the file for the next run
                break;
            }
        }
        if (!failure.empty() || serverFailed) queued = local.QueuedCount();
        lock.lock();
        if (serverFailed) {
            Failed(Side::Server, failure);
        } else if (!failure.empty()) {
            Failed(Side::Local, failure);
            // Forwarding waits for the file to recover as well.
            server_.retryAt = local_.retryAt;
        } else if (!interrupted) {
            // Cleared only when the whole queue was sent. An interrupted pass leaves it true, so
            // the rows are not forgotten.
            forwardPending_ = false;
            Worked(Side::Server, queued);
        }
    }
}

}  // namespace zx
