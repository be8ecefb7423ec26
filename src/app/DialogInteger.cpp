/*
 * Parses dialog text as a decimal 32-bit integer with boost's non-throwing lexical conversion, and
 * builds the message naming a field that failed.
 */
#include "app/DialogInteger.h"

#include <boost/lexical_cast.hpp>

namespace zx {

std::optional<std::int32_t> ParseDialogInteger(const QString& text) {
    std::int32_t value = 0;
    if (!boost::conversion::try_lexical_convert(text.toStdString(), value)) return std::nullopt;
    return value;
}

QString NotAnIntegerMessage(const QString& field) {
    return field + QString::fromUtf8("必须是整数");
}

}  // namespace zx
