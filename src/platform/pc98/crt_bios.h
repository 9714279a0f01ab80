// The CRT BIOS (INT 18h) services the system uses: keyboard matrix and shift state, the
// high-resolution cursor form, and the graphics display calls.
#pragma once

#include <cstdint>

// AH = 04h: the key state of one matrix group (bit set = key down).
uint8_t crt_bios_key_state(uint8_t group);
// AH = 02h: the shift state (bit 0 SHIFT, 1 CAPS, 2 KANA, 3 GRPH, 4 CTRL).
uint8_t crt_bios_shift_state();
// AH = 1Eh (high-resolution display): cursor form from AL, DL, DH.
void crt_bios_set_cursor_form(uint8_t al, uint8_t dl, uint8_t dh);
// AH = 42h: graphics display area (CH = C0h: 640 x 400, colour, bank 0).
void crt_bios_graphics_area(uint8_t ch);
// AH = 40h: graphics display on.
void crt_bios_graphics_on();
// AH = 43h: the digital palette from four bytes.
void crt_bios_set_digital_palette(const uint8_t bytes[4]);

// Every CRT BIOS call made, in order, as AH values (tests).
const uint8_t* crt_bios_call_log(int& count);
void clear_crt_bios_call_log();
