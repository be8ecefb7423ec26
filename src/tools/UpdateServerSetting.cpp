/*
 * Reads the update server setting, which starts empty. When ReadString returns 1, the value read
 * is written back so that the setting exists afterwards.
 */
#include "tools/UpdateServerSetting.h"

#include "params/CRegEditClass.h"
#include "params/StationSettingsKeys.h"

namespace zx {

namespace {
constexpr const char* kServerValue = "Server";
}  // namespace

std::string ReadUpdateServer(const CRegEditClass& store) {
    std::string server;
    const int result = store.ReadString(kUpdateKey, kServerValue, server, kUpdateServerBufferSize);
    if (result == 1) store.WriteString(kUpdateKey, kServerValue, server);
    return server;
}

}  // namespace zx
