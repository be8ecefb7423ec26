#pragma once
// The numbers operators type into dialog edits: a whole 32-bit integer in decimal, nothing else.
// Empty text, letters, spaces and values beyond 32 bits are no number; the dialog then names
// the field in its message and stays open with the operator's text.

#include <QString>
#include <cstdint>
#include <optional>

namespace zx {

std::optional<std::int32_t> ParseDialogInteger(const QString& text);

// "<field>必须是整数", e.g. "阈值下限必须是整数".
QString NotAnIntegerMessage(const QString& field);

}  // namespace zx
