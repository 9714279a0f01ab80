// Marks on a real directory: order numbers with gaps, mark all / clear, invert, the marked
// bytes in whole clusters, and marks that stay on their files when the directory changes.
#include "browser/cursor_marks.h"

#include "browser/drive_figures.h"
#include "browser/file_table.h"
#include "browser/list_screen.h"
#include "console/drive_table.h"
#include "dialogs/messages.h"
#include "support/list_setup.h"
#include "support/temp_drive.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class Marks : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"a.txt", "b.txt", "c.txt", "empty"})
            drive.write_file(name, std::string(name) == "empty" ? "" : "1");
        drive.make_directory("sub");
        drive_count = int16_t(build_drive_table(drive_table));
        entry_count = 0;
        build_drive_rows(0);
        std::strcpy(current_drive, "A:");
        std::strcpy(current_dir, "\\");
        mask_type = 0;
        last_error = ERR_NONE;
        read_directory();
        compute_rows();
        compute_layout();
        clear_marks();
    }
    void toggle(const char* name, const char* ext) {
        cursor_index = int16_t(row_of(name, ext));
        ASSERT_GE(cursor_index, 0) << name;
        toggle_mark();
    }
    TempDrive drive;
};

TEST_F(Marks, OrderNumbersKeepTheirGapsAfterUnmarking) {
    toggle("A", "TXT");
    toggle("B", "TXT");
    toggle("C", "TXT");
    toggle("B", "TXT");
    EXPECT_EQ(file_table[row_of("A", "TXT")].mark, 0);
    EXPECT_EQ(file_table[row_of("B", "TXT")].mark, -1);
    EXPECT_EQ(file_table[row_of("C", "TXT")].mark, 2);
    EXPECT_EQ(marked_count, 2);
    toggle("B", "TXT");
    EXPECT_EQ(file_table[row_of("B", "TXT")].mark, 3) << "the next mark gets the next order number";
    EXPECT_EQ(first_marked_row(), row_of("A", "TXT"));
}

TEST_F(Marks, OnlyPlainFilesCanBeMarked) {
    toggle("SUB", "");
    cursor_index = 0;   // the drive row
    toggle_mark();
    EXPECT_EQ(marked_count, 0);
}

TEST_F(Marks, MarkAllClearAndInvert) {
    clear_or_mark_all();
    EXPECT_EQ(marked_count, 4) << "every plain file, not the directory";
    clear_or_mark_all();
    EXPECT_EQ(marked_count, 0);
    toggle("A", "TXT");
    invert_marks();
    EXPECT_EQ(file_table[row_of("A", "TXT")].mark, -1);
    EXPECT_EQ(file_table[row_of("B", "TXT")].mark, 1) << "invert goes on from mark_sequence";
    EXPECT_EQ(marked_count, 3);
}

TEST_F(Marks, MarkedBytesAreWholeClusters) {
    ASSERT_GT(cur_cluster_size, 0u);
    toggle("A", "TXT");
    EXPECT_EQ(marked_bytes, cur_cluster_size);
    toggle("EMPTY", "");
    EXPECT_EQ(marked_bytes, cur_cluster_size) << "an empty file takes no cluster";
    toggle("A", "TXT");
    EXPECT_EQ(marked_bytes, 0u);
}

// Commands walk the marks by value: in mark order whatever the table order, over the gaps
// unmarking leaves, and the same again on a second walk.
TEST_F(Marks, MarkedRowsAreWalkedInMarkOrder) {
    toggle("C", "TXT");
    toggle("EMPTY", "");
    toggle("B", "TXT");
    toggle("A", "TXT");
    toggle("EMPTY", "");   // mark 1 goes: a gap
    const std::vector<int> expected = {row_of("C", "TXT"), row_of("B", "TXT"), row_of("A", "TXT")};
    for (int walk = 0; walk < 2; ++walk) {
        std::vector<int> rows;
        for (int row = first_marked_row(); row >= 0; row = next_marked_row(file_table[row].mark))
            rows.push_back(row);
        EXPECT_EQ(rows, expected) << "walk " << walk;
    }
}

TEST_F(Marks, MarkedBytesGoPastFourGigabytes) {
    drive.write_file("huge.bin", "");
    if (truncate(drive.host("huge.bin").c_str(), 5LL << 30) != 0)
        GTEST_SKIP() << "no sparse files here";
    read_directory();
    toggle("HUGE", "BIN");
    toggle("A", "TXT");
    EXPECT_EQ(marked_bytes, allocated_bytes(5ull << 30, cur_cluster_size) + cur_cluster_size);
    EXPECT_GT(marked_bytes, 5ull << 30);
    toggle("HUGE", "BIN");
    EXPECT_EQ(marked_bytes, cur_cluster_size);
}

// The directory read again after other programs changed it: each mark stays on its file with
// its order number wherever the rows now stand, and the counts follow the files that stayed.
TEST_F(Marks, MarksStayOnTheirFilesWhenTheDirectoryIsReadAgain) {
    toggle("A", "TXT");
    toggle("C", "TXT");
    for (const char* name : {"new1", "new2", "new3"})
        drive.write_file(name, "n");
    ASSERT_EQ(unlink(drive.host("b.txt").c_str()), 0);
    read_directory_keeping_marks();
    ASSERT_EQ(row_of("B", "TXT"), -1);
    EXPECT_EQ(file_table[row_of("A", "TXT")].mark, 0);
    EXPECT_EQ(file_table[row_of("C", "TXT")].mark, 1);
    for (const char* name : {"NEW1", "NEW2", "NEW3", "EMPTY"})
        EXPECT_EQ(file_table[row_of(name, "")].mark, -1) << name;
    EXPECT_EQ(marked_count, 2);
    EXPECT_EQ(marked_bytes, 2 * cur_cluster_size);

    ASSERT_EQ(unlink(drive.host("a.txt").c_str()), 0);
    read_directory_keeping_marks();
    EXPECT_EQ(file_table[row_of("C", "TXT")].mark, 1);
    EXPECT_EQ(marked_count, 1);
    EXPECT_EQ(marked_bytes, cur_cluster_size);
    toggle("NEW2", "");
    EXPECT_EQ(file_table[row_of("NEW2", "")].mark, 2) << "the order numbers go on";

    // A directory that took a marked file's name is not marked.
    ASSERT_EQ(unlink(drive.host("c.txt").c_str()), 0);
    drive.make_directory("c.txt");
    read_directory_keeping_marks();
    EXPECT_EQ(file_table[row_of("C", "TXT")].mark, -1);
    EXPECT_EQ(marked_count, 1);
}

TEST_F(Marks, CursorOnlyMarkForCommands) {
    cursor_index = int16_t(row_of("B", "TXT"));
    mark_cursor_if_none();
    EXPECT_EQ(marked_count, 1);
    EXPECT_EQ(file_table[cursor_index].mark, 0);
    unmark_cursor_if_none();
    EXPECT_EQ(marked_count, 0);
    EXPECT_EQ(file_table[cursor_index].mark, -1);
}

}  // namespace
