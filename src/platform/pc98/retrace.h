// The vertical-retrace clock: one retrace every 1/56.4 s. In real time for the terminal, or a
// virtual clock that advances only when the program looks at it (headless runs never sleep).
#pragma once

#include <cstdint>

enum class ClockMode : uint8_t { Real, Virtual };

void set_clock_mode(ClockMode mode);
ClockMode clock_mode();

// Number of retraces that have begun since the clock started.
uint64_t retrace_count();
// Bit 5 of the text GDC status: true during the retrace. In virtual mode each look advances
// the clock a little; in real mode a look that would see the same value as the last one
// sleeps until the value changes, so a program spinning on it costs no CPU.
bool retrace_status();
// Lets time pass up to the start of the next retrace (virtual mode only; real time passes
// by itself).
void advance_to_next_retrace();
// Seconds until the next retrace begins (real mode), for a frontend's idle wait.
double seconds_to_next_retrace();
// `seconds` pass as a slow device works: the program sleeps (real mode), or the virtual
// clock moves on by that much.
void pass_time(double seconds);

void reset_clock();
