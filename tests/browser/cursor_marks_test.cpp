// Marks on a real directory: order numbers with gaps, mark all / clear, invert, and the
// marked bytes in whole clusters.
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
        clear_or_mark_all(0);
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
    clear_or_mark_all(1);
    EXPECT_EQ(marked_count, 4) << "every plain file, not the directory";
    clear_or_mark_all(1);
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
