// Snapshot to terminal bytes: diff against the front buffer, write the changed cells, then
// the cursor. Only what the terminal shows is compared, so a blank whose foreground colour
// changed is not rewritten.
#include "platform/term/renderer.h"

#include <algorithm>
#include <array>
#include <climits>

namespace {

constexpr uint8_t ATTR_SHOWN = 0x01;
constexpr uint8_t ATTR_BLINK = 0x02;
constexpr uint8_t ATTR_REVERSE = 0x04;
constexpr uint8_t ATTR_UNDERLINE = 0x08;
constexpr uint8_t ATTR_BLUE = 0x20;
constexpr uint8_t ATTR_RED = 0x40;
constexpr uint8_t ATTR_GREEN = 0x80;

constexpr const char* CSI = "\x1b[";
constexpr const char* SYNC_BEGIN = "\x1b[?2026h";
constexpr const char* SYNC_END = "\x1b[?2026l";
constexpr const char* SGR_RESET = "\x1b[0m";
constexpr const char* CLEAR = "\x1b[H\x1b[2J";
constexpr const char* CURSOR_HIDE = "\x1b[?25l";
constexpr const char* CURSOR_SHOW = "\x1b[?25h";
// DECSCUSR, blinking like the hardware cursor.
constexpr const char* CURSOR_BLOCK = "\x1b[1 q";
constexpr const char* CURSOR_UNDERLINE = "\x1b[3 q";

// xterm's default RGB values for ANSI colours 0-7.
constexpr std::array<RgbColour, 8> XTERM_COLOURS = {{
    {0, 0, 0}, {205, 0, 0}, {0, 205, 0}, {205, 205, 0},
    {0, 0, 238}, {205, 0, 205}, {0, 205, 205}, {229, 229, 229},
}};

int nearest_ansi_colour(RgbColour c) {
    int best = 0;
    int best_distance = INT_MAX;
    for (int i = 0; i < 8; ++i) {
        const int dr = c.red - XTERM_COLOURS[i].red;
        const int dg = c.green - XTERM_COLOURS[i].green;
        const int db = c.blue - XTERM_COLOURS[i].blue;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

}  // namespace

Renderer::Renderer(TerminalCapabilities caps) : caps_(caps) {}

void Renderer::invalidate() {
    front_valid_ = false;
    cursor_known_ = false;
    shape_known_ = false;
    message_shown_ = false;
}

Renderer::Style Renderer::style_for(uint8_t attr, const ScreenSnapshot& screen) const {
    Style s;
    const int colour = ((attr & ATTR_RED) ? 1 : 0) | ((attr & ATTR_GREEN) ? 2 : 0) |
                       ((attr & ATTR_BLUE) ? 4 : 0);
    s.foreground = 30 + colour;
    // A hidden cell is a plain blank. The vertical-line bit has no terminal equivalent.
    if (attr & ATTR_SHOWN) {
        s.underline = (attr & ATTR_UNDERLINE) != 0;
        s.blink = (attr & ATTR_BLINK) != 0;
        s.reverse = (attr & ATTR_REVERSE) != 0;
    }
    if (screen.background_shown) {
        if (caps_.truecolor) {
            s.background = 48;
            s.rgb = screen.background;
        } else {
            s.background = 40 + nearest_ansi_colour(screen.background);
        }
    }
    return s;
}

namespace {

template <typename Cell>
bool plain_blank(const Cell& c) {
    return c.utf8 == " " && !c.style.underline && !c.style.reverse;
}

}  // namespace

bool Renderer::same_look(const Cell& a, const Cell& b) {
    if (a.utf8 != b.utf8) return false;
    if (plain_blank(a) && plain_blank(b)) {
        return a.style.background == b.style.background && a.style.rgb == b.style.rgb;
    }
    return a.style == b.style;
}

bool Renderer::shows_with(const Cell& cell, const Style& pen) {
    if (cell.style == pen) return true;
    return plain_blank(cell) && !pen.underline && !pen.reverse &&
           pen.background == cell.style.background && pen.rgb == cell.style.rgb;
}

void Renderer::fill_gap(std::string& out, const std::vector<Cell>& row, int column) {
    const int from = pen_column_;
    if (from < 0 || from >= column) return;
    // What move_to would send: CSI, the column, 'G'.
    const size_t move_bytes = 3 + std::to_string(column + 1).size();
    size_t bytes = 0;
    for (int x = from; x < column; ++x) {
        const Cell& c = row[x];
        if (c.width != 1 || c.double_byte || !shows_with(c, pen_)) return;
        bytes += c.utf8.size();
        if (bytes >= move_bytes) return;
    }
    for (int x = from; x < column; ++x) out += row[x].utf8;
    pen_column_ = column;
}

void Renderer::emit_style(std::string& out, const Style& style) {
    std::string params;
    auto add = [&params](const std::string& p) {
        if (!params.empty()) params += ';';
        params += p;
    };
    if (style.foreground != pen_.foreground) add(std::to_string(style.foreground));
    if (style.underline != pen_.underline) add(style.underline ? "4" : "24");
    if (style.blink != pen_.blink) add(style.blink ? "5" : "25");
    if (style.reverse != pen_.reverse) add(style.reverse ? "7" : "27");
    if (style.background != pen_.background || style.rgb != pen_.rgb) {
        if (style.background == 48) {
            add("48;2;" + std::to_string(style.rgb.red) + ';' + std::to_string(style.rgb.green) +
                ';' + std::to_string(style.rgb.blue));
        } else {
            add(std::to_string(style.background));
        }
    }
    if (params.empty()) return;
    out += CSI;
    out += params;
    out += 'm';
    pen_ = style;
}

void Renderer::move_to(std::string& out, int row, int column) {
    if (pen_row_ == row && pen_column_ == column) return;
    out += CSI;
    if (pen_row_ == row) {
        out += std::to_string(column + 1) + 'G';
    } else {
        out += std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
    }
    pen_row_ = row;
    pen_column_ = column;
}

std::string Renderer::too_small(int lines, int term_columns, int term_rows) {
    if (message_shown_ && message_columns_ == term_columns && message_rows_ == term_rows &&
        message_lines_ == lines) {
        return {};
    }
    const auto size_text = [](int columns, int rows) { return std::to_string(columns) + 'x' + std::to_string(rows); };
    const std::string needed = size_text(SCREEN_COLUMNS, lines);
    const std::string this_one = " (this one is " + size_text(term_columns, term_rows) + ')';
    // Where a longer screen is asked for, the shortest one is named with its option.
    const std::string shorter = ", or " + size_text(SCREEN_COLUMNS, SHORT_SCREEN_LINES) + " with --lines " +
                                std::to_string(SHORT_SCREEN_LINES);
    std::vector<std::string> messages;
    if (lines > SHORT_SCREEN_LINES)
        messages = {"QUEN needs a terminal of " + needed + shorter + this_one, "QUEN needs " + needed + shorter};
    else
        messages = {"QUEN needs a terminal of at least " + needed + this_one};
    messages.push_back("QUEN needs " + needed);
    const auto fits = static_cast<size_t>(std::max(term_columns, 0));
    std::string message = messages.back();
    for (const std::string& m : messages)
        if (m.size() <= fits) {
            message = m;
            break;
        }
    message.resize(std::min(message.size(), fits));
    const int row = std::max(term_rows - 1, 0) / 2;
    const int column = (std::max(term_columns, 0) - static_cast<int>(message.size())) / 2;

    std::string out;
    if (caps_.synchronized_output) out += SYNC_BEGIN;
    out += SGR_RESET;
    out += CLEAR;
    out += CSI + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
    out += message;
    out += CURSOR_HIDE;
    if (caps_.synchronized_output) out += SYNC_END;

    front_valid_ = false;
    cursor_known_ = true;
    cursor_ = Cursor{};
    message_shown_ = true;
    message_columns_ = term_columns;
    message_rows_ = term_rows;
    message_lines_ = lines;
    return out;
}

std::string Renderer::frame(const ScreenSnapshot& screen, int term_columns, int term_rows) {
    const int lines = std::clamp(screen.lines, 0, SCREEN_MAX_LINES);
    if (term_columns < SCREEN_COLUMNS || term_rows < lines) {
        return too_small(lines, term_columns, term_rows);
    }
    message_shown_ = false;

    pen_ = Style{};  // the frame starts with SGR 0
    pen_row_ = -1;
    pen_column_ = -1;
    std::string cells;
    const bool full = !front_valid_ || front_lines_ != lines;
    if (full) {
        // Cleared cells are blanks in the default colours; cells that look like that are
        // left alone.
        cells += CLEAR;
        pen_row_ = 0;
        pen_column_ = 0;
        front_.assign(static_cast<size_t>(lines) * SCREEN_COLUMNS, Cell{});
        front_lines_ = lines;
        front_valid_ = true;
    }

    std::vector<Cell> back(SCREEN_COLUMNS);
    for (int y = 0; y < lines; ++y) {
        const std::vector<CellGlyph> glyphs = row_glyphs(screen, y);
        Cell* front = front_.data() + static_cast<size_t>(y) * SCREEN_COLUMNS;
        for (int x = 0; x < SCREEN_COLUMNS; ++x) {
            const CellGlyph& g = glyphs[x];
            back[x].utf8 = g.utf8;
            back[x].width = g.utf8.empty() ? 0 : g.width;
            back[x].double_byte =
                g.continuation || (x + 1 < SCREEN_COLUMNS && glyphs[x + 1].continuation);
            // The part of a wide glyph in its right cell takes the colours of the left one.
            back[x].style = (g.utf8.empty() && x > 0) ? back[x - 1].style
                                                       : style_for(g.attr, screen);
        }
        // A covered cell is skipped: its wide glyph differs too whenever it does, since a
        // wide glyph and the cell it covers come and go together.
        for (int x = 0; x < SCREEN_COLUMNS; ++x) {
            if (back[x].width == 0 || same_look(back[x], front[x])) continue;
            if (pen_row_ == y) fill_gap(cells, back, x);
            move_to(cells, y, x);
            // A plain blank keeps the pen when the pen shows it right.
            if (!shows_with(back[x], pen_)) emit_style(cells, back[x].style);
            cells += back[x].utf8;
            // Terminals disagree on the width of some glyphs: after the glyphs of a
            // double-byte character, the next cell on this row is positioned explicitly.
            pen_column_ = back[x].double_byte ? -1 : x + 1;
        }
        std::copy(back.begin(), back.end(), front);
    }

    Cursor want;
    want.visible = screen.cursor_visible && lines > 0;
    want.block = screen.cursor_block;
    want.row = std::clamp(screen.cursor_row, 0, std::max(lines - 1, 0));
    want.column = std::clamp(screen.cursor_column, 0, SCREEN_COLUMNS - 1);

    // Without synchronized output the cursor is hidden while cells are written, so it does
    // not flicker across the screen.
    const bool hide_while_drawing = !cells.empty() && !caps_.synchronized_output &&
                                    (!cursor_known_ || cursor_.visible);
    const bool known_shown = cursor_known_ && cursor_.visible && !hide_while_drawing;
    const bool known_hidden = (cursor_known_ && !cursor_.visible) || hide_while_drawing;
    std::string cursor;
    if (want.visible) {
        if (!cells.empty() || !known_shown || cursor_.row != want.row ||
            cursor_.column != want.column) {
            move_to(cursor, want.row, want.column);
        }
        if (!shape_known_ || shape_block_ != want.block) {
            cursor += want.block ? CURSOR_BLOCK : CURSOR_UNDERLINE;
            shape_known_ = true;
            shape_block_ = want.block;
        }
        if (!known_shown) cursor += CURSOR_SHOW;
    } else if (!known_hidden) {
        cursor += CURSOR_HIDE;
    }
    cursor_known_ = true;
    cursor_ = want;

    if (cells.empty() && cursor.empty()) return {};
    std::string out;
    if (caps_.synchronized_output) out += SYNC_BEGIN;
    out += SGR_RESET;
    if (hide_while_drawing) out += CURSOR_HIDE;
    out += cells;
    out += cursor;
    if (caps_.synchronized_output) out += SYNC_END;
    return out;
}
