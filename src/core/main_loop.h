// Start-up, the main loop with its repaint levels, and the dispatch of function keys and
// plain keys to commands.
#pragma once

#include "console/refresh.h"

#include <cstdint>

extern int16_t& key_bank;       // 0 none, 1 SHIFT, 2 CTRL, 3 GRPH or SHIFT+CTRL
extern int16_t& handoff_mode;   // always 0 here: no resident loader
extern char (&start_drive)[3];
extern char (&start_dir)[65];

// Start-up up to the first repaint: drive table and rows, key sets, screen, current
// directory and its disk, the start place and `argument` (as for quen_main). Leaves
// refresh_level set for the first refresh_screen().
void start_up(const char* argument);
// The program: start-up, then the main loop until quit. `argument` is the start directory
// or file ("" for none). Does not return.
[[noreturn]] void quen_main(const char* argument);

void refresh_screen();
void dispatch_function_key(uint16_t code);
void dispatch_key(uint16_t ch);
int grph_row_for_key(uint16_t code);
void open_entry(int flag);
void enter_entry();
void go_up();
void go_to_parent();
void save_directory_slot(int k, int announce);
void go_to_directory_slot(int k);
