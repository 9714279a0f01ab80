/*
 * Checks the console's text screen routines on an emulated PC-98, mostly by comparing text memory
 * before and after a call. read_planes copies the code and attribute planes, changes reduces two
 * copies to the cells that differ, and a test compares that map with the cells it expects, which
 * also catches stray writes. Cursor, line count and bell tests read the console state instead, and
 * the port log shows hardware writes. The fixture powers on first and selects the text segment
 * second; tests that power on again for a clean screen go on using that segment.
 */
#include "console/text_screen.h"

#include "platform/dos/console.h"
#include "platform/machine.h"
#include "platform/pc98/crt_bios.h"
#include "platform/pc98/display.h"
#include "platform/pc98/memory.h"
#include "platform/pc98/ports.h"
#include "platform/pc98/retrace.h"
#include "platform/screen.h"
#include "platform/text_encoding.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

struct Cell {
    uint16_t code;
    uint16_t attr;   // the whole attribute word: the high byte must stay 0
    // Lets EXPECT_EQ compare cells directly, and whole maps of cells through std::map's own
    // comparison.
    bool operator==(const Cell&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Cell. Without it a failure would not show the two words in hex.
void PrintTo(const Cell& c, std::ostream* os) {
    *os << std::hex << "{code 0x" << c.code << ", attr 0x" << c.attr << "}";
}

Cell cell_at(int column, int row) {
    // Cells are numbered row by row, 80 to a row, and take two bytes in each plane. Column 79 of
    // row 24 is cell 1999, at byte 3998 of the code plane.
    const int cell = row * 80 + column;
    return {mem_read_word(text_segment, uint16_t(2 * cell)),
            mem_read_word(text_segment, uint16_t(TEXT_ATTRIBUTE_PLANE_OFFSET + 2 * cell))};
}

// Both text planes, word by word, plus the words just past them.
struct Planes {
    std::vector<uint16_t> code, attr;
    uint16_t after_attr = 0;
};

Planes read_planes() {
    Planes p;
    for (int i = 0; i < TEXT_PLANE_WORDS; ++i) {
        p.code.push_back(mem_read_word(text_segment, uint16_t(2 * i)));
        p.attr.push_back(mem_read_word(text_segment, uint16_t(TEXT_ATTRIBUTE_PLANE_OFFSET + 2 * i)));
    }
    // Two planes of 4096 words, 0x2000 bytes each, end at 0x4000. A change in this word means a
    // store ran off the end of the attribute plane.
    p.after_attr = mem_read_word(text_segment, 0x4000);
    return p;
}

// Cell index -> new contents, for every cell that differs.
std::map<int, Cell> changes(const Planes& before, const Planes& after) {
    // A cell rewritten with the contents it already had does not appear, so an empty map means
    // nothing changed, not that nothing was written. Both arguments must come from read_planes, as
    // the loop indexes them without checking their length.
    std::map<int, Cell> changed;
    for (int i = 0; i < TEXT_PLANE_WORDS; ++i)
        if (before.code[i] != after.code[i] || before.attr[i] != after.attr[i])
            changed[i] = {after.code[i], after.attr[i]};
    return changed;
}

// Gives the index used as key in the maps from changes. It has no range check: column 80 of one
// row is the same cell as column 0 of the next.
int at(int column, int row) { return row * 80 + column; }

// Inside this function the parameter hides the console's own high_resolution.
void power_on(bool high_resolution = false) {
    MachineSettings settings;
    settings.clock = ClockMode::Virtual;
    settings.high_resolution = high_resolution;
    machine_power_on(settings);
    // Cleared last, so that the log a test reads starts with the test's own calls and holds
    // nothing from powering on.
    clear_port_write_log();
}

class TextScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        power_on();
        // Has to follow the power-on, because the choice depends on the machine's display. The
        // drawing calls and the helpers above both address memory through text_segment.
        select_text_segment();
    }
};

TEST_F(TextScreenTest, NormalDisplayUsesSegmentA000) {
    EXPECT_EQ(text_segment, TEXT_SEGMENT_NORMAL);
    EXPECT_FALSE(high_resolution);
}

TEST_F(TextScreenTest, DisplayKindComesFromPort65) {
    EXPECT_FALSE(display_is_high_resolution());
    power_on(true);
    EXPECT_TRUE(display_is_high_resolution());
}

TEST_F(TextScreenTest, KanjiLeadBytes) {
    struct Case {
        uint8_t byte;
        bool lead;
    };
    // The lead ranges are 0x81-0x9F and 0xE0-0xEF, and the cases sit on both sides of each edge.
    // 0xF0 and above count as single bytes here, as do the half-width katakana between the two
    // ranges.
    const Case cases[] = {
        {0x00, false}, {0x7F, false}, {0x80, false}, {0x81, true}, {0x9F, true}, {0xA0, false},
        {0xB1, false}, {0xDF, false}, {0xE0, true}, {0xEF, true}, {0xF0, false}, {0xFC, false},
        {0xFF, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_kanji_lead_byte(c.byte), c.lead) << std::hex << int(c.byte);
}

TEST_F(TextScreenTest, ShiftJisToJis) {
    struct Case {
        uint8_t lead, trail, row, cell;
    };
    // Each lead byte covers two JIS rows, and a trail byte of 0x9F or more selects the second. For
    // 0x82 0xA0 the pair starts at 0x21 + 2 * (0x82 - 0x81) = 0x23, the trail byte moves it to row
    // 0x24, and the cell is 0xA0 - 0x9F + 0x21 = 0x22. Lead bytes from 0xE0 carry on where 0x9F
    // stops, at row 0x5F.
    const Case cases[] = {
        {0x88, 0x9F, 0x30, 0x21},   // first kanji
        {0x81, 0x40, 0x21, 0x21},   // ideographic space
        {0x81, 0x7E, 0x21, 0x5F},
        {0x81, 0x80, 0x21, 0x60},   // trail bytes skip 0x7F
        {0x81, 0x9E, 0x21, 0x7E},
        {0x81, 0x9F, 0x22, 0x21},   // second row of the pair
        {0x82, 0xA0, 0x24, 0x22},
        {0x9F, 0xFC, 0x5E, 0x7E},
        {0xE0, 0x40, 0x5F, 0x21},
        {0xEF, 0xFC, 0x7E, 0x7E},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.lead) << " " << int(c.trail));
        const JisCode jis = sjis_to_jis(c.lead, c.trail);
        EXPECT_EQ(jis.row, c.row);
        EXPECT_EQ(jis.cell, c.cell);
    }
}

// The console writes kanji with the platform's conversion; both must agree.
TEST_F(TextScreenTest, ShiftJisToJisAgreesWithPlatformForEveryCharacter) {
    for (int lead = 0x81; lead <= 0xEF; ++lead) {
        if (!is_kanji_lead_byte(uint8_t(lead)))
            continue;
        // Together with the lead loop this makes 47 lead bytes times 188 trail bytes, 8836 pairs,
        // one for each of the 94 by 94 JIS positions.
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F)
                continue;
            uint8_t row = 0, cell = 0;
            shift_jis_to_jis(uint8_t(lead), uint8_t(trail), row, cell);
            const JisCode jis = sjis_to_jis(uint8_t(lead), uint8_t(trail));
            // ASSERT rather than EXPECT, so a wrong formula stops at the first bad pair instead of
            // reporting thousands.
            ASSERT_EQ(jis.row, row) << std::hex << lead << " " << trail;
            ASSERT_EQ(jis.cell, cell) << std::hex << lead << " " << trail;
        }
    }
}

TEST_F(TextScreenTest, PutTextCodeWords) {
    struct Case {
        const char* name;
        int column, row;
        std::string text;
        std::map<int, Cell> cells;
    };
    // A kanji's code word has the JIS cell in the high byte and the JIS row less 0x20 in the low
    // byte, and its right half adds 0x8000. For 0x82 0xA0, row 0x24 and cell 0x22 give 0x2204 and
    // then 0xA204. Other bytes are stored as they are in one cell. A row of 258 keeps its low 8
    // bits, which is row 2.
    const std::vector<Case> cases = {
        {"ascii then kanji", 10, 5, "A\x82\xA0",
         {{at(10, 5), {0x0041, 0xE1}}, {at(11, 5), {0x2204, 0xE1}}, {at(12, 5), {0xA204, 0xE1}}}},
        {"first kanji", 0, 0, "\x88\x9F", {{at(0, 0), {0x2110, 0xE1}}, {at(1, 0), {0xA110, 0xE1}}}},
        {"last lead byte", 3, 1, "\xEF\xFC", {{at(3, 1), {0x7E5E, 0xE1}}, {at(4, 1), {0xFE5E, 0xE1}}}},
        {"half-width katakana and 0xF0", 0, 2, "\xB1\xF0",
         {{at(0, 2), {0x00B1, 0xE1}}, {at(1, 2), {0x00F0, 0xE1}}}},
        {"bytes that are not lead bytes", 0, 3, "\x80\xA0\xDF\xFC\xFF",
         {{at(0, 3), {0x0080, 0xE1}}, {at(1, 3), {0x00A0, 0xE1}}, {at(2, 3), {0x00DF, 0xE1}},
          {at(3, 3), {0x00FC, 0xE1}}, {at(4, 3), {0x00FF, 0xE1}}}},
        {"kanji at column 79 wraps its right half", 79, 6, "\x88\x9F",
         {{at(79, 6), {0x2110, 0xE1}}, {at(0, 7), {0xA110, 0xE1}}}},
        {"row is taken as 8 bits", 3, 256 + 2, "Z", {{at(3, 2), {0x005A, 0xE1}}}},
        {"empty string", 0, 0, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a blank screen; otherwise text left by the case before could hide
        // a cell or add one to the map.
        power_on();
        const Planes before = read_planes();
        put_text(c.column, c.row, 7, c.text.c_str());
        EXPECT_EQ(changes(before, read_planes()), c.cells);
    }
}

TEST_F(TextScreenTest, StringPastColumn79ContinuesOnNextRow) {
    // One character more than a row holds: the 81st has to land in column 0 of row 4, and the cell
    // after it has to stay blank.
    const std::string text(81, 'x');
    put_text(0, 3, 7, text.c_str());
    for (int column = 0; column < 80; ++column)
        EXPECT_EQ(cell_at(column, 3), (Cell{'x', 0xE1})) << column;
    EXPECT_EQ(cell_at(0, 4), (Cell{'x', 0xE1}));
    EXPECT_EQ(cell_at(1, 4), (Cell{' ', 0xE1}));
}

TEST_F(TextScreenTest, StoresBeyondThePlaneAreDropped) {
    const Planes before = read_planes();
    // Cell 4080 is the start of row 51; the last 4 of 20 characters fall outside the plane.
    put_text(0, 51, 7, "ABCDEFGHIJKLMNOPQRST");
    // Row 200 starts at cell 16000, far past the 4096 cells of the plane, so none of this text may
    // be stored.
    put_text(0, 200, 7, "far away");
    // This line starts at cell 51 * 80 + 70 = 4150 and lies wholly outside. The vertical line and
    // the box begin inside the plane and leave it further down, so for them the check has to hold
    // cell by cell.
    draw_horizontal_line(70, 51, 90, 7);
    draw_vertical_line(5, 50, 60, 7);
    draw_box(10, 45, 20, 60, 7);
    const Planes after = read_planes();
    // Nothing of it lands in the visible screen or wraps into the attribute plane.
    for (const auto& [cell, contents] : changes(before, after))
        EXPECT_GE(cell, 2000) << cell;
    // Cell 0 is where an index that wrapped round the plane would land, and the first attribute
    // word is where one running straight on past the code plane would.
    EXPECT_EQ(after.code[0], before.code[0]);
    EXPECT_EQ(after.attr[0], before.attr[0]);
    EXPECT_EQ(after.after_attr, before.after_attr);
    // P is the 16th letter, at 4080 + 15 = 4095, the last cell of the plane. The later line and
    // box cross row 51 in columns 5 and 10, so they leave this one alone.
    EXPECT_EQ(after.code[4095], uint16_t('P'));
}

TEST_F(TextScreenTest, AttributeForColour) {
    struct Case {
        int colour;
        bool underline;
        uint8_t attr;
    };
    // The low three bits of the colour move up to bits 5-7 and 0x01 is set in every case. Colours
    // 8-15 add 0x04, 16-23 add 0x02, and 24 or more add both; underline adds 0x08. Colour 15
    // underlined is 0xE0 + 0x04 + 0x01 + 0x08 = 0xED. Without underline, 39 gives the same 0xE7 as
    // 31.
    const Case cases[] = {
        {0, false, 0x01},  {1, false, 0x21},  {2, false, 0x41},  {3, false, 0x61},
        {4, false, 0x81},  {5, false, 0xA1},  {6, false, 0xC1},  {7, false, 0xE1},
        {8, false, 0x05},  {15, false, 0xE5}, {16, false, 0x03}, {23, false, 0xE3},
        {24, false, 0x07}, {31, false, 0xE7}, {39, false, 0xE7}, {32, false, 0x07},
        {7, true, 0xE9},   {15, true, 0xED},  {0, true, 0x09},
    };
    for (const Case& c : cases)
        EXPECT_EQ(attribute_for_colour(c.colour, c.underline), c.attr)
            << "colour " << c.colour << " underline " << c.underline;
}

TEST_F(TextScreenTest, PutTextColourAbove31Underlines) {
    struct Case {
        int colour;
        uint16_t attr;
    };
    // From 32 up, put_text takes 32 off the colour and underlines instead: 39 becomes colour 7
    // underlined, 0xE1 + 0x08 = 0xE9, where attribute_for_colour(39, false) gives 0xE7.
    const Case cases[] = {
        {0, 0x01}, {7, 0xE1}, {24, 0x07}, {31, 0xE7},
        {32, 0x09}, {39, 0xE9}, {47, 0xED}, {63, 0xEF},
    };
    for (const Case& c : cases) {
        // A kanji fills two cells, and both halves must carry the same attribute.
        put_text(0, 0, c.colour, "\x88\x9F");
        EXPECT_EQ(cell_at(0, 0).attr, c.attr) << "colour " << c.colour;
        EXPECT_EQ(cell_at(1, 0).attr, c.attr) << "colour " << c.colour;
    }
}

TEST_F(TextScreenTest, RulesNeverUnderline) {
    const int colours[] = {7, 39, 63};
    // Rules take the colour without put_text's step of 32, so 39 gives 0xE7 here and not 0xE9.
    // Vertical pieces add 0x10 to these values; horizontal pieces and corners do not.
    const uint16_t plain[] = {0xE1, 0xE7, 0xE7};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(colours[i]);
        // Both lines are one cell long: the right column is included, so 0 to 0 draws one cell,
        // while the bottom row is left out, so 1 to 2 draws row 1.
        draw_horizontal_line(0, 0, 0, colours[i]);
        draw_vertical_line(0, 1, 2, colours[i]);
        draw_box(10, 10, 12, 12, colours[i]);
        EXPECT_EQ(cell_at(0, 0), (Cell{RULE_HORIZONTAL, plain[i]}));
        EXPECT_EQ(cell_at(0, 1), (Cell{RULE_VERTICAL, uint16_t(plain[i] | 0x10)}));
        EXPECT_EQ(cell_at(10, 10), (Cell{CORNER_TOP_LEFT, plain[i]}));
        EXPECT_EQ(cell_at(11, 10), (Cell{RULE_HORIZONTAL, plain[i]}));
        EXPECT_EQ(cell_at(10, 11), (Cell{RULE_VERTICAL, uint16_t(plain[i] | 0x10)}));
    }
}

TEST_F(TextScreenTest, HorizontalLineCoversLeftToRightInclusive) {
    const Planes before = read_planes();
    draw_horizontal_line(3, 2, 6, 2);
    const std::map<int, Cell> expected = {
        {at(3, 2), {RULE_HORIZONTAL, 0x41}}, {at(4, 2), {RULE_HORIZONTAL, 0x41}},
        {at(5, 2), {RULE_HORIZONTAL, 0x41}}, {at(6, 2), {RULE_HORIZONTAL, 0x41}},
    };
    EXPECT_EQ(changes(before, read_planes()), expected);
    // Horizontal pieces need no port access, unlike vertical ones, which write to port 0x68 for
    // each cell.
    EXPECT_TRUE(port_write_log().empty());
}

TEST_F(TextScreenTest, VerticalLineSetsFlipFlopForEachCell) {
    const Planes before = read_planes();
    draw_vertical_line(10, 3, 6, 7);
    // The bottom row is exclusive, so 3 to 6 fills rows 3, 4 and 5. The attribute is colour 7's
    // 0xE1 with 0x10 added.
    const std::map<int, Cell> expected = {
        {at(10, 3), {RULE_VERTICAL, 0xF1}},
        {at(10, 4), {RULE_VERTICAL, 0xF1}},
        {at(10, 5), {RULE_VERTICAL, 0xF1}},
    };
    EXPECT_EQ(changes(before, read_planes()), expected);
    // One write of 0x00 to port 0x68 per cell drawn, three here. Setting it once for the whole
    // line would fail this comparison.
    const std::vector<PortWrite> expected_writes(3, PortWrite{0x68, 0x00});
    EXPECT_EQ(port_write_log(), expected_writes);
}

TEST_F(TextScreenTest, EmptyLinesDrawNothing) {
    const Planes before = read_planes();
    // Equal top and bottom make an empty vertical line, as the bottom is exclusive. The horizontal
    // line needs a right column smaller than the left to be empty, as its right end is included.
    draw_vertical_line(4, 5, 5, 7);
    draw_horizontal_line(3, 0, 2, 7);
    EXPECT_TRUE(changes(before, read_planes()).empty());
    EXPECT_TRUE(port_write_log().empty());
}

TEST_F(TextScreenTest, DrawBox) {
    constexpr uint16_t H = RULE_HORIZONTAL, V = RULE_VERTICAL;
    constexpr uint16_t A = 0xE1, AV = 0xF1;
    struct Case {
        const char* name;
        int left, top, right, bottom;
        std::map<int, Cell> cells;
        // Also the number of port writes expected, one for each side cell. It is twice the rows
        // between the corners: top 1 and bottom 4 give 2 * (4 - 1 - 1) = 4.
        size_t vertical_cells;
    };
    const std::vector<Case> cases = {
        {"2 by 2 has only corners", 0, 0, 1, 1,
         {{at(0, 0), {CORNER_TOP_LEFT, A}}, {at(1, 0), {CORNER_TOP_RIGHT, A}},
          {at(0, 1), {CORNER_BOTTOM_LEFT, A}}, {at(1, 1), {CORNER_BOTTOM_RIGHT, A}}},
         0},
        {"2 columns wide has no horizontal edges", 5, 1, 6, 4,
         {{at(5, 1), {CORNER_TOP_LEFT, A}}, {at(6, 1), {CORNER_TOP_RIGHT, A}},
          {at(5, 2), {V, AV}}, {at(6, 2), {V, AV}}, {at(5, 3), {V, AV}}, {at(6, 3), {V, AV}},
          {at(5, 4), {CORNER_BOTTOM_LEFT, A}}, {at(6, 4), {CORNER_BOTTOM_RIGHT, A}}},
         4},
        {"2 rows high has no vertical edges", 0, 7, 3, 8,
         {{at(0, 7), {CORNER_TOP_LEFT, A}}, {at(1, 7), {H, A}}, {at(2, 7), {H, A}},
          {at(3, 7), {CORNER_TOP_RIGHT, A}}, {at(0, 8), {CORNER_BOTTOM_LEFT, A}},
          {at(1, 8), {H, A}}, {at(2, 8), {H, A}}, {at(3, 8), {CORNER_BOTTOM_RIGHT, A}}},
         0},
        {"3 by 3 leaves the middle", 20, 10, 22, 12,
         {{at(20, 10), {CORNER_TOP_LEFT, A}}, {at(21, 10), {H, A}}, {at(22, 10), {CORNER_TOP_RIGHT, A}},
          {at(20, 11), {V, AV}}, {at(22, 11), {V, AV}},
          {at(20, 12), {CORNER_BOTTOM_LEFT, A}}, {at(21, 12), {H, A}},
          {at(22, 12), {CORNER_BOTTOM_RIGHT, A}}},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Powering on blanks the screen and also empties the port log, so the write count below
        // belongs to this box alone.
        power_on();
        const Planes before = read_planes();
        draw_box(c.left, c.top, c.right, c.bottom, 7);
        EXPECT_EQ(changes(before, read_planes()), c.cells);
        EXPECT_EQ(port_write_log(), std::vector<PortWrite>(c.vertical_cells, PortWrite{0x68, 0x00}));
    }
}

TEST_F(TextScreenTest, SeparatorAcrossBoxReplacesSideCells) {
    draw_box(0, 0, 9, 4, 7);
    // The separator includes both end columns, so it replaces the box's side cells, and their
    // attribute falls back from 0xF1 to 0xE1. Drawn before the box, it would have its ends
    // overwritten by the sides.
    draw_horizontal_line(0, 2, 9, 7);
    EXPECT_EQ(cell_at(0, 2), (Cell{RULE_HORIZONTAL, 0xE1}));
    EXPECT_EQ(cell_at(9, 2), (Cell{RULE_HORIZONTAL, 0xE1}));
    EXPECT_EQ(cell_at(0, 1), (Cell{RULE_VERTICAL, 0xF1}));
    EXPECT_EQ(cell_at(9, 3), (Cell{RULE_VERTICAL, 0xF1}));
}

TEST_F(TextScreenTest, CursorVisibility) {
    set_cursor_visible(0);
    EXPECT_FALSE(console_state().cursor_visible);
    set_cursor_visible(1);
    EXPECT_TRUE(console_state().cursor_visible);
    set_cursor_visible(0);
    // Any value other than 0 shows the cursor, negative ones included. The call before it hides
    // the cursor, so the change is visible.
    set_cursor_visible(-3);
    EXPECT_TRUE(console_state().cursor_visible);
}

TEST_F(TextScreenTest, MoveCursor) {
    struct Case {
        int column, row;
    };
    // Both coordinates count from 0, so {79, 24} is the bottom right corner. Pairs with unequal
    // numbers catch a swap of column and row, and the mix of one and two digits covers both
    // lengths.
    const Case cases[] = {{0, 0}, {79, 24}, {5, 10}, {9, 9}, {10, 0}, {0, 23}};
    for (const Case& c : cases) {
        move_cursor(c.column, c.row);
        EXPECT_EQ(console_state().cursor_column, c.column) << c.column << "," << c.row;
        EXPECT_EQ(console_state().cursor_row, c.row) << c.column << "," << c.row;
    }
}

TEST_F(TextScreenTest, SetTextLines) {
    struct Case {
        int from, lines, expected;
    };
    // 20 and 31 are taken as given; the other requests here, 0, 24 and 30 among them, end up as 25
    // lines.
    const Case cases[] = {
        {25, 20, 20}, {25, 31, 31}, {20, 25, 25}, {31, 0, 25}, {20, 24, 25}, {31, 30, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.lines);
        // Each case first sets a different line count, so the second call has to make a real
        // change and cannot pass on a value that was already there.
        set_text_lines(c.from);
        ASSERT_EQ(console_state().text_lines, c.from);
        set_text_lines(c.lines);
        EXPECT_EQ(console_state().text_lines, c.expected);
        EXPECT_EQ(bios_text_lines(), c.expected);
    }
}

TEST_F(TextScreenTest, BiosTextLinesReadsConsoleWorkArea) {
    // The count is the byte at 0x0112 plus the byte at 0x0111 plus one: 18 + 1 + 1 = 20, and with
    // the second byte at 0 it is 19.
    mem_write_byte(0x0060, 0x0112, 18);
    mem_write_byte(0x0060, 0x0111, 1);
    EXPECT_EQ(bios_text_lines(), 20);
    mem_write_byte(0x0060, 0x0111, 0);
    EXPECT_EQ(bios_text_lines(), 19);
}

TEST_F(TextScreenTest, SelectKanjiMode) {
    // Checked first, so that the mode seen afterwards is known to come from the call.
    ASSERT_FALSE(console_state().kanji_mode);
    select_kanji_mode();
    EXPECT_TRUE(console_state().kanji_mode);
}

TEST_F(TextScreenTest, ClearScreenBlanksAndHomes) {
    // Text in two opposite corners and a cursor away from home give the clear something to undo at
    // both ends of the screen.
    put_text(0, 0, 15, "text");
    put_text(70, 24, 15, "corner");
    move_cursor(40, 12);
    const Planes before = read_planes();
    clear_screen();
    const ConsoleState& console = console_state();
    EXPECT_EQ(console.cursor_column, 0);
    EXPECT_EQ(console.cursor_row, 0);
    for (const auto& [cell, contents] : changes(before, read_planes()))
        EXPECT_EQ(contents.code, uint16_t(' ')) << cell;
    // The loop above would also pass if nothing had changed, so the two places that held text are
    // checked directly.
    EXPECT_EQ(cell_at(0, 0).code, uint16_t(' '));
    EXPECT_EQ(cell_at(79, 24).code, uint16_t(' '));
    EXPECT_EQ(console.bells, 0u);
}

TEST_F(TextScreenTest, BeepRingsOnceAndWritesNothing) {
    // Away from home, so that a beep which moved the cursor or sent it back to 0,0 would be
    // noticed.
    move_cursor(7, 3);
    const Planes before = read_planes();
    beep();
    beep();
    EXPECT_EQ(console_state().bells, 2u);
    EXPECT_TRUE(changes(before, read_planes()).empty());
    EXPECT_EQ(console_state().cursor_column, 7);
    EXPECT_EQ(console_state().cursor_row, 3);
}

TEST_F(TextScreenTest, CursorShapeOnNormalDisplay) {
    struct Case {
        int block;
        uint8_t top_parameter;
        uint8_t top_line;
    };
    const Case cases[] = {{1, 0x00, 0}, {0, 0x08, 8}, {2, 0x00, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        clear_port_write_log();
        set_cursor_shape(c.block);
        const std::vector<PortWrite>& log = port_write_log();
        const uint16_t ports[] = {0x62, 0x60, 0x60, 0x60};
        const uint8_t values[] = {0x4B, 0x8F, c.top_parameter, 0x7B};
        // Four bytes go out, a command to port 0x62 and three parameters to 0x60, each followed by
        // a write to port 0x5F, which makes eight entries. The value sent to 0x5F is not checked.
        // In the last parameter, 0x7B is 15 << 3 with 3 in the low bits, and 15 is the bottom
        // line.
        ASSERT_EQ(log.size(), 8u);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(log[2 * i], (PortWrite{ports[i], values[i]})) << i;
            EXPECT_EQ(log[2 * i + 1].port, 0x5F) << i;
        }
        const CursorForm form = text_cursor_form();
        EXPECT_TRUE(form.shown);
        EXPECT_TRUE(form.blinking);
        EXPECT_EQ(form.top_line, c.top_line);
        EXPECT_EQ(form.bottom_line, 15);
        EXPECT_EQ(capture_screen().cursor_block, c.top_line == 0);
    }
}

TEST_F(TextScreenTest, CursorShapeOnHighResolutionDisplayUsesBios) {
    // select_text_segment is not called again after this power-on, so set_cursor_shape must work
    // out the display kind without help from the test.
    power_on(true);
    for (int block : {1, 0}) {
        SCOPED_TRACE(block);
        // Emptied for each shape, so that the count of one call refers to this shape and not to
        // both.
        clear_crt_bios_call_log();
        set_cursor_shape(block);
        int count = 0;
        const uint8_t* calls = crt_bios_call_log(count);
        ASSERT_EQ(count, 1);
        EXPECT_EQ(calls[0], 0x1E);
        // On this display the BIOS call does the whole job, and none of the port writes seen on
        // the normal display may appear.
        EXPECT_TRUE(port_write_log().empty());
        EXPECT_EQ(text_cursor_form().top_line, block ? 0 : 8);
        EXPECT_EQ(text_cursor_form().bottom_line, 15);
    }
}

TEST_F(TextScreenTest, WaitFramesAdvancesClockByCount) {
    // A count of 0 has to return without waiting for even one retrace.
    for (int count : {0, 1, 3, 10}) {
        const uint64_t start = retrace_count();
        wait_frames(count);
        EXPECT_EQ(retrace_count(), start + uint64_t(count)) << count;
    }
}

}  // namespace
