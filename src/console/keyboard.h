// Keyboard: held function keys from the key matrix, console characters, the modifier bank,
// the two sets of function-key definitions, and break handling (Ctrl-C check, STOP key).
#pragma once

#include <cstddef>
#include <cstdint>

// A held-key code ((group mask << 8) | group) or a console character (high byte 0).
using KeyCode = uint16_t;

constexpr KeyCode KEY_NONE = 0x0000;
constexpr KeyCode KEY_F1 = 0x040C;
constexpr KeyCode KEY_F2 = 0x080C;
constexpr KeyCode KEY_F3 = 0x100C;
constexpr KeyCode KEY_F4 = 0x200C;
constexpr KeyCode KEY_F5 = 0x400C;
constexpr KeyCode KEY_F6 = 0x800C;
constexpr KeyCode KEY_F7 = 0x010D;
constexpr KeyCode KEY_F8 = 0x020D;
constexpr KeyCode KEY_F9 = 0x040D;
constexpr KeyCode KEY_F10 = 0x080D;
constexpr KeyCode KEY_VF1 = 0x040A;
constexpr KeyCode KEY_VF2 = 0x080A;
constexpr KeyCode KEY_VF3 = 0x100A;
constexpr KeyCode KEY_VF4 = 0x200A;
constexpr KeyCode KEY_VF5 = 0x400A;

// Held-key codes of STOP, ESC, RETURN and the letter keys A to Z.
constexpr KeyCode KEY_STOP = 0x010C;
constexpr KeyCode KEY_ESC = 0x0100;
constexpr KeyCode KEY_RETURN = 0x1003;
constexpr KeyCode LETTER_KEY_CODES[26] = {
    0x2003, 0x2005, 0x0805, 0x8003, 0x0402, 0x0104, 0x0204, 0x0404, 0x8002, 0x0804, 0x1004,
    0x2004, 0x8005, 0x4005, 0x0103, 0x0203, 0x0102, 0x0802, 0x4003, 0x1002, 0x4002, 0x1005,
    0x0202, 0x0405, 0x2002, 0x0205,
};
constexpr KeyCode letter_key(char letter) { return LETTER_KEY_CODES[letter - 'A']; }

constexpr KeyCode KEY_ROLL_UP = 0x12;
constexpr KeyCode KEY_ROLL_DOWN = 0x03;
constexpr KeyCode KEY_INS = 0x0A;
constexpr KeyCode KEY_DEL = 0x0B;
constexpr KeyCode KEY_UP = 0x05;
constexpr KeyCode KEY_LEFT = 0x13;
constexpr KeyCode KEY_RIGHT = 0x04;
constexpr KeyCode KEY_DOWN = 0x18;
constexpr KeyCode KEY_HOME_CLR = 0x0F;
constexpr KeyCode KEY_HELP = 0x0C;
constexpr KeyCode KEY_SHIFT_HOME_CLR = 0x11;
// The console characters of keys that have no key code of their own.
constexpr KeyCode CHAR_BS = 0x08;
constexpr KeyCode CHAR_TAB = 0x09;
constexpr KeyCode CHAR_RETURN = 0x0D;
constexpr KeyCode CHAR_ESC = 0x1B;

// All 56 key definitions in the MS-DOS extension's key-number order.
constexpr size_t FUNCTION_KEY_SET_SIZE = 786;
using FunctionKeySet = uint8_t[FUNCTION_KEY_SET_SIZE];

extern FunctionKeySet& user_key_set;
extern FunctionKeySet& program_key_set;
extern uint8_t& user_break_state;

// The modifier bank a key is read in: it picks the row of function-key labels and the
// command of a key.
enum KeyBank : int16_t {
    KEY_BANK_NONE = 0,
    KEY_BANK_SHIFT = 1,
    KEY_BANK_CTRL = 2,
    KEY_BANK_GRPH = 3,   // GRPH alone, or SHIFT and CTRL together
    KEY_BANK_ARCHIVE_BROWSING = 4,   // no modifier: the label row while an archive is browsed
};

KeyBank read_key_bank();
// The first matrix group (13 down to 0) with a key down, as a held-key code; KEY_NONE if none.
// Stores the key bank first. Never waits.
KeyCode read_held_key(int& key_bank);
// True while STOP is down, whatever else is held. Never waits.
bool stop_key_down();
// One console character, 0 when none is waiting. Stores the key bank first. Never waits.
KeyCode read_key_char(int& key_bank);
// What a double-byte character typed where a command key is read arrives as: one key that
// names no command, its trail byte taken with it (never read as a letter of its own).
constexpr KeyCode KEY_DOUBLE_BYTE = 0xFFFF;
// One key for a command, menu or question: read_key_char, with a double-byte character as
// KEY_DOUBLE_BYTE. 0 when none is waiting. Never waits.
KeyCode read_command_key(int& key_bank);
// Nothing to do until a key comes: the host may let up to one retrace pass. Only loops that
// wait for a key call it; a check for a break between pieces of work never does.
void idle_for_key();
// Console characters as they come, idling until one is there.
KeyCode wait_for_key_char();
// read_command_key, idling until a key is there.
KeyCode wait_for_command_key();
void flush_keyboard();
// count != 0: flush, wait `count` frames, flush again.
void pause_frames(int count);

void save_key_set(FunctionKeySet buffer);
void load_key_set(const FunctionKeySet buffer);
// Empty function keys; the editing keys send their control characters.
void build_program_key_set();
void set_ctrl_key_mode(int value);

// 0 off, 1 on.
uint8_t get_break_state();
// leave == 0: Ctrl-C check off, STOP ignored (the user's STOP vector saved once).
// leave != 0: Ctrl-C check back to `state` and the user's STOP vector restored; nothing at
// all when no vector was ever saved.
void set_break_mode(uint8_t state, int leave);

// The pause that lets the user read what a child program left on the console: beep,
// "Hit Any Key ! ", then one key (discarded) and a new line. Clears child_output_unread.
void wait_any_key();
// What a child program left on the console must be read before the program takes the screen
// back (a program that failed).
extern bool& child_output_unread;
