// Number, date and time fields drawn into text VRAM, and the small name helpers that many
// commands share. Fields are drawn with put_field: exactly their width in cells, never
// underlined, the colour number mapped as given.
#pragma once

#include "console/text_screen.h"

#include <cstddef>
#include <cstdint>

// Widest number field; wider requests are cut to it.
constexpr int FIELD_WIDTH_MAX = 14;
// YY-MM-DD or HH:MM:SS and NUL.
constexpr int DATE_TEXT_SIZE = 9;
constexpr int TIME_TEXT_SIZE = 9;
// The clock's two fields: a space, YY-MM-DD or HH:MM:SS, a space.
constexpr int CLOCK_FIELD_CELLS = 10;

// Right-aligned with thousands commas, or the plain digits when the comma form does not fit
// (a number wider than the field loses its leading digits). The value is one 32-bit number
// here, not a low and a high word. Width 0 draws nothing.
void put_number(uint32_t value, int width, int column, int row, ColourNumber colour);
// A figure of any size in `width` cells (buffer: width + 1 bytes, NUL-terminated). A value
// whose digits fit is formatted as put_number formats it; a larger one is scaled down (1,024
// bytes to the K, then M, G, T, P, E), cut to whole units, and shown in comma form with the
// first unit where that fits, the unit in the last cell (3,221,225,472 in 8 cells is
// "  3,072M"). Right-aligned, never more than the width; from a width of 3 on every value
// fits. Returns the buffer.
char* format_scaled_number(uint64_t value, int width, char* buffer);
void put_scaled_number(uint64_t value, int width, int column, int row, ColourNumber colour);
// As put_number, with "-" just left of the first digit of a negative number; the sign takes
// one of the width cells. A negative number in a field of width 1 draws nothing.
void put_signed(int16_t value, int width, int column, int row, ColourNumber colour);
// Width characters (buffer: width + 1 bytes), right-aligned plain digits, "-" in front of a
// negative number when there is room, then NUL. Returns the buffer.
char* format_signed(int16_t value, char* buffer, int width);

// YY-MM-DD, 8 cells, from a packed MS-DOS date.
void put_date(uint16_t date, int column, int row, ColourNumber colour);
// The first `cells` (1-8) characters of HH:MM:SS from a packed MS-DOS time; 5 gives HH:MM.
void put_time(uint16_t time, int cells, int column, int row, ColourNumber colour);
// The date and time of the system clock, 10 cells each; draws only when the hour, minute
// or second differs from the last drawing (the first remembered time is 00:00:00).
void put_clock(int date_column, int date_row, int time_column, int time_row, ColourNumber colour);
// Buffers of DATE_TEXT_SIZE / TIME_TEXT_SIZE bytes. Return the buffer.
char* format_date(uint16_t date, char* buffer);
char* format_time(uint16_t time, char* buffer);

// "a"-"z" to upper case in place; double-byte characters are stepped over whole.
void upcase_ascii(char* text);
// 1 when the name matches the pattern ("*" matches the rest, "?" any one byte), else 0.
int wildcard_match(const char* pattern, const char* name);
// The extension of the path's last component becomes "0" and the two digits of n (0-99),
// replacing an extension or appending one. path_size is the size of the path's buffer; what
// does not fit is cut.
void number_extension(char* path, int n, size_t path_size);
// The word at segment:offset.
uint16_t peek_word(uint16_t segment, uint16_t offset);
