// MS-DOS console services and the PC-98 console's escape-sequence interpreter.
// Writes text VRAM (through memory.h), the console work area and the console state.
#include "platform/dos/console.h"

#include "platform/dos/key_definitions.h"
#include "platform/frontend.h"
#include "platform/pc98/display.h"
#include "platform/pc98/keyboard.h"
#include "platform/pc98/memory.h"
#include "platform/text_encoding.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

constexpr uint16_t WORK_AREA_SEGMENT = 0x0060;
constexpr uint16_t FUNCTION_KEY_ROW_BYTE = 0x0111;
constexpr uint16_t LAST_SCROLL_LINE_BYTE = 0x0112;
constexpr size_t SEQUENCE_LIMIT = 32;

enum class ParseState : uint8_t { Text, Escape, Csi, SkipCsi, KanjiSelect, SecondByte };

ConsoleState console;
uint8_t break_flag = 1;
ParseState parse_state = ParseState::Text;
std::string sequence;
uint8_t lead_byte = 0;
int saved_column = 0;
int saved_row = 0;

uint16_t text_segment() {
    return display_high_resolution() ? TEXT_SEGMENT_HIGH_RESOLUTION : TEXT_SEGMENT_NORMAL;
}

int last_scroll_line() {
    return console.text_lines - 1 - (console.function_key_row ? 1 : 0);
}

void write_work_area() {
    mem_write_byte(WORK_AREA_SEGMENT, FUNCTION_KEY_ROW_BYTE, console.function_key_row ? 1 : 0);
    mem_write_byte(WORK_AREA_SEGMENT, LAST_SCROLL_LINE_BYTE, uint8_t(last_scroll_line()));
}

void store_cell(int cell, uint16_t code, uint8_t attribute) {
    if (cell < 0 || cell >= TEXT_PLANE_WORDS)
        return;
    mem_write_word(text_segment(), uint16_t(2 * cell), code);
    mem_write_word(text_segment(), uint16_t(TEXT_ATTRIBUTE_PLANE_OFFSET + 2 * cell), attribute);
}

void clear_cells(int first, int count) {
    for (int cell = first; cell < first + count; ++cell)
        store_cell(cell, 0x0020, console.attribute);
}

void clear_screen_and_home() {
    clear_cells(0, console.text_lines * 80);
    console.cursor_column = 0;
    console.cursor_row = 0;
}

void scroll_up() {
    const uint16_t segment = text_segment();
    const int last = last_scroll_line();
    for (int cell = 0; cell < last * 80; ++cell) {
        const uint16_t from = uint16_t(2 * (cell + 80));
        store_cell(cell, mem_read_word(segment, from),
                   uint8_t(mem_read_word(segment, uint16_t(TEXT_ATTRIBUTE_PLANE_OFFSET + from))));
    }
    clear_cells(last * 80, 80);
}

void line_feed() {
    if (console.cursor_row >= last_scroll_line())
        scroll_up();
    else
        ++console.cursor_row;
}

void advance_cursor(int cells) {
    console.cursor_column += cells;
    while (console.cursor_column >= 80) {
        console.cursor_column -= 80;
        line_feed();
    }
}

int cursor_cell() { return console.cursor_row * 80 + console.cursor_column; }

// While the console belongs to the user, what it writes is shown as plain text too.
void show_to_user(const char* bytes, int count) {
    if (ctrl_key_mode() != 0)
        frontend().console_text(bytes, count);
}

void put_single(uint8_t character) {
    const char text = char(character);
    show_to_user(&text, 1);
    store_cell(cursor_cell(), character, console.attribute);
    advance_cursor(1);
}

void put_double(uint8_t lead, uint8_t trail) {
    const char text[2] = {char(lead), char(trail)};
    show_to_user(text, 2);
    uint8_t row, cell;
    shift_jis_to_jis(lead, trail, row, cell);
    if (console.cursor_column == 79)
        advance_cursor(1);
    const uint16_t left = uint16_t(((row - 0x20) & 0xFF) | (cell & 0x7F) << 8);
    store_cell(cursor_cell(), left, console.attribute);
    store_cell(cursor_cell() + 1, uint16_t(left | 0x8000), console.attribute);
    advance_cursor(2);
}

void ring_bell() {
    ++console.bells;
    frontend().bell();
}

void control_character(uint8_t character) {
    const char text = char(character);
    show_to_user(&text, 1);
    switch (character) {
    case 0x07: ring_bell(); break;
    case 0x08: if (console.cursor_column > 0) --console.cursor_column; break;
    case 0x09: advance_cursor(8 - console.cursor_column % 8); break;
    case 0x0A: line_feed(); break;
    case 0x0D: console.cursor_column = 0; break;
    case 0x1A: clear_screen_and_home(); break;
    case 0x1E: console.cursor_column = 0; console.cursor_row = 0; break;
    default: break;
    }
}

// Numbers of a CSI parameter string "n;m"; missing ones are -1.
void parameters(const std::string& text, int& first, int& second) {
    first = second = -1;
    int* target = &first;
    for (char c : text) {
        if (c == ';') {
            if (target == &second)
                return;
            target = &second;
        } else if (c >= '0' && c <= '9') {
            *target = (*target < 0 ? 0 : *target) * 10 + (c - '0');
            if (*target > 9999)
                *target = 9999;
        }
    }
}

void set_lines(int lines) {
    console.text_lines = lines;
    write_work_area();
    clear_screen_and_home();
}

void private_mode(int number, char final) {
    const bool set = final == 'h';
    if (number == 5 && (final == 'h' || final == 'l'))
        console.cursor_visible = !set;
    else if (number == 1 && (final == 'h' || final == 'l')) {
        console.function_key_row = !set;
        write_work_area();
    } else if (number == 3 && (final == 'h' || final == 'l' || final == 'n'))
        set_lines(final == 'h' ? 20 : final == 'n' ? 31 : 25);
}

void select_graphic_rendition(const std::string& text) {
    std::string digits;
    auto apply = [](int n) {
        uint8_t& a = console.attribute;
        if (n == 0) a = 0xE1;
        else if (n == 4) a |= 0x08;
        else if (n == 5) a |= 0x02;
        else if (n == 7) a |= 0x04;
        else if (n == 8 || n == 16) a = uint8_t(a & ~0x01);
        else if (n >= 30 && n <= 37) {
            const int c = n - 30;   // ANSI order: bit 0 red, bit 1 green, bit 2 blue
            a = uint8_t((a & 0x1F) | (c & 1) << 6 | (c & 2) << 6 | (c & 4) << 3);
        }
    };
    for (char c : text + ";") {
        if (c == ';') {
            apply(digits.empty() ? 0 : std::atoi(digits.c_str()));
            digits.clear();
        } else if (c >= '0' && c <= '9' && digits.size() < 4) {
            digits += c;
        }
    }
}

void control_sequence(const std::string& body, char final) {
    if (!body.empty() && body[0] == '>') {
        int number, unused;
        parameters(body.substr(1), number, unused);
        private_mode(number, final);
        return;
    }
    int first, second;
    parameters(body, first, second);
    switch (final) {
    case 'H':
    case 'f':
        console.cursor_row = first < 1 ? 0 : first > console.text_lines ? console.text_lines - 1 : first - 1;
        console.cursor_column = second < 1 ? 0 : second > 80 ? 79 : second - 1;
        break;
    case 'A': console.cursor_row = std::max(0, console.cursor_row - std::max(1, first)); break;
    case 'B': console.cursor_row = std::min(console.text_lines - 1, console.cursor_row + std::max(1, first)); break;
    case 'C': console.cursor_column = std::min(79, console.cursor_column + std::max(1, first)); break;
    case 'D': console.cursor_column = std::max(0, console.cursor_column - std::max(1, first)); break;
    case 'J':
        if (first == 2)
            clear_screen_and_home();
        else if (first <= 0)
            clear_cells(cursor_cell(), console.text_lines * 80 - cursor_cell());
        break;
    case 'K':
        if (first <= 0)
            clear_cells(cursor_cell(), 80 - console.cursor_column);
        else if (first == 1)
            clear_cells(console.cursor_row * 80, console.cursor_column + 1);
        else
            clear_cells(console.cursor_row * 80, 80);
        break;
    case 'm': select_graphic_rendition(body); break;
    case 's': saved_column = console.cursor_column; saved_row = console.cursor_row; break;
    case 'u': console.cursor_column = saved_column; console.cursor_row = saved_row; break;
    default: break;
    }
}

void text_byte(uint8_t character) {
    if (character == 0x1B)
        parse_state = ParseState::Escape;
    else if (character < 0x20)
        control_character(character);
    else if (is_shift_jis_lead_byte(character)) {
        lead_byte = character;
        parse_state = ParseState::SecondByte;
    } else
        put_single(character);
}

void escape_byte(uint8_t character) {
    parse_state = ParseState::Text;
    if (character == '[') {
        sequence.clear();
        parse_state = ParseState::Csi;
    } else if (character == ')') {
        parse_state = ParseState::KanjiSelect;
    } else if (character == '*') {
        clear_screen_and_home();
    }
}

void csi_byte(uint8_t character) {
    if (character >= 0x40 && character <= 0x7E) {
        parse_state = ParseState::Text;
        control_sequence(sequence, char(character));
    } else if (sequence.size() < SEQUENCE_LIMIT) {
        sequence += char(character);
    } else {
        parse_state = ParseState::SkipCsi;   // runaway sequence: drop it up to its final byte
    }
}

void skipped_csi_byte(uint8_t character) {
    if (character >= 0x40 && character <= 0x7E)
        parse_state = ParseState::Text;
}

}  // namespace

void dos_character_output(uint8_t character) {
    switch (parse_state) {
    case ParseState::Text: text_byte(character); break;
    case ParseState::Escape: escape_byte(character); break;
    case ParseState::Csi: csi_byte(character); break;
    case ParseState::SkipCsi: skipped_csi_byte(character); break;
    case ParseState::KanjiSelect:
        parse_state = ParseState::Text;
        if (character == '0') console.kanji_mode = true;
        else if (character == '3') console.kanji_mode = false;
        break;
    case ParseState::SecondByte:
        parse_state = ParseState::Text;
        put_double(lead_byte, character);
        break;
    }
}

void dos_print_string(const char* text) {
    for (; *text != '$'; ++text)
        dos_character_output(uint8_t(*text));
}

uint8_t dos_direct_console_input() {
    keyboard_service(KeyboardService::ConsoleRead);
    uint8_t character = 0;
    return typeahead_pop(character) ? character : 0;
}

void dos_idle() { frontend().idle(); }

void dos_flush_input() {
    keyboard_service(KeyboardService::Flush);
    typeahead_flush();
}

uint8_t dos_get_break_flag() { return break_flag; }
void dos_set_break_flag(uint8_t on) { break_flag = on ? 1 : 0; }

void dos_terminate(int exit_code) {
    frontend().terminate(exit_code);
    std::exit(exit_code);
}

const ConsoleState& console_state() { return console; }

void set_console_text_lines(int lines) {
    console.text_lines = lines == 20 || lines == 31 ? lines : 25;
    write_work_area();
}

void reset_console() {
    console = ConsoleState{};
    break_flag = 1;
    parse_state = ParseState::Text;
    sequence.clear();
    lead_byte = 0;
    saved_column = 0;
    saved_row = 0;
    write_work_area();
}
