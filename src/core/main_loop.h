// The main loop: the repaint its refresh level asks for, the clock, then one key handed to
// the GRPH pop-up, the function-key table or the plain-key table.
#pragma once

#include "console/keyboard.h"
#include "console/refresh.h"

#include <cstdint>

extern KeyBank& key_bank;       // the bank of the key read last
extern int16_t& handoff_mode;   // always 0 here: no resident loader

// The program: start-up, then the main loop until quit. `argument` is the start directory
// or file ("" for none). Does not return.
[[noreturn]] void quen_main(const char* argument);

// The steps of refresh_level and the ones after it, then refresh_level and last_error reset.
void refresh_screen();
