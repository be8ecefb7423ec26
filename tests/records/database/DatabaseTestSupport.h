#pragma once
// A records database of either kind for a test: an SQLite file in a temporary folder, or the
// test program's own PostgreSQL server emptied of the station's tables.

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <memory>
#include <string>

#include "PostgresServer.h"
#include "params/FileTestSupport.h"
#include "records/RecordRow.h"
#include "records/database/RecordDatabase.h"

namespace zx::test {

// One server for the whole test program: starting one takes a second or two.
inline PostgresServer& SharedPostgres() {
    static PostgresServer server;
    return server;
}

// Drops the station's tables, so that each test starts from an empty database.
inline void EmptyPostgres() {
    RecordDatabase db = RecordDatabase::Postgres(SharedPostgres().Connection());
    if (!db.Sql().open()) return;
    QSqlQuery q(db.Sql());
    q.exec("DROP TABLE IF EXISTS test_records, node_failures, node_hour_stats, schema_version");
}

// A record of a 3 × 2 panel whose node X2/Y1 failed low and by its neighbours.
inline RecordRow SampleRow(std::int64_t counter, const std::string& station = "line-1-station-2") {
    RecordRow row;
    row.station = station;
    row.counter = counter;
    row.recordedAt = 1700000000 + counter;
    row.localTime = "2023-11-15 06:13:20";
    row.model = "RU-VIR888";
    row.scanner = "测试-GBK/SN-" + std::to_string(counter);
    row.verdict = "FAIL";
    row.settled = counter % 2 == 0;
    row.testMode = 0x05;
    row.trigger = 0x800;
    row.xCount = 3;
    row.yCount = 2;
    row.readings = {23000, -1, 2147483647, -2147483647 - 1, 0, 12000};
    row.failures = {{2, 1, "adjacent"}, {2, 1, "low"}};
    return row;
}

// A test run on each kind of database: an SQLite file, and the test program's PostgreSQL server
// (skipped, saying why, without its programs).
enum class Kind { SQLite, PostgreSQL };

class OnEachDatabase : public ::testing::TestWithParam<Kind> {
  protected:
    RecordDatabase Make() {
        if (GetParam() == Kind::SQLite) return RecordDatabase::Sqlite(folder.path() / "data" / "records.sqlite");
        return RecordDatabase::Postgres(SharedPostgres().Connection());
    }
    void SetUp() override {
        if (GetParam() == Kind::PostgreSQL) {
            if (!SharedPostgres().Available()) GTEST_SKIP() << SharedPostgres().WhyNot();
            EmptyPostgres();
        }
    }
    TempFolder folder;
};

inline std::string KindName(const ::testing::TestParamInfo<Kind>& info) {
    return info.param == Kind::SQLite ? "SQLite" : "PostgreSQL";
}

inline std::int64_t Count(RecordDatabase& db, const QString& table) {
    QSqlQuery q(db.Sql());
    if (!q.exec("SELECT COUNT(*) FROM " + table) || !q.next()) return -1;
    return q.value(0).toLongLong();
}

}  // namespace zx::test
