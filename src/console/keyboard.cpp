// Keyboard readers, key-definition sets and break handling. Writes user_key_set,
// program_key_set, user_break_state, child_output_unread and the STOP vector in the
// interrupt table.
#include "console/keyboard.h"

#include "console/console_layer_state.h"
#include "console/text_screen.h"
#include "platform/dos/console.h"
#include "platform/dos/interrupts.h"
#include "platform/dos/key_definitions.h"
#include "platform/pc98/crt_bios.h"
#include "platform/pc98/memory.h"

#include <cstring>

FunctionKeySet& user_key_set = console_layer_state.user_key_set;
FunctionKeySet& program_key_set = console_layer_state.program_key_set;
uint8_t& user_break_state = console_layer_state.user_break_state;

namespace {

constexpr uint8_t SHIFT_STATE_SHIFT = 0x01;
constexpr uint8_t SHIFT_STATE_GRPH = 0x08;
constexpr uint8_t SHIFT_STATE_CTRL = 0x10;
constexpr int HIGHEST_KEY_GROUP = 13;
constexpr int EDITING_KEY_FIRST = 21;

// Characters of the editing keys 21-31 in the program's set.
constexpr uint8_t EDITING_KEY_CHARACTERS[] = {
    KEY_ROLL_UP, KEY_ROLL_DOWN, KEY_INS, KEY_DEL, KEY_UP, KEY_LEFT, KEY_RIGHT, KEY_DOWN,
    KEY_HOME_CLR, KEY_HELP, KEY_SHIFT_HOME_CLR,
};

uint8_t (&saved_stop_vector)[4] = console_layer_state.saved_stop_vector;
bool& stop_vector_saved = console_layer_state.stop_vector_saved;

}  // namespace

KeyBank read_key_bank() {
    const uint8_t shift = crt_bios_shift_state();
    const bool shift_down = shift & SHIFT_STATE_SHIFT;
    const bool ctrl_down = shift & SHIFT_STATE_CTRL;
    if (shift_down && ctrl_down)
        return KEY_BANK_GRPH;
    if (shift_down)
        return KEY_BANK_SHIFT;
    if (ctrl_down)
        return KEY_BANK_CTRL;
    if (shift & SHIFT_STATE_GRPH)
        return KEY_BANK_GRPH;
    return KEY_BANK_NONE;
}

KeyCode read_held_key(int& key_bank) {
    key_bank = read_key_bank();
    for (int group = HIGHEST_KEY_GROUP; group >= 0; --group) {
        const uint8_t mask = crt_bios_key_state(uint8_t(group));
        if (mask != 0)
            return KeyCode(mask << 8 | group);
    }
    return KEY_NONE;
}

bool stop_key_down() {
    return crt_bios_key_state(uint8_t(KEY_STOP & 0xFF)) & (KEY_STOP >> 8);
}

KeyCode read_key_char(int& key_bank) {
    key_bank = read_key_bank();
    return dos_direct_console_input();
}

KeyCode read_command_key(int& key_bank) {
    const KeyCode key = read_key_char(key_bank);
    if (key == 0 || !is_kanji_lead_byte(uint8_t(key)))
        return key;
    int trail_bank = 0;
    read_key_char(trail_bank);
    return KEY_DOUBLE_BYTE;
}

void idle_for_key() {
    dos_idle();
}

KeyCode wait_for_key_char() {
    int bank = 0;
    KeyCode key;
    while ((key = read_key_char(bank)) == 0)
        idle_for_key();
    return key;
}

KeyCode wait_for_command_key() {
    int bank = 0;
    KeyCode key;
    while ((key = read_command_key(bank)) == 0)
        idle_for_key();
    return key;
}

void flush_keyboard() {
    dos_flush_input();
}

void pause_frames(int count) {
    if (count == 0)
        return;
    flush_keyboard();
    wait_frames(count);
    flush_keyboard();
}

void save_key_set(FunctionKeySet buffer) {
    for (int key = 1; key <= KEY_DEFINITION_COUNT; ++key)
        dos_read_key_definition(key, buffer + key_definition_offset(key));
}

void load_key_set(const FunctionKeySet buffer) {
    for (int key = 1; key <= KEY_DEFINITION_COUNT; ++key)
        dos_write_key_definition(key, buffer + key_definition_offset(key));
}

void build_program_key_set() {
    std::memset(program_key_set, 0, sizeof program_key_set);
    for (int i = 0; i < int(sizeof EDITING_KEY_CHARACTERS); ++i)
        program_key_set[key_definition_offset(EDITING_KEY_FIRST + i)] = EDITING_KEY_CHARACTERS[i];
}

void set_ctrl_key_mode(int value) {
    dos_set_ctrl_key_mode(uint16_t(value));
}

uint8_t get_break_state() {
    return dos_get_break_flag();
}

void set_break_mode(uint8_t state, int leave) {
    if (leave == 0) {
        dos_set_break_flag(0);
        if (!stop_vector_saved) {
            for (int i = 0; i < 4; ++i)
                saved_stop_vector[i] = mem_read_byte(0, uint16_t(STOP_VECTOR_OFFSET + i));
            stop_vector_saved = true;
        }
        mem_write_word(0, STOP_VECTOR_OFFSET, DO_NOTHING_HANDLER_OFFSET);
        mem_write_word(0, STOP_VECTOR_OFFSET + 2, DO_NOTHING_HANDLER_SEGMENT);
        return;
    }
    if (!stop_vector_saved)
        return;
    dos_set_break_flag(state);
    for (int i = 0; i < 4; ++i)
        mem_write_byte(0, uint16_t(STOP_VECTOR_OFFSET + i), saved_stop_vector[i]);
}

namespace {

void console_print(const char* text) {
    for (const char* p = text; *p != 0; ++p)
        dos_character_output(uint8_t(*p));
}

}  // namespace

bool& child_output_unread = console_layer_state.child_output_unread;

void wait_any_key() {
    beep();
    console_print("Hit Any Key ! ");
    pause_frames(4);
    wait_for_key_char();   // one key, without echo
    console_print("\r\n");
    child_output_unread = false;
}

