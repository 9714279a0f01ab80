// The MS-DOS console (INT 21h character services) of the virtual PC-98, with the interpreter
// of the PC-98 console's escape sequences: cursor shown or hidden and its position, 20, 25 or
// 31 text lines, the function-key row, kanji mode, clear screen and the bell. Characters
// that are not part of a sequence are written into text VRAM at the cursor.
#pragma once

#include <cstdint>

// Function 02h: one character.
void dos_character_output(uint8_t character);
// Function 09h: the characters up to the terminating '$'.
void dos_print_string(const char* text);
// Function 06h with DL = FFh: the next console character, 0 when none is waiting. Never waits.
uint8_t dos_direct_console_input();
// INT 28h, the idle call of a program that has nothing to do until a key comes: the host lets
// up to one retrace pass and delivers the input that arrives meanwhile.
void dos_idle();
// Function 0Ch with AL = 00h: empties the type-ahead buffer.
void dos_flush_input();
// Function 33h: the Ctrl-C check (AL = 00h get, AL = 01h set).
uint8_t dos_get_break_flag();
void dos_set_break_flag(uint8_t on);
// Function 4Ch: ends the program. Does not return.
[[noreturn]] void dos_terminate(int exit_code);

// The console's state, for frontends and tests.
struct ConsoleState {
    int cursor_column = 0;
    int cursor_row = 0;
    bool cursor_visible = true;
    int text_lines = 25;          // 20, 25 or 31
    bool function_key_row = true;
    bool kanji_mode = false;      // ESC ")0" selects it, ESC ")3" leaves it
    uint8_t attribute = 0xE1;     // for characters the console writes
    unsigned long bells = 0;      // bells rung since power-on
};
const ConsoleState& console_state();
// The console's line count at power-on (a host setting: --lines). Also sets the console work
// area bytes 0060:0111 and 0060:0112.
void set_console_text_lines(int lines);

void reset_console();
