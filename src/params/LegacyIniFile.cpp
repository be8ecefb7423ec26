/*
 * Reads an old parameter set's INI file the way the old stations read it. The bytes are decoded to
 * text, and PrivateProfile splits the text into lower-case sections and keys. It keeps the first
 * of any repeated section or key and cuts each value to 510 characters. LegacyIniFromText picks
 * the known keys out of it, reading each as an integer or keeping it as text. ReadLegacyIni adds a
 * bounded file read in front of this.
 */
#include "params/LegacyIniFile.h"

#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <map>
#include <optional>
#include <system_error>

#include "params/BoundedFileRead.h"
#include "params/GbkText.h"
#include "params/TextNumbers.h"

namespace zx {

namespace {

// Counted in QString units, after the quotes are removed.
constexpr qsizetype kValueCharacters = 510;  // the old reader's buffer, without its end mark

// The file's text: a byte-order mark says UTF-8 or UTF-16; otherwise UTF-8 when the bytes are
// UTF-8, else GBK (the code page of the stations that wrote these files).
QString Decoded(std::string_view bytes) {
    // The byte-order mark is dropped before decoding.
    if (bytes.starts_with("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.substr(3));
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        QStringDecoder utf16(bytes.starts_with("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                           : QStringDecoder::Utf16BE);
        return utf16(QByteArrayView(bytes.data() + 2, static_cast<qsizetype>(bytes.size() - 2)));
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    // Any invalid UTF-8 sequence sends the whole file to GBK. A GBK Chinese name is not valid
    // UTF-8, while plain ASCII decodes the same either way.
    if (!utf8.hasError()) return text;
    return QString::fromStdString(FromGbk(bytes));
}

QString Unquoted(const QString& value) {
    // Only a matching pair of quotes is removed, and only once. "abc" gives abc; "abc' stays as it
    // is; a lone quote stays because the size must be at least 2.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

// Section → key → value, names in lower case; the first of repeated sections and keys counts.
class PrivateProfile {
  public:
    explicit PrivateProfile(const QString& text) {
        std::map<QString, QString>* section = nullptr;
        // Splitting on \n and then trimming also removes the CR of CR LF line ends.
        for (QString line : text.split(u'\n')) {
            line = line.trimmed();
            // A line starting with ";" is a comment.
            if (line.isEmpty() || line.startsWith(u';')) continue;
            if (line.startsWith(u'[')) {
                const qsizetype end = line.indexOf(u']');
                // A header without "]" takes the rest of the line as its name: "[Panel" gives
                // panel.
                const QString name = line.mid(1, end < 0 ? -1 : end - 1).trimmed().toLower();
                // A repeated section adds nothing: the first one counts.
                section = sections_.contains(name) ? nullptr : &sections_[name];
                continue;
            }
            const qsizetype equals = line.indexOf(u'=');
            // Keys before any section, keys of a repeated section and lines without "=" are
            // dropped.
            if (section == nullptr || equals < 0) continue;
            const QString key = line.left(equals).trimmed().toLower();
            // try_emplace keeps the first value of a repeated key. The cut to 510 characters comes
            // after unquoting, so quotes do not count toward it.
            section->try_emplace(key, Unquoted(line.mid(equals + 1).trimmed()).left(kValueCharacters));
        }
    }

    std::optional<std::string> Text(const char* section, const char* key) const {
        const auto s = sections_.find(QString::fromLatin1(section).toLower());
        if (s == sections_.end()) return std::nullopt;
        const auto k = s->second.find(QString::fromLatin1(key).toLower());
        if (k == s->second.end()) return std::nullopt;
        return k->second.toStdString();
    }
    std::string TextOr0(const char* section, const char* key) const {
        // A missing section or key reads as "0", so Integer gives 0 for it.
        return Text(section, key).value_or("0");
    }
    std::int32_t Integer(const char* section, const char* key) const {
        return LeadingInteger(TextOr0(section, key));
    }

  private:
    std::map<QString, std::map<QString, QString>> sections_;
};

AreaSetting AreaOf(const PrivateProfile& ini, const char* section) {
    AreaSetting area;
    area.XORIGN = ini.Integer(section, "XORIGN");
    area.YORIGN = ini.Integer(section, "YORIGN");
    area.XSIZE = ini.Integer(section, "XSIZE");
    area.YSIZE = ini.Integer(section, "YSIZE");
    // The casts keep only the low bits: GAIN 300 becomes 44, and THRESUPPER 70000 becomes 4464.
    area.GAIN = static_cast<std::uint8_t>(ini.Integer(section, "GAIN"));
    area.THRESUPPER = static_cast<std::uint16_t>(ini.Integer(section, "THRESUPPER"));
    area.THRESLOWER = static_cast<std::uint16_t>(ini.Integer(section, "THRESLOWER"));
    return area;
}

}  // namespace

LegacyIniSet LegacyIniFromText(std::string_view bytes) {
    const PrivateProfile ini(Decoded(bytes));
    LegacyIniSet set;
    set.panel = AreaOf(ini, "PANEL");
    // The touch area is enabled whatever the file says.
    set.panel.ENABLE = 1;
    // Clamped after the 16-bit cast: 40000 becomes 32000, but 70000 has already become 4464 and
    // stays so.
    if (set.panel.THRESUPPER >= kLegacyThresholdUpperCap) set.panel.THRESUPPER = kLegacyThresholdUpperCap;
    // 5000 becomes 10000, and so does the 0 of a missing key.
    if (set.panel.THRESLOWER <= kLegacyThresholdLowerFloor) set.panel.THRESLOWER = kLegacyThresholdLowerFloor;
    set.key = AreaOf(ini, "KEY");
    set.key.ENABLE = ini.Integer("KEY", "ENABLE") != 0 ? 1 : 0;

    // Only the low two bits are kept: 5 becomes 1.
    set.UICOLORMODE = ini.Integer("CONFIG", "UICOLORMODE") & 0x03;
    set.TESTMODE = ini.Integer("CONFIG", "TESTMODE") & 0x03;
    for (int i = 0; i < kMarkCount; ++i) {
        const std::string section = "MARK" + std::to_string(i);
        // name points into section, which lives until the end of this iteration, so it stays valid
        // for the Set call.
        const char* name = section.c_str();
        set.marks[static_cast<std::size_t>(i)].Set(ini.Integer(name, "TYPE"), ini.Integer(name, "ENABLE"),
                                                   ini.Integer(name, "X"), ini.Integer(name, "Y"));
    }

    set.band.PERCENTMODE = ini.Integer("EXTERNPARA", "PERCENTMODE");
    // The band texts stay as the file has them, trimmed and unquoted; a missing key gives "0".
    set.band.PERCENTVAL = ini.TextOr0("EXTERNPARA", "PERCENTVAL");
    set.band.OFFSETMODE = ini.Integer("EXTERNPARA", "OFFSETMODE");
    set.band.OFFSETUPPER = ini.TextOr0("EXTERNPARA", "OFFSETUPPER");
    set.band.OFFSETLOWR = ini.TextOr0("EXTERNPARA", "OFFSETLOWR");
    return set;
}

LegacyIniRead ReadLegacyIni(const std::filesystem::path& file) {
    LegacyIniRead read;
    // The read is bounded by kMaxLegacyIniBytes. Any problem it reports is passed on, and set
    // keeps its defaults.
    const FileBytes bytes = ReadFileBytes(file, kMaxLegacyIniBytes);
    if (!bytes.problem.empty()) {
        read.problem = bytes.problem;
        return read;
    }
    read.set = LegacyIniFromText(bytes.bytes);
    return read;
}

}  // namespace zx
