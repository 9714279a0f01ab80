// Snapshot of the virtual display for the frontends. Reads only.
#include "platform/screen.h"

#include "platform/dos/console.h"
#include "platform/pc98/display.h"
#include "platform/pc98/memory.h"

ScreenSnapshot capture_screen() {
    ScreenSnapshot s;
    const ConsoleState& console = console_state();
    s.lines = console.text_lines;
    const uint8_t* code = text_code_plane_bytes();
    const uint8_t* attr = text_attribute_plane_bytes();
    for (int cell = 0; cell < s.lines * SCREEN_COLUMNS; ++cell) {
        s.code[cell] = uint16_t(code[2 * cell] | code[2 * cell + 1] << 8);
        s.attr[cell] = attr[2 * cell];
    }
    const CursorForm form = text_cursor_form();
    s.cursor_column = console.cursor_column;
    s.cursor_row = console.cursor_row;
    s.cursor_visible = console.cursor_visible && form.shown;
    s.cursor_block = form.top_line == 0;
    // The graphics layer lies behind the text: while it is on and clear, palette colour 0 is
    // what shows between the characters.
    s.background_shown = graphics_shown() && graphics_planes_clear();
    const AnalogColour colour = analog_palette(0);
    s.background = RgbColour{uint8_t(colour.red * 17), uint8_t(colour.green * 17), uint8_t(colour.blue * 17)};
    return s;
}
