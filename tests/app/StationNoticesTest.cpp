// What the running station tells the window: errors become messages, but a record folder that
// fails every record gives one message for the run, not one box per record.

#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "app/window/StationNotices.h"

namespace zx::test {
namespace {

nlohmann::json RecordFailure() {
    return {{"event", "error"}, {"source", "record"}, {"message", "测试记录无法写入：x"}};
}

TEST(StationNoticesTest, ARunOfRecordFailuresGivesOneMessageUntilARecordIsWritten) {
    StationNotices notices;
    std::vector<QString> shown;
    QObject::connect(&notices, &StationNotices::stationError, [&](const QString& m) { shown.push_back(m); });

    for (int i = 0; i < 7; ++i) notices.Emit(RecordFailure());
    EXPECT_EQ(shown.size(), 1u);
    notices.Emit({{"event", "error"}, {"source", "scanner"}, {"message", "COM InitPort Error"}});
    EXPECT_EQ(shown.size(), 2u);  // other errors are not part of the run

    notices.Emit({{"event", "record"}, {"counter", 3}});
    notices.Emit(RecordFailure());
    notices.Emit(RecordFailure());
    EXPECT_EQ(shown.size(), 3u);
}

// A product taken away while its verdict still flipped is shown until one settles again; a
// placement ended by a lost controller (value −1) says nothing about the panel.
TEST(StationNoticesTest, RemovalsTellWhetherTheProductSettled) {
    StationNotices notices;
    std::vector<bool> told;
    QObject::connect(&notices, &StationNotices::placementSettled, [&](bool settled) { told.push_back(settled); });
    notices.Emit({{"event", "placement"}, {"present", true}, {"value", 30000}});
    notices.Emit({{"event", "placement"}, {"present", false}, {"value", 3000}, {"settled", false}});
    notices.Emit({{"event", "placement"}, {"present", false}, {"value", -1}, {"settled", false}});
    notices.Emit({{"event", "placement"}, {"present", false}, {"value", 3000}, {"settled", true}});
    EXPECT_EQ(told, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace zx::test
