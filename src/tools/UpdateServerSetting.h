#pragma once
// The update server of the online update check: the station setting "Server" under
// Software\Zentrx2\Update, HOST[:PORT] (or a base address with its scheme, "https://HOST").
// The default is empty: a station checks for updates only once a server is configured, and
// checking without one says "不正确！". A missing value is written with its default when read.

#include <string>

namespace zx {

class CRegEditClass;

std::string ReadUpdateServer(const CRegEditClass& store);

}  // namespace zx
