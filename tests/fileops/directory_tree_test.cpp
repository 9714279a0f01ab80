// The directory tree picker on real directories, opened with TAB from the line editor and
// read back from the text screen.
#include "fileops/directory_tree.h"

#include "browser/cursor_marks.h"
#include "browser/file_table.h"
#include "browser/list_screen.h"
#include "config/config_block.h"
#include "console/drive_table.h"
#include "console/keyboard.h"
#include "console/text_screen.h"
#include "core/main_loop.h"
#include "dialogs/line_editor.h"
#include "dialogs/line_input.h"
#include "dialogs/messages.h"
#include "fileops/copy_engine.h"
#include "launch/tool_command.h"
#include "platform/dos/files.h"
#include "platform/drives/drive_map.h"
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

const char PROMPT[] = "Path? ";
// The build polls the keyboard once for every entry it meets: these keys are eaten there, or
// ignored by the picker afterwards, so that the keys that follow reach the picker.
constexpr int FILLERS = 200;
constexpr int TREE_ROW = LIST_FIRST_ROW;   // line k of the first page is on row 5 + k

std::vector<Key> times(int n, const Key& key) { return std::vector<Key>(size_t(n), key); }

// TAB and the fillers of the build.
std::vector<Key> open_tree(int fillers = FILLERS) { return std::vector<Key>{TAB} + times(fillers, key_of('x')); }

std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// The tree's part of a screen row (columns 1-62); both cells of a rule character count.
std::string tree_text(const ScreenSnapshot& s, int row) {
    const std::vector<CellGlyph> glyphs = row_glyphs(s, row);
    std::string text;
    for (int c = 1; c <= 62; ++c)
        text += glyphs[size_t(c)].utf8;
    return rtrim(text);
}
// The file names beside the tree.
std::string files_text(const ScreenSnapshot& s, int row) { return rtrim(text_at(s, 66, row, 13)); }

bool reversed(const ScreenSnapshot& s, int column, int row) {
    return (attr_at(s, column, row) & 0x04) != 0;
}

// Drives A: and B: on two temporary directories, 25 lines, and a list of the drive rows and
// README.TXT on screen.
class DirectoryTreeTest : public ::testing::Test {
protected:
    KeyFeeder feeder;
    std::unique_ptr<TempDrive> a;
    std::unique_ptr<TempDrive> b;

    void SetUp() override {
        a = std::make_unique<TempDrive>();
        b = std::make_unique<TempDrive>();
        std::string error;
        ASSERT_TRUE(build_drive_map({"A=" + a->root(), "B=" + b->root()}, nullptr, nullptr, error)) << error;
        reset_files();
        prepare_list_on_drive_a();
        set_frontend(&feeder);
        a->write_file("README.TXT", "read me");
        b->make_directory("BDIR");
        show_list({"A:", "B:"});
    }

    void TearDown() override {
        set_frontend(nullptr);
    }

    // The drive rows given, with their drive-table cells, then README.TXT.
    void show_list(const std::vector<std::string>& drives) {
        clear_file_table();
        std::memset(drive_table, 0, sizeof drive_table);
        int row = 0;
        for (const std::string& d : drives) {
            drive_table[row] = DriveTableEntry{d[0], 0, DEVICE_UNKNOWN};
            std::memcpy(file_table[row].name, d.c_str(), d.size() + 1);
            file_table[row].attr = ATTR_DRIVE_ENTRY;
            file_table[row].mark = -1;
            ++row;
        }
        drive_count = int16_t(row);
        std::memcpy(file_table[row].name, "README", 7);
        std::memcpy(file_table[row].ext, "TXT", 4);
        file_table[row].attr = 0x20;
        file_table[row].mark = -1;
        entry_count = int16_t(row + 1);
        cursor_index = int16_t(row);
        saved_cursor = cursor_index;
        compute_layout();
        draw_page(cursor_index);
        draw_cursor(cursor_index, CursorBar::TURN_TO_PAGE);
    }

    struct Edit {
        int result;
        std::string text;
        int bells;
    };

    // edit_line with the tree allowed, `start` as the text and the cursor at its end.
    Edit edit(const std::string& start, const std::vector<Key>& keys) {
        char buffer[INPUT_BUFFER_SIZE] = "";
        std::memcpy(buffer, start.c_str(), start.size() + 1);
        feeder.keys.assign(keys.begin(), keys.end());
        feeder.seen.clear();
        feeder.bells = 0;
        const int result = edit_line(2, message_row, PROMPT, buffer, 72, {.tree = TreePicking::ON, .start_pos = int(start.size())});
        EXPECT_TRUE(feeder.keys.empty()) << "keys left over";
        return {result, buffer, feeder.bells};
    }

    // The screen as the key after TAB and its fillers came, plus `more` keys.
    const ScreenSnapshot& after_build(int more = 0, int fillers = FILLERS) {
        return feeder.seen.at(size_t(1 + fillers + more));
    }
};

TEST_F(DirectoryTreeTest, PathDepth) {
    struct Case {
        std::string path;
        int depth;
    };
    const Case cases[] = {
        {"A:\\", 0},
        {"A:\\SUB\\", 1},
        {"A:\\SUB\\DEEP\\", 2},
        {"A:\\\x95\x5C\\", 1},   // the second byte of a double-byte character is no backslash
        {"A:\\\x95\x5C\x95\x5C\\X\\", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tree_path_depth(c.path.c_str()), c.depth) << c.path;
}

TEST_F(DirectoryTreeTest, BranchesFilesAndTheChosenPath) {
    a->make_directory("ALPHA");
    a->make_directory("ALPHA/.hid");   // hidden
    a->make_directory("BETA");
    a->make_directory("BETA/ONE");
    a->make_directory("BETA/TWO");
    a->write_file("BETA/B1.TXT", "1");
    a->write_file("BETA/B2.DAT", "2");
    a->make_directory("GAMMA");
    a->make_directory("GAMMA/X");
    a->make_directory("GAMMA/X/Y");
    a->write_file("GAMMA/G.TXT", "g");

    const Edit e = edit("A:", open_tree() + std::vector<Key>{DOWN, DOWN, DOWN, RETURN, RETURN});
    EXPECT_EQ(e.result, 8);
    EXPECT_EQ(e.text, "A:\\BETA\\");
    EXPECT_EQ(e.bells, 1) << "the build's beep";

    // While the tree is built.
    EXPECT_NE(row_text(feeder.seen.at(1), 13).find("Now Making Directory Tree"), std::string::npos)
        << row_text(feeder.seen.at(1), 13);
    EXPECT_NE(row_text(feeder.seen.at(1), 14).find("Wait a Moment Please"), std::string::npos);

    const ScreenSnapshot& built = after_build();
    const std::vector<std::string> lines = {
        "  A:\\",
        "  B:\\",
        "  A:\\",
        "    ├─ ALPHA",
        "    │    └─ HID~1",
        "    ├─ BETA",
        "    │    ├─ ONE",
        "    │    └─ TWO",
        "    └─ GAMMA",
        "         └─ X",
        "              └─ Y",
        "",
    };
    for (size_t k = 0; k < lines.size(); ++k)
        EXPECT_EQ(tree_text(built, TREE_ROW + int(k)), lines[k]) << "line " << k;
    EXPECT_TRUE(reversed(built, 1, TREE_ROW + 2)) << "the cursor on the root";
    EXPECT_FALSE(reversed(built, 1, TREE_ROW + 1));
    EXPECT_EQ(attr_at(built, 1, TREE_ROW + 1), attribute_for_colour(config.color_file, false));
    EXPECT_EQ(attr_at(built, 1, TREE_ROW + 3), attribute_for_colour(config.color_directory, false));
    for (int row = TREE_ROW; row < TREE_ROW + rows_per_column; ++row)
        EXPECT_EQ(text_at(built, 64, row, 1), "│") << row;
    EXPECT_EQ(files_text(built, TREE_ROW), "README.TXT");
    EXPECT_EQ(files_text(built, TREE_ROW + 1), "");
    EXPECT_EQ(row_text(built, message_row), "  A:\\");

    // The cursor on BETA: its files, not its directories, beside the tree.
    const ScreenSnapshot& on_beta = after_build(3);
    EXPECT_TRUE(reversed(on_beta, 5, TREE_ROW + 5));
    EXPECT_FALSE(reversed(on_beta, 5, TREE_ROW + 4)) << "HID redrawn plain";
    EXPECT_EQ(files_text(on_beta, TREE_ROW), "B1.TXT");
    EXPECT_EQ(files_text(on_beta, TREE_ROW + 1), "B2.DAT");
    EXPECT_EQ(files_text(on_beta, TREE_ROW + 2), "");
    EXPECT_EQ(row_text(on_beta, message_row), "  A:\\BETA\\");

    // Back at the prompt: the list again, and the path as the text.
    const ScreenSnapshot& back = feeder.seen.back();
    EXPECT_EQ(row_text(back, message_row), "  Path? A:\\BETA\\");
    EXPECT_EQ(back.cursor_column, 2 + 6 + 8);
    EXPECT_NE(row_text(back, TREE_ROW + 2).find("README"), std::string::npos) << row_text(back, TREE_ROW + 2);
    EXPECT_EQ(tree_text(back, TREE_ROW + 3), "");
    EXPECT_STREQ(tree_result, "A:\\BETA\\");
    EXPECT_STREQ(command_line, "A:\\BETA\\");
}

TEST_F(DirectoryTreeTest, TenLevelsListNine) {
    std::string relative;
    std::string chosen = "A:\\";
    for (int level = 1; level <= 10; ++level) {
        relative += (level > 1 ? "/D" : "D") + std::to_string(level);
        a->make_directory(relative);
        if (level <= 9)
            chosen += "D" + std::to_string(level) + "\\";
    }
    const Edit e = edit("", open_tree() + times(9, DOWN) + std::vector<Key>{DOWN, RETURN, RETURN});
    EXPECT_EQ(e.text, chosen);
    EXPECT_EQ(e.bells, 2) << "the build, and DOWN on the last line";

    const ScreenSnapshot& s = after_build(10);
    for (int level = 1; level <= 9; ++level) {
        const std::string blanks(size_t(4 + 5 * (level - 1)), ' ');
        EXPECT_EQ(tree_text(s, TREE_ROW + 2 + level), blanks + "└─ D" + std::to_string(level)) << level;
    }
    EXPECT_EQ(tree_text(s, TREE_ROW + 12), "") << "level 10 is not listed";
}

TEST_F(DirectoryTreeTest, StartDrive) {
    struct Case {
        const char* text;   // the prompt's text when TAB comes
        std::vector<std::string> drives;
        const char* root;
        int bells;
    };
    const Case cases[] = {
        {"b:\\X", {"A:", "B:"}, "B:\\", 1},
        {"A:", {"A:", "B:"}, "A:\\", 1},
        {"", {"A:", "B:"}, "A:\\", 1},
        {"Q:", {"A:", "B:"}, "A:\\", 1},            // no drive row: the current drive
        {"C:", {"A:", "B:", "C:"}, "A:\\", 3},      // not ready: a double beep too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        show_list(c.drives);
        const int root_row = TREE_ROW + int(c.drives.size());
        const Edit e = edit(c.text, open_tree() + std::vector<Key>{RETURN, RETURN});
        EXPECT_EQ(e.text, c.root);
        EXPECT_EQ(e.bells, c.bells);
        EXPECT_EQ(tree_text(after_build(), root_row), std::string("  ") + c.root);
        EXPECT_EQ(tree_text(after_build(), root_row + 1), c.root[0] == 'B' ? "    └─ BDIR" : "");
        EXPECT_EQ(last_error, ERR_NONE);
    }
}

TEST_F(DirectoryTreeTest, LeavingWithoutAChoiceEmptiesTheText) {
    a->make_directory("SUB");
    for (const Key& leave : {ESC, key_of('q'), key_of('Q')}) {
        const Edit e = edit("A:\\SUB", open_tree() + std::vector<Key>{DOWN, leave, RETURN});
        EXPECT_EQ(e.result, 0);
        EXPECT_EQ(e.text, "");
        EXPECT_STREQ(tree_result, "");
        EXPECT_EQ(row_text(feeder.seen.back(), message_row), "  Path?");
    }
}

TEST_F(DirectoryTreeTest, DriveLines) {
    a->make_directory("SUB");
    show_list({"A:", "B:", "C:"});
    // Up to C: (not ready: stays on A:), up to B: (the tree of B:), down to BDIR.
    const Edit e = edit("A:", open_tree() + std::vector<Key>{UP, RETURN, UP, RETURN} + times(FILLERS, key_of('x')) +
                                  std::vector<Key>{DOWN, RETURN, RETURN});
    EXPECT_EQ(e.text, "B:\\BDIR\\");
    EXPECT_EQ(e.bells, 4) << "two builds and a double beep";
    EXPECT_EQ(tree_text(after_build(2), TREE_ROW + 3), "  A:\\") << "still the tree of A:";
    EXPECT_EQ(tree_text(after_build(2), TREE_ROW + 4), "    └─ SUB");
    EXPECT_EQ(row_text(after_build(2), message_row), "  C:\\");
    const ScreenSnapshot& rebuilt = feeder.seen.at(size_t(1 + FILLERS + 4 + FILLERS));
    EXPECT_EQ(tree_text(rebuilt, TREE_ROW + 3), "  B:\\");
    EXPECT_TRUE(reversed(rebuilt, 1, TREE_ROW + 3));
    EXPECT_EQ(tree_text(rebuilt, TREE_ROW + 4), "    └─ BDIR");
    EXPECT_EQ(tree_text(rebuilt, TREE_ROW + 5), "");
}

TEST_F(DirectoryTreeTest, ScrollingByLines) {
    for (int i = 1; i <= 20; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "S%02d", i);
        a->make_directory(name);
    }
    // Lines: A:, B:, the root, S01 (line 3) ... S20 (line 22); 17 lines a page.
    ASSERT_EQ(rows_per_column, 17);
    const Edit e = edit("", open_tree() + times(14, DOWN) + std::vector<Key>{DOWN, DOWN} + times(17, UP) +
                                std::vector<Key>{UP, UP, RETURN} + times(FILLERS, key_of('x')) +
                                std::vector<Key>{RETURN, RETURN});
    EXPECT_EQ(e.text, "A:\\");
    EXPECT_EQ(e.bells, 3) << "two builds and UP on line 0";

    const ScreenSnapshot& bottom = after_build(14);   // cursor on line 16, the last shown
    EXPECT_EQ(tree_text(bottom, TREE_ROW), "  A:\\");
    EXPECT_TRUE(reversed(bottom, 5, TREE_ROW + 16));
    EXPECT_EQ(tree_text(bottom, TREE_ROW + 16), "    ├─ S14");

    const ScreenSnapshot& scrolled = after_build(16);   // lines 2 .. 18, cursor on 18
    EXPECT_EQ(tree_text(scrolled, TREE_ROW), "  A:\\");
    EXPECT_EQ(tree_text(scrolled, TREE_ROW + 1), "    ├─ S01");
    EXPECT_EQ(tree_text(scrolled, TREE_ROW + 16), "    ├─ S16");
    EXPECT_TRUE(reversed(scrolled, 5, TREE_ROW + 16));
    EXPECT_FALSE(reversed(scrolled, 5, TREE_ROW + 15));
    EXPECT_EQ(row_text(scrolled, message_row), "  A:\\S16\\");

    const ScreenSnapshot& top = after_build(16 + 17);   // 16 up to line 2, then line 1 scrolled in
    EXPECT_EQ(tree_text(top, TREE_ROW), "  B:\\");
    EXPECT_TRUE(reversed(top, 1, TREE_ROW));
    EXPECT_EQ(tree_text(top, TREE_ROW + 16), "    ├─ S15");

    const ScreenSnapshot& first = after_build(16 + 18);
    EXPECT_EQ(tree_text(first, TREE_ROW), "  A:\\");
    EXPECT_TRUE(reversed(first, 1, TREE_ROW));
    EXPECT_EQ(row_text(first, message_row), "  A:\\");
}

TEST_F(DirectoryTreeTest, TooManyDirectories) {
    // 26 directories of 20 each: more than the lines there are.
    for (char top = 'A'; top <= 'Z'; ++top) {
        a->make_directory(std::string(1, top));
        for (int i = 1; i <= 20; ++i) {
            char name[8];
            std::snprintf(name, sizeof name, "/S%02d", i);
            a->make_directory(std::string(1, top) + name);
        }
    }
    const Edit e = edit("", open_tree(1600) + std::vector<Key>{RETURN, RETURN});
    EXPECT_EQ(e.text, "A:\\");
    EXPECT_EQ(tree_length, TREE_MAX_LINES);
    bool shown = false;
    for (const ScreenSnapshot& s : feeder.seen)
        for (int row = 0; row < 25 && !shown; ++row)
            shown = row_text(s, row).find("Too many directories") != std::string::npos;
    EXPECT_TRUE(shown);
    const ScreenSnapshot& built = after_build(0, 1600);
    EXPECT_EQ(tree_text(built, TREE_ROW + 2), "  A:\\");
    EXPECT_EQ(tree_text(built, TREE_ROW + 3), "    ├─ A");
    EXPECT_EQ(tree_text(built, TREE_ROW + 4), "    │    ├─ S01");
    EXPECT_EQ(last_error, ERR_NONE);
}

TEST_F(DirectoryTreeTest, EscStopsTheBuildWithWhatWasFound) {
    a->make_directory("ONE");
    a->make_directory("ONE/INNER");
    a->make_directory("TWO");
    // The first entry's poll takes the ESC: nothing is listed under the root.
    const Edit e = edit("", std::vector<Key>{TAB, ESC, DOWN, RETURN, RETURN});
    EXPECT_EQ(e.text, "A:\\");
    EXPECT_EQ(e.bells, 2) << "the build, and DOWN on the last line";
    EXPECT_EQ(tree_text(feeder.seen.at(2), TREE_ROW + 2), "  A:\\");
    EXPECT_EQ(tree_text(feeder.seen.at(2), TREE_ROW + 3), "");
    EXPECT_EQ(last_error, ERR_NONE);
}

TEST_F(DirectoryTreeTest, NoMemory) {
    a->make_directory("SUB");
    set_dos_memory_limit(LARGE_BLOCK_SIZE / 16 - 1);
    const Edit e = edit("A:\\SUB", std::vector<Key>{TAB, key_of('x'), key_of('z'), RETURN});
    EXPECT_EQ(e.text, "z");
    EXPECT_NE(row_text(feeder.seen.at(1), 13).find(ERROR_MESSAGES[ERR_NO_MEMORY]), std::string::npos)
        << row_text(feeder.seen.at(1), 13);
    EXPECT_EQ(last_error, ERR_NONE);
}

}  // namespace
