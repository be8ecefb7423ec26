#include "params/CRegEditClass.h"

#include <QByteArray>
#include <QDebug>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>
#include <limits>
#include <optional>
#include <utility>

#include "params/GbkText.h"

namespace zx {

namespace {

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

void Trace(const char* line) {
    qDebug().noquote() << line;
}

// A key "opens" when the file could be read and the key holds a value or a subkey, as a
// registry key exists once anything was stored below it.
bool KeyOpens(QSettings& settings, std::string_view key) {
    if (settings.status() == QSettings::AccessError) {
        return false;
    }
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

// A format error only means the reader skipped something; the file is still written (a status
// other than an access error after sync() is left over from reading).
int WriteValue(const QString& storeFile, std::string_view key, std::string_view name, const QVariant& value) {
    QSettings settings(storeFile, QSettings::IniFormat);
    settings.setValue(SettingOf(key, name), value);
    settings.sync();
    return settings.status() == QSettings::AccessError ? 1 : 0;
}

}  // namespace

CRegEditClass::CRegEditClass() : CRegEditClass(DefaultStoreFile()) {}

CRegEditClass::CRegEditClass(QString storeFile) : storeFile_(std::move(storeFile)) {}

QString CRegEditClass::DefaultStoreFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Zentrix2/Zentrix2.ini");
}

int CRegEditClass::WriteDword(std::string_view key, std::string_view name, std::int32_t value) const {
    if (WriteValue(storeFile_, key, name, QVariant(value)) != 0) {
        Trace("创建注册表失败");
        return 1;
    }
    return 0;
}

int CRegEditClass::ReadDword(std::string_view key, std::string_view name, std::int32_t& destination) const {
    QSettings settings(storeFile_, QSettings::IniFormat);
    if (!KeyOpens(settings, key)) {
        Trace("打开注册表失败");
        return 1;
    }
    const std::optional<std::int32_t> value = ParseDword(settings.value(SettingOf(key, name)));
    if (!value) {
        Trace("读取注册表中KEY 失败");
        return 1;
    }
    destination = *value;
    return 0;
}

int CRegEditClass::WriteString(std::string_view key, std::string_view name, std::string_view text) const {
    return WriteValue(storeFile_, key, name, QVariant(FromUtf8(text)));
}

int CRegEditClass::ReadString(std::string_view key, std::string_view name, std::string& destination,
                              std::size_t bufferSize) const {
    QSettings settings(storeFile_, QSettings::IniFormat);
    if (!KeyOpens(settings, key)) {
        Trace("打开注册表失败");
        return 1;
    }
    const QVariant value = settings.value(SettingOf(key, name));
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
