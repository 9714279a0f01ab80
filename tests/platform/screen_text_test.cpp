#include "platform/screen.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr uint8_t WHITE = 0xE1;   // green + red + blue, shown
constexpr uint8_t HIDDEN = 0xE0;  // white, not shown

class ScreenTextTest : public ::testing::Test {
protected:
    void SetUp() override { setlocale(LC_CTYPE, "C.UTF-8"); }
};

struct Put {
    int column;
    uint16_t word;
    uint8_t attr = WHITE;
};

// JIS X 0208 row and cell bytes to the two code words of a double-byte character.
uint16_t left_word(int j1, int j2) { return static_cast<uint16_t>((j2 << 8) | (j1 - 0x20)); }
uint16_t right_word(int j1, int j2) { return static_cast<uint16_t>(left_word(j1, j2) | 0x8000); }

std::vector<Put> jis(int column, int j1, int j2, uint8_t attr = WHITE) {
    return {{column, left_word(j1, j2), attr}, {column + 1, right_word(j1, j2), attr}};
}

std::vector<Put> text(int column, const std::string& s) {
    std::vector<Put> puts;
    for (char c : s) puts.push_back({column++, static_cast<uint8_t>(c)});
    return puts;
}

std::vector<Put> operator+(std::vector<Put> a, const std::vector<Put>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

ScreenSnapshot screen_with(const std::vector<Put>& puts, int row = 0) {
    ScreenSnapshot s;
    for (int i = 0; i < SCREEN_MAX_LINES * SCREEN_COLUMNS; ++i) {
        s.code[i] = 0x20;
        s.attr[i] = WHITE;
    }
    for (const Put& p : puts) {
        s.code[row * SCREEN_COLUMNS + p.column] = p.word;
        s.attr[row * SCREEN_COLUMNS + p.column] = p.attr;
    }
    return s;
}

// Terminal columns a UTF-8 string takes, -1 when any character has no width.
int display_width(const std::string& s) {
    std::mbstate_t state{};
    const char* p = s.data();
    size_t left = s.size();
    int width = 0;
    while (left > 0) {
        wchar_t wc = 0;
        const size_t n = std::mbrtowc(&wc, p, left, &state);
        if (n == 0 || n > left) return -1;
        const int w = wcwidth(wc);
        if (w < 0) return -1;
        width += w;
        p += n;
        left -= n;
    }
    return width;
}

struct TextCase {
    const char* name;
    std::vector<Put> puts;
    std::string expected;
};

TEST_F(ScreenTextTest, RowTextDecodesEachKindOfCharacter) {
    const std::vector<TextCase> cases = {
        {"ascii and backslash", text(0, "Hello, C:\\DOS"), "Hello, C:\\DOS"},
        {"leading blanks kept", text(3, "x"), "   x"},
        {"kanji", jis(0, 0x30, 0x21) + text(2, "!"), "亜!"},
        {"kanji at the last two columns", jis(78, 0x30, 0x21),
         std::string(78, ' ') + "亜"},
        {"half-width katakana", {{0, 0xB1}, {1, 0xA1}, {2, 0xDF}}, "ｱ｡ﾟ"},
        {"box rules", {{0, 0x9C}, {1, 0x95}, {2, 0x9D}, {3, 0x96}, {4, 0x9E}, {5, 0x9F}},
         "┌─┐│└┘"},
        {"blocks", {{0, 0x80}, {1, 0x87}, {2, 0x88}, {3, 0x8F}}, "▁█▏┼"},
        {"controls and 0xA0 are blanks", {{0, 0x01}, {1, 0x1B}, {2, 0x7F}, {3, 0xA0}, {4, 'z'}},
         "    z"},
        {"tree: line", jis(0, 0x2C, 0x26) + text(2, "x"), "│ x"},
        {"tree: branch", jis(0, 0x2C, 0x40) + text(2, "x"), "├─x"},
        {"tree: last branch", jis(0, 0x2C, 0x38) + text(2, "x"), "└─x"},
        {"narrow double-byte glyph", jis(0, 0x28, 0x21) + text(2, "x"), "─ x"},
        {"unconvertible code", jis(0, 0x2C, 0x21) + text(2, "x"), "？x"},
        {"row byte out of range", {{0, 0x2100}, {1, 0xA100}, {2, 'x'}}, "？x"},
        {"lone right half", {{0, right_word(0x30, 0x21)}, {1, 'A'}}, " A"},
        {"lone left half", {{0, left_word(0x30, 0x21)}, {1, 'A'}}, " A"},
        {"left half of another character", {{0, left_word(0x30, 0x21)},
                                            {1, right_word(0x30, 0x22)}}, ""},
        {"lone left half at the last column", {{79, left_word(0x30, 0x21)}}, ""},
        {"lone right half of a branch", {{0, right_word(0x2C, 0x40)}, {1, 'x'}}, "─x"},
        {"lone left half of a narrow glyph", {{0, left_word(0x28, 0x21)}, {1, 'x'}}, "─x"},
        {"hidden cells are blanks", {{0, 'A', HIDDEN}, {1, 'B'}, {2, 'C', HIDDEN}}, " B"},
        {"kanji with a hidden half", jis(0, 0x30, 0x21) + text(2, "x") +
                                         std::vector<Put>{{1, right_word(0x30, 0x21), HIDDEN}},
         "  x"},
        {"branch with a hidden right half", jis(0, 0x2C, 0x40) +
             std::vector<Put>{{1, right_word(0x2C, 0x40), HIDDEN}, {2, 'x'}}, "├ x"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ScreenSnapshot s = screen_with(c.puts);
        EXPECT_EQ(row_text(s, 0), c.expected);
    }
}

TEST_F(ScreenTextTest, WideGlyphFillsTwoCells) {
    const ScreenSnapshot s = screen_with(jis(4, 0x30, 0x21, 0x45));
    const std::vector<CellGlyph> cells = row_glyphs(s, 0);
    ASSERT_EQ(cells.size(), 80u);
    EXPECT_EQ(cells[4].utf8, "亜");
    EXPECT_EQ(cells[4].width, 2);
    EXPECT_FALSE(cells[4].continuation);
    EXPECT_EQ(cells[4].attr, 0x45);
    EXPECT_EQ(cells[5].utf8, "");
    EXPECT_TRUE(cells[5].continuation);
    EXPECT_EQ(cells[3].utf8, " ");
    EXPECT_EQ(cells[6].utf8, " ");
}

TEST_F(ScreenTextTest, NarrowDoubleByteGlyphIsFollowedByBlank) {
    const ScreenSnapshot s = screen_with(jis(0, 0x28, 0x21));
    const std::vector<CellGlyph> cells = row_glyphs(s, 0);
    EXPECT_EQ(cells[0].utf8, "─");
    EXPECT_EQ(cells[0].width, 1);
    EXPECT_EQ(cells[1].utf8, " ");
    EXPECT_EQ(cells[1].width, 1);
    EXPECT_TRUE(cells[1].continuation);
}

TEST_F(ScreenTextTest, AttributeByteIsCarriedAsIs) {
    const ScreenSnapshot s = screen_with({{0, 'a', 0x4D}, {1, 'b', HIDDEN}});
    const std::vector<CellGlyph> cells = row_glyphs(s, 0);
    EXPECT_EQ(cells[0].attr, 0x4D);
    EXPECT_EQ(cells[1].attr, HIDDEN);
    EXPECT_EQ(cells[1].utf8, " ");
}

TEST_F(ScreenTextTest, EverySingleByteIsOneNarrowColumn) {
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const ScreenSnapshot s = screen_with({{0, static_cast<uint16_t>(b)}});
        const CellGlyph cell = row_glyphs(s, 0)[0];
        EXPECT_EQ(cell.width, 1);
        EXPECT_FALSE(cell.continuation);
        EXPECT_EQ(display_width(cell.utf8), 1) << cell.utf8;
    }
}

TEST_F(ScreenTextTest, RowsOutsideTheScreenAreBlank) {
    ScreenSnapshot s = screen_with(text(0, "x"));
    s.lines = 20;
    for (int i = 0; i < SCREEN_MAX_LINES * SCREEN_COLUMNS; ++i) s.code[i] = 'x';
    for (int row : {-1, 20, 30, 31, 1000}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(row_text(s, row), "");
        EXPECT_EQ(row_glyphs(s, row).size(), 80u);
    }
    EXPECT_EQ(row_text(s, 19), std::string(80, 'x'));
}

// Whatever the words, a row is 80 cells that take exactly 80 terminal columns, and a covered
// cell only follows a wide glyph.
TEST_F(ScreenTextTest, AnyRowIsEightyColumnsWide) {
    std::mt19937 random(98);
    const uint16_t samples[] = {left_word(0x30, 0x21), right_word(0x30, 0x21),
                                left_word(0x28, 0x21), right_word(0x28, 0x21),
                                left_word(0x2C, 0x40), right_word(0x2C, 0x40), 0xB1, 0x95};
    for (int round = 0; round < 300; ++round) {
        ScreenSnapshot s;
        for (int x = 0; x < SCREEN_COLUMNS; ++x) {
            const auto r = static_cast<unsigned>(random());
            s.code[x] = (r & 1) ? samples[(r >> 1) % 8] : static_cast<uint16_t>(r >> 8);
            s.attr[x] = static_cast<uint8_t>(random());
        }
        const std::vector<CellGlyph> cells = row_glyphs(s, 0);
        ASSERT_EQ(cells.size(), 80u);
        int columns = 0;
        for (int x = 0; x < SCREEN_COLUMNS; ++x) {
            const CellGlyph& c = cells[x];
            if (c.utf8.empty()) {
                ASSERT_GT(x, 0);
                EXPECT_EQ(cells[x - 1].width, 2) << "round " << round << " column " << x;
                continue;
            }
            const int w = display_width(c.utf8);
            EXPECT_EQ(w, c.width) << "round " << round << " column " << x << ": " << c.utf8;
            columns += w;
        }
        EXPECT_EQ(columns, 80) << "round " << round;
    }
}

}  // namespace
