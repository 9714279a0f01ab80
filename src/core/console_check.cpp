// Console check screen. Takes and gives back the console the way the program does around
// child programs; writes only the screen and the key-definition state.
#include "core/console_check.h"

#include "console/background.h"
#include "console/keyboard.h"
#include "console/text_screen.h"
#include "platform/dos/console.h"

#include <cstdio>
#include <string>

namespace {

constexpr ColourNumber WHITE = 7;
constexpr ColourNumber CYAN = 5;
constexpr ColourNumber YELLOW = 6;
constexpr ColourNumber HIGHLIGHT = 15;   // white, reverse
constexpr PaletteTriple DARK_BLUE = {0, 0, 4};
constexpr int LABEL_WIDTH = 8;

constexpr const char* BANK_NAMES[4] = {"none ", "SHIFT", "CTRL ", "GRPH "};
constexpr const char* BANK_PREFIXES[4] = {"", "S-", "C-", "G-"};

struct NamedCode {
    KeyCode code;
    const char* name;
};

constexpr NamedCode FUNCTION_KEYS[] = {
    {KEY_F1, "f1"}, {KEY_F2, "f2"}, {KEY_F3, "f3"}, {KEY_F4, "f4"}, {KEY_F5, "f5"},
    {KEY_F6, "f6"}, {KEY_F7, "f7"}, {KEY_F8, "f8"}, {KEY_F9, "f9"}, {KEY_F10, "f10"},
    {KEY_VF1, "vf1"}, {KEY_VF2, "vf2"}, {KEY_VF3, "vf3"}, {KEY_VF4, "vf4"}, {KEY_VF5, "vf5"},
};

int lines = 25;

void take_console() {
    move_cursor(0, 0);
    set_cursor_visible(0);
    load_key_set(program_key_set);
    set_ctrl_key_mode(0);
    set_break_mode(user_break_state, 0);
    select_kanji_mode();
    set_background(BACKGROUND_ON, DARK_BLUE, DARK_BLUE);
    set_text_lines(25);
    lines = bios_text_lines();
    flush_keyboard();
}

void give_console_back() {
    clear_screen();
    move_cursor(0, 0);
    set_background(BACKGROUND_RESET, DARK_BLUE, DARK_BLUE);
    load_key_set(user_key_set);
    set_ctrl_key_mode(1);
    set_break_mode(user_break_state, 1);
    set_cursor_visible(1);
    pause_frames(1);
}

const char* function_key_name(KeyCode code) {
    for (const NamedCode& k : FUNCTION_KEYS)
        if (k.code == code)
            return k.name;
    return nullptr;
}

void draw_frame() {
    clear_screen();
    draw_box(0, 1, 79, lines - 2, CYAN);
    draw_horizontal_line(0, 5, 79, CYAN);
    put_text(2, 0, YELLOW, "Console check");
    put_text(2, 2, WHITE, "Hold SHIFT, CTRL or GRPH (Alt) and press function keys.");
    put_text(2, 3, WHITE, "ESC ends.");
    put_text(2, 7, WHITE, "key bank     :");
    put_text(2, 8, WHITE, "held key     :");
    put_text(2, 9, WHITE, "last character:");
    put_text(2, 10, WHITE, "last function:");
}

void draw_labels(int bank, KeyCode held) {
    for (int k = 0; k < 10; ++k) {
        char name[LABEL_WIDTH];
        std::snprintf(name, sizeof name, "%s%s", BANK_PREFIXES[bank], FUNCTION_KEYS[k].name);
        char label[LABEL_WIDTH + 1];
        std::snprintf(label, sizeof label, " %-*s", LABEL_WIDTH - 1, name);
        put_text(k * LABEL_WIDTH, lines - 1, held == FUNCTION_KEYS[k].code ? HIGHLIGHT : CYAN, label);
    }
}

void draw_state(int bank, KeyCode held, KeyCode last_character, const char* last_function) {
    char text[64];
    std::snprintf(text, sizeof text, "%d %s", bank, BANK_NAMES[bank]);
    put_text(18, 7, YELLOW, text);
    const char* name = function_key_name(held);
    std::snprintf(text, sizeof text, "%04X %-4s", held, name ? name : "");
    put_text(18, 8, YELLOW, text);
    std::snprintf(text, sizeof text, "%02X", last_character);
    put_text(18, 9, YELLOW, text);
    put_text(18, 10, YELLOW, last_function);
}

}  // namespace

void run_console_check() {
    user_break_state = get_break_state();
    save_key_set(user_key_set);
    build_program_key_set();
    take_console();
    draw_frame();
    KeyCode last_character = 0;
    char last_function[16] = "";
    for (;;) {
        int bank = 0;
        const KeyCode held = read_held_key(bank);
        KeyCode character = 0;
        if (const char* name = function_key_name(held)) {
            std::snprintf(last_function, sizeof last_function, "%-8s", (std::string(BANK_PREFIXES[bank]) + name).c_str());
        } else {
            character = read_key_char(bank);
            if (character == 0x1B)
                break;
            if (character != 0)
                last_character = character;
        }
        draw_state(bank, function_key_name(held) ? held : KEY_NONE, last_character, last_function);
        draw_labels(bank, held);
    }
    give_console_back();
    dos_terminate(0);
}
