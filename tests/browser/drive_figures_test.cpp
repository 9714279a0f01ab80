// Disk figures and directory sizes over a real temporary directory mapped as drive A:, and
// the figures drawn on the cursor row, the header and the list bottom rule.
#include "browser/drive_figures.h"

#include "browser/cursor_marks.h"
#include "browser/deep_directories.h"
#include "browser/file_table.h"
#include "browser/list_screen.h"
#include "config/config_block.h"
#include "console/drive_table.h"
#include "console/fields.h"
#include "console/keyboard.h"
#include "console/text_screen.h"
#include "core/main_loop.h"
#include "dialogs/messages.h"
#include "platform/dos/files.h"
#include "platform/frontend.h"
#include "platform/pc98/keyboard.h"
#include "platform/screen.h"
#include "support/list_setup.h"
#include "support/temp_drive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A byte figure's text in `width` cells (the real disk's figures may need scaling).
std::string number_field(uint64_t value, int width) {
    char field[FIELD_WIDTH_MAX + 1];
    return format_scaled_number(value, width, field);
}

// The text of `length` cells from (column, row); a ruled-line cell is one glyph.
std::string text_at(const ScreenSnapshot& s, int column, int row, size_t length) {
    const std::vector<CellGlyph> cells = row_glyphs(s, row);
    std::string text;
    for (size_t i = size_t(column); i < size_t(column) + length && i < cells.size(); ++i)
        text += cells[i].continuation ? "" : cells[i].utf8;
    return text;
}

uint8_t attr_at(const ScreenSnapshot& s, int column, int row) { return s.attr[row * SCREEN_COLUMNS + column]; }

struct Key {
    uint8_t scan;
    uint8_t shift;
};

// Delivers queued keys one per poll, keeps the screen as it was at each key, counts bells.
class Keys : public Frontend {
public:
    std::deque<Key> keys;
    std::vector<ScreenSnapshot> seen;
    int bells = 0;
    std::string wait_for;   // hold the keys back until this text is on the screen

    void poll_keyboard() override {
        if (keys.empty() || keyboard_tap_pending() || !on_screen(wait_for))
            return;
        seen.push_back(capture_screen());
        keyboard_tap(keys.front().scan, keys.front().shift);
        keys.pop_front();
    }
    void idle() override {
        if (keys.empty() && !keyboard_tap_pending() && ++idle_without_keys > 2000)
            throw std::runtime_error("waiting for a key that is never typed");
    }
    void bell() override { ++bells; }

private:
    int idle_without_keys = 0;

    static bool on_screen(const std::string& text) {
        if (text.empty())
            return true;
        const ScreenSnapshot s = capture_screen();
        for (int row = 0; row < s.lines; ++row)
            if (row_text(s, row).find(text) != std::string::npos)
                return true;
        return false;
    }
};

// Rows of the list: drive A: (the temporary directory), drive Q: (not mapped), then the
// directory TREE and the file PLAIN.TXT of A:'s root.
constexpr int ROW_A = 0, ROW_Q = 1, ROW_TREE = 2, ROW_PLAIN = 3;

class DriveFiguresTest : public ::testing::Test {
protected:
    TempDrive drive;
    Keys keys;
    uint32_t cluster = 0;

    void SetUp() override {
        DiskFreeSpace space{};
        ASSERT_EQ(dos_get_disk_free_space(1, space), DOS_OK);
        cluster = uint32_t(space.sectors_per_cluster) * space.bytes_per_sector;
        ASSERT_GT(cluster, 0u);

        std::memset(drive_table, 0, sizeof drive_table);
        for (DriveTableEntry& cell : drive_table)
            cell.device_type = -1;
        drive_table[0] = {'A', 0, DEVICE_FIXED_LARGE};
        drive_table[1] = {'Q', 0, DEVICE_2HD};
        drive_count = 2;
        std::strcpy(current_drive, "A:");
        std::strcpy(current_dir, "\\");

        clear_file_table();
        const char* names[] = {"A:", "Q:", "TREE", "PLAIN"};
        const char* exts[] = {"", "", "", "TXT"};
        const uint8_t attrs[] = {ATTR_DRIVE_ENTRY, ATTR_DRIVE_ENTRY, 0x10, 0x20};
        for (int i = 0; i < 4; ++i) {
            std::strcpy(file_table[i].name, names[i]);
            std::strcpy(file_table[i].ext, exts[i]);
            file_table[i].attr = attrs[i];
            file_table[i].mark = -1;
        }
        entry_count = 4;

        config.detail_view = 1;
        config.drive_free_space = 0;
        line_count = 25;
        compute_rows();
        cursor_index = ROW_TREE;
        compute_layout();
        last_error = ERR_NONE;
        figure_on_display = 0;
        query_cluster_size = cluster;
        set_frontend(&keys);
        clear_screen();
    }

    void TearDown() override {
        set_frontend(nullptr);
    }

    void write_sized(const std::string& relative, uint64_t size) const {
        drive.write_file(relative, std::string(size_t(size), 'x'));
    }

    // TREE holds three files, SUB (one file and the empty DEEP) and MANY (enough empty files
    // for their entries to fill one cluster). Returns the clusters of TREE's contents.
    uint32_t make_tree() const {
        drive.make_directory("tree");
        write_sized("tree/one.bin", 1);
        write_sized("tree/two.bin", cluster + 1);
        write_sized("tree/empty.txt", 0);
        drive.make_directory("tree/sub");
        write_sized("tree/sub/x.dat", 3ull * cluster);
        drive.make_directory("tree/sub/deep");
        drive.make_directory("tree/many");
        const uint32_t many = cluster / 32 + 1;
        for (uint32_t i = 0; i < many; ++i)
            drive.write_file("tree/many/f" + std::to_string(i), "");
        write_sized("plain.txt", 5);
        const uint32_t tree_files = 1 + 2 + 0 + (3 * 32) / cluster;
        const uint32_t sub = 1 + 3 + (1 * 32) / cluster;
        const uint32_t deep = 1;
        const uint32_t many_dir = 1 + many * 32 / cluster;
        return tree_files + sub + deep + many_dir;
    }

    ScreenSnapshot screen() const { return capture_screen(); }
};

TEST(FigureArithmetic, ByteFiguresGoPast32BitsAndSaturateInsteadOfWrapping) {
    struct Case {
        uint64_t clusters;
        uint32_t cluster_size;
        uint64_t bytes;
    };
    const Case cases[] = {
        {0, 4096, 0},
        {3, 4096, 12288},
        {1048575, 4096, 0xFFFFF000u},
        {1048576, 4096, 1ull << 32},                   // exactly 4 GB
        {0xFFFFFFFFull, 65536, 0xFFFFFFFFull << 16},
        {1ull << 40, 512, 1ull << 49},
        {0xFFFFFFFFull, 1, 0xFFFFFFFFu},
        {1ull << 61, 4, 1ull << 63},
        {1ull << 62, 4, FIGURE_MAX},                   // the 64-bit product itself would wrap
    };
    for (const Case& c : cases)
        EXPECT_EQ(clusters_to_bytes(c.clusters, c.cluster_size), c.bytes) << c.clusters << " x " << c.cluster_size;

    struct Rounding {
        uint64_t size;
        uint32_t cluster_size;
        uint64_t clusters;
        uint64_t bytes;
    };
    const Rounding roundings[] = {
        {0, 1024, 0, 0},
        {1, 1024, 1, 1024},
        {1024, 1024, 1, 1024},
        {1025, 1024, 2, 2048},
        {0xFFFFFFFFu, 4096, 0x100000u, 1ull << 32},   // rounds past 4 GB
        {0xFFFFF000u, 4096, 0xFFFFFu, 0xFFFFF000u},
        {(5ull << 30) + 1, 4096, (5ull << 18) + 1, (5ull << 30) + 4096},
        {UINT64_MAX, 4096, (UINT64_MAX >> 12) + 1, FIGURE_MAX},
        {77, 0, 77, 77},                                // no cluster size: the size itself
    };
    for (const Rounding& r : roundings) {
        EXPECT_EQ(clusters_for(r.size, r.cluster_size), r.clusters) << r.size << " / " << r.cluster_size;
        EXPECT_EQ(allocated_bytes(r.size, r.cluster_size), r.bytes) << r.size << " / " << r.cluster_size;
    }
}

TEST_F(DriveFiguresTest, FigureFieldShowsNumbersAndMediaErrorOnlyOnFailure) {
    struct Case {
        uint64_t value;
        int failed;
        int width;
        std::string text;
    };
    const Case cases[] = {
        {12288, 0, 10, "    12,288"},
        {0xFFFFFFFFu, 0, 10, "4294967295"},
        {0xFFFFFFFFu, 0, 11, " 4294967295"},
        {270000000000ull, 0, 11, "   257,492M"},   // past 32 bits and past the field: scaled
        {0xFFFFFFFFu, 1, 10, " MediaErr "},
        {0, 1, 11, "  MediaErr "},
        {0, 0, 11, "          0"},
    };
    for (const Case& c : cases) {
        clear_screen();
        put_figure(c.value, c.failed, c.width, 5, 7, 7);
        EXPECT_EQ(text_at(screen(), 5, 7, size_t(c.width)), c.text)
            << c.value << " failed " << c.failed << " width " << c.width;
        EXPECT_EQ(text_at(screen(), 5 + c.width, 7, 1), " ") << "nothing beyond the field";
    }
}

TEST_F(DriveFiguresTest, DirectorySizeCountsOwnClusterFilesEntriesAndSubdirectories) {
    const uint32_t contents = make_tree();
    char path[PATH_BUFFER_SIZE] = "A:\\TREE";
    FindData callers_area;
    dos_set_transfer_area(&callers_area);
    dir_size_clusters = 1;
    const uint64_t bytes = directory_size(path, PATH_BUFFER_SIZE);
    EXPECT_EQ(dir_size_clusters, 1 + contents);
    EXPECT_EQ(bytes, clusters_to_bytes(1 + contents, cluster));
    EXPECT_EQ(last_error, ERR_NONE);
    EXPECT_STREQ(path, "A:\\TREE");
    EXPECT_EQ(dos_get_transfer_area(), &callers_area);
    EXPECT_EQ(text_at(screen(), 38, label_row, 4), "    ");
    dos_set_transfer_area(nullptr);
}

TEST_F(DriveFiguresTest, SmallSizesOnOneKilobyteClusters) {
    // One 1-byte file: its cluster and the directory's own; an empty subdirectory adds one.
    drive.make_directory("d");
    drive.write_file("d/a.txt", "x");
    query_cluster_size = 1024;
    char path[PATH_BUFFER_SIZE] = "A:\\D";
    dir_size_clusters = 1;
    EXPECT_EQ(directory_size(path, PATH_BUFFER_SIZE), 2048u);
    drive.make_directory("d/empty");
    dir_size_clusters = 1;
    EXPECT_EQ(directory_size(path, PATH_BUFFER_SIZE), 3072u);
}

TEST_F(DriveFiguresTest, ALinkBackUpIsOneDirectoryAndNotWalkedAgain) {
    // D holds a 1-byte file and SUB; each link that leads back to D or to SUB counts as the
    // one directory it is shown as, an empty one.
    drive.make_directory("d");
    drive.make_directory("d/sub");
    drive.write_file("d/a.txt", "x");
    query_cluster_size = 1024;
    struct Case {
        const char* link;
        const char* leads_to;
    };
    for (const Case& c : {Case{"d/self", "."}, Case{"d/sub/up", ".."}, Case{"d/sub/here", "../sub"}}) {
        ASSERT_EQ(symlink(c.leads_to, drive.host(c.link).c_str()), 0) << c.link;
        char path[PATH_BUFFER_SIZE] = "A:\\D";
        dir_size_clusters = 1;
        last_error = ERR_NONE;
        EXPECT_EQ(directory_size(path, PATH_BUFFER_SIZE), 4096u) << c.link;
        EXPECT_EQ(last_error, ERR_NONE) << c.link;
        EXPECT_STREQ(path, "A:\\D");
        ASSERT_EQ(unlink(drive.host(c.link).c_str()), 0);
    }
}

TEST_F(DriveFiguresTest, DirectorySizeShowsWaitWhileWalking) {
    make_tree();
    // A key that is not ESC: the walk sees it at its first poll and goes on.
    Key space{};
    ASSERT_TRUE(key_for_character(' ', space.scan, space.shift));
    keys.keys.push_back(space);
    char path[PATH_BUFFER_SIZE] = "A:\\TREE";
    dir_size_clusters = 1;
    directory_size(path, PATH_BUFFER_SIZE);
    ASSERT_FALSE(keys.seen.empty());
    EXPECT_EQ(text_at(keys.seen[0], 38, label_row, 4), "Wait");
    EXPECT_EQ(attr_at(keys.seen[0], 38, label_row), attribute_for_colour(26, false));
    EXPECT_EQ(last_error, ERR_NONE);
}

TEST_F(DriveFiguresTest, PathTooLongForTheBufferGoesOnFromADriveOfItsOwn) {
    drive.make_directory("tree");
    drive.make_directory("tree/subdir12");
    drive.write_file("tree/subdir12/a.txt", "x");
    // "A:\\TREE\\*.*" fits, "A:\\TREE\\SUBDIR12" does not: the walk goes on from a drive
    // standing for A:\\TREE, and gives it back.
    const std::string start = "A:\\TREE";
    std::vector<char> buffer(16, '\0');
    std::memcpy(buffer.data(), start.c_str(), start.size() + 1);
    dir_size_clusters = 1;
    query_disk_space('A', 1);
    const uint64_t bytes = directory_size(buffer.data(), int(buffer.size()));
    EXPECT_EQ(last_error, ERR_NONE);
    EXPECT_EQ(bytes, 3u * query_cluster_size) << "TREE, SUBDIR12 and A.TXT";
    EXPECT_EQ(std::string(buffer.data()), start);
    EXPECT_EQ(deep_drive_letters(), 0u) << "the walk's drives are given back";

    // Too small for a subdirectory even on a drive of its own.
    last_error = ERR_NONE;
    std::vector<char> tiny(10, '\0');
    std::memcpy(tiny.data(), start.c_str(), start.size() + 1);
    directory_size(tiny.data(), int(tiny.size()));
    EXPECT_EQ(last_error, ERR_DRIVE_OR_PATH);
    EXPECT_EQ(std::string(tiny.data()), start);
}

TEST_F(DriveFiguresTest, EscapeDuringTheWalkIsAUserBreak) {
    make_tree();
    typeahead_push(0x1B);
    char path[PATH_BUFFER_SIZE] = "A:\\TREE";
    dir_size_clusters = 1;
    directory_size(path, PATH_BUFFER_SIZE);
    EXPECT_EQ(last_error, ERR_USER_BREAK);
    EXPECT_STREQ(path, "A:\\TREE");
    EXPECT_EQ(text_at(screen(), 38, label_row, 4), "    ");
}

TEST_F(DriveFiguresTest, QueryOfAMappedDriveUsesItsClusterCounts) {
    DiskFreeSpace space{};
    ASSERT_EQ(dos_get_disk_free_space(1, space), DOS_OK);
    file_table[ROW_Q].size = 123;
    const uint64_t used = query_disk_space('a', 0);
    EXPECT_EQ(query_failed, 0);
    EXPECT_EQ(used, query_used);
    EXPECT_EQ(query_cluster_size, cluster);
    EXPECT_EQ(query_total, clusters_to_bytes(space.total_clusters, cluster));
    EXPECT_EQ(query_used + query_free, query_total) << "64-bit figures: no ceiling at 4 GB";
    EXPECT_EQ(cur_cluster_size, query_cluster_size);
    EXPECT_EQ(cur_total, query_total);
    EXPECT_EQ(cur_free, query_free);
    EXPECT_EQ(cur_used, query_used);
    EXPECT_EQ(cur_failed, 0);
    EXPECT_EQ(file_table.host_size(ROW_A), query_free);
    EXPECT_EQ(file_table[ROW_A].size, std::min<uint64_t>(query_free, 0xFFFFFFFFu));
    EXPECT_EQ(file_table[ROW_Q].size, 123u);
}

TEST_F(DriveFiguresTest, FailedQueryIsFlaggedAndOnlyAFullQueryTouchesTheCurrentFigures) {
    query_disk_space('A', 0);
    const uint64_t total = cur_total;
    const uint64_t free_a = cur_free;
    struct Case {
        int query_only;
    };
    for (const Case c : {Case{1}, Case{0}}) {
        file_table[ROW_Q].size = 123;
        EXPECT_EQ(query_disk_space('Q', c.query_only), FIGURE_FAILED);
        EXPECT_EQ(query_failed, 1);
        EXPECT_EQ(query_free, FIGURE_FAILED);
        EXPECT_EQ(query_used, FIGURE_FAILED);
        EXPECT_EQ(last_error, ERR_NONE) << "no critical error was caught";
        EXPECT_EQ(cur_failed, c.query_only ? 0 : 1);
        EXPECT_EQ(cur_free, c.query_only ? free_a : FIGURE_FAILED);
        EXPECT_EQ(file_table.host_size(ROW_Q), c.query_only ? 123u : FIGURE_FAILED);
        EXPECT_EQ(cur_total, total);
    }
}

// ---- figures on the cursor row ----

TEST_F(DriveFiguresTest, DirectoryRowShowsItsTreeSizeHighlightedAndAgainInNormalColour) {
    const uint32_t contents = make_tree();
    cursor_index = ROW_TREE;
    show_directory_size(1);
    int x, y;
    row_position(ROW_TREE, x, y);
    const std::string expected = number_field(clusters_to_bytes(1 + contents, cluster), 10);
    ScreenSnapshot s = screen();
    EXPECT_EQ(text_at(s, x + 21, y, 10), expected);
    EXPECT_EQ(text_at(s, x + 32, y, 5), "bytes");
    EXPECT_EQ(attr_at(s, x + 32, y), attribute_for_colour(row_color(ROW_TREE) + 8, false));
    EXPECT_EQ(figure_on_display, 1);
    EXPECT_EQ(last_error, ERR_NONE);
    EXPECT_EQ(keys.bells, 0);

    // The bar leaves the row: the figure is drawn again there in the row's own colour.
    draw_cursor(ROW_TREE, CursorBar::REMOVED);
    s = screen();
    EXPECT_EQ(text_at(s, x + 21, y, 10), expected);
    EXPECT_EQ(attr_at(s, x + 32, y), attribute_for_colour(row_color(ROW_TREE), false));
    EXPECT_EQ(figure_on_display, 0);
}

TEST_F(DriveFiguresTest, NetworkDriveRowIsMeasuredByWalkingItsRoot) {
    const uint32_t contents = make_tree();
    drive_table[0].device_type = DEVICE_REMOTE;
    cursor_index = ROW_A;
    show_directory_size(1);
    // root: TREE (its own cluster and contents) and PLAIN.TXT, one entry
    const uint32_t root = 1 + contents + 1 + 32 / cluster;
    int x, y;
    row_position(ROW_A, x, y);
    EXPECT_EQ(text_at(screen(), x + 21, y, 10), number_field(clusters_to_bytes(root, cluster), 10));
}

TEST_F(DriveFiguresTest, RowsWithoutAFigureAndTheBriefListingDoubleBeep) {
    struct Case {
        int row;
        int detail;
        bool free_space;
    };
    const Case cases[] = {
        {ROW_PLAIN, 1, false},
        {ROW_TREE, 0, false},
        {ROW_A, 0, false},
        {ROW_TREE, 1, true},
        {ROW_PLAIN, 1, true},
        {ROW_A, 0, true},
    };
    for (const Case& c : cases) {
        config.detail_view = int16_t(c.detail);
        compute_layout();
        cursor_index = int16_t(c.row);
        clear_screen();
        keys.bells = 0;
        const ScreenSnapshot before = screen();
        if (c.free_space)
            show_free_space(1);
        else
            show_directory_size(1);
        EXPECT_EQ(keys.bells, 2) << "row " << c.row << " detail " << c.detail << " free " << c.free_space;
        EXPECT_EQ(figure_on_display, 0);
        EXPECT_EQ(std::memcmp(before.code, screen().code, sizeof before.code), 0);
    }
}

TEST_F(DriveFiguresTest, DriveRowFiguresAndMediaError) {
    struct Case {
        int row;
        bool free_space;
        int16_t kind;
    };
    const Case cases[] = {
        {ROW_A, false, 1},
        {ROW_A, true, 2},
        {ROW_Q, false, 1},
        {ROW_Q, true, 2},
    };
    for (const Case& c : cases) {
        cursor_index = int16_t(c.row);
        clear_screen();
        if (c.free_space)
            show_free_space(1);
        else
            show_directory_size(1);
        int x, y;
        row_position(c.row, x, y);
        const std::string expected =
            c.row == ROW_Q ? " MediaErr " : number_field(c.free_space ? query_free : query_used, 10);
        EXPECT_EQ(text_at(screen(), x + 21, y, 16), expected + " bytes") << "row " << c.row;
        EXPECT_EQ(figure_on_display, c.kind);
        EXPECT_EQ(last_error, ERR_NONE);
    }
}

TEST_F(DriveFiguresTest, BreakDuringASizeWalkShowsUserBreakAndNoFigure) {
    make_tree();
    cursor_index = ROW_TREE;
    typeahead_push(0x1B);
    keys.wait_for = "Hit Any Key";
    keys.keys.push_back({SCAN_RETURN, 0});
    show_directory_size(1);
    ASSERT_EQ(keys.seen.size(), 1u);
    bool shown = false;
    for (int row = 0; row < 25; ++row)
        shown = shown || row_text(keys.seen[0], row).find("User Break") != std::string::npos;
    EXPECT_TRUE(shown);
    EXPECT_EQ(last_error, ERR_NONE);
    EXPECT_EQ(figure_on_display, 0);
    int x, y;
    row_position(ROW_TREE, x, y);
    EXPECT_EQ(row_text(screen(), y).find("bytes"), std::string::npos);
}

// ---- header, drive rows and the bottom rule ----

TEST_F(DriveFiguresTest, UpdateRedrawsTheHeaderForTheCurrentDriveOnly) {
    struct Case {
        const char* current;
        int16_t type;
        bool drawn;
    };
    const Case cases[] = {{"A:", DEVICE_FIXED_LARGE, true}, {"B:", DEVICE_FIXED_LARGE, false}, {"A:", DEVICE_REMOTE, false}};
    for (const Case& c : cases) {
        std::strcpy(current_drive, c.current);
        drive_table[0].device_type = c.type;
        clear_screen();
        update_drive_figures('A');
        const ScreenSnapshot s = screen();
        if (c.drawn) {
            EXPECT_EQ(text_at(s, 28, 1, 11), number_field(query_free, 11));
            EXPECT_EQ(text_at(s, 47, 1, 11), number_field(query_used, 11));
        } else {
            EXPECT_EQ(text_at(s, 28, 1, 11), std::string(11, ' ')) << c.current << " type " << c.type;
            EXPECT_EQ(text_at(s, 47, 1, 11), std::string(11, ' ')) << c.current << " type " << c.type;
        }
    }
}

TEST_F(DriveFiguresTest, UpdateRedrawsTheDriveRowOnlyWhenItsFreeSpaceIsShown) {
    struct Case {
        int16_t free_space;
        int16_t detail;
        int16_t page;
        bool drawn;
    };
    const Case cases[] = {{1, 1, 0, true}, {0, 1, 0, false}, {1, 0, 0, false}, {1, 1, 1, false}};
    for (const Case& c : cases) {
        config.drive_free_space = c.free_space;
        config.detail_view = c.detail;
        compute_layout();
        current_page = c.page;
        clear_screen();
        update_drive_figures('A');
        int x, y;
        row_position(ROW_A, x, y);
        const std::string text = text_at(screen(), x + 32, y, 5);
        EXPECT_EQ(text, c.drawn ? "bytes" : "     ") << "free " << c.free_space << " detail " << c.detail
                                                      << " page " << c.page;
    }
}

TEST_F(DriveFiguresTest, ToggleShowsAndRemovesEveryDriveRowsFreeSpace) {
    cursor_index = ROW_TREE;
    draw_page(0);
    draw_cursor(ROW_TREE, CursorBar::TURN_TO_PAGE);
    int xa, ya, xq, yq;
    row_position(ROW_A, xa, ya);
    row_position(ROW_Q, xq, yq);

    toggle_drive_free_space();
    EXPECT_EQ(config.drive_free_space, 1);
    ScreenSnapshot s = screen();
    EXPECT_EQ(text_at(s, xa + 32, ya, 5), "bytes");
    EXPECT_EQ(text_at(s, xq + 21, yq, 16), " MediaErr  bytes");

    toggle_drive_free_space();
    EXPECT_EQ(config.drive_free_space, 0);
    s = screen();
    EXPECT_EQ(text_at(s, xa + 21, ya, 16), std::string(16, ' '));
    EXPECT_EQ(text_at(s, xq + 21, yq, 16), std::string(16, ' '));
    // the bar is back on the cursor row
    int x, y;
    row_position(ROW_TREE, x, y);
    EXPECT_EQ(attr_at(s, x, y), attribute_for_colour(row_color(ROW_TREE) + 8, false));
}

TEST_F(DriveFiguresTest, DestinationFreeSpaceOnTheBottomRuleAndItsErasure) {
    draw_horizontal_line(0, list_bottom_rule, 79, config.color_frame);
    const ScreenSnapshot before = screen();
    const int y = list_bottom_rule;

    show_destination_free("A:");
    ScreenSnapshot s = screen();
    EXPECT_EQ(text_at(s, 22, y, 13), " Destination ");
    EXPECT_EQ(text_at(s, 35, y, 11), number_field(query_free, 11));
    EXPECT_EQ(text_at(s, 46, y, 12), " bytes Free ");
    EXPECT_EQ(attr_at(s, 22, y), attribute_for_colour(config.color_title, false));

    erase_destination_free();
    s = screen();
    EXPECT_EQ(std::memcmp(s.code + y * SCREEN_COLUMNS, before.code + y * SCREEN_COLUMNS, SCREEN_COLUMNS * sizeof(uint16_t)), 0);
    EXPECT_EQ(std::memcmp(s.attr + y * SCREEN_COLUMNS, before.attr + y * SCREEN_COLUMNS, SCREEN_COLUMNS), 0);

    // Nothing for a network drive or while an error is pending.
    drive_table[0].device_type = DEVICE_REMOTE;
    show_destination_free("A:");
    EXPECT_EQ(text_at(screen(), 22, y, 13), text_at(before, 22, y, 13));
    drive_table[0].device_type = DEVICE_FIXED_LARGE;
    last_error = ERR_DISK_FULL;
    show_destination_free("A:");
    EXPECT_EQ(text_at(screen(), 22, y, 13), text_at(before, 22, y, 13));
}

}  // namespace
