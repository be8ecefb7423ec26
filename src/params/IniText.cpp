#include "params/IniText.h"

#include <QDataStream>
#include <QDateTime>
#include <QIODevice>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QVariantList>

namespace zx {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsHexDigit(char16_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Letters, digits, "_", "-" and "." as they are; "/" as "\"; anything else as %XX or %UXXXX.
void AppendKey(const QString& key, QByteArray& out) {
    for (const QChar qc : key) {
        const char16_t c = qc.unicode();
        if (c == '/') {
            out += '\\';
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                   c == '-' || c == '.') {
            out += static_cast<char>(c);
        } else if (c <= 0xFF) {
            out += '%';
            out += kHexDigits[c / 16];
            out += kHexDigits[c % 16];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[(c >> shift) & 0xF];
        }
    }
}

const char* EscapeOf(char16_t c) {
    switch (c) {
        case '\0':
            return "\\0";
        case '\a':
            return "\\a";
        case '\b':
            return "\\b";
        case '\f':
            return "\\f";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        case '\v':
            return "\\v";
        case '"':
            return "\\\"";
        case '\\':
            return "\\\\";
        default:
            return nullptr;
    }
}

// One value text: C-style escapes for control characters, quotes and backslashes; UTF-8 for the
// rest, except inside the byte markers, whose characters are Latin-1 bytes and are written as
// \x escapes from 0x7F on. A hex digit right after \0 or \x.. is escaped too, so it cannot be
// taken as part of that escape. Quoted when it holds ";", "," or "=" or begins or ends with a
// space.
void AppendText(const QString& text, QByteArray& out) {
    const bool utf8 =
        !(text.startsWith(QLatin1String("@ByteArray(")) || text.startsWith(QLatin1String("@Variant(")) ||
          text.startsWith(QLatin1String("@DateTime(")));
    const qsizetype start = out.size();
    bool needsQuotes = false;
    bool escapeHexDigit = false;
    QString plain;  // characters waiting to be written as UTF-8 (keeps surrogate pairs together)
    const auto flushPlain = [&] {
        out += plain.toUtf8();
        plain.clear();
    };
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == ';' || c == ',' || c == '=') needsQuotes = true;
        if (escapeHexDigit && IsHexDigit(c)) {
            flushPlain();
            out += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        escapeHexDigit = false;
        if (const char* escape = EscapeOf(c)) {
            flushPlain();
            out += escape;
            escapeHexDigit = c == '\0';
        } else if (c <= 0x1F || (c >= 0x7F && !utf8)) {
            flushPlain();
            out += "\\x" + QByteArray::number(c, 16);
            escapeHexDigit = true;
        } else if (utf8) {
            plain += qc;
        } else {
            out += static_cast<char>(c);
        }
    }
    flushPlain();
    if (needsQuotes || (start < out.size() && (out.at(start) == ' ' || out.back() == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

QString Latin1Marker(const char* marker, const QByteArray& bytes) {
    return QLatin1String(marker) + QString::fromLatin1(bytes) + QLatin1Char(')');
}

// A value as one text, with the markers QSettings reads back into their types.
QString ValueText(const QVariant& value) {
    switch (value.metaType().id()) {
        case QMetaType::UnknownType:
            return QStringLiteral("@Invalid()");
        case QMetaType::QByteArray:
            return Latin1Marker("@ByteArray(", value.toByteArray());
        case QMetaType::QString:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
        case QMetaType::Float:
        case QMetaType::Double: {
            QString text = value.toString();
            if (text.contains(QChar::Null)) return QStringLiteral("@String(") + text + QLatin1Char(')');
            if (text.startsWith(QLatin1Char('@'))) text.prepend(QLatin1Char('@'));
            return text;
        }
        case QMetaType::QRect: {
            const QRect r = value.toRect();
            return QStringLiteral("@Rect(%1 %2 %3 %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        }
        case QMetaType::QSize: {
            const QSize s = value.toSize();
            return QStringLiteral("@Size(%1 %2)").arg(s.width()).arg(s.height());
        }
        case QMetaType::QPoint: {
            const QPoint p = value.toPoint();
            return QStringLiteral("@Point(%1 %2)").arg(p.x()).arg(p.y());
        }
        default: {
            const bool dateTime = value.metaType().id() == QMetaType::QDateTime;
            QByteArray bytes;
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
            stream << value;
            return Latin1Marker(dateTime ? "@DateTime(" : "@Variant(", bytes);
        }
    }
}

// Lists as "a, b, c"; an empty list as @Invalid(). A one-element variant list is a single value
// (QSettings cannot tell it from a plain text otherwise).
void AppendValue(const QVariant& value, QByteArray& out) {
    const int type = value.metaType().id();
    if (type != QMetaType::QStringList && !(type == QMetaType::QVariantList && value.toList().size() != 1)) {
        AppendText(ValueText(value), out);
        return;
    }
    const QVariantList items = value.toList();
    if (items.isEmpty()) {
        out += "@Invalid()";
        return;
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i != 0) out += ", ";
        AppendText(ValueText(items[i]), out);
    }
}

QByteArray SectionHeader(const QString& section) {
    QByteArray name;
    AppendKey(section, name);
    if (name.isEmpty()) return "[General]";
    if (name.compare("general", Qt::CaseInsensitive) == 0) return "[%General]";
    return '[' + name + ']';
}

}  // namespace

QByteArray IniText(const QMap<QString, QVariant>& values) {
    QMap<QString, QMap<QString, QVariant>> sections;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const qsizetype slash = it.key().indexOf(QLatin1Char('/'));
        if (slash < 0) {
            sections[QString()][it.key()] = it.value();
        } else {
            sections[it.key().left(slash)][it.key().mid(slash + 1)] = it.value();
        }
    }
    QByteArray out;
    for (auto section = sections.cbegin(); section != sections.cend(); ++section) {
        if (section != sections.cbegin()) out += '\n';
        out += SectionHeader(section.key());
        out += '\n';
        for (auto it = section->cbegin(); it != section->cend(); ++it) {
            AppendKey(it.key(), out);
            out += '=';
            AppendValue(it.value(), out);
            out += '\n';
        }
    }
    return out;
}

}  // namespace zx
