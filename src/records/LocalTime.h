#pragma once
// A local calendar time to the second, as records and file names print it.

namespace zx {

struct LocalTime {
    int year = 0;   // e.g. 2024
    int month = 0;  // 1 … 12
    int day = 0;    // 1 … 31
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The current local time.
LocalTime CurrentLocalTime();

}  // namespace zx
