#include "app/yield/YieldQueries.h"

namespace zx {

YieldQueries::YieldQueries(std::filesystem::path databaseFile, std::function<void(const Answer&)> answered)
    : file_(std::move(databaseFile)), answered_(std::move(answered)), thread_([this] { Run(); }) {}

YieldQueries::~YieldQueries() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

std::uint64_t YieldQueries::Ask(const ShiftSpan& span) {
    std::uint64_t question = 0;
    {
        std::lock_guard lock(mutex_);
        pending_ = span;
        question = ++asked_;
    }
    wake_.notify_all();
    return question;
}

void YieldQueries::Run() {
    // Opened here, used here, closed here: the connection is this thread's. It only reads: the
    // station's writer never waits for it.
    RecordDatabase database = RecordDatabase::SqliteReadOnly(file_);
    for (;;) {
        ShiftSpan span;
        Answer answer;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || pending_.has_value(); });
            if (stopping_) return;
            span = *pending_;
            pending_.reset();
            answer.question = asked_;
        }
        const auto start = std::chrono::steady_clock::now();
        std::error_code ignored;
        if (!database.IsOpen() && !std::filesystem::exists(file_, ignored))
            answer.figures.emplace();  // the station has written no record yet
        else
            answer.figures = QueryShiftFigures(database, span, answer.error);
        if (answer.figures && database.IsOpen()) {
            std::optional<std::vector<std::string>> models = QueryModels(database, answer.error);
            if (models)
                answer.models = std::move(*models);
            else
                answer.figures.reset();
        }
        if (answer.figures && database.IsOpen()) answer.nodes = QueryNodeStatistics(database, span, answer.nodeError);
        if (answer.figures && !database.IsOpen()) answer.nodes.emplace();  // no file: no readings either
        // A file that could not be read is opened afresh for the next question.
        if (!answer.figures) database.Close();
        answer.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        answered_(answer);
    }
}

}  // namespace zx
