// What a frontend shows: a copy of the visible text screen taken from the virtual PC-98 text
// VRAM and the MS-DOS console state, plus the background colour of the graphics layer.
// Frontends read snapshots only; nothing here writes the virtual machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int SCREEN_COLUMNS = 80;
constexpr int SCREEN_MAX_LINES = 31;
constexpr int SHORT_SCREEN_LINES = 20;   // the fewest lines a screen has

struct RgbColour {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const RgbColour&) const = default;
};

struct ScreenSnapshot {
    int lines = 25;                                   // 20, 25 or 31 text rows
    uint16_t code[SCREEN_MAX_LINES * SCREEN_COLUMNS] = {};  // code-plane words, hardware format
    uint8_t attr[SCREEN_MAX_LINES * SCREEN_COLUMNS] = {};   // TextAttr bytes
    int cursor_column = 0;
    int cursor_row = 0;
    bool cursor_visible = false;
    bool cursor_block = false;       // full-cell cursor; otherwise lower half
    bool background_shown = false;   // graphics layer on and clear: paint `background`
    RgbColour background;            // palette colour 0, 0-255 per gun
    bool operator==(const ScreenSnapshot&) const = default;
};

// Copies the current state of the virtual display into a snapshot.
ScreenSnapshot capture_screen();

// One text cell as the host shows it. A double-byte character fills two cells: the left one
// carries the glyph, and the right one has `continuation` set. `width` is the number of
// terminal columns `utf8` takes: 2 for a wide glyph, whose right cell then has width 0 and no
// text; 1 otherwise. A narrow double-byte glyph's right cell is a blank, so every row is
// exactly 80 columns wide.
struct CellGlyph {
    std::string utf8;
    uint8_t attr = 0;
    uint8_t width = 1;
    bool continuation = false;
};

// The 80 glyphs of one row of a snapshot.
std::vector<CellGlyph> row_glyphs(const ScreenSnapshot& screen, int row);

// One row as plain UTF-8 text, 80 columns, trailing blanks removed.
std::string row_text(const ScreenSnapshot& screen, int row);
