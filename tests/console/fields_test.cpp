#include "console/fields.h"

#include "platform/machine.h"
#include "platform/pc98/memory.h"
#include "platform/pc98/retrace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int ROW = 3;
constexpr int COLUMN = 10;

void power_on() {
    MachineSettings settings;
    settings.clock = ClockMode::Virtual;
    machine_power_on(settings);
}

uint16_t code_at(int cell) { return mem_read_word(TEXT_SEGMENT_NORMAL, uint16_t(2 * cell)); }
uint16_t attr_at(int cell) {
    return mem_read_word(TEXT_SEGMENT_NORMAL, uint16_t(TEXT_ATTRIBUTE_PLANE_OFFSET + 2 * cell));
}

// The row's cells from `column` as text; a cell that is not a single-byte code shows as '?'.
std::string row_text(int column, int row, int cells) {
    std::string text;
    for (int i = 0; i < cells; ++i) {
        const uint16_t code = code_at(row * 80 + column + i);
        text += code > 0xFF ? '?' : char(code);
    }
    return text;
}

// '#' in every cell of the row, so that a field's extent shows.
void fill_row(int row) {
    for (int column = 0; column < 80; ++column)
        mem_write_word(TEXT_SEGMENT_NORMAL, uint16_t(2 * (row * 80 + column)), '#');
}

// The field drawn at COLUMN with one cell either side: "#" + what was drawn + "#".
std::string framed(const std::string& drawn) { return "#" + drawn + "#"; }
std::string around_field(int cells) { return row_text(COLUMN - 1, ROW, cells + 2); }

uint16_t packed_date(int year, int month, int day) {
    return uint16_t((year - 1980) << 9 | month << 5 | day);
}
uint16_t packed_time(int hour, int minute, int second) {
    return uint16_t(hour << 11 | minute << 5 | second / 2);
}

// Lets the virtual clock run to `second` seconds after its start.
void run_clock_to(uint64_t second) {
    const uint64_t retraces = (second * 564 + 9) / 10;   // 56.4 retraces a second, rounded up
    while (retrace_count() < retraces)
        advance_to_next_retrace();
}

class FieldsTest : public ::testing::Test {
protected:
    void SetUp() override {
        power_on();
        fill_row(ROW);
    }
};

// The drawing primitive under every field.
TEST_F(FieldsTest, PutFieldDrawsAtMostItsCells) {
    struct Cell {
        uint16_t code, attr;
        bool operator==(const Cell&) const = default;
    };
    struct Case {
        const char* name;
        std::string text;
        int cells;
        std::vector<Cell> drawn;   // from COLUMN on; the cell after them keeps its '#'
    };
    const Case cases[] = {
        {"cut to the cell count", "ABCD", 2, {{'A', 0xE7}, {'B', 0xE7}}},
        {"ends early at the NUL", "AB", 4, {{'A', 0xE7}, {'B', 0xE7}}},
        {"double-byte takes two cells", "\x88\x9FZ", 3, {{0x2110, 0xE7}, {0xA110, 0xE7}, {'Z', 0xE7}}},
        {"half a double-byte character is left out", "A\x88\x9F", 2, {{'A', 0xE7}}},
        {"no cells", "AB", 0, {}},
        {"negative count", "AB", -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill_row(ROW);
        // 39 would underline in put_text; a field maps it unchanged to reverse and blink.
        put_field(COLUMN, ROW, 39, c.text.c_str(), c.cells);
        std::vector<Cell> drawn;
        for (int i = 0; i < int(c.drawn.size()); ++i)
            drawn.push_back({code_at(ROW * 80 + COLUMN + i), attr_at(ROW * 80 + COLUMN + i)});
        EXPECT_EQ(drawn, c.drawn);
        EXPECT_EQ(code_at(ROW * 80 + COLUMN + int(c.drawn.size())), '#');
    }
}

TEST_F(FieldsTest, PutNumber) {
    struct Case {
        uint32_t value;
        int width;
        std::string drawn;
    };
    const Case cases[] = {
        {0, 8, "       0"},
        {1234567, 9, "1,234,567"},
        {1234567, 8, " 1234567"},      // the comma form needs 9 cells
        {123456, 5, "23456"},          // leading digits lost
        {999, 3, "999"},
        {1000, 4, "1000"},             // 1,000 needs 5 cells
        {1000, 5, "1,000"},
        {12, 1, "2"},
        {0, 1, "0"},
        {5, 0, ""},                    // width 0 draws nothing
        {5, -2, ""},
        {999999999, 11, "999,999,999"},
        {1000000000, 11, " 1000000000"},
        {1000000000, 13, "1,000,000,000"},
        {3999999999u, 13, "3,999,999,999"},
        {4000000000u, 13, "4,000,000,000"},
        {4000000000u, 10, "4000000000"},
        {UINT32_MAX, 14, " 4,294,967,295"},
        {UINT32_MAX, 12, "  4294967295"},
        {UINT32_MAX, 4, "7295"},
        {100, 14, "           100"},
        {7, 20, "             7"},         // wider fields are cut to 14 cells
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " width " << c.width);
        fill_row(ROW);
        put_number(c.value, c.width, COLUMN, ROW, 7);
        EXPECT_EQ(around_field(int(c.drawn.size())), framed(c.drawn));
    }
}

std::string with_commas(uint32_t value) {
    std::string digits = std::to_string(value);
    for (int i = int(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(size_t(i), ",");
    return digits;
}

// The conversion must give the right digit in every place, up to the largest value.
TEST_F(FieldsTest, PutNumberConvertsEveryPlace) {
    std::vector<uint32_t> values = {0, 9, 10, 99, 100, 4294967294u, UINT32_MAX};
    for (uint64_t power = 1; power <= 1000000000; power *= 10)
        for (uint64_t digit = 1; digit <= 9; ++digit)
            for (const uint64_t v : {digit * power, digit * power - 1, digit * power + power - 1})
                if (v <= UINT32_MAX)
                    values.push_back(uint32_t(v));
    uint32_t lcg = 12345;
    for (int i = 0; i < 2000; ++i) {
        lcg = lcg * 1664525u + 1013904223u;
        values.push_back(lcg);
    }
    for (const uint32_t value : values) {
        put_number(value, 14, COLUMN, ROW, 7);
        const std::string expected = with_commas(value);
        ASSERT_EQ(row_text(COLUMN, ROW, 14), std::string(14 - expected.size(), ' ') + expected) << value;
    }
}

// Figures past 32 bits and past their fields: what fits is drawn as put_number draws it,
// the rest is scaled by 1,024 with a unit, right-aligned and never wider than the field.
TEST_F(FieldsTest, PutScaledNumber) {
    constexpr uint64_t GIB = 1ull << 30;
    struct Case {
        uint64_t value;
        int width;
        std::string drawn;
    };
    const Case cases[] = {
        {0, 8, "       0"},
        {1234567, 9, "1,234,567"},               // fits: as put_number
        {3000000, 8, " 3000000"},                // plain digits where the commas do not fit
        {99999999, 8, "99999999"},
        {UINT32_MAX, 11, " 4294967295"},
        {UINT32_MAX + 1ull, 11, " 4294967296"},  // past 32 bits, still every digit
        {3 * GIB, 10, "3221225472"},
        {3 * GIB, 9, "   3,072M"},               // 3,145,728K does not fit, 3,072M does
        {3 * GIB, 8, "  3,072M"},
        {100000000, 8, " 97,656K"},              // cut to whole units
        {5 * GIB, 9, "   5,120M"},
        {270000000000ull, 11, "   257,492M"},   // a 270 GB disk in the header
        {5 * GIB * 1024, 8, "  5,120G"},
        {UINT64_MAX, 14, "   16,777,215T"},
        {UINT64_MAX, 3, "15E"},
        {1023, 3, " 0K"},
        {7, 20, "             7"},               // wider fields are cut to 14 cells
        {5, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " width " << c.width);
        fill_row(ROW);
        put_scaled_number(c.value, c.width, COLUMN, ROW, 7);
        EXPECT_EQ(around_field(int(c.drawn.size())), framed(c.drawn));
        char buffer[FIELD_WIDTH_MAX + 1];
        EXPECT_EQ(std::string(format_scaled_number(c.value, c.width, buffer)), c.drawn);
    }
}

TEST_F(FieldsTest, PutSigned) {
    struct Case {
        int16_t value;
        int width;
        std::string drawn;
    };
    const Case cases[] = {
        {-1234, 6, "-1,234"},
        {-1234, 5, "-1234"},
        {-1234, 8, "  -1,234"},
        {-32768, 7, "-32,768"},
        {-32768, 6, "-32768"},
        {-32768, 4, "-768"},      // the number loses its leading digits, the sign stays
        {-5, 4, "  -5"},
        {-1, 2, "-1"},
        {-1, 1, ""},              // no room for sign and digit: nothing drawn
        {0, 3, "  0"},
        {32767, 6, "32,767"},
        {32767, 5, "32767"},
        {9, 1, "9"},
        {-9, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " width " << c.width);
        fill_row(ROW);
        put_signed(c.value, c.width, COLUMN, ROW, 7);
        EXPECT_EQ(around_field(int(c.drawn.size())), framed(c.drawn));
    }
}

TEST_F(FieldsTest, FormatSigned) {
    struct Case {
        int16_t value;
        int width;
        std::string text;
    };
    const Case cases[] = {
        {-1234, 6, " -1234"},
        {-1234, 5, "-1234"},
        {-1234, 4, "1234"},        // no room for the sign
        {-32768, 3, "768"},
        {12345, 3, "345"},
        {0, 3, "  0"},
        {-7, 1, "7"},
        {5, 0, ""},
        {1234, 7, "   1234"},      // never commas
        {32767, 14, "         32767"},
        {-1, 20, "            -1"},   // cut to 14
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " width " << c.width);
        char buffer[32];
        std::memset(buffer, 'X', sizeof buffer);
        EXPECT_EQ(format_signed(c.value, buffer, c.width), buffer);
        EXPECT_EQ(std::string(buffer), c.text);
        EXPECT_EQ(buffer[c.text.size() + 1], 'X');
    }
}

TEST_F(FieldsTest, FieldsMapColourWithoutUnderline) {
    struct Case {
        int colour;
        uint16_t attr;
    };
    const Case cases[] = {{7, 0xE1}, {2, 0x41}, {15, 0xE5}, {16, 0x03}, {39, 0xE7}, {63, 0xE7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        put_number(12, 3, COLUMN, ROW, c.colour);
        put_date(packed_date(1994, 3, 7), COLUMN, ROW + 1, c.colour);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(attr_at(ROW * 80 + COLUMN + i), c.attr);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(attr_at((ROW + 1) * 80 + COLUMN + i), c.attr);
    }
}

TEST_F(FieldsTest, FormatDateAndTime) {
    struct DateCase {
        uint16_t date;
        const char* text;
    };
    const DateCase dates[] = {
        {packed_date(1994, 3, 7), "94-03-07"},
        {packed_date(2001, 12, 31), "01-12-31"},
        {packed_date(1980, 1, 1), "80-01-01"},
        {packed_date(2107, 15, 31), "07-15-31"},   // largest fields
        {0, "80-00-00"},
    };
    for (const DateCase& c : dates) {
        char buffer[DATE_TEXT_SIZE + 1];
        std::memset(buffer, 'X', sizeof buffer);
        EXPECT_STREQ(format_date(c.date, buffer), c.text);
        EXPECT_EQ(buffer[DATE_TEXT_SIZE], 'X');
    }
    struct TimeCase {
        uint16_t time;
        const char* text;
    };
    const TimeCase times[] = {
        {packed_time(9, 5, 30), " 9:05:30"},
        {packed_time(0, 0, 0), " 0:00:00"},
        {packed_time(10, 0, 2), "10:00:02"},
        {packed_time(23, 59, 58), "23:59:58"},
        {packed_time(12, 7, 59), "12:07:58"},   // two-second steps
        {0xFFFF, "31:63:62"},
    };
    for (const TimeCase& c : times) {
        char buffer[TIME_TEXT_SIZE + 1];
        std::memset(buffer, 'X', sizeof buffer);
        EXPECT_STREQ(format_time(c.time, buffer), c.text);
        EXPECT_EQ(buffer[TIME_TEXT_SIZE], 'X');
    }
}

TEST_F(FieldsTest, PutDateDrawsEightCells) {
    put_date(packed_date(1994, 3, 7), COLUMN, ROW, 7);
    EXPECT_EQ(around_field(8), framed("94-03-07"));
}

TEST_F(FieldsTest, PutTimeDrawsItsCellCount) {
    struct Case {
        int cells;
        std::string drawn;
    };
    const Case cases[] = {
        {8, " 9:05:30"}, {5, " 9:05"}, {1, " "}, {0, ""}, {-1, ""}, {12, " 9:05:30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cells);
        fill_row(ROW);
        put_time(packed_time(9, 5, 30), c.cells, COLUMN, ROW, 7);
        EXPECT_EQ(around_field(int(c.drawn.size())), framed(c.drawn));
    }
}

TEST_F(FieldsTest, ClockDrawsOnlyWhenTheTimeChanges) {
    // Whatever an earlier drawing left remembered, 00:00:01 and then 00:00:02 are new.
    run_clock_to(1);
    put_clock(0, ROW, 40, ROW, 15);
    run_clock_to(2);
    fill_row(ROW);
    put_clock(0, ROW, 40, ROW, 15);
    EXPECT_EQ(row_text(0, ROW, 11), " 00-01-01 #");
    EXPECT_EQ(row_text(39, ROW, 12), "#  0:00:02 #");
    EXPECT_EQ(attr_at(ROW * 80 + 40), 0xE5);

    // Same second, later within it: nothing is drawn.
    fill_row(ROW);
    for (int i = 0; i < 20; ++i)
        advance_to_next_retrace();
    put_clock(0, ROW, 40, ROW, 15);
    EXPECT_EQ(row_text(0, ROW, 80), std::string(80, '#'));

    run_clock_to(3 * 60 + 5);
    put_clock(0, ROW, 40, ROW, 15);
    EXPECT_EQ(row_text(40, ROW, 10), "  0:03:05 ");
    EXPECT_EQ(row_text(0, ROW, 10), " 00-01-01 ");
}

TEST(FieldsHelpersTest, UpcaseAscii) {
    struct Case {
        std::string text, upper;
    };
    const Case cases[] = {
        {"readme.txt", "README.TXT"},
        {"azAZ09{|}`@[", "AZAZ09{|}`@["},
        {"a\x88\x9F" "b", "A\x88\x9F" "B"},
        {"\x88" "ab", "\x88" "aB"},          // 'a' is the second byte of a double-byte character
        {"\xE0" "a\xEF" "z", "\xE0" "a\xEF" "z"},
        {"\xB1" "a\xF0" "b", "\xB1" "A\xF0" "B"},   // katakana and 0xF0 are single bytes
        {"x\x88", "X\x88"},                  // lone lead byte before the NUL
        {"", ""},
    };
    for (const Case& c : cases) {
        char buffer[32] = {};
        std::memcpy(buffer, c.text.c_str(), c.text.size() + 1);
        buffer[c.text.size() + 1] = 'q';
        upcase_ascii(buffer);
        EXPECT_EQ(std::string(buffer), c.upper) << c.text;
        EXPECT_EQ(buffer[c.text.size() + 1], 'q');
    }
}

TEST(FieldsHelpersTest, WildcardMatch) {
    struct Case {
        const char* pattern;
        const char* name;
        int match;
    };
    const Case cases[] = {
        {"*", "ANYTHING", 1}, {"*", "", 1},       {"?AB", "XAB", 1}, {"A*", "A", 1},
        {"?AB", "AB", 0},     {"AB?", "AB", 0},   {"AB", "ABC", 0},  {"ABC", "AB", 0},
        {"AB", "AB", 1},      {"", "", 1},        {"", "A", 0},      {"a", "A", 0},
        {"A?C", "ABC", 1},    {"A*X", "AB", 1},   {"???", "DOC", 1}, {"???", "DO", 0},
        {"D*", "EXE", 0},     {"?:", "C:", 1},    {"?:", "C:X", 0},  {"*.TXT", "X", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wildcard_match(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
}

TEST(FieldsHelpersTest, NumberExtension) {
    struct Case {
        const char* path;
        int n;
        size_t size;
        const char* result;
    };
    const Case cases[] = {
        {"REPORT.TXT", 12, 80, "REPORT.012"},
        {"DIR\\PART", 1, 80, "DIR\\PART.001"},
        {"A.B\\FILE", 3, 80, "A.B\\FILE.003"},    // the dot lies before the last backslash
        {"X.TAR.GZ", 99, 80, "X.TAR.099"},        // the last dot
        {"NAME.", 0, 80, "NAME.000"},
        {"C:\\SUB.DIR\\F.LONGEXT", 5, 80, "C:\\SUB.DIR\\F.005"},
        {"A.B\x95\x5C", 7, 80, "A.007"},         // 0x5C second byte is no backslash
        {"DIR.X\\\x95\x5C", 7, 80, "DIR.X\\\x95\x5C.007"},
        {"F", 123, 80, "F.023"},                  // n cut to its last two digits
        {"ABCDEF", 1, 8, "ABCDEF."},              // cut to the buffer
        {"ABCDEF", 1, 11, "ABCDEF.001"},          // exactly fits
        {"AB.TXT", 4, 6, "AB.00"},
        {"", 2, 80, ".002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        char buffer[96];
        std::memset(buffer, 'q', sizeof buffer);
        std::memcpy(buffer, c.path, std::strlen(c.path) + 1);
        char before[sizeof buffer];
        std::memcpy(before, buffer, sizeof buffer);
        number_extension(buffer, c.n, c.size);
        EXPECT_STREQ(buffer, c.result);
        EXPECT_EQ(std::memcmp(buffer + c.size, before + c.size, sizeof buffer - c.size), 0);
    }
}

TEST(FieldsHelpersTest, PeekWord) {
    power_on();
    mem_write_word(0x1234, 0x002C, 0xBEEF);
    mem_write_word(0x1234, 0x0FFF, 0x5AA5);   // odd address
    EXPECT_EQ(peek_word(0x1234, 0x002C), 0xBEEF);
    EXPECT_EQ(peek_word(0x1235, 0x001C), 0xBEEF);   // same linear address
    EXPECT_EQ(peek_word(0x1234, 0x0FFF), 0x5AA5);
}

}  // namespace
