#pragma once
// Where the records database lives, as the settings store keeps it (Software\Zentrx2\Database):
// Server, a libpq connection string of the line's PostgreSQL server (empty: the station's SQLite
// file only; its password never goes here: libpq takes it from ~/.pgpass or its service file),
// and StationName (empty: the host name).

#include <string>
#include <string_view>

#include "params/CRegEditClass.h"

namespace zx {

inline constexpr std::string_view kDatabaseKey = "Software\\Zentrx2\\Database";

struct RecordDatabaseSettings {
    std::string server;
    std::string station;
};

// The settings as stored, the station name resolved.
RecordDatabaseSettings ReadRecordDatabaseSettings(const CRegEditClass& store);

// The connection string without any password=… pair, for messages.
std::string ServerForMessages(std::string_view server);

}  // namespace zx
