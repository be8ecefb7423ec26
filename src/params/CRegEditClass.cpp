#include "params/CRegEditClass.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QLoggingCategory>
#include <QMap>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>
#include <cerrno>
#include <filesystem>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

#include "params/FileReplace.h"
#include "params/GbkText.h"
#include "params/IniText.h"
#include "params/SettingsStoreHealth.h"

namespace zx {

namespace {

using Access = SettingsStoreFailure::Access;

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString GroupOf(std::string_view key) {
    QString group = FromUtf8(key);
    group.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return group;
}

QString SettingOf(std::string_view key, std::string_view name) {
    return GroupOf(key) + QLatin1Char('/') + FromUtf8(name);
}

// Trace lines are for the maintainer, not the operator: a fresh store misses every key at first.
Q_LOGGING_CATEGORY(lcSettings, "zentrix2.settings", QtWarningMsg)

void Trace(const char* line) {
    qCDebug(lcSettings).noquote() << QString::fromUtf8(line);
}

std::filesystem::path PathOf(const QString& file) {
    return QFile::encodeName(file).toStdString();
}

// Why QSettings could not read the file: it is a folder, or cannot be opened.
std::error_code UnreadableReason(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return std::make_error_code(std::errc::is_a_directory);
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {errno, std::generic_category()};
    ::close(fd);
    return std::make_error_code(std::errc::io_error);
}

// A key "opens" when the key holds a value or a subkey, as a registry key exists once anything
// was stored below it.
bool KeyOpens(QSettings& settings, std::string_view key) {
    settings.beginGroup(GroupOf(key));
    const bool exists = !settings.childKeys().isEmpty() || !settings.childGroups().isEmpty();
    settings.endGroup();
    return exists;
}

std::optional<std::int32_t> ParseDword(const QVariant& value) {
    if (!value.isValid() || value.typeId() == QMetaType::QStringList) {
        return std::nullopt;
    }
    bool ok = false;
    const qlonglong number = value.toString().toLongLong(&ok, 10);
    if (!ok || number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(number);  // 2^31..2^32-1 wrap to the negative range
}

// One write at a time in the process, whichever copy of whichever store: each write reads the
// whole file and replaces it, so two at once would lose one of the values.
std::mutex& WriteMutex() {
    static std::mutex mutex;
    return mutex;
}

// The same across processes (a second station, a test bench's tools on the same store): an
// exclusive flock on the store's folder, held from the read to the rename.
class FolderLock {
  public:
    explicit FolderLock(const std::filesystem::path& folder)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ < 0) {
            error_ = {errno, std::generic_category()};
            return;
        }
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            error_ = {errno, std::generic_category()};
            break;
        }
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    const std::error_code& Error() const { return error_; }

  private:
    int fd_;
    std::error_code error_;
};

}  // namespace

CRegEditClass::CRegEditClass() : CRegEditClass(DefaultStoreFile()) {}

CRegEditClass::CRegEditClass(QString storeFile)
    : storeFile_(std::move(storeFile)), health_(std::make_shared<SettingsStoreHealth>()) {}

QString CRegEditClass::DefaultStoreFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Zentrix2/Zentrix2.ini");
}

void CRegEditClass::SetListener(SettingsStoreListener* listener) {
    health_->SetListener(listener);
}

// A format error only means the reader skipped a line it could not parse; the values it read
// are written back, as QSettings itself would. A file that cannot be read is never replaced:
// the new file would hold the one value only.
int CRegEditClass::WriteValue(std::string_view key, std::string_view name, const QVariant& value) const {
    const std::filesystem::path file = PathOf(storeFile_);
    const auto fail = [&](const std::error_code& error) {
        health_->Failed({Access::Write, file.string(), error.message()});
        return 1;
    };
    std::lock_guard lock(WriteMutex());
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute(file, error).parent_path();
    if (!error) std::filesystem::create_directories(folder, error);
    if (error) return fail(error);
    const FolderLock folderLock(folder);
    if (folderLock.Error()) return fail(folderLock.Error());
    QMap<QString, QVariant> values;
    {
        QSettings current(storeFile_, QSettings::IniFormat);
        if (current.status() == QSettings::AccessError) return fail(UnreadableReason(file));
        for (const QString& setting : current.allKeys()) values.insert(setting, current.value(setting));
    }
    values.insert(SettingOf(key, name), value);
    error = ReplaceFile(file, IniText(values).toStdString());
    if (error) return fail(error);
    health_->Succeeded(Access::Write);
    return 0;
}

std::unique_ptr<QSettings> CRegEditClass::OpenForReading() const {
    auto settings = std::make_unique<QSettings>(storeFile_, QSettings::IniFormat);
    if (settings->status() == QSettings::AccessError) {
        const std::filesystem::path file = PathOf(storeFile_);
        health_->Failed({Access::Read, file.string(), UnreadableReason(file).message()});
        return nullptr;
    }
    health_->Succeeded(Access::Read);
    return settings;
}

int CRegEditClass::WriteDword(std::string_view key, std::string_view name, std::int32_t value) const {
    if (WriteValue(key, name, QVariant(value)) != 0) {
        Trace("创建注册表失败");
        return 1;
    }
    return 0;
}

int CRegEditClass::ReadDword(std::string_view key, std::string_view name, std::int32_t& destination) const {
    const std::unique_ptr<QSettings> settings = OpenForReading();
    if (!settings || !KeyOpens(*settings, key)) {
        Trace("打开注册表失败");
        return 1;
    }
    const std::optional<std::int32_t> value = ParseDword(settings->value(SettingOf(key, name)));
    if (!value) {
        Trace("读取注册表中KEY 失败");
        return 1;
    }
    destination = *value;
    return 0;
}

int CRegEditClass::WriteString(std::string_view key, std::string_view name, std::string_view text) const {
    return WriteValue(key, name, QVariant(FromUtf8(text)));
}

int CRegEditClass::ReadString(std::string_view key, std::string_view name, std::string& destination,
                              std::size_t bufferSize) const {
    const std::unique_ptr<QSettings> settings = OpenForReading();
    if (!settings || !KeyOpens(*settings, key)) {
        Trace("打开注册表失败");
        return 1;
    }
    const QVariant value = settings->value(SettingOf(key, name));
    if (!value.isValid()) {
        return 1;
    }
    // An unquoted comma in a hand-edited file makes the INI reader split the text into a list;
    // join it back rather than lose the operator's text.
    const QString text = value.typeId() == QMetaType::QStringList
                             ? value.toStringList().join(QStringLiteral(", "))
                             : value.toString();
    const QByteArray utf8 = text.toUtf8();
    const std::string_view bytes(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    if (!FitsGbkBuffer(bytes, bufferSize)) {
        return kTextTooLong;
    }
    destination.assign(bytes);
    return 0;
}

}  // namespace zx
