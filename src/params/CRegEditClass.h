#pragma once
// Access to single values of the station's per-user settings store. The store is one INI file;
// a key path such as "Software\Zentrx2\ScreenThreshold" becomes the INI group
// "Software/Zentrx2/ScreenThreshold", so key paths and value names are the same as on the
// Windows station.
//
// Location: <GenericConfigLocation>/Zentrix2/Zentrix2.ini, that is
// $XDG_CONFIG_HOME/Zentrix2/Zentrix2.ini (~/.config/... when the variable is unset). Tests and
// the simulated station pass their own file to the constructor.
//
// Reading and writing: QSettings (IniFormat) reads the file, a fresh one per call. A write reads
// the whole file, changes the one value and writes the whole file anew (IniText, in the syntax
// QSettings reads) through ReplaceFile: a write that fails half-way (a full disk) leaves the old
// file as it was. A missing folder is created. Writes are serialised within the process and,
// by an flock on the store's folder, across processes; reads may run beside them and see the
// old or the new file.
//
// Value types: a DWORD is a decimal integer that fits in 32 bits, signed or unsigned
// ("4294967295" reads as -1); anything else fails to read. Strings are UTF-8; their buffer
// sizes count the bytes the text takes in GBK, as the Windows station's 8-bit buffers did.
//
// Failures of single values are trace lines (debug lines of the logging category
// "zentrix2.settings", off unless QT_LOGGING_RULES switches them on): "创建注册表失败" when a
// DWORD cannot be stored, "打开注册表失败" when the key of a read does not exist, "读取注册表中KEY
// 失败" when a DWORD value is missing or malformed. A file that cannot be read or written at all is also
// told to the listener (SettingsStoreListener), once for a run of the same failure. Every
// operation returns 0 on success and 1 on failure and leaves the destination unchanged on
// failure.
//
// Copies of a store share its listener and what it knows of the file's failures.

#include <QSettings>
#include <QString>
#include <QVariant>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zx {

class SettingsStoreHealth;
class SettingsStoreListener;

class CRegEditClass {
  public:
    static constexpr int kTextTooLong = 2;

    // The station's own store at the default location.
    CRegEditClass();
    explicit CRegEditClass(QString storeFile);

    static QString DefaultStoreFile();
    const QString& StoreFile() const { return storeFile_; }

    // Null: failures of the file reach only the trace. `listener` must outlive every copy.
    void SetListener(SettingsStoreListener* listener);

    int WriteDword(std::string_view key, std::string_view name, std::int32_t value) const;
    int ReadDword(std::string_view key, std::string_view name, std::int32_t& destination) const;
    // Returns 1 without a trace line when the text cannot be stored.
    int WriteString(std::string_view key, std::string_view name, std::string_view text) const;
    // Fails (without a trace line) when the value is missing, and returns kTextTooLong when its
    // text takes more than bufferSize bytes in GBK; the destination stays unchanged either way.
    int ReadString(std::string_view key, std::string_view name, std::string& destination,
                   std::size_t bufferSize) const;

  private:
    int WriteValue(std::string_view key, std::string_view name, const QVariant& value) const;
    // The file through QSettings; null (and told to the listener) when it cannot be read.
    std::unique_ptr<QSettings> OpenForReading() const;

    QString storeFile_;
    std::shared_ptr<SettingsStoreHealth> health_;
};

}  // namespace zx
