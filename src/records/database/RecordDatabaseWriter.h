#pragma once
// Puts every written record into the records database without ever holding up the frame loop:
// Submit only queues the row; a thread of its own writes it to the station's SQLite file and,
// when a line server is set, forwards the file's queue to the server in order (store and
// forward: while the server is down, rows wait in the file, and in a later run too).
//
// Nothing is dropped silently. A database that cannot be written keeps its rows (in memory for
// the local file, in the file's queue for the server) and is retried, waiting longer each time
// up to the retry limit. The first failure of a run of failures is an "error" event {source
// "database", message, path (the local file) or none (the server), reason}; when that database
// takes rows again, a "database" event {message, queued} says so.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "acquisition/StationEvents.h"
#include "records/RecordRowSink.h"

namespace zx {

class RecordDatabaseWriter : public RecordRowSink {
  public:
    struct Target {
        std::filesystem::path localFile;
        std::string server;   // libpq connection string; empty: no line server
        std::string station;  // put into every row
        std::chrono::milliseconds firstRetry{1000};
        std::chrono::milliseconds retryLimit{30000};
    };

    // `events` may be null; it must outlive the writer.
    RecordDatabaseWriter(Target target, StationEvents* events);
    // Stores what is still queued in the local file (one more try), then stops; rows for the
    // server wait in the file for the next run.
    ~RecordDatabaseWriter() override;
    RecordDatabaseWriter(const RecordDatabaseWriter&) = delete;
    RecordDatabaseWriter& operator=(const RecordDatabaseWriter&) = delete;

    void Submit(RecordRow row) override;

    // Waits until every row submitted so far is in the local file and, with a server, on the
    // server; false when `timeout` passed first.
    bool WaitUntilSent(std::chrono::milliseconds timeout);

  private:
    enum class Side { Local, Server };
    struct Health {
        bool failing = false;
        std::chrono::milliseconds wait{0};
        std::chrono::steady_clock::time_point retryAt{};
    };

    void Run();
    // Called with the lock held.
    void Failed(Side side, const std::string& reason);
    void Worked(Side side, std::int64_t queued);
    std::string TargetName(Side side) const;
    // The error naming the rows that reached only their record files (none: nothing).
    void TellUnstored(const std::string& reason);

    const Target target_;
    StationEvents* const events_;

    std::mutex mutex_;  // guards everything below
    std::condition_variable wake_;
    std::condition_variable sent_;
    std::deque<RecordRow> pending_;  // submitted, not yet in the local file
    bool forwardPending_ = false;    // the local queue may hold rows for the server
    bool stopping_ = false;
    Health local_;
    Health server_;

    std::thread thread_;
};

}  // namespace zx
