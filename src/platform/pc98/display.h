// Display state of the virtual PC-98 as the ports and the CRT BIOS leave it: the display
// kind, the text GDC cursor form, mode flip-flop 2, the graphics pages and the analog
// palette. Written by ports.cpp and crt_bios.cpp; read by frontends and tests.
#pragma once

#include <cstdint>

struct AnalogColour {
    uint8_t green = 0;
    uint8_t red = 0;
    uint8_t blue = 0;   // 0-15 each
};

bool display_high_resolution();
void set_display_high_resolution(bool on);   // a host setting; the program reads port 0x65

int graphics_drawing_page();                 // port 0xA6
int graphics_display_page();                 // port 0xA4
bool graphics_analog_mode();                 // mode flip-flop 2 (port 0x6A): 01h analog
bool graphics_shown();                       // CRT BIOS graphics display on
AnalogColour analog_palette(int number);     // 0-15
const uint8_t* digital_palette();            // the 4 bytes of CRT BIOS AH=43h

// Text cursor form from the GDC CSRFORM command (or the high-resolution BIOS call).
struct CursorForm {
    bool shown = true;
    uint8_t top_line = 8;      // first scan line of the cursor
    uint8_t bottom_line = 15;
    bool blinking = true;
};
CursorForm text_cursor_form();

// Power-on state (tests).
void reset_display();

// Used by ports.cpp and crt_bios.cpp.
void display_set_drawing_page(int page);
void display_set_display_page(int page);
void display_set_analog_mode(bool on);
void display_select_palette_number(uint8_t number);
void display_set_palette_gun(int gun, uint8_t value);   // 0 green, 1 red, 2 blue
void display_set_cursor_form(CursorForm form);
void display_set_graphics_shown(bool on);
void display_set_digital_palette(const uint8_t bytes[4]);
