// Error codes and the message box, status messages, the yes/no question, boxes and choice
// menus, driven with keys through the virtual keyboard and read back from the text screen.
#include "dialogs/messages.h"

#include "browser/cursor_marks.h"
#include "browser/drive_figures.h"
#include "browser/file_table.h"
#include "browser/list_screen.h"
#include "config/config_block.h"
#include "console/drive_table.h"
#include "console/keyboard.h"
#include "console/text_screen.h"
#include "core/main_loop.h"
#include "platform/dos/files.h"
#include "platform/frontend.h"
#include "platform/machine.h"
#include "platform/pc98/keyboard.h"
#include "platform/screen.h"
#include "support/key_feeder.h"
#include "support/list_setup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

class MessagesTest : public ::testing::Test {
protected:
    KeyFeeder feeder;

    void SetUp() override {
        power_on(25);
        connect_list_view();
    }

    void TearDown() override {
        set_frontend(nullptr);
    }

    void power_on(int lines) {
        set_frontend(nullptr);
        MachineSettings settings;
        settings.clock = ClockMode::Virtual;
        settings.text_lines = lines;
        machine_power_on(settings);
        build_program_key_set();
        load_key_set(program_key_set);
        config.detail_view = 1;
        line_count = int16_t(lines);
        compute_rows();
        last_error = ERR_NONE;
        set_frontend(&feeder);
    }

    // A list of `rows` plain files F000.TXT ... on screen with the bar on `cursor`. Rows past
    // the end hold names that must never be shown.
    void show_list(int rows, int cursor) {
        clear_file_table();
        for (int i = 0; i < file_table.capacity(); ++i) {
            std::snprintf(file_table[i].name, sizeof file_table[i].name, i < rows ? "F%03d" : "STALE%03d", i);
            std::memcpy(file_table[i].ext, "TXT", 4);
            file_table[i].attr = 0x20;
            file_table[i].size = uint32_t(i * 100);
            file_table[i].date = uint16_t((14 << 9) | (3 << 5) | 1);
            file_table[i].mark = -1;
        }
        entry_count = int16_t(rows);
        cursor_index = int16_t(cursor);
        saved_cursor = int16_t(cursor);
        compute_layout();
        draw_page(cursor);
        draw_cursor(cursor, CursorBar::TURN_TO_PAGE);
    }

    void type(std::initializer_list<Key> keys) {
        for (const Key& k : keys)
            feeder.keys.push_back(k);
    }
};

// ---- error codes and the message box ----

TEST_F(MessagesTest, NoErrorShowsNothingAndReadsNoKey) {
    show_list(40, 3);
    const ScreenSnapshot before = capture_screen();
    const int polls = feeder.polls;
    show_error_box(BoxAfterwards::CLOSED);
    EXPECT_EQ(capture_screen(), before);
    EXPECT_EQ(feeder.polls, polls);
    EXPECT_EQ(feeder.bells, 0);
}

TEST_F(MessagesTest, ErrorBoxShowsMessageCentredAndClosesOnAnyKey) {
    show_list(40, 12);
    const ScreenSnapshot before = capture_screen();
    last_error = ERR_DRIVE_OR_PATH;
    type({key_of('q')});
    show_error_box(BoxAfterwards::CLOSED);

    ASSERT_EQ(feeder.seen.size(), 1u);
    const ScreenSnapshot& box = feeder.seen[0];
    EXPECT_EQ(text_at(box, 25, 13, 30), "     Drive or Path Error      ");
    EXPECT_EQ(text_at(box, 25, 14, 30), "     Hit Any Key !            ");
    EXPECT_EQ(code_at(box, 24, 12), CORNER_TOP_LEFT);
    EXPECT_EQ(code_at(box, 55, 12), CORNER_TOP_RIGHT);
    EXPECT_EQ(code_at(box, 24, 15), CORNER_BOTTOM_LEFT);
    EXPECT_EQ(code_at(box, 55, 15), CORNER_BOTTOM_RIGHT);
    EXPECT_EQ(attr_at(box, 24, 12), attribute_for_colour(config.color_dialog_frame, false));
    EXPECT_EQ(attr_at(box, 30, 13), attribute_for_colour(config.color_dialog_text, false));
    EXPECT_EQ(attr_at(box, 30, 14), attribute_for_colour(config.color_dialog_text, false));
    EXPECT_TRUE(box.cursor_visible);
    EXPECT_EQ(box.cursor_column, 45);
    EXPECT_EQ(box.cursor_row, 14);
    EXPECT_EQ(feeder.bells, 2);

    EXPECT_EQ(last_error, ERR_NONE);
    const ScreenSnapshot after = capture_screen();
    EXPECT_FALSE(after.cursor_visible);
    for (int row = 0; row < 25; ++row)
        EXPECT_EQ(row_text(after, row), row_text(before, row)) << "row " << row;
    EXPECT_EQ(std::memcmp(after.attr, before.attr, sizeof after.attr), 0);
}

TEST_F(MessagesTest, ErrorBoxMessages) {
    struct Case {
        int16_t code;
        const char* message;
    };
    const Case cases[] = {
        {ERR_WRITE_PROTECTED, "Write protected"},
        {ERR_GENERAL_FAILURE, "Some Error Occurs"},
        {ERR_NO_MEMORY, "Insuffient Memory"},
        {ERR_DIR_NOT_EMPTY, "Non empty Subdirectory"},
        {ERR_BAD_DISK_OR_DRIVE, "Bat Disk or Disk Drive"},
    };
    show_list(10, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        feeder.seen.clear();
        last_error = c.code;
        type({RETURN});
        show_error_box(BoxAfterwards::CLOSED);
        ASSERT_EQ(feeder.seen.size(), 1u);
        EXPECT_EQ(text_at(feeder.seen[0], 30, 13, int(std::strlen(c.message)) + 1), std::string(c.message) + " ");
    }
}

TEST_F(MessagesTest, ErrorBoxLeftOpenHidesTheCursor) {
    show_list(40, 0);
    last_error = ERR_DISK_FULL;
    type({ESC});
    show_error_box(BoxAfterwards::KEPT);
    const ScreenSnapshot after = capture_screen();
    EXPECT_EQ(text_at(after, 30, 13, 9), "Disk Full");
    EXPECT_EQ(code_at(after, 24, 12), CORNER_TOP_LEFT);
    EXPECT_FALSE(after.cursor_visible);
    EXPECT_EQ(last_error, ERR_NONE);
}

TEST_F(MessagesTest, ErrorBoxDropsTheCriticalErrorAlreadyCaught) {
    show_list(5, 0);
    const CriticalErrorHandler before = dos_get_critical_error_vector();
    install_error_guard();
    dos_get_critical_error_vector()(ERR_DRIVE_NOT_READY, 0);
    remove_error_guard();
    last_error = ERR_FILE_OPEN;
    type({RETURN});
    show_error_box(BoxAfterwards::CLOSED);
    EXPECT_EQ(last_error, ERR_NONE);
    EXPECT_EQ(take_guard_error(), 0xFF);
    EXPECT_EQ(dos_get_critical_error_vector(), before);
}

TEST_F(MessagesTest, CollectCriticalError) {
    const CriticalErrorHandler before = dos_get_critical_error_vector();
    for (int caught : {-1, int(ERR_DRIVE_NOT_READY), int(ERR_GENERAL_FAILURE)}) {
        SCOPED_TRACE(caught);
        last_error = ERR_DRIVE_OR_PATH;
        install_error_guard();
        if (caught >= 0)
            dos_get_critical_error_vector()(uint8_t(caught), 1);
        collect_critical_error();
        EXPECT_EQ(last_error, caught >= 0 ? caught : ERR_NONE) << "an earlier error is overwritten";
        EXPECT_EQ(dos_get_critical_error_vector(), before);
    }
}

TEST_F(MessagesTest, PollUserBreak) {
    struct Case {
        const char* name;
        std::vector<Key> keys;
        int16_t error;
    };
    const Case cases[] = {
        {"no key", {}, ERR_NONE},
        {"ESC", {ESC}, ERR_USER_BREAK},
        {"other key", {key_of('a')}, ERR_NONE},
        {"RETURN", {RETURN}, ERR_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        last_error = ERR_NONE;
        feeder.keys.assign(c.keys.begin(), c.keys.end());
        poll_user_break();
        EXPECT_EQ(last_error, c.error);
        EXPECT_TRUE(feeder.keys.empty());
    }
}

TEST_F(MessagesTest, LoopPollingForBreakStopsAtEsc) {
    type({key_of('x'), key_of('x'), ESC, key_of('x')});
    int items = 0;
    for (; items < 100 && last_error == ERR_NONE; ++items)
        poll_user_break();
    EXPECT_EQ(items, 3);
    EXPECT_EQ(last_error, ERR_USER_BREAK);
}

TEST_F(MessagesTest, DoubleBeepRingsTwice) {
    double_beep();
    EXPECT_EQ(feeder.bells, 2);
}

// ---- the status message ----

TEST_F(MessagesTest, StatusMessageTextAndCut) {
    struct Case {
        const char* name;
        std::string text, tail, shown;
    };
    const std::string a75(75, 'A');
    const Case cases[] = {
        {"text and tail", "Deleting ", "FOO.TXT", "Deleting FOO.TXT"},
        {"no tail", "Current Directory is Saved.", "", "Current Directory is Saved."},
        {"cut to 76", std::string(50, 'A'), std::string(40, 'B'), std::string(50, 'A') + std::string(26, 'B')},
        {"text alone cut", std::string(90, 'C'), "", std::string(76, 'C')},
        {"double-byte character not split", a75, "\x88\x9F", a75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put_text(0, message_row, 7, std::string(80, 'x').c_str());
        show_status_message(c.text.c_str(), c.tail.c_str(), {.cursor_after = true});
        const ScreenSnapshot s = capture_screen();
        EXPECT_EQ(row_text(s, message_row), "  " + c.shown);
        EXPECT_EQ(s.cursor_column, 2 + int(c.shown.size()));
        EXPECT_EQ(s.cursor_row, message_row);
        EXPECT_EQ(attr_at(s, 2, message_row), attribute_for_colour(7, false));
    }
}

TEST_F(MessagesTest, StatusMessageBeepsAndClears) {
    show_status_message("Current Directory is Saved.", "", {.beeps = 1, .pause = 40, .clear_after = true});
    EXPECT_EQ(feeder.bells, 1);
    EXPECT_EQ(row_text(capture_screen(), message_row), "");

    show_status_message("Does not copy ", "A.TXT", {.beeps = 3});
    EXPECT_EQ(feeder.bells, 4);
    EXPECT_EQ(row_text(capture_screen(), message_row), "  Does not copy A.TXT");
}

// ---- the yes/no question ----

TEST_F(MessagesTest, YesNoAnswers) {
    struct Case {
        const char* name;
        int default_yes;
        Key key;
        int answer;
        int bells;
    };
    const Case cases[] = {
        {"default yes, Y", 1, key_of('Y'), 1, 0},
        {"default yes, y", 1, key_of('y'), 1, 0},
        {"default yes, RETURN", 1, RETURN, 1, 0},
        {"default yes, n", 1, key_of('n'), 0, 1},
        {"default yes, ESC", 1, ESC, 0, 1},
        {"default no, RETURN", 0, RETURN, 0, 1},
        {"default no, y", 0, key_of('y'), 1, 0},
        {"default no, N", 0, key_of('N'), 0, 1},
    };
    show_list(5, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        feeder.bells = 0;
        type({c.key});
        EXPECT_EQ(ask_yes_no("Quit Quen", nullptr, "", "", "", "", c.default_yes), c.answer);
        EXPECT_EQ(feeder.bells, c.bells);
        EXPECT_TRUE(feeder.keys.empty());
    }
}

TEST_F(MessagesTest, YesNoQuestionText) {
    struct Case {
        const char* name;
        const char* title;
        int row;
        const char* parts[4];
        int default_yes;
        const char* shown;
    };
    show_list(5, 0);
    std::memcpy(file_table[1].name, "README\0\0", 9);
    std::memcpy(file_table[1].ext, "TXT", 4);
    std::memcpy(file_table[2].name, "MAKE\0\0\0\0", 9);
    std::memset(file_table[2].ext, 0, 4);
    const Case cases[] = {
        {"title only", "Quit Quen", -1, {"", "", "", ""}, 1, "Quit Quen   OK (y/n) ? Y"},
        {"row with extension", "Delete", 1, {"", "", "", ""}, 0, "Delete README.TXT   OK (y/n) ? N"},
        {"row without extension", "Delete", 2, {"", "", "", ""}, 1, "Delete MAKE   OK (y/n) ? Y"},
        {"four parts", "Copy", 1, {"to ", "B:", "\\WORK", " ?"}, 1, "Copy README.TXT to B:\\WORK ?  OK (y/n) ? Y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        feeder.seen.clear();
        put_text(0, message_row, 7, std::string(80, 'x').c_str());
        type({ESC});
        char name[ROW_NAME_TEXT_SIZE];
        ask_yes_no(c.title, c.row >= 0 ? row_name_text(c.row, name) : nullptr, c.parts[0], c.parts[1], c.parts[2],
                   c.parts[3], c.default_yes);
        ASSERT_EQ(feeder.seen.size(), 1u);
        const ScreenSnapshot& s = feeder.seen[0];
        EXPECT_EQ(row_text(s, message_row), std::string("  ") + c.shown);
        EXPECT_TRUE(s.cursor_visible);
        EXPECT_EQ(s.cursor_column, 2 + int(std::strlen(c.shown)) - 1) << "on the Y or N";
        EXPECT_EQ(s.cursor_row, message_row);

        const ScreenSnapshot after = capture_screen();
        EXPECT_EQ(row_text(after, message_row), "");
        EXPECT_FALSE(after.cursor_visible);
    }
}

TEST_F(MessagesTest, YesNoLongQuestionIsCutBeforeTheAnswer) {
    show_list(5, 0);
    const std::string part(40, 'P');
    type({key_of('y')});
    EXPECT_EQ(ask_yes_no("Long", nullptr, part.c_str(), part.c_str(), part.c_str(), part.c_str(), 1), 1);
    ASSERT_EQ(feeder.seen.size(), 1u);
    const ScreenSnapshot& s = feeder.seen[0];
    // 101 characters from column 2 run on into the next row.
    const std::string shown = row_text(s, message_row).substr(2) + row_text(s, message_row + 1).substr(0, 23);
    EXPECT_EQ(shown, "Long " + std::string(82, 'P') + "  OK (y/n) ? Y");
    EXPECT_EQ(s.cursor_column, 22);
    EXPECT_EQ(s.cursor_row, message_row + 1);
}

TEST_F(MessagesTest, YesNoFlushesKeysTypedBefore) {
    show_list(5, 0);
    typeahead_push('y');
    type({key_of('n')});
    EXPECT_EQ(ask_yes_no("Delete", nullptr, "", "", "", "", 0), 0);
}

// ---- boxes ----

TEST_F(MessagesTest, OpenBoxGeometry) {
    struct Case {
        int lines, width, height;
        int frame_left, top, frame_right, bottom;
    };
    const Case cases[] = {
        {25, 30, 2, 24, 12, 55, 15},
        {25, 30, 13, 24, 7, 55, 21},
        {25, 50, 3, 14, 12, 65, 16},
        {20, 30, 2, 24, 10, 55, 13},
        {20, 69, 10, 5, 6, 75, 17},
        {31, 30, 2, 24, 15, 55, 18},
        {31, 33, 8, 23, 12, 57, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lines << " lines, " << c.width << " x " << c.height);
        power_on(c.lines);
        for (int row = 0; row < c.lines; ++row)
            put_text(0, row, 3, std::string(80, 'x').c_str());
        open_box(c.width, c.height);
        const ScreenSnapshot s = capture_screen();

        EXPECT_EQ(box_left, c.frame_left + 1);
        EXPECT_EQ(box_top, c.top + 1);
        EXPECT_EQ(code_at(s, c.frame_left, c.top), CORNER_TOP_LEFT);
        EXPECT_EQ(code_at(s, c.frame_right, c.top), CORNER_TOP_RIGHT);
        EXPECT_EQ(code_at(s, c.frame_left, c.bottom), CORNER_BOTTOM_LEFT);
        EXPECT_EQ(code_at(s, c.frame_right, c.bottom), CORNER_BOTTOM_RIGHT);
        for (int row = c.top + 1; row < c.bottom; ++row) {
            EXPECT_EQ(text_at(s, c.frame_left + 1, row, c.width), std::string(size_t(c.width), ' ')) << row;
            EXPECT_EQ(attr_at(s, c.frame_left + 1, row), attribute_for_colour(7, false));
        }
        for (int row : {c.top - 1, c.bottom + 1})
            EXPECT_EQ(row_text(s, row), std::string(80, 'x')) << "row " << row << " untouched";
        EXPECT_EQ(code_at(s, c.frame_left - 1, c.top + 1), uint16_t('x'));
        EXPECT_EQ(code_at(s, c.frame_right + 1, c.top + 1), uint16_t('x'));
        EXPECT_TRUE(s.cursor_visible);
    }
}

TEST_F(MessagesTest, CloseBoxRestoresTheListUnderIt) {
    struct Case {
        const char* name;
        int rows, cursor, width, height;
    };
    const Case cases[] = {
        {"full page", 40, 9, 30, 13},
        {"short table", 6, 2, 30, 13},
        {"second page, both columns", 60, 50, 69, 10},
        {"cursor under the box", 40, 8, 30, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        power_on(25);
        show_list(c.rows, c.cursor);
        const ScreenSnapshot before = capture_screen();
        open_box(c.width, c.height);
        // Rows outside the box stay as they are.
        const int top = 14 - c.height / 2 - 1;
        put_text(0, top - 1, 3, "#");
        put_text(0, top + c.height + 2, 3, "#");
        close_box(c.height);

        const ScreenSnapshot after = capture_screen();
        EXPECT_FALSE(after.cursor_visible);
        EXPECT_EQ(code_at(after, 0, top - 1), uint16_t('#'));
        EXPECT_EQ(code_at(after, 0, top + c.height + 2), uint16_t('#'));
        for (int row = top; row <= top + c.height + 1; ++row) {
            EXPECT_EQ(row_text(after, row), row_text(before, row)) << "row " << row;
            EXPECT_EQ(std::memcmp(after.attr + row * 80, before.attr + row * 80, 79), 0) << "row " << row;
        }
    }
}

// ---- choice menus ----

TEST_F(MessagesTest, ChoiceMenuKeys) {
    struct Case {
        const char* name;
        int selected;
        MenuEnds ends;
        std::vector<Key> keys;
        int result;
    };
    const Case cases[] = {
        {"RETURN at once", 0, MenuEnds::WRAP, {RETURN}, 0},
        {"start elsewhere", 2, MenuEnds::WRAP, {RETURN}, 2},
        {"UP from the first wraps", 0, MenuEnds::WRAP, {UP, RETURN}, 3},
        {"DOWN from the last wraps", 0, MenuEnds::WRAP, {DOWN, DOWN, DOWN, DOWN, RETURN}, 0},
        {"down and back", 0, MenuEnds::WRAP, {DOWN, DOWN, UP, RETURN}, 1},
        {"other keys ignored", 0, MenuEnds::WRAP, {key_of('a'), key_of(' '), DOWN, key_of('q'), RETURN}, 1},
        {"ESC", 0, MenuEnds::WRAP, {DOWN, ESC}, -1},
        {"no wrap stops at the first", 0, MenuEnds::STOP, {UP, RETURN}, 0},
        {"no wrap stops at the last", 1, MenuEnds::STOP, {DOWN, DOWN, DOWN, DOWN, RETURN}, 3},
        {"CTRL+E and CTRL+X", 0, MenuEnds::WRAP,
         {{key_of('x').scan, SHIFT_BIT_CTRL}, {key_of('x').scan, SHIFT_BIT_CTRL}, {key_of('e').scan, SHIFT_BIT_CTRL},
          RETURN},
         1},
    };
    const char* const items[] = {"Sort by File Name", "Sort by File Extension", "Sort by Time Stamp",
                                 "Quit Sortting Display"};
    show_list(10, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open_box(30, 8);
        feeder.keys.assign(c.keys.begin(), c.keys.end());
        EXPECT_EQ(run_choice_menu(items, 4, box_left + 4, box_top + 4, c.selected, c.ends), c.result);
        EXPECT_TRUE(feeder.keys.empty());
        close_box(8);
    }
}

TEST_F(MessagesTest, ChoiceMenuHighlightsTheSelection) {
    config.color_dialog_text = 6;
    config.color_dialog_choice = 14;
    const uint8_t text = attribute_for_colour(6, false);
    const uint8_t choice = attribute_for_colour(14, false);
    const char* const items[] = {"Text Catenate", "Binary Catenate", "Split by Lines", "Split by Size"};
    show_list(10, 0);
    open_box(30, 8);
    draw_menu_hints(box_left + 2, box_top + 1);
    type({UP, UP, DOWN, RETURN});
    EXPECT_EQ(run_choice_menu(items, 4, box_left + 7, box_top + 4, 0, MenuEnds::WRAP), 3);

    ASSERT_EQ(feeder.seen.size(), 4u);
    const int expected[] = {0, 3, 2, 3};   // the selection each key met
    for (size_t k = 0; k < 4; ++k) {
        const ScreenSnapshot& s = feeder.seen[k];
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(text_at(s, box_left + 7, box_top + 4 + i, int(std::strlen(items[i]))), items[i]);
            EXPECT_EQ(attr_at(s, box_left + 7, box_top + 4 + i), i == expected[k] ? choice : text)
                << "key " << k << " item " << i;
        }
    }
    const ScreenSnapshot& s = feeder.seen[0];
    EXPECT_EQ(text_at(s, box_left + 2, box_top + 1, 24), "Use Cursor Key to Change");
    EXPECT_EQ(text_at(s, box_left + 2, box_top + 2, 23), "Ret to Go, ESC to Abort");
    EXPECT_EQ(attr_at(s, box_left + 2, box_top + 1), attribute_for_colour(config.color_dialog_title, false));
    close_box(8);
}

}  // namespace
