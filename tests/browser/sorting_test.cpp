// Sorting of the file table: the kind order, the keys of each order, sort_dir_last both ways,
// and the sort menu driven through the virtual keyboard.
#include "browser/sorting.h"

#include "browser/cursor_marks.h"
#include "browser/file_table.h"
#include "browser/list_screen.h"
#include "config/config_block.h"
#include "console/drive_table.h"
#include "console/keyboard.h"
#include "core/main_loop.h"
#include "dialogs/messages.h"
#include "platform/frontend.h"
#include "platform/machine.h"
#include "platform/pc98/keyboard.h"
#include "platform/screen.h"
#include "support/list_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr uint16_t date_of(int year, int month, int day) { return uint16_t((year - 1980) << 9 | month << 5 | day); }
constexpr uint16_t time_of(int hour, int minute) { return uint16_t(hour << 11 | minute << 5); }

struct Row {
    const char* name;
    const char* ext;
    uint8_t attr;
    uint16_t date;
    uint16_t time;
};

// Every kind of row: drives (the drive table holds A, C, B in that order), the label, "."
// and "..", plain files and directories.
const Row ROWS[] = {
    {"A:", "", ATTR_DRIVE_ENTRY, 0, 0},
    {"C:", "", ATTR_DRIVE_ENTRY, 0, 0},
    {"B:", "", ATTR_DRIVE_ENTRY, 0, 0},
    {"VOLUME", "", 0x08, date_of(1995, 1, 1), 0},
    {".", "", ATTR_SELF_ENTRY, date_of(2001, 1, 1), 0},
    {"..", "", ATTR_PARENT_ENTRY, date_of(2001, 1, 1), 0},
    {"A", "C", 0x20, date_of(2050, 1, 1), time_of(8, 0)},          // date word above 0x7FFF
    {"ZED", "A", 0x20, date_of(2024, 4, 30), time_of(23, 59)},
    {"README", "", 0x20, date_of(2024, 4, 30), time_of(10, 0)},
    {"README", "TXT", 0x01, date_of(2024, 1, 1), time_of(12, 0)},
    {"B", "A", 0x22, date_of(2024, 1, 1), time_of(12, 0)},
    {"\x83\x41", "DOC", 0x20, date_of(1990, 1, 1), time_of(0, 0)},  // Shift-JIS lead byte
    {"SUB", "", 0x10, date_of(2024, 6, 1), time_of(9, 0)},
    {"ALPHA", "Z", 0x10, date_of(2020, 1, 1), time_of(9, 0)},
    {"BETA", "A", 0x12, date_of(2024, 6, 1), time_of(9, 0)},
};
constexpr int ROW_COUNT = int(sizeof ROWS / sizeof ROWS[0]);

const std::vector<std::string> HEAD = {"A:", "C:", "B:", "VOLUME", ".", ".."};

std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b,
                              const std::vector<std::string>& c) {
    a.insert(a.end(), b.begin(), b.end());
    a.insert(a.end(), c.begin(), c.end());
    return a;
}

std::string label(const FileEntry& e) {
    std::string s = e.name;
    if (e.ext[0])
        s += std::string(".") + e.ext;
    return s;
}

std::vector<std::string> table_labels() {
    std::vector<std::string> out;
    for (int i = 0; i < entry_count; ++i)
        out.push_back(label(file_table[i]));
    return out;
}

void load_rows(const std::vector<int>& order) {
    clear_file_table();
    for (size_t i = 0; i < order.size(); ++i) {
        const Row& r = ROWS[order[i]];
        FileEntry& e = file_table[int(i)];
        std::strcpy(e.name, r.name);
        std::strcpy(e.ext, r.ext);
        e.attr = r.attr;
        e.date = r.date;
        e.time = r.time;
        e.size = uint32_t(order[i]);
        e.mark = -1;
    }
    entry_count = int(order.size());
}

// The starting arrangements: table order, reversed, and a few fixed shuffles.
std::vector<std::vector<int>> arrangements() {
    std::vector<int> base(ROW_COUNT);
    for (int i = 0; i < ROW_COUNT; ++i)
        base[i] = i;
    std::vector<std::vector<int>> out = {base, std::vector<int>(base.rbegin(), base.rend())};
    std::mt19937 random(12345);
    for (int k = 0; k < 6; ++k) {
        std::shuffle(base.begin(), base.end(), random);
        out.push_back(base);
    }
    return out;
}

class SortingTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(drive_table, 0, sizeof drive_table);
        const char letters[] = {'A', 'C', 'B'};
        for (int i = 0; i < DRIVE_TABLE_ROWS; ++i)
            drive_table[i].device_type = -1;
        for (int i = 0; i < 3; ++i) {
            drive_table[i].letter = letters[i];
            drive_table[i].device_type = DEVICE_FIXED_LARGE;
        }
        drive_count = 3;
        sort_order = SORT_BY_NAME;
        restore_request = 0;
        cursor_index = 0;
    }
};

TEST_F(SortingTest, EachOrderGivesTheKindOrderAndTheKeyOrder) {
    // File and directory groups, in the order each sort order gives them.
    const std::vector<std::string> files_by_name = {"A.C", "B.A", "README", "README.TXT", "ZED.A", "\x83\x41.DOC"};
    const std::vector<std::string> files_by_ext = {"README", "B.A", "ZED.A", "A.C", "\x83\x41.DOC", "README.TXT"};
    const std::vector<std::string> files_by_time = {"A.C", "ZED.A", "README", "B.A", "README.TXT", "\x83\x41.DOC"};
    const std::vector<std::string> dirs_by_name = {"ALPHA.Z", "BETA.A", "SUB"};
    const std::vector<std::string> dirs_by_time = {"BETA.A", "SUB", "ALPHA.Z"};
    struct Case {
        int order;
        int16_t dir_last;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {SORT_BY_NAME, -1, join(HEAD, files_by_name, dirs_by_name)},
        {SORT_BY_NAME, 1, join(HEAD, dirs_by_name, files_by_name)},
        // directories stay by name under the extension order
        {SORT_BY_EXTENSION, -1, join(HEAD, files_by_ext, dirs_by_name)},
        {SORT_BY_EXTENSION, 1, join(HEAD, dirs_by_name, files_by_ext)},
        {SORT_BY_TIME, -1, join(HEAD, files_by_time, dirs_by_time)},
        {SORT_BY_TIME, 1, join(HEAD, dirs_by_time, files_by_time)},
    };
    for (const Case& c : cases) {
        config.sort_dir_last = c.dir_last;
        for (const std::vector<int>& start : arrangements()) {
            load_rows(start);
            sort_table(c.order);
            EXPECT_EQ(table_labels(), c.expected) << "order " << c.order << " sort_dir_last " << c.dir_last;
        }
    }
}

TEST_F(SortingTest, RowsTravelWholeWithTheirMarks) {
    config.sort_dir_last = -1;
    std::vector<int> start(ROW_COUNT);
    for (int i = 0; i < ROW_COUNT; ++i)
        start[i] = ROW_COUNT - 1 - i;
    load_rows(start);
    for (int i = 0; i < entry_count; ++i)
        file_table[i].mark = int16_t(i % 3 == 0 ? i : -1);
    // Every row keeps its own size (its ROWS index) and mark.
    std::vector<std::pair<std::string, std::pair<uint32_t, int16_t>>> before;
    for (int i = 0; i < entry_count; ++i)
        before.push_back({label(file_table[i]), {uint32_t(file_table[i].size), int16_t(file_table[i].mark)}});
    sort_table(SORT_BY_TIME);
    for (int i = 0; i < entry_count; ++i) {
        const auto it = std::find_if(before.begin(), before.end(),
                                     [&](const auto& b) { return b.first == label(file_table[i]); });
        ASSERT_NE(it, before.end());
        EXPECT_EQ(uint32_t(file_table[i].size), it->second.first) << it->first;
        EXPECT_EQ(int16_t(file_table[i].mark), it->second.second) << it->first;
    }
}

// A table far past its first rows sorts whole: the drive rows stay first, every file row
// takes its host size and mark along, and during a show the marks keep their places.
TEST_F(SortingTest, ATableGrownPastItsFirstRowsSortsWhole) {
    constexpr int FILES = 3 * FILE_TABLE_FIRST_ROWS;
    entry_count = drive_count + FILES;
    ASSERT_TRUE(file_table.make_room(entry_count));
    for (int i = 0; i < drive_count; ++i) {
        file_table[i] = FileEntry{};
        file_table[i].name[0] = drive_table[drive_count - 1 - i].letter;   // in reverse: B:, C:, A:
        file_table[i].name[1] = ':';
        file_table[i].attr = ATTR_DRIVE_ENTRY;
        file_table[i].mark = -1;
    }
    for (int k = 0; k < FILES; ++k) {
        const int row = drive_count + k;
        const int number = FILES - 1 - k;   // the files in reverse name order
        file_table[row] = FileEntry{};
        std::snprintf(file_table[row].name, sizeof file_table[row].name, "F%05d", number);
        std::strcpy(file_table[row].ext, "DAT");
        file_table[row].attr = 0x20;
        file_table.set_size(row, uint64_t(number) << 33);   // past 4 GB: the host size counts
        file_table[row].mark = number % 7 == 0 ? number : -1;
    }
    const auto check_sorted = [&](bool marks_travel) {
        EXPECT_EQ(table_labels()[0], "A:");
        EXPECT_EQ(table_labels()[1], "C:");
        EXPECT_EQ(table_labels()[2], "B:");
        for (int k = 0; k < FILES; ++k) {
            const int row = drive_count + k;
            char expected[FILE_NAME_SIZE];
            std::snprintf(expected, sizeof expected, "F%05d", k);
            ASSERT_STREQ(file_table[row].name, expected) << row;
            ASSERT_EQ(file_table.host_size(row), uint64_t(k) << 33) << row;
            const int number = marks_travel ? k : FILES - 1 - k;
            ASSERT_EQ(file_table[row].mark, number % 7 == 0 ? number : -1) << row;
        }
    };
    sort_table(SORT_BY_NAME);
    check_sorted(true);

    // Reversed again, then sorted while a show runs: the marks stay on their positions.
    for (int k = 0; k < FILES / 2; ++k)
        file_table.swap_rows(drive_count + k, entry_count - 1 - k);
    for (int k = 0; k < FILES; ++k) {
        const int number = FILES - 1 - k;
        file_table[drive_count + k].mark = number % 7 == 0 ? number : -1;
    }
    marked_count = 1;
    show_position = 1;
    sort_table(SORT_BY_NAME);
    show_position = 0;
    marked_count = 0;
    check_sorted(false);
}

TEST_F(SortingTest, TableIsLeftAloneWhenSortingIsOffOrTheOrderUnknown) {
    struct Case {
        int16_t active;
        int order;
    };
    const Case cases[] = {{SORT_NONE, SORT_BY_NAME}, {SORT_BY_NAME, SORT_NONE}, {SORT_BY_NAME, 7}, {SORT_BY_NAME, -1}};
    std::vector<int> start(ROW_COUNT);
    for (int i = 0; i < ROW_COUNT; ++i)
        start[i] = ROW_COUNT - 1 - i;
    for (const Case& c : cases) {
        load_rows(start);
        const std::vector<std::string> before = table_labels();
        sort_order = c.active;
        sort_table(c.order);
        EXPECT_EQ(table_labels(), before) << "sort_order " << c.active << " order " << c.order;
    }
}

TEST_F(SortingTest, RestoreRequestTwoTakesTheCursorRowBeforeSorting) {
    struct Case {
        int16_t active;
        int16_t request;
        bool taken;
    };
    const Case cases[] = {{SORT_BY_NAME, 2, true}, {SORT_BY_NAME, 1, false}, {SORT_NONE, 2, false}};
    for (const Case& c : cases) {
        std::vector<int> start(ROW_COUNT);
        for (int i = 0; i < ROW_COUNT; ++i)
            start[i] = ROW_COUNT - 1 - i;
        load_rows(start);
        cursor_index = 0;   // "BETA.A" before the sort
        std::strcpy(restore_name, "OLD");
        std::strcpy(restore_ext, "X");
        restore_request = c.request;
        sort_order = c.active;
        sort_table(SORT_BY_NAME);
        EXPECT_EQ(restore_request, c.request);
        EXPECT_STREQ(restore_name, c.taken ? "BETA" : "OLD");
        EXPECT_STREQ(restore_ext, c.taken ? "A" : "X");
    }
}

TEST(CompareRows, KindsDecideBeforeKeysInBothDirections) {
    // One row of each kind, in sorted order for sort_dir_last = -1.
    FileEntry rows[6] {};
    const char* names[] = {"Z:", "VOL", ".", "..", "AAA", "AAA"};
    const uint8_t attrs[] = {ATTR_DRIVE_ENTRY, 0x08, ATTR_SELF_ENTRY, ATTR_PARENT_ENTRY, 0x20, 0x10};
    for (int i = 0; i < 6; ++i) {
        std::strcpy(rows[i].name, names[i]);
        rows[i].attr = attrs[i];
    }
    const int16_t saved = config.sort_dir_last;
    config.sort_dir_last = -1;
    for (int order = 0; order < 3; ++order)
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j) {
                const int r = compare_rows(rows[i], rows[j], order);
                if (i < j)
                    EXPECT_LT(r, 0) << i << " vs " << j << " order " << order;
                else if (i > j)
                    EXPECT_GT(r, 0) << i << " vs " << j << " order " << order;
                else
                    EXPECT_EQ(r, 0) << i << " order " << order;
            }
    config.sort_dir_last = saved;
}

// ---- the sort menu ----

struct Key {
    uint8_t scan;
    uint8_t shift;
};
const Key UP{SCAN_UP, 0};
const Key DOWN{SCAN_DOWN, 0};
const Key RETURN{SCAN_RETURN, 0};
const Key ESC{SCAN_ESC, 0};

// Delivers queued keys one per poll and keeps the screen as it was when each key came.
class MenuKeys : public Frontend {
public:
    std::deque<Key> keys;
    std::vector<ScreenSnapshot> seen;

    void poll_keyboard() override {
        if (keys.empty() || keyboard_tap_pending())
            return;
        seen.push_back(capture_screen());
        keyboard_tap(keys.front().scan, keys.front().shift);
        keys.pop_front();
    }
    void idle() override {
        if (keys.empty() && !keyboard_tap_pending() && ++idle_without_keys > 2000)
            throw std::runtime_error("waiting for a key that is never typed");
    }

private:
    int idle_without_keys = 0;
};

// The text of `length` cells from (column, row); a ruled-line cell is one glyph.
std::string text_at(const ScreenSnapshot& s, int column, int row, size_t length) {
    const std::vector<CellGlyph> cells = row_glyphs(s, row);
    std::string text;
    for (size_t i = size_t(column); i < size_t(column) + length && i < cells.size(); ++i)
        text += cells[i].continuation ? "" : cells[i].utf8;
    return text;
}

class SortMenuTest : public SortingTest {
protected:
    MenuKeys keys;

    void SetUp() override {
        SortingTest::SetUp();
        MachineSettings settings;
        settings.clock = ClockMode::Virtual;
        machine_power_on(settings);
        build_program_key_set();
        load_key_set(program_key_set);
        config.detail_view = 1;
        config.sort_dir_last = -1;
        line_count = 25;
        compute_rows();
        set_frontend(&keys);
        reset();
    }

    // The unsorted list with the cursor on row 8 and nothing requested.
    void reset() {
        std::vector<int> start(ROW_COUNT);
        for (int i = 0; i < ROW_COUNT; ++i)
            start[i] = ROW_COUNT - 1 - i;
        load_rows(start);
        cursor_index = 8;
        compute_layout();
        sort_order = SORT_NONE;
        refresh_level = 0;
        restore_request = 0;
        last_error = ERR_NONE;
        keys.seen.clear();
    }

    void TearDown() override {
        set_frontend(nullptr);
    }

    void run(std::initializer_list<Key> typed) {
        for (const Key& k : typed)
            keys.keys.push_back(k);
        sort_menu();
    }
};

TEST_F(SortMenuTest, ShowsTheTitleHintsAndChoicesInAThirtyColumnBox) {
    run({RETURN});
    ASSERT_EQ(keys.seen.size(), 1u);
    const ScreenSnapshot& s = keys.seen[0];
    const int x = box_left, y = box_top;
    EXPECT_EQ(x, 25);
    EXPECT_EQ(text_at(s, x + 2, y, 26), "Choose File Sort Condition");
    EXPECT_EQ(text_at(s, x + 2, y + 1, 24), "Use Cursor Key to Change");
    EXPECT_EQ(text_at(s, x + 2, y + 2, 23), "Ret to Go, ESC to Abort");
    const char* choices[] = {"Sort by File Name", "Sort by File Extension", "Sort by Time Stamp",
                             "Quit Sortting Display"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(text_at(s, x + 4, y + 4 + i, std::strlen(choices[i])), choices[i]);
}

TEST_F(SortMenuTest, ChoiceSetsOrderRepaintAndRestoreRequest) {
    struct Case {
        std::vector<Key> typed;
        int16_t order;
        int16_t level;
        int16_t request;
    };
    const Case cases[] = {
        {{RETURN}, SORT_BY_NAME, 4, 2},
        {{DOWN, RETURN}, SORT_BY_EXTENSION, 4, 2},
        {{DOWN, DOWN, RETURN}, SORT_BY_TIME, 4, 2},
        {{UP, RETURN}, SORT_NONE, 2, 3},                 // up from the first wraps to the last
        {{DOWN, DOWN, DOWN, DOWN, DOWN, RETURN}, SORT_BY_EXTENSION, 4, 2},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        reset();
        for (const Key& k : c.typed)
            keys.keys.push_back(k);
        sort_menu();
        EXPECT_EQ(sort_order, c.order) << "case " << i;
        EXPECT_EQ(refresh_level, c.level) << "case " << i;
        EXPECT_EQ(restore_request, c.request) << "case " << i;
    }
}

TEST_F(SortMenuTest, SortingKeepsTheCursorOnItsListPosition) {
    cursor_index = 9;
    run({DOWN, DOWN, RETURN});
    // sorted by time: the row now at the cursor position is the one to come back to
    EXPECT_EQ(table_labels()[9], "B.A");
    EXPECT_STREQ(restore_name, "B");
    EXPECT_STREQ(restore_ext, "A");
}

TEST_F(SortMenuTest, EscapeChangesNothing) {
    const std::vector<std::string> before = table_labels();
    restore_request = 1;
    run({DOWN, ESC});
    EXPECT_EQ(sort_order, SORT_NONE);
    EXPECT_EQ(refresh_level, 0);
    EXPECT_EQ(restore_request, 1);
    EXPECT_EQ(table_labels(), before);
}

}  // namespace
