#pragma once
// Access to single values of the station's per-user settings store. The store is one INI file
// read and written through QSettings; a key path such as "Software\Zentrx2\ScreenThreshold"
// becomes the QSettings group "Software/Zentrx2/ScreenThreshold", so key paths and value
// names are the same as on the Windows station.
//
// Location: <GenericConfigLocation>/Zentrix2/Zentrix2.ini, that is
// $XDG_CONFIG_HOME/Zentrix2/Zentrix2.ini (~/.config/... when the variable is unset). Tests and
// the simulated station pass their own file to the constructor.
//
// Value types: a DWORD is a decimal integer that fits in 32 bits, signed or unsigned
// ("4294967295" reads as -1); anything else fails to read. Strings are UTF-8; their buffer
// sizes count the bytes the text takes in GBK, as the Windows station's 8-bit buffers did.
//
// Failures are written as trace lines (qDebug): "创建注册表失败" when a DWORD cannot be stored,
// "打开注册表失败" when the key of a read does not exist, "读取注册表中KEY 失败" when a DWORD
// value is missing or malformed. Every operation returns 0 on success and 1 on failure and
// leaves the destination unchanged on failure. Holds no state besides the file name; a fresh
// QSettings per call makes concurrent use from several threads safe.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zx {

class CRegEditClass {
  public:
    static constexpr int kTextTooLong = 2;

    // The station's own store at the default location.
    CRegEditClass();
    explicit CRegEditClass(QString storeFile);

    static QString DefaultStoreFile();
    const QString& StoreFile() const { return storeFile_; }

    int WriteDword(std::string_view key, std::string_view name, std::int32_t value) const;
    int ReadDword(std::string_view key, std::string_view name, std::int32_t& destination) const;
    // Returns 1 without a trace line when the text cannot be stored.
    int WriteString(std::string_view key, std::string_view name, std::string_view text) const;
    // Fails (without a trace line) when the value is missing, and returns kTextTooLong when its
    // text takes more than bufferSize bytes in GBK; the destination stays unchanged either way.
    int ReadString(std::string_view key, std::string_view name, std::string& destination,
                   std::size_t bufferSize) const;

  private:
    QString storeFile_;
};

}  // namespace zx
