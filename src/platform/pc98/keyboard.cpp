// Key matrix, shift byte, tap queue and type-ahead buffer of the virtual keyboard.
// Writes only keyboard state; key definitions are looked up through the console driver.
#include "platform/pc98/keyboard.h"

#include "platform/dos/key_definitions.h"
#include "platform/frontend.h"

#include <cstring>
#include <deque>
#include <string>

namespace {

constexpr size_t TYPEAHEAD_CAPACITY = 64;
// A tap the program never looks at is given up after this many polls, so a key script can
// go on when a program ignores a key.
constexpr int TAP_POLL_LIMIT = 64;

struct Tap {
    uint8_t scan = SCAN_NONE;
    uint8_t shift_bits = 0;
    std::string text;        // for SCAN_NONE: the characters it types
};

struct ActiveTap {
    bool down = false;
    Tap tap;
    size_t characters_in_buffer = 0;
    bool typed_characters = false;
    bool matrix_seen = false;
    int polls = 0;
};

struct KeyboardState {
    uint8_t held_modifiers = 0;
    std::deque<Tap> queue;
    ActiveTap active;
    uint8_t typeahead[TYPEAHEAD_CAPACITY] = {};
    size_t typeahead_head = 0;
    size_t typeahead_size = 0;
    uint8_t last_scan = 0;
    KeyboardService last_service = KeyboardService::Flush;
};

KeyboardState state;

//                                   0123456789ABCDEF
constexpr char NORMAL_CHARACTERS[] = "\x1b" "1234567890-^\\\x08\x09"
                                     "qwertyuiop@[\x0d" "asd"
                                     "fghjkl;:]zxcvbnm"
                                     ",./_ ";
constexpr char SHIFT_CHARACTERS[] = "\x1b" "!\"#$%&'()0=`|\x08\x09"
                                    "QWERTYUIOP~{\x0d" "ASD"
                                    "FGHJKL+*}ZXCVBNM"
                                    "<>?_ ";
constexpr size_t MAIN_KEY_COUNT = sizeof NORMAL_CHARACTERS - 1;
static_assert(MAIN_KEY_COUNT == 0x35 && sizeof SHIFT_CHARACTERS == sizeof NORMAL_CHARACTERS);
constexpr char KEYPAD_CHARACTERS[] = "-/789*456+123=0,.";   // scans 0x40-0x50

bool tap_seen(const ActiveTap& a) {
    if (a.characters_in_buffer > 0)
        return false;
    return a.typed_characters || a.matrix_seen || a.polls >= TAP_POLL_LIMIT;
}

uint8_t tap_shift_bits() {
    return state.active.down ? state.active.tap.shift_bits : 0;
}

void push_typed(uint8_t character) {
    if (state.typeahead_size == TYPEAHEAD_CAPACITY)
        return;   // a full buffer drops keys, as the hardware does
    state.typeahead[(state.typeahead_head + state.typeahead_size) % TYPEAHEAD_CAPACITY] = character;
    ++state.typeahead_size;
    ++state.active.characters_in_buffer;
    state.active.typed_characters = true;
}

void type_for_key(uint8_t scan, uint8_t shift_bits) {
    uint8_t definition[KEY_DEFINITION_MAX];
    size_t length = 0;
    if (console_key_definition(scan, shift_bits, definition, length)) {
        for (size_t i = 0; i < length; ++i)
            push_typed(definition[i]);
        return;
    }
    if (const uint8_t c = character_for_key(scan, shift_bits))
        push_typed(c);
}

void release_active_tap() {
    if (state.active.down && state.active.tap.scan != SCAN_NONE)
        state.last_scan = uint8_t(state.active.tap.scan | 0x80);
    state.active = ActiveTap{};
}

void activate_next_tap() {
    if (state.queue.empty())
        return;
    state.active = ActiveTap{};
    state.active.down = true;
    state.active.tap = state.queue.front();
    state.queue.pop_front();
    const Tap& tap = state.active.tap;
    if (tap.scan == SCAN_NONE) {
        for (unsigned char c : tap.text)
            push_typed(c);
        return;
    }
    state.last_scan = tap.scan;
    type_for_key(tap.scan, uint8_t(state.held_modifiers | tap.shift_bits));
}

bool starts_poll(KeyboardService service) {
    switch (service) {
    case KeyboardService::ShiftState:
    case KeyboardService::DataPort:
        return true;
    case KeyboardService::ConsoleRead:
        return state.last_service != KeyboardService::ShiftState;
    default:
        return false;
    }
}

void begin_poll() {
    if (state.active.down) {
        ++state.active.polls;
        if (tap_seen(state.active))
            release_active_tap();
    }
    frontend().poll_keyboard();
    if (!state.active.down)
        activate_next_tap();
}

}  // namespace

void keyboard_tap(uint8_t scan, uint8_t held_shift_bits) {
    state.queue.push_back(Tap{scan, held_shift_bits, {}});
}

void keyboard_type_text(const uint8_t* bytes, size_t count) {
    if (count == 0)
        return;
    state.queue.push_back(Tap{SCAN_NONE, 0, std::string(reinterpret_cast<const char*>(bytes), count)});
}

void keyboard_set_held_modifiers(uint8_t shift_bits) { state.held_modifiers = shift_bits; }
uint8_t keyboard_held_modifiers() { return state.held_modifiers; }
bool keyboard_tap_pending() { return state.active.down || !state.queue.empty(); }
uint8_t keyboard_last_scan_code() { return state.last_scan; }

void keyboard_service(KeyboardService service) {
    if (starts_poll(service))
        begin_poll();
    state.last_service = service;
}

uint8_t keyboard_shift_byte() {
    return uint8_t(state.held_modifiers | tap_shift_bits());
}

uint8_t keyboard_group_state(int group) {
    uint8_t mask = 0;
    if (group == (SCAN_SHIFT >> 3))
        mask = keyboard_shift_byte() & 0x1F;
    const ActiveTap& a = state.active;
    if (a.down && a.tap.scan != SCAN_NONE && (a.tap.scan >> 3) == group) {
        mask = uint8_t(mask | 1u << (a.tap.scan & 7));
        state.active.matrix_seen = true;
    }
    return mask;
}

bool typeahead_pop(uint8_t& character) {
    if (state.typeahead_size == 0)
        return false;
    character = state.typeahead[state.typeahead_head];
    state.typeahead_head = (state.typeahead_head + 1) % TYPEAHEAD_CAPACITY;
    --state.typeahead_size;
    if (state.active.characters_in_buffer > 0)
        --state.active.characters_in_buffer;
    return true;
}

void typeahead_push(uint8_t character) { push_typed(character); }

void typeahead_flush() {
    state.typeahead_size = 0;
    state.active.characters_in_buffer = 0;
}

size_t typeahead_count() { return state.typeahead_size; }

void reset_keyboard() { state = KeyboardState{}; }

uint8_t character_for_key(uint8_t scan, uint8_t shift_bits) {
    if (shift_bits & SHIFT_BIT_GRPH)
        return 0;
    if (scan >= SCAN_KEYPAD_MINUS && scan <= SCAN_KEYPAD_PERIOD)
        return uint8_t(KEYPAD_CHARACTERS[scan - SCAN_KEYPAD_MINUS]);
    if (scan >= MAIN_KEY_COUNT)
        return 0;
    const uint8_t plain = uint8_t(NORMAL_CHARACTERS[scan]);
    const bool letter = plain >= 'a' && plain <= 'z';
    if (shift_bits & SHIFT_BIT_CTRL) {
        if (letter)
            return uint8_t(plain - 'a' + 1);
        switch (plain) {
        case '[': return 0x1B;
        case '\\': return 0x1C;
        case ']': return 0x1D;
        case '^': return 0x1E;
        case '_': return 0x1F;
        default: return plain < 0x20 ? plain : 0;
        }
    }
    bool shifted = (shift_bits & SHIFT_BIT_SHIFT) != 0;
    if (letter && (shift_bits & SHIFT_BIT_CAPS))
        shifted = !shifted;
    return uint8_t(shifted ? SHIFT_CHARACTERS[scan] : plain);
}

bool key_for_character(uint8_t character, uint8_t& scan, uint8_t& shift_bits) {
    for (uint8_t s = 0; s < MAIN_KEY_COUNT; ++s) {
        if (uint8_t(NORMAL_CHARACTERS[s]) == character) {
            scan = s;
            shift_bits = 0;
            return true;
        }
    }
    for (uint8_t s = 0; s < MAIN_KEY_COUNT; ++s) {
        if (uint8_t(SHIFT_CHARACTERS[s]) == character) {
            scan = s;
            shift_bits = SHIFT_BIT_SHIFT;
            return true;
        }
    }
    if (character >= 1 && character <= 26) {
        scan = 0;
        for (uint8_t s = 0; s < MAIN_KEY_COUNT; ++s)
            if (NORMAL_CHARACTERS[s] == char('a' + character - 1))
                scan = s;
        shift_bits = SHIFT_BIT_CTRL;
        return true;
    }
    return false;
}
