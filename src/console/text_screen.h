// Text screen output: character codes and attributes stored straight into text VRAM, ruled
// lines and boxes, and the console operations (cursor, text lines, kanji mode, clear, bell).
// The screen is 80 columns; every operation takes the column first and the row second.
#pragma once

#include <cstddef>
#include <cstdint>

// Colour number of the configuration: bits 0-2 colour (0 black, 1 blue, 2 red, 3 magenta,
// 4 green, 5 cyan, 6 yellow, 7 white); value 8-15 reverse, 16-23 blink, 24+ both; +32
// underline (put_text only).
using ColourNumber = int;

// PC-98 attribute byte: bit 7 green, 6 red, 5 blue, 4 vertical line, 3 underline, 2 reverse,
// 1 blink, 0 shown.
using TextAttr = uint8_t;

constexpr uint8_t RULE_HORIZONTAL = 0x95;
constexpr uint8_t RULE_VERTICAL = 0x96;
constexpr uint8_t CORNER_TOP_LEFT = 0x9C;
constexpr uint8_t CORNER_TOP_RIGHT = 0x9D;
constexpr uint8_t CORNER_BOTTOM_LEFT = 0x9E;
constexpr uint8_t CORNER_BOTTOM_RIGHT = 0x9F;

constexpr TextAttr ATTR_VERTICAL_LINE = 0x10;

// Segment of text VRAM (0xA000, or 0xE000 on a high-resolution display) and the display
// kind, decided at the first drawing call and kept for the run.
extern uint16_t& text_segment;
extern bool& high_resolution;
void select_text_segment();
// The display-kind test itself (port 0x65 bit 3 clear = high-resolution), for the callers
// that decide on their own.
bool display_is_high_resolution();

TextAttr attribute_for_colour(ColourNumber colour, bool underline);
// The Shift-JIS lead byte of the system's text: 81h-9Fh and E0h-EFh (is_shift_jis_lead_byte);
// F0h-FCh are single-byte characters here.
bool is_kanji_lead_byte(uint8_t byte);
// Bytes of the character at `p`: 2 for a lead byte with its second byte, else 1 (a lead byte
// right before the NUL counts as one byte).
size_t char_length(const char* p);
// The same in the `length` bytes of `text`, which need not end with a NUL: 2 for a lead
// byte at `i` whose second byte lies within them.
size_t char_length(const char* text, size_t length, size_t i);
// The first (last) `c` of `text` that is a character of its own, never the second byte of a
// double-byte character; null when there is none.
const char* find_first_char(const char* text, char c);
char* find_first_char(char* text, char c);
const char* find_last_char(const char* text, char c);
char* find_last_char(char* text, char c);

struct JisCode {
    uint8_t row;    // j1
    uint8_t cell;   // j2
};
JisCode sjis_to_jis(uint8_t lead, uint8_t trail);

// The character code stored at (column, row): an ASCII byte, or a JIS code (the right half of
// a double-byte character with bit 15 set).
uint16_t stored_code(int column, int row);
void put_text(int column, int row, ColourNumber colour, const char* text);
// The character codes of single-byte `text` from (column, row); the attributes there stay.
void put_codes(int column, int row, const char* text);
// A field: like put_text, but at most `cells` cells (ending early at the NUL), never
// underlined, and the colour mapped as given (every value from 24 up is reverse and blink).
void put_field(int column, int row, ColourNumber colour, const char* text, int cells);
// `count` blanks from (column, row), never past the cells of one row's worth of a field.
void put_blanks(int column, int row, int count, ColourNumber colour);
// The character codes of the 80 cells of screen row `row` as stored, to tell later whether
// something else was drawn there meanwhile.
struct RowCodes {
    uint16_t codes[80] = {};
    bool operator==(const RowCodes&) const = default;
    // True when every cell holds a blank.
    bool blank() const;
};
RowCodes row_codes(int row);
void draw_horizontal_line(int left, int row, int right, ColourNumber colour);
void draw_vertical_line(int column, int top_row, int end_row, ColourNumber colour);
void draw_box(int left, int top, int right, int bottom, ColourNumber colour);

void set_cursor_visible(int on);
void move_cursor(int column, int row);
void set_text_lines(int lines);
void select_kanji_mode();
void clear_screen();
void beep();

// block != 0: full-cell cursor; 0: lower half.
void set_cursor_shape(int block);
int bios_text_lines();
void wait_frames(int count);
