// CRT BIOS services over the virtual keyboard and display.
#include "platform/pc98/crt_bios.h"

#include "platform/pc98/display.h"
#include "platform/pc98/keyboard.h"

#include <vector>

namespace {

constexpr size_t CALL_LOG_LIMIT = 4096;
std::vector<uint8_t> calls;

void note_call(uint8_t ah) {
    if (calls.size() < CALL_LOG_LIMIT)
        calls.push_back(ah);
}

}  // namespace

uint8_t crt_bios_key_state(uint8_t group) {
    keyboard_service(KeyboardService::KeyState);
    return group < 16 ? keyboard_group_state(group) : 0;
}

uint8_t crt_bios_shift_state() {
    keyboard_service(KeyboardService::ShiftState);
    return keyboard_shift_byte();
}

void crt_bios_set_cursor_form(uint8_t al, uint8_t dl, uint8_t dh) {
    note_call(0x1E);
    CursorForm form;
    form.shown = (al & 0x80) != 0;
    form.top_line = dh & 0x1F;
    form.bottom_line = uint8_t(dl + 1);   // DL counts the rows' last scan line from 0
    display_set_cursor_form(form);
}

void crt_bios_graphics_area(uint8_t ch) {
    (void)ch;
    note_call(0x42);
}

void crt_bios_graphics_on() {
    note_call(0x40);
    display_set_graphics_shown(true);
}

void crt_bios_set_digital_palette(const uint8_t bytes[4]) {
    note_call(0x43);
    display_set_digital_palette(bytes);
}

const uint8_t* crt_bios_call_log(int& count) {
    count = int(calls.size());
    return calls.data();
}

void clear_crt_bios_call_log() { calls.clear(); }
