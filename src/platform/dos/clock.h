// MS-DOS date and time (functions 2Ah and 2Ch). Local time of the host; under the virtual
// clock of a headless run, a fixed start (2000-01-01 00:00:00) plus the virtual time elapsed,
// so that scripted runs always show the same clock.
#pragma once

#include <cstdint>

struct DosDate {
    uint16_t year;     // 1980-2099
    uint8_t month;     // 1-12
    uint8_t day;       // 1-31
    uint8_t weekday;   // 0 Sunday
};

struct DosTime {
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint8_t hundredths;
};

DosDate dos_get_date();
DosTime dos_get_time();
// The packed MS-DOS date and time, in the host's local time, of a Unix time (seconds since
// 1970-01-01 00:00 UTC), as host files are given theirs: seconds rounded down to even,
// times outside 1980-2107 clamped to its ends.
void dos_date_time_of_unix_time(int64_t seconds, uint16_t& date, uint16_t& time);
