// The display registers of the virtual PC-98. Holds no memory contents (see memory.cpp).
#include "platform/pc98/display.h"

#include <cstring>

namespace {

struct DisplayRegisters {
    bool high_resolution = false;
    int drawing_page = 0;
    int display_page = 0;
    bool analog_mode = false;
    bool graphics_shown = false;
    uint8_t palette_number = 0;
    AnalogColour palette[16] = {};
    uint8_t digital_palette[4] = {};
    CursorForm cursor;
};

DisplayRegisters registers;

}  // namespace

bool display_high_resolution() { return registers.high_resolution; }
void set_display_high_resolution(bool on) { registers.high_resolution = on; }
int graphics_drawing_page() { return registers.drawing_page; }
int graphics_display_page() { return registers.display_page; }
bool graphics_analog_mode() { return registers.analog_mode; }
bool graphics_shown() { return registers.graphics_shown; }
AnalogColour analog_palette(int number) { return registers.palette[number & 15]; }
const uint8_t* digital_palette() { return registers.digital_palette; }
CursorForm text_cursor_form() { return registers.cursor; }

void reset_display() {
    const bool high_resolution = registers.high_resolution;
    registers = DisplayRegisters{};
    registers.high_resolution = high_resolution;
}

void display_set_drawing_page(int page) { registers.drawing_page = page & 1; }
void display_set_display_page(int page) { registers.display_page = page & 1; }
void display_set_analog_mode(bool on) { registers.analog_mode = on; }
void display_select_palette_number(uint8_t number) { registers.palette_number = number & 15; }

void display_set_palette_gun(int gun, uint8_t value) {
    AnalogColour& colour = registers.palette[registers.palette_number];
    const uint8_t intensity = value & 15;
    if (gun == 0)
        colour.green = intensity;
    else if (gun == 1)
        colour.red = intensity;
    else
        colour.blue = intensity;
}

void display_set_cursor_form(CursorForm form) { registers.cursor = form; }
void display_set_graphics_shown(bool on) { registers.graphics_shown = on; }
void display_set_digital_palette(const uint8_t bytes[4]) { std::memcpy(registers.digital_palette, bytes, 4); }
