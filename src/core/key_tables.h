// The key tables: function keys by bank, the saved-directory keys, the plain keys with their
// gates and labels, and the GRPH pop-up of the key commands.
#pragma once

#include "console/keyboard.h"

#include <cstdint>

// f·1 to f·10 and vf·1 to vf·5.
bool is_function_key(KeyCode code);
// A function key in the bank of key_bank: its label highlighted, its gate checked, its
// command run. vf·1 to vf·5 go to a saved directory, with SHIFT save the current one.
void dispatch_function_key(uint16_t code);
// A console character in the bank of key_bank (lower case taken as upper case): its label
// highlighted, its gate checked, its command run; a key without a command beeps. 0: nothing.
void dispatch_key(uint16_t ch);
// True for the console characters whose row only moves the cursor or turns the page.
bool moves_cursor_only(uint16_t ch);

// The pop-up of the 36 key commands while GRPH is held: f·1 to f·10 and A to Z.
bool grph_popup_is_open();
void open_grph_popup();
void close_grph_popup();
// The key-command row (0-35) of a held f·1 to f·10 or letter key, the type-ahead flushed;
// -1 for any other key.
int grph_row_for_key(uint16_t code);
// Closes the pop-up and runs key-command row `row`.
void run_grph_row(int row);
