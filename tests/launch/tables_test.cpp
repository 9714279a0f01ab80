// The viewer, player, extension-command and key-command rows over a real temporary drive,
// with stand-in programs that record what they were given.
#include "launch/tables.h"

#include "browser/cursor_marks.h"
#include "browser/file_table.h"
#include "browser/list_screen.h"
#include "browser/sorting.h"
#include "config/config_block.h"
#include "console/drive_table.h"
#include "console/keyboard.h"
#include "console/text_screen.h"
#include "core/main_loop.h"
#include "dialogs/line_input.h"
#include "dialogs/messages.h"
#include "launch/tool_command.h"
#include "platform/dos/console.h"
#include "platform/dos/files.h"
#include "platform/drives/drive_map.h"
#include "platform/screen.h"
#include "support/key_feeder.h"
#include "support/stand_in_programs.h"
#include "support/list_setup.h"
#include "support/temp_drive.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

bool screen_shows(const ScreenSnapshot& screen, const std::string& text) {
    for (int row = 0; row < 25; ++row)
        if (row_text(screen, row).find(text) != std::string::npos)
            return true;
    return false;
}

class Tables : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"pic.mag", "x.jpg", "pic.cnd", "tune.mdx", "song.sng", "memo.up", "memo.txt",
                                 "readme", "a.gif", "b.gif", "c.gif"})
            drive.write_file(name, "x");
        build_program_key_set();
        load_key_set(program_key_set);
        drive_count = int16_t(build_drive_table(drive_table));
        entry_count = 0;
        build_drive_rows(0);
        dos_select_drive(0);
        dos_change_directory("A:\\");
        read_current_directory();
        mask_type = 0;
        sort_order = SORT_NONE;
        read_directory();
        clear_marks();
        config.debug_flag = 0;
        config.detail_view = 1;
        line_count = 25;
        compute_rows();
        compute_layout();
        last_error = ERR_NONE;
        refresh_level = REFRESH_NONE;
        show_position = 0;
        play_position = 0;
        high_resolution = false;
        set_frontend(&feeder);
        for (const char* program : {"MAGLA", "JPGV", "RSTGRF", "VIEW", "MXDRV", "MXP", "MIMPIV3", "GIF98", "edit", "LS"})
            add_logger(program);
    }
    void TearDown() override {
        set_frontend(nullptr);
    }

    // A program that writes its name and arguments as one line to the common log, and each
    // argument on a line of its own to its record.
    void add_logger(const std::string& name) {
        programs.add(name, "printf '%s' '" + name + "' >> '" + log_path() + "'\n"
                           "for a in \"$@\"; do printf ' %s' \"$a\" >> '" + log_path() + "'; done\n"
                           "printf '\\n' >> '" + log_path() + "'\n"
                           "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + programs.directory() + "/" + name + ".args'");
    }
    std::string log_path() const { return programs.directory() + "/order.log"; }
    Lines run_log() const {
        std::ifstream in(log_path());
        Lines lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    void clear_log() { std::remove(log_path().c_str()); }

    int row_of(const char* name, const char* ext) {
        const int row = ::row_of(name, ext);
        if (row < 0) {
            ADD_FAILURE() << name << "." << ext << " not in the table";
        }
        return row < 0 ? 0 : row;
    }
    void mark(const char* name, const char* ext) {
        cursor_index = int16_t(row_of(name, ext));
        toggle_mark();
    }
    void set_key_row(int row, const char* command, RowFlags flags) {
        std::memset(config.key_commands[row].command, 0, sizeof config.key_commands[row].command);
        std::strcpy(config.key_commands[row].command, command);
        config.key_commands[row].flags = flags;
    }
    unsigned long bells_since(unsigned long before) const { return console_state().bells - before; }

    TempDrive drive;
    StandInPrograms programs;
    KeyFeeder feeder;
};

// ---- finding a row ----

TEST_F(Tables, TheFirstUsedRowWithTheExtensionIsFound) {
    using Finder = int (*)(const char*);
    struct Case {
        Finder find;
        const char* ext;
        int row;
    };
    const Case defaults[] = {
        {find_viewer_row, "NAP", 0},   {find_viewer_row, "MAG", 31}, {find_viewer_row, "B1", 7},
        {find_viewer_row, "MSL", 43},  {find_viewer_row, "mag", -1}, {find_viewer_row, "MA", -1},
        {find_viewer_row, "", -1},     {find_viewer_row, "MDX", -1}, {find_player_row, "MDT", 0},
        {find_player_row, "RCP", 10},  {find_player_row, "MDX", 12}, {find_player_row, "MLX", 19},
        {find_player_row, "MAG", -1},  {find_ext_command_row, "UP", 0}, {find_ext_command_row, "U", -1},
        {find_ext_command_row, "MAG", -1},
    };
    for (const Case& c : defaults)
        EXPECT_EQ(c.find(c.ext), c.row) << c.ext;

    // A later row with the same extension is never reached; one past the used rows is not
    // looked at until the count takes it in.
    std::strcpy(config.viewers[5].ext, "MAG");
    std::strcpy(config.viewers[40].ext, "ZZZ");
    std::strcpy(config.viewers[44].ext, "ZZZ");
    std::strcpy(config.players[20].ext, "ZZZ");
    std::strcpy(config.ext_commands[1].ext, "ZZZ");
    const Case changed[] = {
        {find_viewer_row, "MAG", 5},  {find_viewer_row, "ST4", -1}, {find_viewer_row, "ZZZ", 40},
        {find_player_row, "ZZZ", -1}, {find_ext_command_row, "ZZZ", -1},
    };
    for (const Case& c : changed)
        EXPECT_EQ(c.find(c.ext), c.row) << c.ext;
    config.player_count = 21;
    config.ext_command_count = 2;
    EXPECT_EQ(find_player_row("ZZZ"), 20);
    EXPECT_EQ(find_ext_command_row("ZZZ"), 1);
    config.viewer_count = 0;
    EXPECT_EQ(find_viewer_row("NAP"), -1) << "no used rows";
    config.player_count = 100;
    EXPECT_EQ(find_player_row("ZZZ"), 20) << "a count past the table is held to it";
}

// ---- what each row passes ----

TEST_F(Tables, ViewerRowsPassOptionsAndTheFileAsTheirFlagsSay) {
    std::strcpy(config.viewers[6].ext, "UP");
    std::strcpy(config.viewers[6].program, "VIEW");
    std::strcpy(config.viewers[6].option, "-a");
    std::strcpy(config.viewers[6].option2, "-b");
    config.viewers[6].flags = 0;   // no file name
    struct Case {
        const char* name;
        const char* ext;
        const char* program;
        std::string line;
        Lines arguments;
        bool pauses;
    };
    const Case cases[] = {
        {"PIC", "MAG", "MAGLA", "MAGLA  -k PIC.MAG ", {"-k", "pic.mag"}, false},   // 06h
        {"X", "JPG", "JPGV", "JPGV  X.JPG 1 4", {"x.jpg", "1", "4"}, false},       // 04h, option2
        {"PIC", "CND", "RSTGRF", "RSTGRF  PIC ", {"PIC"}, true},                   // 0Dh
        {"MEMO", "UP", "VIEW", "VIEW -a  -b", {"-a", "-b"}, false},                // 00h
    };
    for (const Case& c : cases) {
        if (c.pauses)
            feeder.keys.push_back(RETURN);
        const unsigned long bells = console_state().bells;
        show_picture(row_of(c.name, c.ext));
        EXPECT_STREQ(command_line, c.line.c_str());
        EXPECT_EQ(programs.arguments(c.program), c.arguments) << c.line;
        EXPECT_TRUE(feeder.keys.empty()) << c.line << ": the pause after takes one key";
        EXPECT_EQ(bells_since(bells), c.pauses ? 1u : 0u) << c.line;
        EXPECT_EQ(refresh_level, REFRESH_LAYOUT) << c.line;
        EXPECT_STREQ(restore_name, c.name);
    }
    EXPECT_EQ(programs.child_log(), "");
}

TEST_F(Tables, PlayerRowsRunDriverPlayerAndRelease) {
    struct Case {
        const char* name;
        const char* ext;
        Lines runs;
        std::string last_line;
    };
    const Case cases[] = {
        {"TUNE", "MDX", {"MXDRV", "MXP TUNE", "MXDRV -R"}, "MXDRV -R  "},   // 0Ch: no extension
        {"SONG", "SNG", {"MIMPIV3 /E song.sng"}, "MIMPIV3 /E  SONG.SNG"},  // 04h: no driver
    };
    for (const Case& c : cases) {
        clear_log();
        play_music(row_of(c.name, c.ext));
        EXPECT_EQ(run_log(), c.runs) << c.name;
        EXPECT_STREQ(command_line, c.last_line.c_str());
    }
    clear_log();
    const unsigned long bells = console_state().bells;
    play_music(row_of("PIC", "MAG"));
    EXPECT_EQ(bells_since(bells), 2u) << "no player row: a double beep";
    EXPECT_EQ(run_log(), Lines{});
}

TEST_F(Tables, ExtensionCommandRowGetsTheCursorFile) {
    cursor_index = int16_t(row_of("MEMO", "UP"));
    run_ext_command(find_ext_command_row("UP"));
    EXPECT_STREQ(command_line, "edit MEMO.UP ");
    EXPECT_EQ(programs.arguments("edit"), Lines{"memo.up"});
    EXPECT_EQ(refresh_level, REFRESH_MARKS) << "flags 74h re-read the directory";
}

TEST_F(Tables, KeyCommandLinesFollowTheFlags) {
    struct Case {
        const char* command;
        RowFlags flags;
        const char* name;
        const char* ext;
        const char* built;
        Lines arguments;
    };
    const Case cases[] = {
        {"LS", 0x00, "MEMO", "TXT", "LS", {}},
        {"LS", 0x04, "MEMO", "TXT", "LS MEMO.TXT", {"memo.txt"}},
        {"LS", 0x0C, "MEMO", "TXT", "LS MEMO", {"MEMO"}},
        {"LS", 0x0C, "README", "", "LS README", {"readme"}},
        {"LS", 0x08, "MEMO", "TXT", "LS", {}},
        {"LS -l", 0x05, "MEMO", "TXT", "LS -l MEMO.TXT", {"-l", "memo.txt"}},
    };
    for (const Case& c : cases) {
        set_key_row(14, c.command, c.flags);
        cursor_index = int16_t(row_of(c.name, c.ext));
        EXPECT_EQ(build_key_command(14), 0);
        EXPECT_STREQ(input_buffer, c.built);
        if (c.flags & ROW_PAUSE)
            feeder.keys.push_back(RETURN);
        run_key_command(14);
        EXPECT_EQ(command_line, " " + std::string(c.built) + " ");
        EXPECT_EQ(programs.arguments("LS"), c.arguments) << c.built;
        EXPECT_TRUE(feeder.keys.empty()) << c.built;
        EXPECT_STREQ(restore_name, c.name) << "the cursor comes back to the file";
    }
}

TEST_F(Tables, EditFirstAsksWithTheCursorAfterTheCommand) {
    set_key_row(10, "LS", ROW_EDIT_FIRST | ROW_FILE_ARG);
    cursor_index = int16_t(row_of("MEMO", "TXT"));
    feeder.keys = {key_of('-'), key_of('x'), RETURN};
    run_key_command(10);
    ASSERT_EQ(feeder.seen.size(), 3u);
    EXPECT_EQ(row_text(feeder.seen[0], message_row), "  [Graph Execute] LS  MEMO.TXT");
    EXPECT_EQ(feeder.seen[0].cursor_column, 2 + 16 + 3) << "right after the first blank";
    EXPECT_EQ(feeder.seen[0].cursor_row, message_row);
    EXPECT_STREQ(command_line, " LS -x MEMO.TXT ");
    EXPECT_EQ(programs.arguments("LS"), (Lines{"-x", "memo.txt"}));

    // Without ROW_FILE_ARG only the blank follows; ESC leaves without running anything.
    std::remove((programs.directory() + "/LS.args").c_str());
    set_key_row(10, "LS", ROW_EDIT_FIRST);
    feeder.keys = {ESC, RETURN};
    feeder.seen.clear();
    const unsigned long bells = console_state().bells;
    run_key_command(10);
    ASSERT_EQ(feeder.seen.size(), 2u);
    EXPECT_EQ(row_text(feeder.seen[0], message_row), "  [Graph Execute] LS");
    EXPECT_EQ(feeder.seen[0].cursor_column, 2 + 16 + 3);
    EXPECT_TRUE(screen_shows(feeder.seen[1], "User Break"));
    EXPECT_FALSE(programs.ran("LS"));
    EXPECT_GE(bells_since(bells), 1u);
    EXPECT_EQ(last_error, ERR_NONE) << "the box has shown it";
}

TEST_F(Tables, DriveRowsChangeTheDrive) {
    for (const char* sub : {"b", "c", "d"})
        drive.make_directory(sub);
    std::string error;
    ASSERT_TRUE(build_drive_map({"A=" + drive.root(), "B=" + drive.host("b"), "C=" + drive.host("c"),
                                 "D=" + drive.host("d")},
                                nullptr, nullptr, error))
        << error;
    drive_count = int16_t(build_drive_table(drive_table));
    build_drive_rows(0);
    set_key_row(11, "b:", 0);
    struct Case {
        int row;
        int marked;
        const char* drive_after;
        unsigned long bells;
    };
    const Case cases[] = {
        {12, 0, "C:", 0},   // empty letter row: its own letter
        {3, 0, "D:", 0},    // "D:" on f4
        {0, 0, "A:", 0},
        {11, 0, "B:", 0},   // lower case
        {25, 0, "A:", 2},   // P: is not there: the error box
        {12, 1, "A:", 2},   // marked files refuse the key
    };
    for (const Case& c : cases) {
        dos_select_drive(0);
        read_current_directory();
        marked_count = int16_t(c.marked);
        refresh_level = REFRESH_NONE;
        const bool fails = c.row == 25;
        if (fails)
            feeder.keys.push_back(RETURN);
        feeder.seen.clear();
        const unsigned long bells = console_state().bells;
        run_key_command(c.row);
        EXPECT_STREQ(current_drive, c.drive_after) << c.row;
        EXPECT_EQ(dos_get_current_drive(), c.drive_after[0] - 'A') << c.row;
        EXPECT_EQ(refresh_level, c.marked ? REFRESH_NONE : REFRESH_CURSOR_HOME) << c.row;
        EXPECT_EQ(bells_since(bells), c.bells) << c.row;
        if (fails) {
            ASSERT_EQ(feeder.seen.size(), 1u);
            EXPECT_TRUE(screen_shows(feeder.seen[0], "No Media or Media Err"));
        }
        EXPECT_EQ(run_log(), Lines{}) << "a drive row runs nothing";
    }
    marked_count = 0;
}

// ---- the show and the play list of marked files ----

struct MarkedRun {
    void (*run)();
    int32_t* position;
    const char* ext;
    const char* program;
};
const MarkedRun MARKED_RUNS[] = {
    {show_pictures, &show_position, "GIF", "GIF98"},
    {play_marked, &play_position, "SNG", "MIMPIV3 /E"},
};

TEST_F(Tables, MarkedFilesRunInMarkOrder) {
    for (const MarkedRun& m : MARKED_RUNS) {
        std::strcpy(config.players[4].ext, "GIF");   // SNG's player takes the pictures too
        const std::string p = m.program;
        struct Case {
            std::vector<const char*> marks;   // marked in this order
            int16_t start;                    // show_position before
            Lines runs;
        };
        const Case cases[] = {
            {{"C", "A", "B"}, 0, {p + " c.gif", p + " a.gif", p + " b.gif"}},
            {{"C", "A", "B", "A"}, 0, {p + " c.gif", p + " b.gif"}},   // a gap in the numbers
            {{}, 0, {p + " b.gif"}},                                    // the cursor file
            {{"C", "A", "B"}, 1, {p + " a.gif", p + " b.gif"}},         // resumed after the first
        };
        for (const Case& c : cases) {
            clear_marks();
            for (const char* name : c.marks)
                mark(name, "GIF");
            cursor_index = int16_t(row_of("B", "GIF"));
            clear_log();
            *m.position = c.start;
            m.run();
            EXPECT_EQ(run_log(), c.runs) << m.program << " " << c.marks.size();
            EXPECT_EQ(*m.position, 0);
        }
    }
}

TEST_F(Tables, RefreshGoesOnWithAShowUnderWay) {
    for (const MarkedRun& m : MARKED_RUNS) {
        std::strcpy(config.players[4].ext, "GIF");
        clear_marks();
        for (const char* name : {"C", "A", "B"})
            mark(name, "GIF");
        clear_log();
        *m.position = 2;
        refresh_level = REFRESH_LAYOUT;
        refresh_screen();
        EXPECT_EQ(run_log(), Lines{std::string(m.program) + " b.gif"}) << m.program;
        EXPECT_EQ(*m.position, 0);
        clear_log();
        refresh_level = REFRESH_LAYOUT;
        refresh_screen();
        EXPECT_EQ(run_log(), Lines{}) << "nothing under way";
    }
}

TEST_F(Tables, MarksKeepTheirPlacesThroughASortDuringAShow) {
    // The files in reverse name order, so that the sort moves them.
    std::vector<FileEntry> files(entry_count - drive_count);
    for (size_t i = 0; i < files.size(); ++i)
        files[i] = file_table[drive_count + int(i)];
    std::sort(files.begin(), files.end(), [](const FileEntry& a, const FileEntry& b) {
        const int by_name = std::strcmp(a.name, b.name);
        return by_name > 0 || (by_name == 0 && std::strcmp(a.ext, b.ext) > 0);
    });
    for (size_t i = 0; i < files.size(); ++i)
        file_table[drive_count + int(i)] = files[i];
    for (const char* name : {"C", "A", "B"})
        mark(name, "GIF");
    std::vector<int32_t> marks_by_place;
    std::vector<std::string> names_by_place;
    for (int row = 0; row < entry_count; ++row) {
        marks_by_place.push_back(file_table[row].mark);
        names_by_place.push_back(std::string(file_table[row].name) + "." + file_table[row].ext);
    }
    std::vector<FileEntry> saved(entry_count);
    for (int row = 0; row < entry_count; ++row)
        saved[size_t(row)] = file_table[row];

    sort_order = SORT_BY_NAME;
    show_position = 1;
    sort_table(SORT_BY_NAME);
    std::vector<int32_t> marks_after;
    bool moved = false;
    for (int row = 0; row < entry_count; ++row) {
        marks_after.push_back(file_table[row].mark);
        moved = moved || names_by_place[size_t(row)] != std::string(file_table[row].name) + "." + file_table[row].ext;
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(marks_after, marks_by_place) << "during a show the marks stay where they were";

    // At rest the marks go with their files.
    for (int row = 0; row < entry_count; ++row)
        file_table[row] = saved[size_t(row)];
    show_position = 0;
    sort_table(SORT_BY_NAME);
    EXPECT_EQ(file_table[row_of("C", "GIF")].mark, 0);
    EXPECT_EQ(file_table[row_of("A", "GIF")].mark, 1);
    EXPECT_EQ(file_table[row_of("B", "GIF")].mark, 2);
}

// ---- the high-resolution display ----

TEST_F(Tables, OnAHighResolutionDisplayOnlyRowsForAnyDisplayRun) {
    set_key_row(10, "LS", ROW_FILE_ARG);
    set_key_row(13, "LS", ROW_FILE_ARG | ROW_ANY_DISPLAY);
    std::strcpy(config.ext_commands[1].ext, "TXT");
    std::strcpy(config.ext_commands[1].command, "edit");
    config.ext_commands[1].flags = ROW_FILE_ARG;
    config.ext_command_count = 2;
    struct Case {
        const char* what;
        void (*run)();
        bool runs;
        unsigned long bells;
    };
    const Case cases[] = {
        {"viewer 06h", [] { show_picture(cursor_index); }, false, 2},
        {"player 04h", [] { play_music(cursor_index); }, false, 2},
        {"ext command 74h", [] { run_ext_command(0); }, true, 0},
        {"ext command 04h", [] { run_ext_command(1); }, false, 4},
        {"key command 04h", [] { run_key_command(10); }, false, 2},
        {"key command 44h", [] { run_key_command(13); }, true, 0},
    };
    const char* files[][2] = {{"PIC", "MAG"}, {"SONG", "SNG"}, {"MEMO", "UP"}, {"MEMO", "TXT"}, {"MEMO", "TXT"}, {"MEMO", "TXT"}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        cursor_index = int16_t(row_of(files[i][0], files[i][1]));
        clear_log();
        high_resolution = true;
        const unsigned long bells = console_state().bells;
        c.run();
        EXPECT_EQ(run_log().size(), c.runs ? 1u : 0u) << c.what;
        EXPECT_EQ(bells_since(bells), c.bells) << c.what;
    }
}

}  // namespace
