// Date and time from the host clock or the virtual clock.
#include "platform/dos/clock.h"

#include "platform/drives/dos_attributes.h"
#include "platform/pc98/retrace.h"

#include <ctime>

namespace {

constexpr double RETRACES_PER_SECOND = 56.4;
constexpr std::time_t VIRTUAL_EPOCH = 946684800;   // 2000-01-01 00:00:00 UTC

struct Moment {
    std::tm fields;
    int hundredths;
};

Moment now() {
    Moment m{};
    if (clock_mode() == ClockMode::Virtual) {
        const double seconds = double(retrace_count()) / RETRACES_PER_SECOND;
        const std::time_t t = VIRTUAL_EPOCH + std::time_t(seconds);
        gmtime_r(&t, &m.fields);
        m.hundredths = int((seconds - double(std::time_t(seconds))) * 100.0);
        return m;
    }
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    localtime_r(&ts.tv_sec, &m.fields);
    m.hundredths = int(ts.tv_nsec / 10000000);
    return m;
}

}  // namespace

DosDate dos_get_date() {
    const Moment m = now();
    int year = m.fields.tm_year + 1900;
    if (year < 1980)
        year = 1980;
    if (year > 2099)
        year = 2099;
    return DosDate{uint16_t(year), uint8_t(m.fields.tm_mon + 1), uint8_t(m.fields.tm_mday), uint8_t(m.fields.tm_wday)};
}

DosTime dos_get_time() {
    const Moment m = now();
    return DosTime{uint8_t(m.fields.tm_hour), uint8_t(m.fields.tm_min), uint8_t(m.fields.tm_sec), uint8_t(m.hundredths)};
}

void dos_date_time_of_unix_time(int64_t seconds, uint16_t& date, uint16_t& time) {
    dos_date_time_of(std::time_t(seconds), date, time);
}
