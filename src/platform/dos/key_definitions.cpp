// Key definitions of the MS-DOS extension and the CTRL-key mode. Owns the 786-byte table.
#include "platform/dos/key_definitions.h"

#include "platform/frontend.h"
#include "platform/pc98/keyboard.h"

#include <cstring>

namespace {

uint8_t table[KEY_DEFINITION_TABLE_SIZE];
uint16_t ctrl_mode = 1;

// What the keys send before any program changes them, in key-number order.
constexpr const char* START_UP_DEFINITIONS[KEY_DEFINITION_COUNT] = {
    "\x1bOP", "\x1bOQ", "\x1bOR", "\x1bOS", "\x1b[15~", "\x1b[17~", "\x1b[18~", "\x1b[19~",
    "\x1b[20~", "\x1b[21~",
    "\x1b[1;2P", "\x1b[1;2Q", "\x1b[1;2R", "\x1b[1;2S", "\x1b[15;2~", "\x1b[17;2~",
    "\x1b[18;2~", "\x1b[19;2~", "\x1b[20;2~", "\x1b[21;2~",
    // ROLL UP, ROLL DOWN, INS, DEL, up, left, right, down, HOME/CLR, HELP, SHIFT+HOME/CLR
    "\x1b[6~", "\x1b[5~", "\x1b[2~", "\x1b[3~", "\x1b[A", "\x1b[D", "\x1b[C", "\x1b[B",
    "\x1b[H", "\x1b[F", "\x1b[1;2H",
    "\x1b[23~", "\x1b[24~", "\x1b[25~", "\x1b[26~", "\x1b[28~",
    "\x1b[23;2~", "\x1b[24;2~", "\x1b[25;2~", "\x1b[26;2~", "\x1b[28;2~",
    "\x1b[1;5P", "\x1b[1;5Q", "\x1b[1;5R", "\x1b[1;5S", "\x1b[15;5~", "\x1b[17;5~",
    "\x1b[18;5~", "\x1b[19;5~", "\x1b[20;5~", "\x1b[21;5~",
    "\x1b[23;5~", "\x1b[24;5~", "\x1b[25;5~", "\x1b[26;5~", "\x1b[28;5~",
};

constexpr uint8_t EDITING_KEY_SCANS[] = {
    SCAN_ROLL_UP, SCAN_ROLL_DOWN, SCAN_INS, SCAN_DEL, SCAN_UP, SCAN_LEFT, SCAN_RIGHT,
    SCAN_DOWN, SCAN_HOME_CLR, SCAN_HELP,
};

}  // namespace

size_t key_definition_size(int key_number) {
    if (key_number < 1 || key_number > KEY_DEFINITION_COUNT)
        return 0;
    return key_number >= 21 && key_number <= 31 ? 6 : 16;
}

size_t key_definition_offset(int key_number) {
    size_t offset = 0;
    for (int k = 1; k < key_number; ++k)
        offset += key_definition_size(k);
    return offset;
}

bool dos_read_key_definition(int key_number, uint8_t* entry) {
    const size_t size = key_definition_size(key_number);
    if (size == 0)
        return false;
    std::memcpy(entry, table + key_definition_offset(key_number), size);
    return true;
}

bool dos_write_key_definition(int key_number, const uint8_t* entry) {
    const size_t size = key_definition_size(key_number);
    if (size == 0)
        return false;
    std::memcpy(table + key_definition_offset(key_number), entry, size);
    return true;
}

void dos_set_ctrl_key_mode(uint16_t value) {
    // Mode 1 is the user's console (between child programs and after the end), mode 0 the
    // program's: the frontend follows the switch.
    const bool was_user = ctrl_mode != 0;
    ctrl_mode = value;
    if (was_user != (value != 0))
        frontend().set_user_console(value != 0);
}
uint16_t ctrl_key_mode() { return ctrl_mode; }

int key_number_for(uint8_t scan, uint8_t shift_bits) {
    const bool shift = shift_bits & SHIFT_BIT_SHIFT;
    const bool ctrl = (shift_bits & SHIFT_BIT_CTRL) && ctrl_mode != 0;
    if (scan >= SCAN_F1 && scan <= SCAN_F10) {
        const int i = scan - SCAN_F1;
        return ctrl ? 42 + i : shift ? 11 + i : 1 + i;
    }
    if (scan >= SCAN_VF1 && scan <= SCAN_VF5) {
        const int i = scan - SCAN_VF1;
        return ctrl ? 52 + i : shift ? 37 + i : 32 + i;
    }
    if (scan == SCAN_HOME_CLR && shift)
        return 31;
    for (int i = 0; i < int(sizeof EDITING_KEY_SCANS); ++i)
        if (EDITING_KEY_SCANS[i] == scan)
            return 21 + i;
    return 0;
}

bool console_key_definition(uint8_t scan, uint8_t shift_bits, uint8_t* bytes, size_t& length) {
    const int key_number = key_number_for(scan, shift_bits);
    if (key_number == 0)
        return false;
    const size_t size = key_definition_size(key_number);
    const uint8_t* entry = table + key_definition_offset(key_number);
    length = 0;
    while (length < size && entry[length] != 0) {
        bytes[length] = entry[length];
        ++length;
    }
    return true;
}

void reset_key_definitions() {
    std::memset(table, 0, sizeof table);
    for (int k = 1; k <= KEY_DEFINITION_COUNT; ++k) {
        const size_t length = std::strlen(START_UP_DEFINITIONS[k - 1]);
        std::memcpy(table + key_definition_offset(k), START_UP_DEFINITIONS[k - 1],
                    length < key_definition_size(k) ? length : key_definition_size(k));
    }
    ctrl_mode = 1;
}
