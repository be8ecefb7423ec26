/*
 * Works out where the shift and today spans start: the latest 08:00 or 20:00 at or before `now`,
 * or that day's midnight.
 */
#include "app/yield/YieldSpans.h"

namespace zx {

QDateTime ShiftStart(const QDateTime& now) {
    const QDate day = now.date();
    const int hour = now.time().hour();
    // Before 08:00 the night shift began the evening before, so 03:00 on a day gives 20:00 of the
    // previous day.
    if (hour < kDayShiftHour) return QDateTime(day.addDays(-1), QTime(kNightShiftHour, 0));
    // From 08:00 the shift starts the same day: 14:00 gives 08:00 and 21:00 gives 20:00.
    return QDateTime(day, QTime(hour < kNightShiftHour ? kDayShiftHour : kNightShiftHour, 0));
}

QDateTime DayStart(const QDateTime& now) { return QDateTime(now.date(), QTime(0, 0)); }

}  // namespace zx
