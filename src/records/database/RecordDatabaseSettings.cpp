#include "records/database/RecordDatabaseSettings.h"

#include <QSysInfo>
#include <sstream>

namespace zx {

namespace {
// Long enough for any connection string a line uses; longer ones are refused by the store.
constexpr std::size_t kTextLimit = 1024;
}  // namespace

RecordDatabaseSettings ReadRecordDatabaseSettings(const CRegEditClass& store) {
    RecordDatabaseSettings settings;
    store.ReadString(kDatabaseKey, "Server", settings.server, kTextLimit);
    store.ReadString(kDatabaseKey, "StationName", settings.station, kTextLimit);
    if (settings.station.empty()) settings.station = QSysInfo::machineHostName().toStdString();
    return settings;
}

std::string ServerForMessages(std::string_view server) {
    std::istringstream words{std::string(server)};
    std::string word;
    std::string shown;
    while (words >> word) {
        if (word.rfind("password", 0) == 0) continue;
        if (!shown.empty()) shown += ' ';
        shown += word;
    }
    return shown;
}

}  // namespace zx
