// Text VRAM drawing (and the codes read back) and console operations. Writes text VRAM and
// the port-0x68 flip-flop; holds no copy of the screen.
#include "console/text_screen.h"

#include "console/console_layer_state.h"
#include "platform/dos/console.h"
#include "platform/pc98/memory.h"
#include "platform/pc98/ports.h"
#include "platform/pc98/crt_bios.h"
#include "platform/text_encoding.h"

uint16_t& text_segment = console_layer_state.text_segment;
bool& high_resolution = console_layer_state.high_resolution;

namespace {

constexpr uint16_t PORT_TEXT_GDC_PARAMETER = 0x60;
constexpr uint16_t PORT_TEXT_GDC_COMMAND = 0x62;
constexpr uint16_t PORT_DISPLAY_KIND = 0x65;
constexpr uint16_t PORT_MODE_FLIP_FLOP = 0x68;
constexpr uint16_t PORT_IO_WAIT = 0x5F;
constexpr uint8_t DISPLAY_KIND_NORMAL = 0x08;
constexpr uint8_t GDC_CSRFORM = 0x4B;
constexpr uint8_t GDC_STATUS_RETRACE = 0x20;
constexpr uint8_t VERTICAL_LINE_MODE = 0x00;

bool& text_segment_chosen = console_layer_state.text_segment_chosen;

// Stores one cell; cells beyond the plane are dropped.
void store_cell(int cell, uint16_t code, TextAttr attr) {
    if (cell < 0 || cell >= TEXT_PLANE_WORDS)
        return;
    mem_write_word(text_segment, uint16_t(2 * cell), code);
    mem_write_word(text_segment, uint16_t(TEXT_ATTRIBUTE_PLANE_OFFSET + 2 * cell), attr);
}

int cell_index(int column, int row) {
    return (row & 0xFF) * 80 + column;
}

void store_vertical_rule(int column, int row, TextAttr attr) {
    out_port(PORT_MODE_FLIP_FLOP, VERTICAL_LINE_MODE);
    store_cell(cell_index(column, row), RULE_VERTICAL, TextAttr(attr | ATTR_VERTICAL_LINE));
}

void store_rule(int column, int row, uint8_t character, TextAttr attr) {
    store_cell(cell_index(column, row), character, attr);
}

// Stores the string from `cell` on, up to `max_cells` cells (no limit when negative). A
// double-byte character that would not fit whole is left out.
void store_text(int cell, TextAttr attr, const char* text, int max_cells) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    int left = max_cells;
    while (*bytes != 0 && left != 0) {
        if (is_kanji_lead_byte(bytes[0])) {
            if (bytes[1] == 0 || left == 1)
                break;   // a lone lead byte before the NUL, or half a character: not shown
            const JisCode jis = sjis_to_jis(bytes[0], bytes[1]);
            const uint16_t code = uint16_t(uint8_t(jis.row - 0x20) | jis.cell << 8);
            store_cell(cell, code, attr);
            store_cell(cell + 1, uint16_t(code | 0x8000), attr);
            cell += 2;
            bytes += 2;
            if (left > 0)
                left -= 2;
        } else {
            store_cell(cell, bytes[0], attr);
            ++cell;
            ++bytes;
            if (left > 0)
                --left;
        }
    }
}

void gdc_write(uint16_t port, uint8_t value) {
    out_port(port, value);
    out_port(PORT_IO_WAIT, 0);
}

void print_sequence(const char* text) {
    dos_print_string(text);
}

}  // namespace

bool display_is_high_resolution() {
    return (in_port(PORT_DISPLAY_KIND) & DISPLAY_KIND_NORMAL) == 0;
}

void select_text_segment() {
    if (text_segment_chosen)
        return;
    high_resolution = display_is_high_resolution();
    text_segment = high_resolution ? TEXT_SEGMENT_HIGH_RESOLUTION : TEXT_SEGMENT_NORMAL;
    text_segment_chosen = true;
}

TextAttr attribute_for_colour(ColourNumber colour, bool underline) {
    uint8_t mode;
    if (colour < 8)
        mode = 0x01;
    else if (colour < 16)
        mode = 0x05;
    else if (colour < 24)
        mode = 0x03;
    else
        mode = 0x07;
    return TextAttr((colour & 7) << 5 | mode | (underline ? 0x08 : 0));
}

bool is_kanji_lead_byte(uint8_t byte) {
    return is_shift_jis_lead_byte(byte);
}

size_t char_length(const char* p) {
    return is_kanji_lead_byte(uint8_t(p[0])) && p[1] != 0 ? 2 : 1;
}

size_t char_length(const char* text, size_t length, size_t i) {
    return is_kanji_lead_byte(uint8_t(text[i])) && i + 1 < length ? 2 : 1;
}

const char* find_first_char(const char* text, char c) {
    for (const char* p = text; *p != 0; p += char_length(p))
        if (*p == c)
            return p;
    return nullptr;
}

char* find_first_char(char* text, char c) { return const_cast<char*>(find_first_char(const_cast<const char*>(text), c)); }

const char* find_last_char(const char* text, char c) {
    const char* last = nullptr;
    for (const char* p = text; *p != 0; p += char_length(p))
        if (*p == c)
            last = p;
    return last;
}

char* find_last_char(char* text, char c) { return const_cast<char*>(find_last_char(const_cast<const char*>(text), c)); }

JisCode sjis_to_jis(uint8_t lead, uint8_t trail) {
    const int base = 2 * (lead & 0x3F);
    if (trail < 0x80)
        return {uint8_t(base + 0x1F), uint8_t(trail - 0x1F)};
    if (trail < 0x9F)
        return {uint8_t(base + 0x1F), uint8_t(trail - 0x20)};
    return {uint8_t(base + 0x20), uint8_t(trail - 0x7E)};
}

uint16_t stored_code(int column, int row) {
    select_text_segment();
    const int cell = cell_index(column, row);
    return cell >= 0 && cell < TEXT_PLANE_WORDS ? mem_read_word(text_segment, uint16_t(2 * cell)) : 0;
}

void put_text(int column, int row, ColourNumber colour, const char* text) {
    select_text_segment();
    bool underline = false;
    if (colour >= 32) {
        underline = true;
        colour &= 31;
    }
    store_text(cell_index(column, row), attribute_for_colour(colour, underline), text, -1);
}

void put_codes(int column, int row, const char* text) {
    select_text_segment();
    for (int cell = cell_index(column, row); *text != 0; ++cell, ++text)
        if (cell >= 0 && cell < TEXT_PLANE_WORDS)
            mem_write_word(text_segment, uint16_t(2 * cell), uint8_t(*text));
}

void put_field(int column, int row, ColourNumber colour, const char* text, int cells) {
    if (cells <= 0)
        return;
    select_text_segment();
    store_text(cell_index(column, row), attribute_for_colour(colour, false), text, cells);
}

void put_blanks(int column, int row, int count, ColourNumber colour) {
    select_text_segment();
    const TextAttr attr = attribute_for_colour(colour, false);
    for (int i = 0; i < count; ++i)
        store_cell(cell_index(column + i, row), ' ', attr);
}

bool RowCodes::blank() const {
    for (const uint16_t code : codes)
        if (code != ' ' && code != 0)
            return false;
    return true;
}

RowCodes row_codes(int row) {
    select_text_segment();
    RowCodes row_codes;
    for (int column = 0; column < 80; ++column)
        row_codes.codes[column] = mem_read_word(text_segment, uint16_t(2 * cell_index(column, row)));
    return row_codes;
}

void draw_horizontal_line(int left, int row, int right, ColourNumber colour) {
    select_text_segment();
    const TextAttr attr = attribute_for_colour(colour, false);
    for (int column = left; column <= right; ++column)
        store_rule(column, row, RULE_HORIZONTAL, attr);
}

void draw_vertical_line(int column, int top_row, int end_row, ColourNumber colour) {
    select_text_segment();
    const TextAttr attr = attribute_for_colour(colour, false);
    for (int row = top_row; row < end_row; ++row)
        store_vertical_rule(column, row, attr);
}

void draw_box(int left, int top, int right, int bottom, ColourNumber colour) {
    if (right < left + 1 || bottom < top + 1)
        return;
    select_text_segment();
    const TextAttr attr = attribute_for_colour(colour, false);
    store_rule(left, top, CORNER_TOP_LEFT, attr);
    store_rule(right, top, CORNER_TOP_RIGHT, attr);
    store_rule(left, bottom, CORNER_BOTTOM_LEFT, attr);
    store_rule(right, bottom, CORNER_BOTTOM_RIGHT, attr);
    for (int column = left + 1; column < right; ++column) {
        store_rule(column, top, RULE_HORIZONTAL, attr);
        store_rule(column, bottom, RULE_HORIZONTAL, attr);
    }
    for (int row = top + 1; row < bottom; ++row) {
        store_vertical_rule(left, row, attr);
        store_vertical_rule(right, row, attr);
    }
}

void set_cursor_visible(int on) {
    print_sequence(on ? "\x1b[>5l$" : "\x1b[>5h$");
}

void move_cursor(int column, int row) {
    char sequence[] = "\x1b[00;00H$";
    const int r = (row + 1) % 100;
    const int c = (column + 1) % 100;
    sequence[2] = char('0' + r / 10);
    sequence[3] = char('0' + r % 10);
    sequence[5] = char('0' + c / 10);
    sequence[6] = char('0' + c % 10);
    print_sequence(sequence);
}

void set_text_lines(int lines) {
    if (lines == 20)
        print_sequence("\x1b[>3h$");
    else if (lines == 31)
        print_sequence("\x1b[>3n$");
    else
        print_sequence("\x1b[>3l$");
}

void select_kanji_mode() {
    print_sequence("\x1b)0$");
}

void clear_screen() {
    dos_character_output(0x1A);
}

void beep() {
    dos_character_output(0x07);
}

void set_cursor_shape(int block) {
    if (display_is_high_resolution()) {
        crt_bios_set_cursor_form(0x8C, 0x0E, block ? 0 : 8);
        return;
    }
    gdc_write(PORT_TEXT_GDC_COMMAND, GDC_CSRFORM);
    gdc_write(PORT_TEXT_GDC_PARAMETER, 0x8F);
    gdc_write(PORT_TEXT_GDC_PARAMETER, block ? 0x00 : 0x08);
    gdc_write(PORT_TEXT_GDC_PARAMETER, 0x7B);
}

int bios_text_lines() {
    constexpr uint16_t CONSOLE_WORK_AREA = 0x0060;
    return mem_read_byte(CONSOLE_WORK_AREA, 0x0112) + mem_read_byte(CONSOLE_WORK_AREA, 0x0111) + 1;
}

void wait_frames(int count) {
    for (int frame = 0; frame < count; ++frame) {
        while (in_port(PORT_TEXT_GDC_PARAMETER) & GDC_STATUS_RETRACE) {
        }
        while (!(in_port(PORT_TEXT_GDC_PARAMETER) & GDC_STATUS_RETRACE)) {
        }
    }
}
