// Power-on of the whole virtual machine: memory, display, keyboard, the MS-DOS console and
// its key definitions, and the clock, with the host's settings.
#pragma once

#include "platform/pc98/retrace.h"

struct MachineSettings {
    bool high_resolution = false;
    bool sixteen_colour_board = true;
    int text_lines = 25;
    ClockMode clock = ClockMode::Real;
};

void machine_power_on(const MachineSettings& settings);
