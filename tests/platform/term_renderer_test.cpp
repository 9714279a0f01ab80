#include "platform/term/renderer.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr uint8_t WHITE = 0xE1;

// A small terminal: the sequences the renderer may send, xterm semantics. Anything else it
// is sent fails the test. Writing over half of a wide character blanks the other half, as
// xterm does.
class FakeTerminal {
public:
    struct Pen {
        int foreground = 39;
        int background = 49;  // 48: `rgb`
        RgbColour rgb;
        bool underline = false;
        bool blink = false;
        bool reverse = false;
        bool operator==(const Pen&) const = default;
    };
    struct Cell {
        std::string text = " ";  // empty: right half of a wide character
        Pen pen;
    };

    FakeTerminal(int columns, int rows, bool wide_as_narrow = false)
        : columns_(columns), rows_(rows), wide_as_narrow_(wide_as_narrow),
          cells_(static_cast<size_t>(columns * rows)) {}

    void feed(const std::string& bytes) {
        size_t i = 0;
        while (i < bytes.size()) {
            if (bytes[i] == '\x1b') {
                i = control(bytes, i);
            } else {
                i = print(bytes, i);
            }
        }
    }

    Cell& at(int row, int column) { return cells_[static_cast<size_t>(row * columns_ + column)]; }
    std::string row_text(int row, int first = 0, int count = 80) {
        std::string s;
        for (int x = first; x < first + count; ++x) s += at(row, x).text;
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
    bool cursor_visible = true;
    int cursor_row = 0;
    int cursor_column = 0;
    int cursor_shape = 0;
    bool in_sync = false;

private:
    void put_cell(int row, int column, const std::string& text) {
        Cell& c = at(row, column);
        if (c.text.empty() && column > 0) at(row, column - 1).text = " ";
        if (column + 1 < columns_ && at(row, column + 1).text.empty()) {
            at(row, column + 1).text = " ";
        }
        c.text = text;
        c.pen = pen_;
    }

    size_t print(const std::string& bytes, size_t i) {
        std::mbstate_t state{};
        wchar_t wc = 0;
        const size_t n = std::mbrtowc(&wc, bytes.data() + i, bytes.size() - i, &state);
        if (n == 0 || n > bytes.size() - i) {
            ADD_FAILURE() << "bad UTF-8 at byte " << i;
            return bytes.size();
        }
        int width = wcwidth(wc);
        if (width < 1) ADD_FAILURE() << "zero-width character " << static_cast<int>(wc);
        if (width == 2 && wide_as_narrow_) width = 1;
        if (cursor_column + width > columns_) {  // autowrap
            cursor_column = 0;
            cursor_row = std::min(cursor_row + 1, rows_ - 1);
        }
        put_cell(cursor_row, cursor_column, bytes.substr(i, n));
        if (width == 2) put_cell(cursor_row, cursor_column + 1, "");
        cursor_column += width;
        return i + n;
    }

    size_t control(const std::string& bytes, size_t i) {
        if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
            ADD_FAILURE() << "not a CSI at byte " << i;
            return bytes.size();
        }
        size_t j = i + 2;
        bool private_marker = false;
        if (j < bytes.size() && bytes[j] == '?') {
            private_marker = true;
            ++j;
        }
        std::vector<int> params;
        std::string number;
        std::string intermediate;
        for (; j < bytes.size(); ++j) {
            const char c = bytes[j];
            if (c >= '0' && c <= '9') {
                number += c;
            } else if (c == ';') {
                params.push_back(number.empty() ? 0 : std::stoi(number));
                number.clear();
            } else if (c == ' ') {
                intermediate += c;
            } else {
                break;
            }
        }
        if (j >= bytes.size()) {
            ADD_FAILURE() << "unterminated CSI";
            return bytes.size();
        }
        if (!number.empty() || !params.empty()) params.push_back(number.empty() ? 0 : std::stoi(number));
        const char final = bytes[j];
        auto param = [&](size_t k, int fallback) {
            return k < params.size() && params[k] != 0 ? params[k] : fallback;
        };
        if (private_marker && (final == 'h' || final == 'l') && params.size() == 1) {
            if (params[0] == 25) {
                cursor_visible = final == 'h';
            } else if (params[0] == 2026) {
                EXPECT_NE(in_sync, final == 'h') << "unbalanced synchronized output";
                in_sync = final == 'h';
            } else {
                ADD_FAILURE() << "unexpected mode " << params[0];
            }
        } else if (private_marker) {
            ADD_FAILURE() << "unexpected private sequence " << final;
        } else if (final == 'q' && intermediate == " ") {
            cursor_shape = param(0, 0);
        } else if (!intermediate.empty()) {
            ADD_FAILURE() << "unexpected intermediate";
        } else if (final == 'H') {
            cursor_row = std::min(param(0, 1), rows_) - 1;
            cursor_column = std::min(param(1, 1), columns_) - 1;
        } else if (final == 'G') {
            cursor_column = std::min(param(0, 1), columns_) - 1;
        } else if (final == 'J' && param(0, 0) == 2) {
            for (Cell& c : cells_) c = Cell{" ", pen_};
        } else if (final == 'm') {
            sgr(params);
        } else {
            ADD_FAILURE() << "unexpected CSI final " << final;
        }
        return j + 1;
    }

    void sgr(std::vector<int> params) {
        if (params.empty()) params.push_back(0);
        for (size_t k = 0; k < params.size(); ++k) {
            const int p = params[k];
            if (p == 0) pen_ = Pen{};
            else if (p == 4 || p == 24) pen_.underline = p == 4;
            else if (p == 5 || p == 25) pen_.blink = p == 5;
            else if (p == 7 || p == 27) pen_.reverse = p == 7;
            else if ((p >= 30 && p <= 37) || p == 39) pen_.foreground = p;
            else if ((p >= 40 && p <= 47) || p == 49) pen_.background = p;
            else if (p == 48 && k + 4 < params.size() && params[k + 1] == 2) {
                pen_.background = 48;
                pen_.rgb = {static_cast<uint8_t>(params[k + 2]), static_cast<uint8_t>(params[k + 3]),
                            static_cast<uint8_t>(params[k + 4])};
                k += 4;
            } else {
                ADD_FAILURE() << "unexpected SGR " << p;
            }
        }
    }

    int columns_;
    int rows_;
    bool wide_as_narrow_;
    std::vector<Cell> cells_;
    Pen pen_;
};

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override { setlocale(LC_CTYPE, "C.UTF-8"); }
};

ScreenSnapshot blank_screen(int lines = 25) {
    ScreenSnapshot s;
    s.lines = lines;
    for (int i = 0; i < SCREEN_MAX_LINES * SCREEN_COLUMNS; ++i) {
        s.code[i] = 0x20;
        s.attr[i] = WHITE;
    }
    return s;
}

void put_text(ScreenSnapshot& s, int row, int column, const std::string& text,
              uint8_t attr = WHITE) {
    for (char c : text) {
        s.code[row * SCREEN_COLUMNS + column] = static_cast<uint8_t>(c);
        s.attr[row * SCREEN_COLUMNS + column] = attr;
        ++column;
    }
}

// 亜 (JIS 0x3021) as its two code words.
void put_kanji(ScreenSnapshot& s, int row, int column, uint8_t attr = WHITE) {
    s.code[row * SCREEN_COLUMNS + column] = 0x2110;
    s.code[row * SCREEN_COLUMNS + column + 1] = 0xA110;
    s.attr[row * SCREEN_COLUMNS + column] = attr;
    s.attr[row * SCREEN_COLUMNS + column + 1] = attr;
}

int expected_foreground(uint8_t attr) {
    return 30 + ((attr & 0x40) ? 1 : 0) + ((attr & 0x80) ? 2 : 0) + ((attr & 0x20) ? 4 : 0);
}

// Every row of the terminal shows the snapshot's text, and every glyph its colours.
void expect_shows(FakeTerminal& term, const ScreenSnapshot& s) {
    for (int y = 0; y < s.lines; ++y) {
        ASSERT_EQ(term.row_text(y), row_text(s, y)) << "row " << y;
        const std::vector<CellGlyph> glyphs = row_glyphs(s, y);
        for (int x = 0; x < SCREEN_COLUMNS; ++x) {
            if (glyphs[x].utf8.empty() || glyphs[x].utf8 == " ") continue;
            const uint8_t attr = glyphs[x].attr;
            const FakeTerminal::Pen& pen = term.at(y, x).pen;
            SCOPED_TRACE(::testing::Message() << "row " << y << " column " << x);
            EXPECT_EQ(pen.foreground, expected_foreground(attr));
            EXPECT_EQ(pen.reverse, (attr & 0x04) != 0);
            EXPECT_EQ(pen.underline, (attr & 0x08) != 0);
            EXPECT_EQ(pen.blink, (attr & 0x02) != 0);
        }
    }
}

TEST_F(RendererTest, FirstFrameDrawsTheWholeScreen) {
    ScreenSnapshot s = blank_screen();
    put_text(s, 0, 0, "A:\\>dir", 0x41);
    put_kanji(s, 2, 10);
    put_text(s, 2, 12, "x");
    put_text(s, 24, 70, "bottom", 0xE5);
    s.cursor_visible = true;
    s.cursor_block = true;
    s.cursor_row = 3;
    s.cursor_column = 5;

    Renderer renderer({});
    const std::string out = renderer.frame(s, 80, 25);
    EXPECT_EQ(out.rfind("\x1b[0m", 0), 0u) << "a frame starts from SGR 0";
    EXPECT_NE(out.find("\x1b[H\x1b[2J"), std::string::npos);
    EXPECT_NE(out.find("\x1b[31m"), std::string::npos);

    FakeTerminal term(80, 25);
    term.feed(out);
    expect_shows(term, s);
    EXPECT_TRUE(term.cursor_visible);
    EXPECT_EQ(term.cursor_row, 3);
    EXPECT_EQ(term.cursor_column, 5);
    EXPECT_EQ(term.cursor_shape, 1);
}

TEST_F(RendererTest, UnchangedScreenGivesEmptyFrame) {
    ScreenSnapshot s = blank_screen();
    put_text(s, 5, 5, "same");
    for (bool sync : {false, true}) {
        SCOPED_TRACE(sync);
        Renderer renderer({.truecolor = false, .synchronized_output = sync});
        ASSERT_FALSE(renderer.frame(s, 80, 25).empty());
        EXPECT_EQ(renderer.frame(s, 80, 25), "");
        s.cursor_visible = !s.cursor_visible;
        ASSERT_FALSE(renderer.frame(s, 80, 25).empty());
        EXPECT_EQ(renderer.frame(s, 80, 25), "");
    }
}

TEST_F(RendererTest, OneChangedCellIsAllThatIsSent) {
    ScreenSnapshot s = blank_screen();
    put_text(s, 0, 0, "0123456789");
    Renderer renderer({});
    FakeTerminal term(80, 25);
    term.feed(renderer.frame(s, 80, 25));

    put_text(s, 6, 40, "Q", 0x81);
    const std::string out = renderer.frame(s, 80, 25);
    EXPECT_EQ(out, "\x1b[0m\x1b[7;41H\x1b[32mQ");
    term.feed(out);
    expect_shows(term, s);
}

TEST_F(RendererTest, ShortUnchangedGapIsRewrittenNotJumped) {
    ScreenSnapshot s = blank_screen();
    put_text(s, 0, 0, "0123456789");
    put_text(s, 0, 21, "-");
    Renderer renderer({});
    FakeTerminal term(80, 25);
    term.feed(renderer.frame(s, 80, 25));

    put_text(s, 0, 2, "X");
    put_text(s, 0, 4, "X");
    std::string out = renderer.frame(s, 80, 25);
    EXPECT_EQ(out, "\x1b[0m\x1b[1;3H\x1b[37mX3X");
    term.feed(out);
    expect_shows(term, s);

    // A gap longer than the move is jumped; so is one that needs another colour.
    put_text(s, 0, 0, "A");
    put_text(s, 0, 9, "B");
    put_text(s, 0, 20, "C", 0x81);
    put_text(s, 0, 22, "D", 0x81);
    out = renderer.frame(s, 80, 25);
    EXPECT_EQ(out, "\x1b[0m\x1b[1;1H\x1b[37mA\x1b[10GB\x1b[21G\x1b[32mC\x1b[23GD");
    term.feed(out);
    expect_shows(term, s);
}

TEST_F(RendererTest, PlainBlanksKeepThePen) {
    ScreenSnapshot s = blank_screen();
    put_text(s, 1, 1, "ab   cd", 0xE5);
    Renderer renderer({});
    FakeTerminal term(80, 25);
    term.feed(renderer.frame(s, 80, 25));

    put_text(s, 1, 1, "ab", 0x81);
    put_text(s, 1, 3, "   ");
    put_text(s, 1, 6, "cd", 0x81);
    const std::string out = renderer.frame(s, 80, 25);
    EXPECT_EQ(out, "\x1b[0m\x1b[2;2H\x1b[32mab   cd");
    term.feed(out);
    expect_shows(term, s);
    for (int x = 3; x < 6; ++x) EXPECT_FALSE(term.at(1, x).pen.reverse) << x;

    // An underlined blank gets its own SGR.
    put_text(s, 1, 4, " ", 0xE9);
    term.feed(renderer.frame(s, 80, 25));
    EXPECT_TRUE(term.at(1, 4).pen.underline);
}

TEST_F(RendererTest, CursorOnlyChangesSendNoCells) {
    ScreenSnapshot s = blank_screen();
    put_text(s, 0, 0, "text");
    s.cursor_visible = true;
    Renderer renderer({});
    FakeTerminal term(80, 25);
    term.feed(renderer.frame(s, 80, 25));

    s.cursor_row = 10;
    s.cursor_column = 20;
    std::string out = renderer.frame(s, 80, 25);
    EXPECT_EQ(out, "\x1b[0m\x1b[11;21H");
    term.feed(out);
    s.cursor_block = true;
    out = renderer.frame(s, 80, 25);
    EXPECT_EQ(out, "\x1b[0m\x1b[1 q");
    term.feed(out);
    s.cursor_visible = false;
    out = renderer.frame(s, 80, 25);
    EXPECT_EQ(out, "\x1b[0m\x1b[?25l");
    term.feed(out);
    s.cursor_visible = true;
    out = renderer.frame(s, 80, 25);
    term.feed(out);
    EXPECT_TRUE(term.cursor_visible);
    EXPECT_EQ(term.cursor_row, 10);
    EXPECT_EQ(term.cursor_column, 20);
    EXPECT_EQ(term.cursor_shape, 1);
}

TEST_F(RendererTest, AttributesBecomeSgr) {
    struct Case {
        uint8_t attr;
        int foreground;
        bool reverse, underline, blink;
    };
    const Case cases[] = {
        {0x01, 30, false, false, false}, {0x41, 31, false, false, false},
        {0x81, 32, false, false, false}, {0xC1, 33, false, false, false},
        {0x21, 34, false, false, false}, {0x61, 35, false, false, false},
        {0xA1, 36, false, false, false}, {0xE1, 37, false, false, false},
        {0xE5, 37, true, false, false},  {0xE9, 37, false, true, false},
        {0xE3, 37, false, false, true},  {0x4F, 31, true, true, true},
        {0x11, 30, false, false, false},  // vertical line: nothing to show
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.attr));
        ScreenSnapshot s = blank_screen();
        put_text(s, 1, 1, "ab", c.attr);
        put_text(s, 1, 3, "c");
        Renderer renderer({});
        FakeTerminal term(80, 25);
        term.feed(renderer.frame(s, 80, 25));
        for (int x : {1, 2}) {
            const FakeTerminal::Pen& pen = term.at(1, x).pen;
            EXPECT_EQ(pen.foreground, c.foreground);
            EXPECT_EQ(pen.reverse, c.reverse);
            EXPECT_EQ(pen.underline, c.underline);
            EXPECT_EQ(pen.blink, c.blink);
        }
        FakeTerminal::Pen plain;
        plain.foreground = 37;
        EXPECT_EQ(term.at(1, 3).pen, plain);
    }
}

TEST_F(RendererTest, SgrIsSentOnlyWhenTheAttributeChanges) {
    ScreenSnapshot s = blank_screen();
    put_text(s, 0, 0, "aaaa", 0x41);
    put_text(s, 0, 4, "bbbb", 0x81);
    Renderer renderer({});
    const std::string out = renderer.frame(s, 80, 25);
    EXPECT_NE(out.find("\x1b[31maaaa\x1b[32mbbbb"), std::string::npos);
}

TEST_F(RendererTest, BackgroundPaintsEveryCell) {
    struct Case {
        const char* name;
        bool truecolor;
        RgbColour colour;
        int background;
    };
    const Case cases[] = {
        {"truecolor", true, {10, 20, 30}, 48},
        {"black", false, {10, 20, 30}, 40},
        {"red", false, {200, 10, 10}, 41},
        {"green", false, {0, 170, 0}, 42},
        {"blue", false, {0, 0, 200}, 44},
        {"cyan", false, {0, 180, 190}, 46},
        {"white", false, {250, 250, 250}, 47},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenSnapshot s = blank_screen();
        s.background_shown = true;
        s.background = c.colour;
        put_text(s, 3, 3, "on colour");
        put_text(s, 4, 3, "reversed", 0xE5);
        Renderer renderer({.truecolor = c.truecolor, .synchronized_output = false});
        FakeTerminal term(100, 30);
        term.feed(renderer.frame(s, 100, 30));
        for (int y = 0; y < 25; ++y) {
            for (int x = 0; x < 80; ++x) {
                const FakeTerminal::Pen& pen = term.at(y, x).pen;
                ASSERT_EQ(pen.background, c.background) << y << "," << x;
                if (c.truecolor) {
                    ASSERT_EQ(pen.rgb, c.colour);
                }
            }
        }
        EXPECT_TRUE(term.at(4, 3).pen.reverse);
        EXPECT_EQ(term.at(25, 0).pen.background, 49) << "below the screen is left alone";
        EXPECT_EQ(term.at(0, 80).pen.background, 49) << "right of the screen is left alone";

        s.background_shown = false;
        term.feed(renderer.frame(s, 100, 30));
        for (int y = 0; y < 25; ++y) {
            for (int x = 0; x < 80; ++x) ASSERT_EQ(term.at(y, x).pen.background, 49);
        }
    }
}

TEST_F(RendererTest, SynchronizedOutputWrapsEachFrame) {
    ScreenSnapshot s = blank_screen();
    put_text(s, 0, 0, "sync");
    Renderer renderer({.truecolor = false, .synchronized_output = true});
    std::string out = renderer.frame(s, 80, 25);
    EXPECT_EQ(out.rfind("\x1b[?2026h", 0), 0u);
    EXPECT_TRUE(out.ends_with("\x1b[?2026l"));
    put_text(s, 0, 0, "S");
    out = renderer.frame(s, 80, 25);
    EXPECT_EQ(out.rfind("\x1b[?2026h", 0), 0u);
    EXPECT_TRUE(out.ends_with("\x1b[?2026l"));
    FakeTerminal term(80, 25);
    term.feed(renderer.frame(blank_screen(), 20, 10));  // the too-small message too
    EXPECT_FALSE(term.in_sync);

    Renderer plain({});
    EXPECT_EQ(plain.frame(s, 80, 25).find("2026"), std::string::npos);
}

TEST_F(RendererTest, WideGlyphIsFollowedByExplicitPosition) {
    ScreenSnapshot s = blank_screen();
    put_kanji(s, 0, 0);
    put_text(s, 0, 2, "AB");
    put_kanji(s, 1, 78);
    put_text(s, 2, 0, "C");
    s.code[3 * 80] = 0x400C;  // ├─, narrow glyphs of one double-byte character
    s.code[3 * 80 + 1] = 0xC00C;
    put_text(s, 3, 2, "D");
    Renderer renderer({});
    const std::string out = renderer.frame(s, 80, 25);
    EXPECT_NE(out.find("亜\x1b[3GAB"), std::string::npos);
    EXPECT_NE(out.find("├\x1b[2G─\x1b[3GD"), std::string::npos);

    // A terminal that draws the kanji one column wide still shows A and B in place.
    FakeTerminal narrow(80, 25, true);
    narrow.feed(out);
    EXPECT_EQ(narrow.at(0, 2).text, "A");
    EXPECT_EQ(narrow.at(0, 3).text, "B");
    EXPECT_EQ(narrow.at(2, 0).text, "C");
}

// Kanji replaced by narrow characters, narrow by kanji, a kanji moved by one cell: the
// terminal ends up showing the new snapshot.
TEST_F(RendererTest, WideAndNarrowGlyphsReplaceEachOther) {
    struct Step {
        const char* name;
        void (*change)(ScreenSnapshot&);
    };
    const Step steps[] = {
        {"kanji over AB", [](ScreenSnapshot& s) { put_kanji(s, 0, 0); }},
        {"kanji one to the right", [](ScreenSnapshot& s) {
             put_text(s, 0, 0, "x");
             put_kanji(s, 0, 1);
         }},
        {"right half overwritten", [](ScreenSnapshot& s) { put_text(s, 0, 2, "y"); }},
        {"left half overwritten", [](ScreenSnapshot& s) {
             put_kanji(s, 0, 4);
             put_text(s, 0, 4, "z");
         }},
        {"narrow over the right cell only", [](ScreenSnapshot& s) {
             put_kanji(s, 0, 10);
             s.code[11] = 0x849F;  // an unpaired word
         }},
        {"kanji hidden", [](ScreenSnapshot& s) { s.attr[1] = 0xE0; }},
    };
    ScreenSnapshot s = blank_screen();
    put_text(s, 0, 0, "AB");
    Renderer renderer({});
    FakeTerminal term(80, 25);
    term.feed(renderer.frame(s, 80, 25));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(s);
        term.feed(renderer.frame(s, 80, 25));
        expect_shows(term, s);
    }
}

TEST_F(RendererTest, TooSmallTerminalGetsMessageUntilItGrows) {
    ScreenSnapshot s = blank_screen(25);
    put_text(s, 0, 0, "content");
    s.cursor_visible = true;
    Renderer renderer({});
    FakeTerminal term(80, 25);
    term.feed(renderer.frame(s, 80, 25));

    const std::string message = "QUEN needs 80x25, or 80x20 with --lines 20";
    std::string out = renderer.frame(s, 60, 20);
    term.feed(out);
    EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
    EXPECT_FALSE(term.cursor_visible);
    EXPECT_EQ(term.row_text(9, 0, 60), std::string((60 - message.size()) / 2, ' ') + message);
    EXPECT_EQ(term.row_text(0), "");
    EXPECT_EQ(renderer.frame(s, 60, 20), "") << "the message is not sent again";
    EXPECT_NE(renderer.frame(s, 80, 24).find("80x24"), std::string::npos)
        << "a new size gets a new message";

    out = renderer.frame(s, 80, 25);
    term.feed(out);
    EXPECT_NE(out.find("\x1b[H\x1b[2J"), std::string::npos);
    expect_shows(term, s);
    EXPECT_EQ(term.row_text(9), "");
    EXPECT_TRUE(term.cursor_visible);

    out = renderer.frame(s, 60, 20);
    EXPECT_NE(out.find(message), std::string::npos) << "shrunk again";
}

TEST_F(RendererTest, MessageSizeFollowsScreenLines) {
    struct Case {
        int lines, columns, rows;
        const char* message;  // nullptr: the screen fits
    };
    const Case cases[] = {
        {25, 79, 25, "QUEN needs a terminal of 80x25, or 80x20 with --lines 20 (this one is 79x25)"},
        {25, 80, 24, "QUEN needs a terminal of 80x25, or 80x20 with --lines 20 (this one is 80x24)"},
        {25, 80, 25, nullptr},
        {20, 80, 20, nullptr},
        {20, 80, 19, "QUEN needs a terminal of at least 80x20 (this one is 80x19)"},
        {31, 100, 30, "QUEN needs a terminal of 80x31, or 80x20 with --lines 20 (this one is 100x30)"},
        {25, 60, 20, "QUEN needs 80x25, or 80x20 with --lines 20"},
        {31, 80, 31, nullptr},
        {25, 40, 10, "QUEN needs 80x25"},
        {25, 10, 5, "QUEN needs"},
        {25, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lines << " lines in " << c.columns << "x" << c.rows);
        Renderer renderer({});
        const std::string out = renderer.frame(blank_screen(c.lines), c.columns, c.rows);
        if (!c.message) {
            EXPECT_EQ(out.find("QUEN"), std::string::npos);
            continue;
        }
        FakeTerminal term(std::max(c.columns, 1), std::max(c.rows, 1));
        term.feed(out);
        EXPECT_FALSE(term.cursor_visible);
        std::string shown = term.row_text(std::max(c.rows - 1, 0) / 2, 0, std::max(c.columns, 1));
        EXPECT_EQ(shown.substr(shown.find_first_not_of(' ') == std::string::npos
                                   ? shown.size()
                                   : shown.find_first_not_of(' ')),
                  c.message);
    }
}

TEST_F(RendererTest, InvalidateRepaintsEverything) {
    ScreenSnapshot s = blank_screen();
    put_text(s, 0, 0, "first row");
    put_text(s, 24, 0, "last row");
    s.cursor_visible = true;
    Renderer renderer({});
    ASSERT_FALSE(renderer.frame(s, 100, 30).empty());

    renderer.invalidate();
    FakeTerminal term(100, 30);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 100; ++x) term.at(y, x).text = "#";  // whatever a child program left
    }
    const std::string out = renderer.frame(s, 100, 30);
    EXPECT_LT(out.find("\x1b[H\x1b[2J"), out.find("first row"));
    term.feed(out);
    expect_shows(term, s);
    EXPECT_EQ(term.row_text(29, 0, 100), "");
    EXPECT_EQ(term.row_text(0, 80, 20), "");
    EXPECT_TRUE(term.cursor_visible);

    // Past the screen nothing is touched by ordinary frames.
    term.at(0, 90).text = "#";
    put_text(s, 0, 0, "F");
    term.feed(renderer.frame(s, 100, 30));
    EXPECT_EQ(term.at(0, 90).text, "#");
    expect_shows(term, s);
}

TEST_F(RendererTest, ChangingLineCountRepaints) {
    ScreenSnapshot s = blank_screen(25);
    put_text(s, 22, 0, "gone with 20 lines");
    Renderer renderer({});
    FakeTerminal term(80, 25);
    term.feed(renderer.frame(s, 80, 25));
    s.lines = 20;
    term.feed(renderer.frame(s, 80, 25));
    expect_shows(term, s);
    EXPECT_EQ(term.row_text(22), "");
}

// Random edits over many frames: after each frame the terminal shows the snapshot.
TEST_F(RendererTest, RandomEditsKeepTerminalInStep) {
    const uint16_t words[] = {'a', 'Z', ' ', 0xB1, 0x95, 0x00, 0x2110, 0xA110, 0x0821, 0x8821,
                              0x400C, 0xC00C, 0x2C10, 0xAC10};
    const uint8_t attrs[] = {WHITE, 0x41, 0x81, 0xE5, 0xE9, 0xE0, 0x23, 0x01};
    for (bool sync : {false, true}) {
        SCOPED_TRACE(sync);
        std::mt19937 random(sync ? 2026 : 1998);
        auto pick = [&random](size_t n) { return static_cast<size_t>(random() % n); };
        ScreenSnapshot s = blank_screen(20);
        Renderer renderer({.truecolor = true, .synchronized_output = sync});
        FakeTerminal term(80, 20);
        for (int round = 0; round < 100; ++round) {
            SCOPED_TRACE(round);
            const size_t edits = pick(4) == 0 ? 300 : 1 + pick(6);
            for (size_t e = 0; e < edits; ++e) {
                const size_t cell = pick(20 * 80);
                const size_t w = pick(std::size(words));
                s.code[cell] = words[w];
                s.attr[cell] = attrs[pick(std::size(attrs))];
                // Double-byte characters usually come as a pair.
                if ((s.code[cell] & 0xFF00) && !(s.code[cell] & 0x8000) && cell % 80 != 79 &&
                    pick(4) != 0) {
                    s.code[cell + 1] = static_cast<uint16_t>(s.code[cell] | 0x8000);
                    s.attr[cell + 1] = s.attr[cell];
                }
            }
            s.cursor_visible = pick(3) != 0;
            s.cursor_block = pick(2) != 0;
            s.cursor_row = static_cast<int>(pick(20));
            s.cursor_column = static_cast<int>(pick(80));
            if (pick(10) == 0) {
                s.background_shown = !s.background_shown;
                s.background = {static_cast<uint8_t>(pick(256)), 0, 0};
            }
            term.feed(renderer.frame(s, 80, 20));
            ASSERT_FALSE(term.in_sync);
            ASSERT_NO_FATAL_FAILURE(expect_shows(term, s));
            EXPECT_EQ(term.cursor_visible, s.cursor_visible);
            if (s.cursor_visible) {
                EXPECT_EQ(term.cursor_row, s.cursor_row);
                EXPECT_EQ(term.cursor_column, s.cursor_column);
                EXPECT_EQ(term.cursor_shape, s.cursor_block ? 1 : 3);
            }
            if (s.background_shown) {
                ASSERT_EQ(term.at(static_cast<int>(pick(20)), static_cast<int>(pick(80))).pen.rgb,
                          s.background);
            }
            ASSERT_EQ(renderer.frame(s, 80, 20), "");
        }
    }
}

}  // namespace
