// Turns screen snapshots into terminal output. Keeps a front buffer (what the terminal shows)
// and builds each frame from the difference to the new snapshot, as one string that the
// caller writes with one write().
#pragma once

#include "platform/screen.h"

#include <string>
#include <vector>

struct TerminalCapabilities {
    bool truecolor = false;          // COLORTERM is truecolor or 24bit
    bool synchronized_output = false;  // DECSET 2026 answered as supported
};

class Renderer {
public:
    explicit Renderer(TerminalCapabilities caps);
    // The bytes that bring the terminal from the last frame to `screen`; empty when nothing
    // changed. `term_columns` x `term_rows` is the terminal's size: a terminal smaller than
    // 80 x screen.lines gets a centred message instead, larger ones show the screen at the
    // top left.
    std::string frame(const ScreenSnapshot& screen, int term_columns, int term_rows);
    // Forget what the terminal shows (after a resize, a child program or SIGCONT): the next
    // frame clears and repaints everything.
    void invalidate();

private:
    // SGR state of one cell as the terminal holds it.
    struct Style {
        int foreground = 39;      // 30-37, or 39 for the terminal's default
        bool underline = false;
        bool blink = false;
        bool reverse = false;
        int background = 49;      // 40-47 or 49; 48 means `rgb`
        RgbColour rgb;
        bool operator==(const Style&) const = default;
    };
    struct Cell {
        std::string utf8 = " ";   // empty: covered by the wide glyph to the left
        uint8_t width = 1;        // 0 for a covered cell
        bool double_byte = false; // either half of a double-byte character
        Style style;
    };
    struct Cursor {
        bool visible = false;
        bool block = false;
        int row = 0;
        int column = 0;
        bool operator==(const Cursor&) const = default;
    };

    // Cells that look the same on a terminal; blanks differ only in their background.
    static bool same_look(const Cell& a, const Cell& b);
    // `cell` written with `pen` looks as it should: its own style, or any pen that shows a
    // plain blank's background.
    static bool shows_with(const Cell& cell, const Style& pen);
    // Rewrites the unchanged cells from the pen to `column` on its row when that is shorter
    // than moving there and needs no SGR.
    void fill_gap(std::string& out, const std::vector<Cell>& row, int column);
    std::string too_small(int lines, int term_columns, int term_rows);
    Style style_for(uint8_t attr, const ScreenSnapshot& screen) const;
    void emit_style(std::string& out, const Style& style);
    void move_to(std::string& out, int row, int column);

    TerminalCapabilities caps_;
    bool front_valid_ = false;
    int front_lines_ = 0;
    std::vector<Cell> front_;     // front_lines_ x SCREEN_COLUMNS
    bool cursor_known_ = false;
    Cursor cursor_;               // the cursor as last shown
    bool shape_known_ = false;
    bool shape_block_ = false;
    // The too-small message on screen, and the sizes it was made for.
    bool message_shown_ = false;
    int message_columns_ = 0;
    int message_rows_ = 0;
    int message_lines_ = 0;
    // Output state while a frame is built.
    Style pen_;
    int pen_row_ = -1;            // terminal cursor, 0-based; -1 when unknown
    int pen_column_ = -1;
};
