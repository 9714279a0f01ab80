// The graphics screen behind the text used as a coloured background: cleared planes showing
// palette colour 0, and the neutral reset before the console goes to a child program.
#pragma once

#include <cstdint>

// Green, red, blue; the low byte of each word is the intensity 0-15.
struct PaletteTriple {
    uint16_t green;
    uint16_t red;
    uint16_t blue;
};
static_assert(sizeof(PaletteTriple) == 6);

enum BackgroundMode : int {
    BACKGROUND_OFF = 0,     // nothing at all is done
    BACKGROUND_ON = 1,      // any value but 0 and 2: reset, then the background colour
    BACKGROUND_RESET = 2,   // default palette, planes cleared, graphics shown
};

// palette_a is used on the normal display, palette_b on the high-resolution one.
void set_background(int mode, const PaletteTriple& palette_a, const PaletteTriple& palette_b);
