// Command lines composed from the file table and run through stand-in programs, and the
// helpers of the program rows.
#include "launch/tool_command.h"

#include "browser/cursor_marks.h"
#include "browser/file_table.h"
#include "browser/list_screen.h"
#include "config/config_block.h"
#include "console/drive_table.h"
#include "console/text_screen.h"
#include "core/main_loop.h"
#include "platform/dos/console.h"
#include "platform/pc98/keyboard.h"
#include "platform/screen.h"
#include "support/stand_in_programs.h"
#include "support/list_setup.h"
#include "support/temp_drive.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class ToolCommand : public ::testing::Test {
protected:
    void SetUp() override {
        drive.write_file("memo.txt", "memo");
        drive.write_file("readme", "readme");
        drive.write_file("picture.mag", "picture");
        drive_count = int16_t(build_drive_table(drive_table));
        entry_count = 0;
        build_drive_rows(0);
        std::strcpy(current_drive, "A:");
        std::strcpy(current_dir, "\\");
        mask_type = 0;
        read_directory();
        cursor_index = int16_t(row_of("MEMO", "TXT"));
        marked_count = 0;
        config.debug_flag = 0;
        line_count = 25;
        compute_rows();
        programs.add_recorder("edit");
    }
    void TearDown() override { marked_count = 0; }

    int row_of(const char* name, const char* ext) {
        const int row = ::row_of(name, ext);
        if (row < 0) {
            ADD_FAILURE() << name << "." << ext << " not in the table";
        }
        return row < 0 ? 0 : row;
    }

    TempDrive drive;
    StandInPrograms programs;
};

TEST_F(ToolCommand, ComposesTheLineAndRunsIt) {
    const int memo = row_of("MEMO", "TXT");
    const int readme = row_of("README", "");
    file_table[FILE_TABLE_SPARE_ROW] = file_table[row_of("PICTURE", "MAG")];
    struct Case {
        const char* head_a;
        const char* head_b;
        int file;
        const char* tail_a;
        const char* tail_b;
        int cursor;   // -1: on the file's row
        int marked;
        std::string line;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"", "", memo, "", "", -1, 0, "edit  MEMO.TXT", {"memo.txt"}},
        {"", "", readme, "", "", -1, 0, "edit  README", {"readme"}},
        {"", "", NO_FILE, "", "", -1, 0, "edit  ", {}},
        {"", "", memo, "", "", 0, 0, "edit  A:", {drive.root()}},
        {"", "", memo, "", "", 0, 1, "edit  MEMO.TXT", {"memo.txt"}},
        {"", "", FILE_TABLE_SPARE_ROW, "", "", 0, 0, "edit  PICTURE.MAG", {"picture.mag"}},
        {"-a ", "-b", memo, " -c", " X", -1, 0, "edit -a -b MEMO.TXT -c X", {"-a", "-b", "memo.txt", "-c", "X"}},
        {"\"two words\"", "", readme, "", "", -1, 0, "edit \"two words\" README", {"two words", "readme"}},
    };
    for (const Case& c : cases) {
        cursor_index = int16_t(c.cursor < 0 ? (c.file == NO_FILE ? memo : c.file) : c.cursor);
        marked_count = int16_t(c.marked);
        run_tool_command("edit", c.head_a, c.head_b, c.file, c.tail_a, c.tail_b);
        EXPECT_STREQ(command_line, c.line.c_str());
        EXPECT_EQ(programs.arguments("edit"), c.arguments) << c.line;
    }
    EXPECT_EQ(programs.child_log(), "");
}

TEST_F(ToolCommand, LinesLongerThanTheCommandTailAreRefused) {
    const int memo = row_of("MEMO", "TXT");
    // "edit " + head + " MEMO.TXT": 14 characters besides the head.
    struct Case {
        size_t head;
        bool runs;
    };
    const Case cases[] = {{111, true}, {112, false}, {300, false}};
    for (const Case& c : cases) {
        std::remove((programs.directory() + "/edit.args").c_str());
        const std::string head(c.head, 'x');
        const unsigned long bells = console_state().bells;
        run_tool_command("edit", head.c_str(), "", memo, "", "");
        EXPECT_EQ(programs.ran("edit"), c.runs) << c.head;
        EXPECT_EQ(console_state().bells - bells, c.runs ? 0u : 2u) << c.head;
        EXPECT_EQ(std::strlen(command_line), c.runs ? 14 + c.head : 0u) << c.head;
    }
}

TEST_F(ToolCommand, DebugFlagShowsTheDosLineAndRunsAfterAnyKey) {
    config.debug_flag = 1;
    typeahead_push(0x1B);
    run_tool_command("edit", "", "", cursor_index, "", "");
    EXPECT_EQ(row_text(capture_screen(), message_row), "command is edit  MEMO.TXT");
    EXPECT_EQ(programs.arguments("edit"), std::vector<std::string>{"memo.txt"});
    EXPECT_EQ(typeahead_count(), 0u);

    // The longest line is cut at the screen's edge.
    const std::string head(111, 'y');
    typeahead_push('x');
    run_tool_command("edit", head.c_str(), "", cursor_index, "", "");
    const ScreenSnapshot screen = capture_screen();
    EXPECT_EQ(row_text(screen, message_row), "command is edit " + std::string(64, 'y'));
    EXPECT_EQ(row_text(screen, message_row + 1), "");
    EXPECT_TRUE(programs.ran("edit"));
    config.debug_flag = 0;
}

TEST_F(ToolCommand, PrepareRowRunTakesTheFileArgument) {
    const int picture = row_of("PICTURE", "MAG");
    const int readme = row_of("README", "");
    struct Case {
        RowFlags flags;
        int row;
        const char* argument;
    };
    const Case cases[] = {
        {ROW_FILE_ARG | ROW_STRIP_EXT, picture, "PICTURE"},
        {ROW_FILE_ARG | ROW_STRIP_EXT, readme, "README"},
        {ROW_FILE_ARG, picture, "PICTURE.MAG"},
        {ROW_STRIP_EXT, picture, ""},
        {0, readme, ""},
    };
    for (const Case& c : cases) {
        std::strcpy(file_argument, "stale");
        restore_request = 0;
        prepare_row_run(c.flags, c.row);
        EXPECT_STREQ(file_argument, c.argument) << int(c.flags);
        EXPECT_STREQ(restore_name, file_table[c.row].name);
        EXPECT_STREQ(restore_ext, file_table[c.row].ext);
        EXPECT_EQ(restore_request, 1);
        finish_row_run(c.flags);
    }
}

TEST_F(ToolCommand, FinishRowRunChoosesTheRepaint) {
    struct Case {
        RowFlags flags;
        int marked;
        int16_t level;
    };
    const Case cases[] = {
        {0, 0, REFRESH_LAYOUT},
        {ROW_PAUSE | ROW_FILE_ARG, 0, REFRESH_LAYOUT},
        {ROW_RELOAD, 0, REFRESH_MARKS},
        {0, 2, REFRESH_MARKS},
    };
    for (const Case& c : cases) {
        marked_count = int16_t(c.marked);
        refresh_level = REFRESH_NONE;
        restore_name[0] = 0;
        finish_row_run(c.flags);
        EXPECT_EQ(refresh_level, c.level) << int(c.flags) << " marked " << c.marked;
        EXPECT_STREQ(restore_name, c.level == REFRESH_MARKS ? "MEMO" : "");
    }
}

TEST_F(ToolCommand, RowAllowedByDisplayKind) {
    struct Case {
        bool high;
        RowFlags flags;
        bool allowed;
    };
    const Case cases[] = {
        {false, 0, true},
        {true, ROW_ANY_DISPLAY, true},
        {true, ROW_FILE_ARG | ROW_RELOAD, false},
    };
    for (const Case& c : cases) {
        high_resolution = c.high;
        const unsigned long bells = console_state().bells;
        EXPECT_EQ(row_allowed(c.flags), c.allowed);
        EXPECT_EQ(console_state().bells - bells, c.allowed ? 0u : 2u);
    }
    high_resolution = false;
}

TEST_F(ToolCommand, ExecutableExtensionsCompareWhole) {
    struct Case {
        const char* ext;
        bool com_or_exe;
        bool executable;
    };
    const Case cases[] = {
        {"COM", true, true}, {"EXE", true, true}, {"BAT", false, true},
        {"CO", false, false}, {"", false, false}, {"TXT", false, false},
    };
    const int row = row_of("MEMO", "TXT");
    for (const Case& c : cases) {
        std::strcpy(file_table[row].ext, c.ext);
        EXPECT_EQ(is_com_or_exe(row), c.com_or_exe) << c.ext;
        EXPECT_EQ(has_executable_extension(row), c.executable) << c.ext;
    }
    config.executable_ext_count = 2;
    std::strcpy(file_table[row].ext, "BAT");
    EXPECT_FALSE(has_executable_extension(row));
    config.executable_ext_count = 3;
}

}  // namespace
