// The virtual PC-98 keyboard: the key matrix (groups 0-15 of eight keys, indexed by scan
// code), the shift byte, and the type-ahead buffer of console characters.
//
// Frontends report keys as taps: a tapped key goes down when it reaches the head of the tap
// queue and stays down until the program has seen it once (its matrix bit was read, or the
// characters it typed were read or flushed); it is released at the next poll after that.
// So a key can never be missed by a program that samples the matrix, whatever the timing.
#pragma once

#include <cstddef>
#include <cstdint>

// PC-98 scan codes; group = scan >> 3, bit = scan & 7.
enum Pc98Scan : uint8_t {
    SCAN_ESC = 0x00, SCAN_1 = 0x01, SCAN_0 = 0x0A, SCAN_MINUS = 0x0B, SCAN_CARET = 0x0C,
    SCAN_YEN = 0x0D, SCAN_BS = 0x0E, SCAN_TAB = 0x0F,
    SCAN_Q = 0x10, SCAN_AT = 0x1A, SCAN_OPEN_BRACKET = 0x1B, SCAN_RETURN = 0x1C, SCAN_A = 0x1D,
    SCAN_SEMICOLON = 0x26, SCAN_COLON = 0x27, SCAN_CLOSE_BRACKET = 0x28, SCAN_Z = 0x29,
    SCAN_COMMA = 0x30, SCAN_PERIOD = 0x31, SCAN_SLASH = 0x32, SCAN_UNDERSCORE = 0x33,
    SCAN_SPACE = 0x34, SCAN_XFER = 0x35,
    SCAN_ROLL_UP = 0x36, SCAN_ROLL_DOWN = 0x37, SCAN_INS = 0x38, SCAN_DEL = 0x39,
    SCAN_UP = 0x3A, SCAN_LEFT = 0x3B, SCAN_RIGHT = 0x3C, SCAN_DOWN = 0x3D,
    SCAN_HOME_CLR = 0x3E, SCAN_HELP = 0x3F,
    SCAN_KEYPAD_MINUS = 0x40, SCAN_KEYPAD_PERIOD = 0x50, SCAN_NFER = 0x51,
    SCAN_VF1 = 0x52, SCAN_VF2 = 0x53, SCAN_VF3 = 0x54, SCAN_VF4 = 0x55, SCAN_VF5 = 0x56,
    SCAN_STOP = 0x60, SCAN_COPY = 0x61,
    SCAN_F1 = 0x62, SCAN_F2, SCAN_F3, SCAN_F4, SCAN_F5, SCAN_F6, SCAN_F7, SCAN_F8, SCAN_F9,
    SCAN_F10 = 0x6B,
    SCAN_SHIFT = 0x70, SCAN_CAPS = 0x71, SCAN_KANA = 0x72, SCAN_GRPH = 0x73, SCAN_CTRL = 0x74,
    SCAN_NONE = 0xFF,   // characters typed without a key (text from an input method)
};

// Shift byte bits (CRT BIOS shift state).
enum ShiftBit : uint8_t {
    SHIFT_BIT_SHIFT = 0x01,
    SHIFT_BIT_CAPS = 0x02,
    SHIFT_BIT_KANA = 0x04,
    SHIFT_BIT_GRPH = 0x08,
    SHIFT_BIT_CTRL = 0x10,
};

// The kind of keyboard service that is being asked; a poll begins at a shift-state
// query, at a console read that does not directly follow one, and at a read of the data
// port (port 0x41, which the keyboard's interrupt keeps up to date during any work).
enum class KeyboardService : uint8_t { ShiftState, KeyState, ConsoleRead, Flush, DataPort };

// Frontend side.
void keyboard_tap(uint8_t scan, uint8_t held_shift_bits);
// Characters typed without a key (kanji and pasted text); they form one tap.
void keyboard_type_text(const uint8_t* bytes, size_t count);
// Modifier keys held down by the frontend (a terminal that reports them, or +SHIFT tokens).
void keyboard_set_held_modifiers(uint8_t shift_bits);
uint8_t keyboard_held_modifiers();
// True while a tap is down or queued.
bool keyboard_tap_pending();
// Scan code of the last key that went down or up (port 0x41); bit 7 set for a release.
uint8_t keyboard_last_scan_code();

// Machine side (CRT BIOS, MS-DOS console).
void keyboard_service(KeyboardService service);
uint8_t keyboard_shift_byte();
uint8_t keyboard_group_state(int group);
// Next console character from the type-ahead buffer; false when it is empty.
bool typeahead_pop(uint8_t& character);
void typeahead_push(uint8_t character);
void typeahead_flush();
size_t typeahead_count();

void reset_keyboard();

// ASCII character -> key and shift needed to type it on the PC-98 keyboard; false for
// characters it has no key for.
bool key_for_character(uint8_t character, uint8_t& scan, uint8_t& shift_bits);
// The character a key types with the given shift state, or 0 for keys that type none by
// themselves (function, editing and modifier keys, GRPH combinations).
uint8_t character_for_key(uint8_t scan, uint8_t shift_bits);
