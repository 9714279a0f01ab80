#include "platform/dos/console.h"

#include "platform/machine.h"
#include "platform/pc98/memory.h"

#include <gtest/gtest.h>

#include <string>

namespace {

uint16_t code_at(int column, int row) {
    return mem_read_word(TEXT_SEGMENT_NORMAL, uint16_t(2 * (row * 80 + column)));
}

uint16_t attr_at(int column, int row) {
    return mem_read_word(TEXT_SEGMENT_NORMAL, uint16_t(TEXT_ATTRIBUTE_PLANE_OFFSET + 2 * (row * 80 + column)));
}

// Function 09h with the terminating '$' added.
void print(const std::string& text) { dos_print_string((text + "$").c_str()); }

void print_bytes(const std::string& bytes) {
    for (char c : bytes)
        dos_character_output(uint8_t(c));
}

int function_key_row_byte() { return mem_read_byte(0x0060, 0x0111); }
int last_scroll_line_byte() { return mem_read_byte(0x0060, 0x0112); }

class ConsoleInterpreterTest : public ::testing::Test {
protected:
    void SetUp() override {
        MachineSettings settings;
        settings.clock = ClockMode::Virtual;
        machine_power_on(settings);
    }
    const ConsoleState& console = console_state();
};

TEST_F(ConsoleInterpreterTest, PowerOnState) {
    EXPECT_EQ(console.text_lines, 25);
    EXPECT_TRUE(console.cursor_visible);
    EXPECT_FALSE(console.kanji_mode);
    EXPECT_EQ(console.cursor_column, 0);
    EXPECT_EQ(console.cursor_row, 0);
    EXPECT_EQ(function_key_row_byte(), 1);
    EXPECT_EQ(last_scroll_line_byte(), 23);
    EXPECT_EQ(code_at(0, 0), ' ');
    EXPECT_EQ(code_at(79, 24), ' ');
}

TEST_F(ConsoleInterpreterTest, CursorVisibility) {
    print("\x1b[>5h");
    EXPECT_FALSE(console.cursor_visible);
    print("\x1b[>5l");
    EXPECT_TRUE(console.cursor_visible);
}

TEST_F(ConsoleInterpreterTest, CursorPosition) {
    struct Case {
        const char* sequence;
        int column, row;
    };
    const Case cases[] = {
        {"\x1b[01;01H", 0, 0},
        {"\x1b[25;80H", 79, 24},
        {"\x1b[10;05H", 4, 9},
        {"\x1b[3;7H", 6, 2},
        {"\x1b[H", 0, 0},
        {"\x1b[;12H", 11, 0},
        {"\x1b[12;40f", 39, 11},
    };
    for (const Case& c : cases) {
        print("\x1b[05;05H");
        print(c.sequence);
        EXPECT_EQ(console.cursor_column, c.column) << c.sequence + 1;
        EXPECT_EQ(console.cursor_row, c.row) << c.sequence + 1;
    }
}

TEST_F(ConsoleInterpreterTest, CursorPositionStaysOnScreen) {
    const char* sequences[] = {"\x1b[99;99H", "\x1b[26;81H", "\x1b[00;00H",
                               "\x1b[99999999999999;99999999999999H"};
    for (const char* sequence : sequences) {
        print(sequence);
        EXPECT_GE(console.cursor_row, 0) << sequence + 1;
        EXPECT_LT(console.cursor_row, 25) << sequence + 1;
        EXPECT_GE(console.cursor_column, 0) << sequence + 1;
        EXPECT_LT(console.cursor_column, 80) << sequence + 1;
    }
}

TEST_F(ConsoleInterpreterTest, TextLines) {
    struct Case {
        const char* sequence;
        int lines;
    };
    const Case cases[] = {
        {"\x1b[>3h", 20}, {"\x1b[>3n", 31}, {"\x1b[>3l", 25}, {"\x1b[>3h", 20}, {"\x1b[>3l", 25},
    };
    for (const Case& c : cases) {
        print(c.sequence);
        EXPECT_EQ(console.text_lines, c.lines) << c.sequence + 1;
        EXPECT_EQ(function_key_row_byte(), 1);
        EXPECT_EQ(last_scroll_line_byte(), c.lines - 2) << c.sequence + 1;
    }
}

TEST_F(ConsoleInterpreterTest, FunctionKeyRowInWorkArea) {
    print("\x1b[>1h");   // function-key row off
    EXPECT_EQ(function_key_row_byte(), 0);
    EXPECT_EQ(last_scroll_line_byte(), 24);
    print("\x1b[>3h");
    EXPECT_EQ(last_scroll_line_byte(), 19);
    print("\x1b[>1l");
    EXPECT_EQ(function_key_row_byte(), 1);
    EXPECT_EQ(last_scroll_line_byte(), 18);
}

TEST_F(ConsoleInterpreterTest, KanjiMode) {
    print("\x1b)0");
    EXPECT_TRUE(console.kanji_mode);
    print("\x1b)3");
    EXPECT_FALSE(console.kanji_mode);
}

TEST_F(ConsoleInterpreterTest, ClearScreenAndHome) {
    print("\x1b[>3n");   // 31 lines
    print("\x1b[31;80HX\x1b[01;01HY\x1b[12;20H");
    ASSERT_EQ(code_at(79, 30), 'X');
    dos_character_output(0x1A);
    EXPECT_EQ(console.cursor_column, 0);
    EXPECT_EQ(console.cursor_row, 0);
    EXPECT_EQ(code_at(0, 0), ' ');
    EXPECT_EQ(code_at(79, 30), ' ');
    EXPECT_EQ(attr_at(79, 30), 0xE1);
}

TEST_F(ConsoleInterpreterTest, BellRingsWithoutWriting) {
    print("\x1b[03;04H");
    dos_character_output(0x07);
    print("\x07\x07");
    EXPECT_EQ(console.bells, 3u);
    EXPECT_EQ(console.cursor_column, 3);
    EXPECT_EQ(console.cursor_row, 2);
    EXPECT_EQ(code_at(3, 2), ' ');
}

TEST_F(ConsoleInterpreterTest, TextGoesToTheCursor) {
    print("\x1b[03;06HAb~");
    EXPECT_EQ(code_at(5, 2), 'A');
    EXPECT_EQ(code_at(6, 2), 'b');
    EXPECT_EQ(code_at(7, 2), '~');
    EXPECT_EQ(attr_at(5, 2), 0xE1);
    EXPECT_EQ(code_at(4, 2), ' ');
    EXPECT_EQ(console.cursor_column, 8);
    EXPECT_EQ(console.cursor_row, 2);
}

TEST_F(ConsoleInterpreterTest, ShiftJisText) {
    print("\x1b[02;11H");
    print_bytes("\x88");   // the trail byte may come in a later call
    print_bytes("\x9F\xB1\x82\xA0");
    EXPECT_EQ(code_at(10, 1), 0x2110);
    EXPECT_EQ(code_at(11, 1), 0xA110);
    EXPECT_EQ(code_at(12, 1), 0x00B1);
    EXPECT_EQ(code_at(13, 1), 0x2204);
    EXPECT_EQ(code_at(14, 1), 0xA204);
    EXPECT_EQ(attr_at(11, 1), 0xE1);
    EXPECT_EQ(console.cursor_column, 15);
}

TEST_F(ConsoleInterpreterTest, LineEnds) {
    print("\x1b[05;10Hab\r\ncd");
    EXPECT_EQ(code_at(9, 4), 'a');
    EXPECT_EQ(code_at(0, 5), 'c');
    EXPECT_EQ(code_at(1, 5), 'd');
    EXPECT_EQ(console.cursor_column, 2);
    EXPECT_EQ(console.cursor_row, 5);
}

TEST_F(ConsoleInterpreterTest, TextWrapsAtColumn80) {
    print("\x1b[01;79Habc");
    EXPECT_EQ(code_at(78, 0), 'a');
    EXPECT_EQ(code_at(79, 0), 'b');
    EXPECT_EQ(code_at(0, 1), 'c');
    EXPECT_EQ(console.cursor_row, 1);
    EXPECT_EQ(console.cursor_column, 1);
}

TEST_F(ConsoleInterpreterTest, LineFeedAtBottomScrolls) {
    struct Case {
        const char* name;
        const char* setup;
        int last_line;   // the last line of the scrolling area
    };
    const Case cases[] = {
        {"function-key row on", "", 23},
        {"function-key row off", "\x1b[>1h", 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MachineSettings settings;
        settings.clock = ClockMode::Virtual;
        machine_power_on(settings);
        print(c.setup);
        print("\x1b[02;01HB");
        print("\x1b[" + std::to_string(c.last_line + 1) + ";01HZ");
        mem_write_word(TEXT_SEGMENT_NORMAL, uint16_t(2 * (24 * 80 + 5)), 'K');   // function-key row
        print("\n");
        EXPECT_EQ(code_at(0, 0), 'B');
        EXPECT_EQ(code_at(0, c.last_line - 1), 'Z');
        EXPECT_EQ(code_at(0, c.last_line), ' ');
        EXPECT_EQ(console.cursor_row, c.last_line);
        if (c.last_line == 23) {
            EXPECT_EQ(code_at(5, 24), 'K');   // below the scrolling area
        }
    }
}

TEST_F(ConsoleInterpreterTest, WrapAtBottomScrolls) {
    print("\x1b[24;80Hxy");
    EXPECT_EQ(code_at(79, 22), 'x');
    EXPECT_EQ(code_at(0, 23), 'y');
    EXPECT_EQ(console.cursor_row, 23);
}

TEST_F(ConsoleInterpreterTest, SequenceSpansCalls) {
    print("\x1b");
    print("[>");
    dos_character_output('5');
    print("h");
    EXPECT_FALSE(console.cursor_visible);
    EXPECT_EQ(code_at(0, 0), ' ');
}

TEST_F(ConsoleInterpreterTest, MalformedSequencesAreHarmless) {
    const std::string sequences[] = {
        "\x1b[>99h",         // unknown mode
        "\x1b[>h",           // no number
        "\x1b[>3x",          // unknown final byte
        "\x1b[>3m",
        "\x1b)X",            // unknown kanji selector
        "\x1bQ",             // unknown escape
        "\x1b[;;;;;;;;;;H",  // too many separators
        "\x1b[" + std::string(200, '1') + "H",   // runaway parameters
        "\x1b[" + std::string(200, ';') + "m",
        std::string("\x1b[\0H", 4),
    };
    for (const std::string& sequence : sequences) {
        SCOPED_TRACE(testing::Message() << "length " << sequence.size() << ": " << sequence.substr(1, 8));
        MachineSettings settings;
        settings.clock = ClockMode::Virtual;
        machine_power_on(settings);
        print("\x1b[>3h\x1b)0");
        print_bytes(sequence);
        EXPECT_GE(console.cursor_row, 0);
        EXPECT_LT(console.cursor_row, console.text_lines);
        EXPECT_GE(console.cursor_column, 0);
        EXPECT_LT(console.cursor_column, 80);
        EXPECT_TRUE(console.cursor_visible);
        EXPECT_TRUE(console.kanji_mode);
        EXPECT_EQ(console.text_lines, 20);
        // The interpreter is back to reading text and sequences.
        print("\x1b[>5h\x1b[10;10HQ");
        EXPECT_FALSE(console.cursor_visible);
        EXPECT_EQ(code_at(9, 9), 'Q');
    }
}

}  // namespace
