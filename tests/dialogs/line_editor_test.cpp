// The line editor, its history, and the prompts built on it, driven with keys through the
// virtual keyboard and read back from the text screen.
#include "dialogs/line_editor.h"

#include "browser/cursor_marks.h"
#include "browser/file_table.h"
#include "browser/list_screen.h"
#include "config/config_block.h"
#include "console/drive_table.h"
#include "console/keyboard.h"
#include "console/text_screen.h"
#include "core/main_loop.h"
#include "dialogs/line_input.h"
#include "dialogs/messages.h"
#include "dialogs/prompts.h"
#include "platform/screen.h"
#include "support/key_feeder.h"
#include "support/list_setup.h"
#include "support/temp_drive.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Two double-byte characters; the second one's trail byte is 0x5C.
const std::string K1 = "\x88\x9F";
const std::string K2 = "\x95\x5C";

const char PROMPT[] = "Name? ";
constexpr int FIELD = 2 + 6;   // the field after PROMPT at column 2

Key ctrl(char letter) { return Key{key_of(letter).scan, SHIFT_BIT_CTRL}; }

std::vector<std::string> history_entries() {
    std::vector<std::string> entries;
    for (const char* entry : line_history)
        entries.emplace_back(entry);
    return entries;
}

// Drive A: on a temp directory, 25 lines, and a list on screen: the drive row A:, then
// README.TXT, MAKE (no extension) and F003.DAT ... F009.DAT.
class LineEditorTest : public ::testing::Test {
protected:
    KeyFeeder feeder;
    std::unique_ptr<TempDrive> drive;

    void SetUp() override {
        std::memset(line_history, 0, sizeof line_history);
        drive = std::make_unique<TempDrive>();
        prepare_list_on_drive_a();
        set_frontend(&feeder);
        show_list();
    }

    void TearDown() override {
        set_frontend(nullptr);
    }

    void show_list() {
        clear_file_table();
        for (int i = 0; i < 10; ++i) {
            std::snprintf(file_table[i].name, sizeof file_table[i].name, "F%03d", i);
            std::memcpy(file_table[i].ext, "DAT", 4);
            file_table[i].attr = 0x20;
            file_table[i].mark = -1;
        }
        std::memcpy(file_table[0].name, "A:\0\0\0\0\0\0", 9);
        std::memset(file_table[0].ext, 0, 4);
        file_table[0].attr = ATTR_DRIVE_ENTRY;
        std::memcpy(file_table[1].name, "README\0\0", 9);
        std::memcpy(file_table[1].ext, "TXT", 4);
        std::memcpy(file_table[2].name, "MAKE\0\0\0\0", 9);
        std::memset(file_table[2].ext, 0, 4);
        entry_count = 10;
        cursor_index = 1;
        saved_cursor = 1;
        compute_layout();
        draw_page(1);
        draw_cursor(1, CursorBar::TURN_TO_PAGE);
    }

    struct Edit {
        int result;
        std::string text;
        int bells;
    };

    Edit edit(const std::string& start, int start_pos, int max_length, int use_history, const std::vector<Key>& keys) {
        char buffer[INPUT_BUFFER_SIZE] = "";
        std::memcpy(buffer, start.c_str(), start.size() + 1);
        feeder.keys.assign(keys.begin(), keys.end());
        feeder.seen.clear();
        feeder.bells = 0;
        const int result = edit_line(2, message_row, PROMPT, buffer, max_length, {.start_pos = start_pos, .use_history = use_history != 0});
        EXPECT_TRUE(feeder.keys.empty()) << "keys left over";
        return {result, buffer, feeder.bells};
    }
};

// ---- byte classes, insertion and deletion ----

TEST_F(LineEditorTest, CharClassAt) {
    struct Case {
        std::string text;
        std::vector<int> classes;   // for i = 0 .. size, one past the end included
    };
    const Case cases[] = {
        {"AB", {0, 0, 0}},
        {"AB" + K1, {0, 0, 1, 2, 0}},
        {K2 + K1, {1, 2, 1, 2, 0}},
        {"A" + K2 + "B", {0, 1, 2, 0, 0}},
        {"A\x88", {0, 0, 0}},   // a lead byte without its second byte
        {"\x5C\x88\x5C", {0, 1, 2, 0}},
    };
    for (const Case& c : cases)
        for (size_t i = 0; i < c.classes.size(); ++i)
            EXPECT_EQ(char_class_at(c.text.c_str(), int(i)), c.classes[i]) << c.text << " at " << i;
    EXPECT_EQ(char_class_at("AB", 40), 0);
}

TEST_F(LineEditorTest, InsertText) {
    struct Case {
        const char* name;
        std::string buffer;
        int pos;
        std::string text;
        int overwrite, max_length;
        std::string result;
    };
    const Case cases[] = {
        {"insert at the start", "ABC", 0, "x", 0, 72, "xABC"},
        {"insert in the middle", "ABC", 2, "xy", 0, 72, "ABxyC"},
        {"insert at the end", "ABC", 3, K1, 0, 72, "ABC" + K1},
        {"overwrite a single character", "ABC", 1, "x", 1, 72, "AxC"},
        {"overwrite a double-byte character", "A" + K1 + "B", 1, "x", 1, 72, "AxB"},
        {"overwrite two singles with a double", "ABCD", 1, K2, 1, 72, "A" + K2 + "D"},
        {"overwrite a double with a double", "A" + K1 + "B", 1, K2, 1, 72, "A" + K2 + "B"},
        {"overwrite a single before a double", "A" + K1, 0, K2, 1, 72, K2 + K1},
        {"overwrite past the end", "AB", 1, "xyz", 1, 72, "Axyz"},
        {"overwrite at the end", "AB", 2, "x", 1, 72, "ABx"},
        {"cut at max_length", "ABCD", 2, "xyz", 0, 6, "ABxyzC"},
        {"cut never splits", "ABC", 0, K1 + K2, 0, 3, K1},
        {"cut before a split tail", "AB" + K1, 0, "x", 0, 4, "xAB"},
        {"cut in overwrite mode", "ABC", 3, "xyz", 1, 4, "ABCx"},
        {"nothing fits", "ABCD", 4, "x", 0, 4, "ABCD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char buffer[INPUT_BUFFER_SIZE];
        std::memcpy(buffer, c.buffer.c_str(), c.buffer.size() + 1);
        insert_text(buffer, c.pos, c.text.c_str(), c.overwrite, c.max_length);
        EXPECT_EQ(std::string(buffer), c.result);
    }
}

TEST_F(LineEditorTest, DeleteChar) {
    struct Case {
        std::string buffer;
        int pos, forward;
        std::string result;
        int back;
    };
    const Case cases[] = {
        {"ABC", 1, 0, "AC", 1},
        {"ABC", 1, 1, "AC", 0},
        {"A" + K1 + "B", 1, 0, "AB", 1},
        {"A" + K1 + "B", 1, 1, "AB", 0},
        {"A" + K1 + "B", 2, 0, "AB", 2},
        {"A" + K1 + "B", 2, 1, "AB", 1},
        {K2 + K1, 3, 0, K2, 2},
        {"AB", 2, 1, "AB", 0},   // at the end: nothing to delete
    };
    for (const Case& c : cases) {
        char buffer[INPUT_BUFFER_SIZE];
        std::memcpy(buffer, c.buffer.c_str(), c.buffer.size() + 1);
        EXPECT_EQ(delete_char(buffer, c.pos, c.forward), c.back) << c.buffer << " at " << c.pos;
        EXPECT_EQ(std::string(buffer), c.result) << c.buffer << " at " << c.pos;
    }
}

// ---- the editor's keys ----

TEST_F(LineEditorTest, EditingKeys) {
    struct Case {
        const char* name;
        std::string start;
        int start_pos, max_length;
        std::vector<Key> keys;   // RETURN follows
        std::string text;
        int pos, bells;
    };
    const Case cases[] = {
        // cursor moves
        {"LEFT over a double-byte character", "AB" + K1, 4, 72, {LEFT}, "AB" + K1, 2, 0},
        {"LEFT to the start", "AB" + K1, 4, 72, {LEFT, LEFT, LEFT}, "AB" + K1, 0, 0},
        {"LEFT from a second byte", "A" + K1, 2, 72, {LEFT}, "A" + K1, 1, 0},
        {"LEFT at 0 beeps", "AB", 0, 72, {LEFT}, "AB", 0, 1},
        {"RIGHT over a double-byte character", "A" + K1 + "B", 1, 72, {RIGHT}, "A" + K1 + "B", 3, 0},
        {"RIGHT through mixed text", K1 + K2 + "x", 0, 72, {RIGHT, RIGHT, RIGHT}, K1 + K2 + "x", 5, 0},
        {"RIGHT at the end beeps", "A" + K1, 3, 72, {RIGHT}, "A" + K1, 3, 1},
        {"CTRL+S and CTRL+D", "ABC", 1, 72, {ctrl('d'), ctrl('d'), ctrl('s')}, "ABC", 2, 0},
        {"HOME/CLR to the start", "AB" + K1, 3, 72, {HOME_CLR}, "AB" + K1, 0, 0},
        {"HELP to the end", "AB" + K1, 1, 72, {HELP}, "AB" + K1, 4, 0},
        {"HOME/CLR, then typing", "AB", 2, 72, {HOME_CLR, key_of('x'), HELP, key_of('y')}, "xABy", 4, 0},
        {"start beyond the end", "AB", 10, 72, {}, "AB", 2, 0},
        // typing
        {"insert in the middle", "AB", 1, 72, typed("xy"), "AxyB", 3, 0},
        {"insert a double-byte character", "AB", 1, 72, {text_key(K1)}, "A" + K1 + "B", 3, 0},
        {"overwrite a single character", "ABC", 1, 72, {INS, key_of('x')}, "AxC", 2, 0},
        {"overwrite a double-byte character", "A" + K1 + "B", 1, 72, {INS, key_of('x')}, "AxB", 2, 0},
        {"overwrite with a double-byte character", "ABCD", 1, 72, {INS, text_key(K2)}, "A" + K2 + "D", 3, 0},
        {"overwrite at the end appends", "AB", 2, 72, {INS, key_of('x')}, "ABx", 3, 0},
        {"INS twice is insert again", "AB", 0, 72, {INS, INS, key_of('x')}, "xAB", 1, 0},
        {"CTRL+U is no text", "AB", 2, 72, {ctrl('u')}, "AB", 2, 1},
        {"no control code is text", "AB", 1, 72, {ctrl('a'), ctrl('b'), ctrl('g'), ctrl('n'), ctrl('p'), ctrl('t'),
                                                  ctrl('v'), ctrl('w'), ctrl('y'), ctrl('z'), key_of('x')},
         "AxB", 2, 10},
        {"full text beeps", "ABCD", 4, 4, {key_of('x')}, "ABCD", 4, 1},
        {"full text beeps in overwrite mode", "ABCD", 0, 4, {INS, key_of('x')}, "ABCD", 0, 1},
        {"double-byte character at the last free byte", "ABC", 3, 4, {text_key(K1)}, "ABC", 3, 0},
        {"double-byte character pushes a split tail out", "AB" + K1, 0, 5, {text_key(K2)}, K2 + "AB", 2, 0},
        {"typing stops at max_length", "", 0, 3, typed("abcde"), "abc", 3, 2},
        // deleting
        {"BS after a double-byte character", "AB" + K1, 4, 72, {BS}, "AB", 2, 0},
        {"BS after a single character", "ABC", 2, 72, {BS}, "AC", 1, 0},
        {"BS from a second byte", "A" + K1, 2, 72, {BS}, "A", 1, 0},
        {"BS at 0 beeps", "AB", 0, 72, {BS}, "AB", 0, 1},
        {"DEL on a double-byte character", "A" + K1 + "B", 1, 72, {DEL}, "AB", 1, 0},
        {"DEL on a second byte", "A" + K1 + "B", 2, 72, {DEL}, "AB", 1, 0},
        {"DEL at the end", "AB", 2, 72, {DEL}, "AB", 2, 0},
        {"CTRL+K deletes", "ABC", 0, 72, {ctrl('k')}, "BC", 0, 0},
        // refused keys
        {"UP without history beeps", "AB", 0, 72, {UP}, "AB", 0, 1},
        {"DOWN without history beeps", "AB", 0, 72, {DOWN}, "AB", 0, 1},
        {"TAB beeps", "AB", 0, 72, {TAB}, "AB", 0, 1},
        {"ROLL UP beeps", "AB", 0, 72, {ROLL_UP}, "AB", 0, 1},
        {"ROLL DOWN beeps", "AB", 0, 72, {ROLL_DOWN}, "AB", 0, 1},
        {"TAB without the tree beeps", "AB", 1, 72, {TAB}, "AB", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Edit e = edit(c.start, c.start_pos, c.max_length, 0, c.keys + std::vector<Key>{RETURN});
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.result, int(c.text.size()));
        EXPECT_EQ(e.bells, c.bells);
        ASSERT_FALSE(feeder.seen.empty());
        const ScreenSnapshot& s = feeder.seen.back();   // as RETURN came
        EXPECT_EQ(s.cursor_column, FIELD + c.pos);
        EXPECT_EQ(s.cursor_row, message_row);
        EXPECT_TRUE(s.cursor_visible);
    }
}

TEST_F(LineEditorTest, FieldIsRedrawnAndCursorShapeFollowsTheMode) {
    config.color_input = 5;
    put_text(0, message_row, 7, std::string(80, '#').c_str());
    const Edit e = edit("ABCDEF", 6, 72, 0, {BS, BS, INS, LEFT, INS, RETURN});
    EXPECT_EQ(e.text, "ABCD");
    ASSERT_EQ(feeder.seen.size(), 6u);
    const ScreenSnapshot& first = feeder.seen[0];
    EXPECT_EQ(text_at(first, 0, message_row, 16), "##Name? ABCDEF##");
    EXPECT_EQ(attr_at(first, 2, message_row), attribute_for_colour(5, false));
    EXPECT_EQ(attr_at(first, FIELD, message_row), attribute_for_colour(5, false));
    EXPECT_FALSE(first.cursor_block);
    EXPECT_EQ(first.cursor_column, FIELD + 6);
    EXPECT_EQ(text_at(feeder.seen[2], 0, message_row, 16), "##Name? ABCD  ##");
    EXPECT_TRUE(feeder.seen[3].cursor_block) << "overwrite mode";
    EXPECT_FALSE(feeder.seen[5].cursor_block) << "insert mode";
    const ScreenSnapshot after = capture_screen();
    EXPECT_FALSE(after.cursor_visible);
    EXPECT_FALSE(after.cursor_block);
}

TEST_F(LineEditorTest, EscEmptiesTheBuffer) {
    std::strcpy(line_history[0], "OLD");
    const Edit e = edit("ABC", 3, 72, 1, {key_of('x'), ESC});
    EXPECT_EQ(e.result, -1);
    EXPECT_EQ(e.text, "");
    EXPECT_EQ(history_entries()[0], "OLD");
    EXPECT_EQ(history_entries()[1], "");
}

TEST_F(LineEditorTest, ReturnKeepsTheAnswerInTheHistory) {
    struct Case {
        const char* name;
        std::string start;
        int use_history;
        std::string top;
    };
    const Case cases[] = {
        {"with history", "ANSWER", 1, "ANSWER"},
        {"empty answer", "", 1, "OLD"},
        {"without history", "ANSWER", 0, "OLD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(line_history, 0, sizeof line_history);
        std::strcpy(line_history[0], "OLD");
        EXPECT_EQ(edit(c.start, 0, 72, c.use_history, {RETURN}).result, int(c.start.size()));
        EXPECT_EQ(history_entries()[0], c.top);
    }
}

TEST_F(LineEditorTest, ShiftHomeClrInsertsNameAndExtensionInTurn) {
    struct Case {
        const char* name;
        int row;
        std::string start;
        int start_pos, max_length;
        std::vector<Key> keys;
        std::string text;
        int pos;
    };
    const Case cases[] = {
        {"name", 1, "", 0, 72, {SHIFT_HOME_CLR}, "README", 6},
        {"name and extension", 1, "", 0, 72, {SHIFT_HOME_CLR, SHIFT_HOME_CLR}, "README.TXT", 10},
        {"and the name again", 1, "", 0, 72, {SHIFT_HOME_CLR, SHIFT_HOME_CLR, SHIFT_HOME_CLR}, "README.TXTREADME", 16},
        {"at the cursor", 1, "AB", 1, 72, {SHIFT_HOME_CLR}, "AREADMEB", 7},
        {"no extension: the name again", 2, "", 0, 72, {SHIFT_HOME_CLR, SHIFT_HOME_CLR}, "MAKEMAKE", 8},
        {"another key starts over", 1, "", 0, 72, {SHIFT_HOME_CLR, key_of(' '), SHIFT_HOME_CLR}, "README README", 13},
        {"a cursor key starts over", 1, "", 0, 72, {SHIFT_HOME_CLR, LEFT, SHIFT_HOME_CLR}, "READMREADMEE", 11},
        {"UP without history keeps the turn", 1, "", 0, 72, {SHIFT_HOME_CLR, UP, SHIFT_HOME_CLR}, "README.TXT", 10},
        {"cut at max_length", 1, "AB", 2, 6, {SHIFT_HOME_CLR}, "ABREAD", 6},
        {"overwrite mode keeps the cursor", 1, "ABCDEFGH", 1, 72, {INS, SHIFT_HOME_CLR}, "AREADMEH", 1},
        {"drive row", 0, "", 0, 72, {SHIFT_HOME_CLR, SHIFT_HOME_CLR}, "A:A:", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cursor_index = int16_t(c.row);
        const Edit e = edit(c.start, c.start_pos, c.max_length, 0, c.keys + std::vector<Key>{RETURN});
        EXPECT_EQ(e.text, c.text);
        ASSERT_FALSE(feeder.seen.empty());
        EXPECT_EQ(feeder.seen.back().cursor_column, FIELD + c.pos);
    }
}

// ---- the history ----

TEST_F(LineEditorTest, AddToHistory) {
    std::vector<std::string> twenty_one;
    for (int i = 0; i <= 20; ++i)
        twenty_one.push_back("E" + std::to_string(i));
    std::vector<std::string> newest_first;
    for (int i = 20; i >= 1; --i)
        newest_first.push_back("E" + std::to_string(i));
    std::vector<std::string> twenty(twenty_one.begin(), twenty_one.end() - 1);
    std::vector<std::string> e0_moved_up = {"E0"};
    for (int i = 19; i >= 1; --i)
        e0_moved_up.push_back("E" + std::to_string(i));
    twenty.push_back("E0");

    struct Case {
        const char* name;
        std::vector<std::string> added;
        std::vector<std::string> entries;   // from entry 0; the rest empty
    };
    const Case cases[] = {
        {"most recent first", {"A", "B", "C"}, {"C", "B", "A"}},
        {"an equal entry moves to the top", {"A", "B", "C", "A"}, {"A", "C", "B"}},
        {"the top entry again", {"A", "B", "B"}, {"B", "A"}},
        {"40 characters keep 29", {std::string(40, 'x')}, {std::string(29, 'x')}},
        {"29 characters whole", {std::string(29, 'y')}, {std::string(29, 'y')}},
        {"a double-byte character across the cut", {std::string(28, 'a') + K1 + "zz"}, {std::string(28, 'a')}},
        {"a double-byte character before the cut", {std::string(27, 'a') + K1 + "zz"}, {std::string(27, 'a') + K1}},
        {"the cut text is compared", {std::string(40, 'x'), std::string(29, 'x'), "B", std::string(35, 'x')},
         {std::string(29, 'x'), "B"}},
        {"a 21st entry pushes out the oldest", twenty_one, newest_first},
        {"the last entry moves up", twenty, e0_moved_up},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(line_history, 0, sizeof line_history);
        for (const std::string& text : c.added)
            add_to_history(text.c_str());
        std::vector<std::string> expected = c.entries;
        expected.resize(HISTORY_ENTRIES);
        EXPECT_EQ(history_entries(), expected);
    }
}

TEST_F(LineEditorTest, PickingFromTheHistory) {
    const char* const names[] = {"ZERO", "ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT", "NINE",
                                 "TEN", "ELEVEN", "TWELVE", "D13", "D14", "D15", "D16", "D17", "D18", "NINETEEN"};
    struct Case {
        const char* name;
        std::vector<Key> keys;   // RETURN follows
        std::string text;
        int pos;
    };
    const Case cases[] = {
        {"UP opens on entry 0", {UP, RETURN}, "ZERO", 4},
        {"DOWN opens too", {DOWN, RETURN}, "ZERO", 4},
        {"DOWN moves on", {UP, DOWN, DOWN, RETURN}, "TWO", 3},
        {"UP from 0 goes to 19", {UP, UP, RETURN}, "NINETEEN", 8},
        {"DOWN from 19 goes to 0", {UP, UP, DOWN, RETURN}, "ZERO", 4},
        {"RIGHT to the right half", {UP, DOWN, RIGHT, RETURN}, "ELEVEN", 6},
        {"RIGHT in the right half stays", {UP, RIGHT, RIGHT, RETURN}, "TEN", 3},
        {"LEFT back", {UP, RIGHT, DOWN, LEFT, RETURN}, "ONE", 3},
        {"LEFT in the left half stays", {UP, LEFT, RETURN}, "ZERO", 4},
        {"other keys are ignored", {UP, key_of('x'), TAB, DOWN, RETURN}, "ONE", 3},
        {"ESC leaves the text", {UP, DOWN, ESC}, "ab", 1},
        {"overwrite mode puts the cursor at 0", {INS, UP, DOWN, RETURN, key_of('x')}, "xNE", 1},
        {"typing after the choice", {UP, DOWN, RETURN, key_of('x')}, "ONEx", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < HISTORY_ENTRIES; ++i)
            std::strcpy(line_history[i], names[i]);
        const Edit e = edit("ab", 1, 72, 1, c.keys + std::vector<Key>{RETURN});
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.bells, 0);
        EXPECT_EQ(feeder.seen.back().cursor_column, FIELD + c.pos);
        EXPECT_EQ(text_at(feeder.seen.back(), FIELD, message_row, 10), (c.text + std::string(10, ' ')).substr(0, 10));
    }
}

TEST_F(LineEditorTest, HistoryBoxShowsBothHalves) {
    config.color_dialog_title = 6;
    config.color_dialog_choice = 13;
    config.color_input = 5;
    for (int i = 0; i < HISTORY_ENTRIES; ++i)
        std::snprintf(line_history[i], HISTORY_ENTRY_SIZE, "ENTRY%02d", i);
    std::strcpy(line_history[3], std::string(29, 'w').c_str());
    std::strcpy(line_history[4], "");
    edit("a long start text", 0, 72, 1, {UP, DOWN, RETURN, RETURN});
    ASSERT_EQ(feeder.seen.size(), 4u);

    // 69 x 10 box at 25 lines: inner rows 9-18, from column 6.
    const ScreenSnapshot& s = feeder.seen[1];
    EXPECT_EQ(code_at(s, 5, 8), CORNER_TOP_LEFT);
    EXPECT_EQ(code_at(s, 75, 19), CORNER_BOTTOM_RIGHT);
    EXPECT_EQ(text_at(s, 7, 9, 35), " 0: ENTRY00" + std::string(24, ' '));
    EXPECT_EQ(text_at(s, 7, 12, 33), " 3: " + std::string(29, 'w'));
    EXPECT_EQ(text_at(s, 7, 18, 11), " 9: ENTRY09");
    EXPECT_EQ(text_at(s, 42, 9, 11), "10: ENTRY10");
    EXPECT_EQ(text_at(s, 42, 18, 11), "19: ENTRY19");
    EXPECT_EQ(attr_at(s, 7, 9), attribute_for_colour(6, false));
    EXPECT_EQ(attr_at(s, 9, 9), attribute_for_colour(6, false));
    EXPECT_EQ(attr_at(s, 11, 9), attribute_for_colour(13, false)) << "entry 0 highlighted";
    EXPECT_EQ(attr_at(s, 11, 10), attribute_for_colour(6, false));
    // The highlighted entry shows in the field, over the longer text there.
    EXPECT_EQ(text_at(s, FIELD, message_row, 18), "ENTRY00           ");
    EXPECT_EQ(attr_at(s, FIELD, message_row), attribute_for_colour(5, false));
    EXPECT_EQ(s.cursor_column, FIELD + 7);

    const ScreenSnapshot& moved = feeder.seen[2];
    EXPECT_EQ(attr_at(moved, 11, 9), attribute_for_colour(6, false));
    EXPECT_EQ(attr_at(moved, 11, 10), attribute_for_colour(13, false));
    EXPECT_EQ(text_at(moved, FIELD, message_row, 18), "ENTRY01           ");

    // Closed: the list is back and the chosen entry is the text.
    const ScreenSnapshot& closed = feeder.seen[3];
    EXPECT_EQ(text_at(closed, 2, 9, 4), "F004");
    EXPECT_TRUE(closed.cursor_visible);
    EXPECT_EQ(text_at(closed, FIELD, message_row, 18), "ENTRY01           ");
}

// ---- the prompts ----

TEST_F(LineEditorTest, PromptInputLine) {
    struct Case {
        const char* name;
        const char* title;
        const char* file_name;
        const char* pieces[3];
        std::string prompt;
    };
    const Case cases[] = {
        {"title, file and pieces", "Copy", "README.TXT", {"to ", "B:", "? "}, "Copy README.TXT to B:? "},
        {"no title", "", "README.TXT", {"", "", ""}, "README.TXT "},
        {"no file", "Make Directory", nullptr, {"", "", ""}, "Make Directory "},
        {"file without extension", "Rename", "MAKE", {"as", "", ""}, "Rename MAKE as"},
        {"nothing", "", nullptr, {"", "", ""}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::strcpy(input_buffer, "left over");
        put_text(0, message_row, 7, std::string(80, '#').c_str());
        feeder.keys.assign({key_of('a'), RETURN});
        feeder.seen.clear();
        EXPECT_EQ(prompt_input_line(c.title, c.file_name, c.pieces[0], c.pieces[1], c.pieces[2], TreePicking::OFF), 1);
        EXPECT_STREQ(input_buffer, "a");
        ASSERT_EQ(feeder.seen.size(), 2u);
        const ScreenSnapshot& s = feeder.seen[0];
        EXPECT_EQ(text_at(s, 0, message_row, 80), "  " + c.prompt + std::string(78 - c.prompt.size(), ' '));
        EXPECT_EQ(s.cursor_column, 2 + int(c.prompt.size()));
        EXPECT_EQ(row_text(capture_screen(), message_row), "") << "cleared after";
        EXPECT_EQ(history_entries()[0], "a");
    }
}

TEST_F(LineEditorTest, PromptInputLineTakes72Characters) {
    std::vector<Key> keys = typed(std::string(75, 'k'));
    keys.push_back(RETURN);
    feeder.keys.assign(keys.begin(), keys.end());
    EXPECT_EQ(prompt_input_line("Command", nullptr, "", "", "", TreePicking::OFF), 72);
    EXPECT_EQ(std::string(input_buffer), std::string(72, 'k'));
    EXPECT_EQ(feeder.bells, 3);
}

TEST_F(LineEditorTest, PromptEditLine) {
    struct Case {
        const char* name;
        const char* start;
        int column;
        std::vector<Key> keys;
        int result;
        const char* text;
    };
    const Case cases[] = {
        {"edits the buffer at the column", "ABCDEF", 3, {key_of('x'), RETURN}, 7, "ABCxDEF"},
        {"column 0", "ABC", 0, {DEL, RETURN}, 2, "BC"},
        {"ESC", "ABC", 0, {ESC}, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::strcpy(input_buffer, c.start);
        feeder.keys.assign(c.keys.begin(), c.keys.end());
        feeder.seen.clear();
        EXPECT_EQ(prompt_edit_line("Rename to", c.column), c.result);
        EXPECT_STREQ(input_buffer, c.text);
        ASSERT_FALSE(feeder.seen.empty());
        EXPECT_EQ(row_text(feeder.seen[0], message_row), std::string("  Rename to ") + c.start);
        EXPECT_EQ(feeder.seen[0].cursor_column, 12 + c.column);
        EXPECT_EQ(row_text(capture_screen(), message_row), "");
    }
}

TEST_F(LineEditorTest, WildMask) {
    struct Case {
        const char* name;
        std::vector<Key> keys;
        int accepted;
        std::string name_part, ext_part;
        int bells;
    };
    const Case cases[] = {
        {"star dot ext, upper-cased", typed("*.doc") + std::vector<Key>{RETURN}, 1, "*", "DOC", 0},
        {"no dot: asked again", typed("readme") + std::vector<Key>{RETURN} + typed("R*.T?T") + std::vector<Key>{RETURN},
         1, "R*", "T?T", 2},
        {"12 characters", typed("ABCDEFGHIJ.C") + std::vector<Key>{RETURN}, 1, "ABCDEFGH", "C", 0},
        {"13 characters refused", typed("ABCDEFGHIJK.C") + std::vector<Key>{RETURN, ESC}, 0, "", "", 4},
        {"extension cut to 3", typed("A.BCDE") + std::vector<Key>{RETURN}, 1, "A", "BCD", 0},
        {"a leading dot", typed(".x") + std::vector<Key>{RETURN}, 1, "", "X", 0},
        {"the first dot splits", typed("A.B.C") + std::vector<Key>{RETURN}, 1, "A", "B.C", 0},
        {"name cut without splitting", {text_key(K1), key_of('a'), text_key(K1), text_key(K1), text_key(K1),
                                        key_of('.'), key_of('d'), RETURN},
         1, K1 + "A" + K1 + K1, "D", 0},
        {"ESC", {ESC}, 0, "", "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::strcpy(wild_name, "*");
        std::strcpy(wild_ext, "*");
        mask_type = 3;
        refresh_level = REFRESH_NONE;
        std::strcpy(restore_name, "KEEP");
        std::strcpy(input_buffer, "left over");
        feeder.keys.assign(c.keys.begin(), c.keys.end());
        feeder.bells = 0;
        feeder.seen.clear();
        input_wild_mask();
        EXPECT_TRUE(feeder.keys.empty());
        EXPECT_EQ(feeder.bells, c.bells);
        EXPECT_STREQ(restore_name, "KEEP");
        ASSERT_FALSE(feeder.seen.empty());
        EXPECT_EQ(row_text(feeder.seen[0], message_row), "  [Wild card] Input Entry >") << "asked with an empty buffer";
        EXPECT_EQ(feeder.seen[0].cursor_column, 2 + 26);
        if (c.accepted) {
            EXPECT_EQ(std::string(wild_name), c.name_part);
            EXPECT_EQ(std::string(wild_ext), c.ext_part);
            EXPECT_EQ(mask_type, 9);
            EXPECT_EQ(refresh_level, REFRESH_MARKS);
        } else {
            EXPECT_STREQ(wild_name, "*");
            EXPECT_STREQ(wild_ext, "*");
            EXPECT_EQ(mask_type, 3);
            EXPECT_EQ(refresh_level, REFRESH_NONE);
        }
    }
}

// ---- destinations ----

TEST_F(LineEditorTest, InputDestination) {
    struct Case {
        const char* dir;
        std::string answer;   // typed, then RETURN; "" with ESC
        int result;
        const char* path;
        int bells;
    };
    const Case cases[] = {
        {"\\SUB\\DEEP", "..", 1, "A:\\SUB", 0},
        {"\\SUB\\DEEP", "..\\X", 1, "A:\\SUB\\X", 0},
        {"\\SUB", "..", 1, "A:\\", 0},
        {"\\SUB", "..\\X", 1, "A:\\X", 0},
        {"\\", "..", 1, "A:\\", 0},
        {"\\SUB", ".\\X", -1, nullptr, 1},
        {"\\SUB", "x\\y\\", 1, "A:\\SUB\\x\\y", 0},   // what is not there stays as typed
        {"\\SUB", "\\top", 1, "A:\\top", 0},
        {"\\SUB", "q:\\", -1, nullptr, 0},
        {"\\SUB", "", -1, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dir) + " " + c.answer);
        std::strcpy(current_dir, c.dir);
        last_error = ERR_NONE;
        std::vector<Key> keys = typed(c.answer);
        keys.push_back(c.answer.empty() ? ESC : RETURN);
        feeder.keys.assign(keys.begin(), keys.end());
        feeder.bells = 0;
        feeder.seen.clear();
        EXPECT_EQ(input_destination("Copy to"), c.result);
        EXPECT_EQ(feeder.bells, c.bells);
        if (c.path != nullptr) {
            EXPECT_STREQ(input_buffer, c.path);
        }
        EXPECT_EQ(row_text(feeder.seen[0], message_row), "  Copy to");
    }
}

TEST_F(LineEditorTest, InputAndConfirmDestination) {
    struct Case {
        const char* name;
        std::vector<Key> keys;
        int result;
    };
    const Case cases[] = {
        {"yes", typed("sub") + std::vector<Key>{RETURN, RETURN}, 1},
        {"no", typed("sub") + std::vector<Key>{RETURN, key_of('n')}, 0},
        {"cancelled", {ESC}, 0},
        {"refused path", typed("q:\\") + std::vector<Key>{RETURN}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        feeder.keys.assign(c.keys.begin(), c.keys.end());
        feeder.seen.clear();
        EXPECT_EQ(input_and_confirm_destination("Move to", "Move", 1, "to ", DestinationFree::HIDDEN), c.result);
        EXPECT_TRUE(feeder.keys.empty());
        if (c.keys.size() == 5) {
            EXPECT_EQ(row_text(feeder.seen[4], message_row), "  Move README.TXT to A:\\sub  OK (y/n) ? Y");
        }
    }
}

TEST_F(LineEditorTest, InputPathPrompt) {
    std::strcpy(current_dir, "\\SUB");
    put_text(0, message_row, 7, "something");
    std::strcpy(input_buffer, "x");
    EXPECT_EQ(input_path_prompt(PathPrompt::CURRENT_PATH, PromptPrefix::BY, "Freeze", "to"), 1);
    EXPECT_STREQ(input_buffer, "A:\\SUB");
    EXPECT_EQ(row_text(capture_screen(), message_row), "");
    EXPECT_EQ(feeder.seen.size(), 0u) << "no key read";

    struct Case {
        PromptPrefix prefix;
        const char* prompt;
    };
    for (const Case& c : {Case{PromptPrefix::NONE, "  Freeze to"}, Case{PromptPrefix::BY, "  By Freeze to"}}) {
        feeder.keys.assign({key_of('w'), RETURN});
        feeder.seen.clear();
        EXPECT_EQ(input_path_prompt(PathPrompt::ASKED, c.prefix, "Freeze", "to"), 1);
        EXPECT_STREQ(input_buffer, "A:\\SUB\\w");
        EXPECT_EQ(row_text(feeder.seen[0], message_row), c.prompt);
    }
}

}  // namespace
