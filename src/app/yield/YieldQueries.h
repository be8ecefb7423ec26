#pragma once
// The yield window's questions to the records database, answered on a thread of its own: the
// window never waits for a query, so neither does anything the window thread serves while the
// station runs. The thread holds its own connection to the database (a Qt SQL connection
// belongs to the thread that opened it); beside the station's writer it only reads, and SQLite's
// write-ahead log lets readers and the writer go on together. A file the station has not
// written yet holds no records (the window does not create it).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "records/database/NodeStatistics.h"
#include "records/database/ShiftFigures.h"

namespace zx {

class YieldQueries {
  public:
    struct Answer {
        std::uint64_t question = 0;
        std::optional<ShiftFigures> figures;  // none: the database failed, see error
        std::vector<std::string> models;      // every product model in the database
        std::string error;
        // Each node's readings over the span; none when they could not be read (see nodeError),
        // which leaves the figures as they are.
        std::optional<std::vector<NodeStatistics>> nodes;
        std::string nodeError;
        std::chrono::milliseconds took{0};
    };

    // `answered` runs on the query thread, once for each question it answers.
    YieldQueries(std::filesystem::path databaseFile, std::function<void(const Answer&)> answered);
    // Waits for a query that runs (the question not yet begun is dropped).
    ~YieldQueries();
    YieldQueries(const YieldQueries&) = delete;
    YieldQueries& operator=(const YieldQueries&) = delete;

    // The question's number. A question not yet begun is replaced: only the latest is answered.
    std::uint64_t Ask(const ShiftSpan& span);

    const std::filesystem::path& DatabaseFile() const { return file_; }

  private:
    void Run();

    const std::filesystem::path file_;
    const std::function<void(const Answer&)> answered_;

    std::mutex mutex_;  // guards the three below
    std::condition_variable wake_;
    std::optional<ShiftSpan> pending_;
    std::uint64_t asked_ = 0;
    bool stopping_ = false;

    std::thread thread_;
};

}  // namespace zx
