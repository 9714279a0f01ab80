// Retrace clock, real or virtual.
#include "platform/pc98/retrace.h"

#include <chrono>
#include <thread>

namespace {

constexpr double FRAME_SECONDS = 1.0 / 56.4;
constexpr double RETRACE_SECONDS = 0.00125;   // length of the vertical blank
constexpr uint64_t VIRTUAL_TICKS_PER_FRAME = 16;
constexpr uint64_t VIRTUAL_RETRACE_TICKS = 2;

ClockMode mode = ClockMode::Real;
uint64_t virtual_ticks = VIRTUAL_TICKS_PER_FRAME / 2;
double virtual_ticks_owed = 0;   // the part of a tick that passed time has not yet made up
std::chrono::steady_clock::time_point real_start = std::chrono::steady_clock::now();
bool last_status = false;

double real_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - real_start).count();
}

bool real_status_at(double seconds) {
    const double phase = seconds - FRAME_SECONDS * double(uint64_t(seconds / FRAME_SECONDS));
    return phase < RETRACE_SECONDS;
}

// Time of the next change of the status bit after `seconds`.
double next_status_change(double seconds) {
    const double frame_start = FRAME_SECONDS * double(uint64_t(seconds / FRAME_SECONDS));
    const double end_of_retrace = frame_start + RETRACE_SECONDS;
    return seconds < end_of_retrace ? end_of_retrace : frame_start + FRAME_SECONDS;
}

}  // namespace

void set_clock_mode(ClockMode new_mode) { mode = new_mode; reset_clock(); }
ClockMode clock_mode() { return mode; }

uint64_t retrace_count() {
    if (mode == ClockMode::Virtual)
        return virtual_ticks / VIRTUAL_TICKS_PER_FRAME;
    return uint64_t(real_seconds() / FRAME_SECONDS);
}

bool retrace_status() {
    if (mode == ClockMode::Virtual) {
        ++virtual_ticks;
        return virtual_ticks % VIRTUAL_TICKS_PER_FRAME < VIRTUAL_RETRACE_TICKS;
    }
    double now = real_seconds();
    bool status = real_status_at(now);
    if (status == last_status) {
        const double wake = next_status_change(now);
        std::this_thread::sleep_for(std::chrono::duration<double>(wake - now));
        status = !last_status;
    }
    last_status = status;
    return status;
}

void advance_to_next_retrace() {
    if (mode == ClockMode::Virtual)
        virtual_ticks = (virtual_ticks / VIRTUAL_TICKS_PER_FRAME + 1) * VIRTUAL_TICKS_PER_FRAME;
}

double seconds_to_next_retrace() {
    const double now = real_seconds();
    return FRAME_SECONDS * double(uint64_t(now / FRAME_SECONDS) + 1) - now;
}

void pass_time(double seconds) {
    if (seconds <= 0)
        return;
    if (mode == ClockMode::Real) {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        return;
    }
    virtual_ticks_owed += seconds / FRAME_SECONDS * double(VIRTUAL_TICKS_PER_FRAME);
    const uint64_t whole = uint64_t(virtual_ticks_owed);
    virtual_ticks += whole;
    virtual_ticks_owed -= double(whole);
}

void reset_clock() {
    virtual_ticks = VIRTUAL_TICKS_PER_FRAME / 2;
    virtual_ticks_owed = 0;
    real_start = std::chrono::steady_clock::now();
    last_status = false;
}
