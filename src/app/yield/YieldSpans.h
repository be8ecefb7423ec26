#pragma once
// The spans the yield window offers. A shift is one of the line's two twelve-hour shifts, day
// from 08:00 and night from 20:00 local time: "this shift" runs from the last of those hours
// until now, so its figures are the ones the shift hands over, whenever in the shift the window
// is opened (the last twelve hours would mix two shifts' panels).

#include <QDateTime>

namespace zx {

enum class YieldSpan { Shift, Today, Range };

inline constexpr int kDayShiftHour = 8;
inline constexpr int kNightShiftHour = 20;

// The start of the shift that runs at `now`.
QDateTime ShiftStart(const QDateTime& now);
// 00:00 of `now`'s day.
QDateTime DayStart(const QDateTime& now);

}  // namespace zx
