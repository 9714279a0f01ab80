// The file table on real host directories: directory reading, the mask, drive rows, the
// path check and the path helpers.
#include "browser/file_table.h"

#include "browser/cursor_marks.h"
#include "browser/drive_figures.h"
#include "console/drive_table.h"
#include "core/main_loop.h"
#include "dialogs/line_input.h"
#include "dialogs/messages.h"
#include "platform/dos/files.h"
#include "platform/drives/drive_map.h"
#include "platform/machine.h"
#include "support/temp_drive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Powers on with drive A: (and B: when asked) on fresh temp directories, the drive rows
// built and the root of A: current.
class FileTableTest : public ::testing::Test {
protected:
    void map_drives(bool with_b) {
        a_ = std::make_unique<TempDrive>();
        if (with_b) {
            b_ = std::make_unique<TempDrive>();
            a_->map_with_drive_b(*b_);
        }
        drive_count = int16_t(build_drive_table(drive_table));
        entry_count = 0;
        build_drive_rows(0);
        std::strcpy(current_drive, "A:");
        std::strcpy(current_dir, "\\");
        mask_type = 0;
        cursor_index = 0;
        last_error = ERR_NONE;
        restore_name[0] = restore_ext[0] = 0;
        restore_request = 0;
    }
    void SetUp() override { map_drives(false); }

    // Makes `dos_dir` ("\SUB") of A: current and reads it into the table.
    void enter(const char* dos_dir) {
        const std::string path = std::string("A:") + dos_dir;
        ASSERT_EQ(dos_change_directory(path.c_str()), DOS_OK) << path;
        read_current_directory();
        ASSERT_STREQ(current_dir, dos_dir);
        read_directory();
    }

    int find_row(const char* name, const char* ext) const {
        for (int row = drive_count; row < entry_count; ++row)
            if (std::strcmp(file_table[row].name, name) == 0 && std::strcmp(file_table[row].ext, ext) == 0)
                return row;
        return -1;
    }

    std::unique_ptr<TempDrive> a_, b_;
};

TEST_F(FileTableTest, SubdirectoryListsSelfAndParentFirstRootNeither) {
    a_->make_directory("sub");
    a_->write_file("sub/x.txt", "x");
    a_->write_file("top.txt", "t");
    enter("\\");
    EXPECT_EQ(find_row(".", ""), -1);
    EXPECT_EQ(find_row("..", ""), -1);
    EXPECT_GE(find_row("SUB", ""), drive_count);

    enter("\\SUB");
    ASSERT_EQ(entry_count, drive_count + 3);
    const struct {
        int row;
        const char* name;
        uint8_t attr;
    } rows[] = {{drive_count, ".", ATTR_SELF_ENTRY}, {drive_count + 1, "..", ATTR_PARENT_ENTRY}};
    for (const auto& r : rows) {
        EXPECT_STREQ(file_table[r.row].name, r.name);
        EXPECT_STREQ(file_table[r.row].ext, "");
        EXPECT_EQ(file_table[r.row].attr, r.attr) << r.name;
        EXPECT_EQ(attr_has(r.row, 0x40), 1) << r.name;
        EXPECT_EQ(is_plain_file(r.row), 0) << r.name;
    }
    EXPECT_EQ(find_row("X", "TXT"), drive_count + 2);
    for (int row = 0; row < drive_count; ++row) {
        EXPECT_EQ(file_table[row].attr, ATTR_DRIVE_ENTRY);
        EXPECT_EQ(is_plain_file(row), 0);
    }
}

TEST_F(FileTableTest, FoundNamesSplitAtTheFirstDot) {
    a_->make_directory("a.b");
    a_->write_file("readme", "r");
    a_->write_file("memo.txt", "12345");
    a_->write_file("\xE8\xA1\xA8.txt", "k");   // the kanji 0x95 0x5C
    enter("\\");
    const struct {
        const char* name;
        const char* ext;
        bool directory;
    } cases[] = {
        {"A", "B", true}, {"README", "", false}, {"MEMO", "TXT", false}, {"\x95\x5C", "TXT", false},
    };
    for (const auto& c : cases) {
        const int row = find_row(c.name, c.ext);
        ASSERT_GE(row, 0) << c.name << "." << c.ext;
        EXPECT_EQ(attr_has(row, 0x10), c.directory ? 1 : 0) << c.name;
        EXPECT_EQ(is_plain_file(row), c.directory ? 0 : 1) << c.name;
    }
    EXPECT_EQ(file_table[find_row("MEMO", "TXT")].size, 5u);
}

TEST_F(FileTableTest, MaskFiltersPlainFilesOnly) {
    a_->make_directory("sub");
    a_->make_directory("sub/docs.d");
    a_->write_file("sub/a.txt", "a");
    a_->write_file("sub/b.doc", "b");
    a_->write_file("sub/c", "c");
    mask_type = 9;
    std::strcpy(wild_name, "*");
    std::strcpy(wild_ext, "TXT");
    enter("\\SUB");
    EXPECT_EQ(entry_count, drive_count + 4);
    EXPECT_GE(find_row(".", ""), 0);
    EXPECT_GE(find_row("..", ""), 0);
    EXPECT_GE(find_row("DOCS", "D"), 0) << "directories stay whatever the mask";
    EXPECT_GE(find_row("A", "TXT"), 0);
    EXPECT_EQ(find_row("B", "DOC"), -1);
    EXPECT_EQ(find_row("C", ""), -1);
}

TEST_F(FileTableTest, ReadingListsEveryEntryPastTheFirstRows) {
    a_->make_directory("many");
    constexpr int FILES = FILE_TABLE_FIRST_ROWS + 10;
    for (int i = 0; i < FILES; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "many/f%04d.dat", i);
        a_->write_file(name, "");
    }
    enter("\\MANY");
    EXPECT_EQ(last_error, ERR_NONE);
    ASSERT_EQ(entry_count, drive_count + 2 + FILES) << "the drive rows, \".\", \"..\" and every file";
    EXPECT_STREQ(file_table[0].name, "A:");
    std::vector<int> seen(FILES, 0);
    for (int row = drive_count + 2; row < entry_count; ++row) {
        int number = -1;
        ASSERT_EQ(std::sscanf(file_table[row].name, "F%d", &number), 1) << row;
        ASSERT_TRUE(number >= 0 && number < FILES) << file_table[row].name;
        ++seen[size_t(number)];
        EXPECT_STREQ(file_table[row].ext, "DAT");
        EXPECT_EQ(file_table[row].mark, -1);
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), FILES) << "each file once";
}

TEST(FileTableRows, GrowOnDemandUpToTheLimitWithTheSpareRowApart) {
    FileTable table;
    EXPECT_EQ(table.capacity(), FILE_TABLE_FIRST_ROWS);
    std::strcpy(table[FILE_TABLE_SPARE_ROW].name, "SPARE");
    table[FILE_TABLE_FIRST_ROWS - 1].mark = 77;
    ASSERT_TRUE(table.make_room(FILE_TABLE_FIRST_ROWS + 1));
    EXPECT_GE(table.capacity(), 2 * FILE_TABLE_FIRST_ROWS) << "grown by doubling, not by the row";
    EXPECT_EQ(table[FILE_TABLE_FIRST_ROWS - 1].mark, 77) << "the rows keep what they held";
    EXPECT_STREQ(table[FILE_TABLE_SPARE_ROW].name, "SPARE");
    EXPECT_TRUE(table.make_room(10)) << "room there already";
    EXPECT_FALSE(table.make_room(FILE_TABLE_ROW_LIMIT + 1));
    EXPECT_GE(table.capacity(), 2 * FILE_TABLE_FIRST_ROWS) << "a refusal leaves the table as it was";

    // Sizes: the DOS field saturates, the true size stays beside it and moves with its row.
    table.set_size(3, 5ull << 30);
    table.set_size(4, 1234);
    EXPECT_EQ(table[3].size, 0xFFFFFFFFu);
    EXPECT_EQ(table.host_size(3), 5ull << 30);
    EXPECT_EQ(table.host_size(4), 1234u);
    table.swap_rows(3, 4);
    EXPECT_EQ(table.host_size(3), 1234u);
    EXPECT_EQ(table.host_size(4), 5ull << 30);
    table[5].size = 99;   // written as MS-DOS sees it
    EXPECT_EQ(table.host_size(5), 99u);
}

TEST_F(FileTableTest, RestoreCursorAfterTheFileIsGone) {
    a_->write_file("b", "");
    a_->write_file("b.txt", "");
    a_->write_file("c.txt", "");
    enter("\\");
    set_restore_name("B", "TXT", -1, 1);
    EXPECT_EQ(restore_request, 1);
    restore_cursor_by_name();
    EXPECT_EQ(cursor_index, find_row("B", "TXT")) << "name and extension both match exactly";

    const int kept = cursor_index;
    std::remove(a_->host("b.txt").c_str());
    read_directory();
    restore_cursor_by_name();
    EXPECT_EQ(cursor_index, kept);

    cursor_index = int16_t(entry_count + 5);
    restore_cursor_by_name();
    EXPECT_EQ(cursor_index, entry_count - 1);

    set_restore_name(nullptr, nullptr, find_row("C", "TXT"), 2);
    EXPECT_STREQ(restore_name, "C");
    EXPECT_STREQ(restore_ext, "TXT");
    EXPECT_EQ(restore_request, 2);
}

TEST_F(FileTableTest, CheckPathAgainstTheDrivesCurrentDirectory) {
    map_drives(true);
    b_->make_directory("sub");
    b_->make_directory("sub/Long Name Dir");
    ASSERT_EQ(dos_change_directory("B:\\SUB"), DOS_OK);
    const struct {
        const char* path;
        int result;
        const char* dir;
    } cases[] = {
        {"B:FOO", 1, "\\SUB\\FOO"},
        {"B:\\FOO", 1, "\\FOO"},
        // What is there takes its DOS spelling, what is not there yet stays as typed.
        {"b:foo\\", 1, "\\SUB\\foo"},
        {"b:\\sub\\long name dir\\New", 1, "\\SUB\\LONGNA~1\\New"},
        {"B:", 1, "\\SUB"},
        {"B:\\", 1, "\\"},
        {"A:", 1, "\\"},
        {"A:X\\Y", 1, "\\X\\Y"},
        {"FOO", -1, nullptr},
        {"\\FOO", -1, nullptr},
        {"Q:\\FOO", -1, nullptr},
    };
    for (const auto& c : cases) {
        char path[PATH_BUFFER_SIZE];
        std::strcpy(path, c.path);
        std::strcpy(parsed_dir, "unchanged");
        last_error = ERR_NONE;
        EXPECT_EQ(check_path(path, 0), c.result) << c.path;
        if (c.result == 1) {
            EXPECT_EQ(parsed_drive[0], std::toupper(uint8_t(path[0]))) << c.path;
            EXPECT_STREQ(parsed_dir, c.dir) << c.path;
        } else {
            EXPECT_EQ(last_error, ERR_DRIVE_OR_PATH) << c.path;
            EXPECT_STREQ(parsed_dir, "unchanged") << c.path;
        }
    }
    EXPECT_STREQ(current_drive, "A:") << "only adopt_parsed_path moves the current place";
    EXPECT_STREQ(current_dir, "\\");
}

TEST_F(FileTableTest, CheckPathKeepsDoubleByteCharacters) {
    const struct {
        const char* path;
        const char* dir;
    } cases[] = {
        {"A:\\\x83\x5C", "\\\x83\x5C"},         // the trail byte 0x5C is no separator
        {"A:\\\x83\x5C\\", "\\\x83\x5C"},
        {"a:\\\x83\x61x", "\\\x83\x61x"},       // the trail byte 0x61 is no "a"
    };
    for (const auto& c : cases) {
        char path[PATH_BUFFER_SIZE];
        std::strcpy(path, c.path);
        ASSERT_EQ(check_path(path, 0), 1);
        EXPECT_STREQ(parsed_dir, c.dir);
    }
}

TEST_F(FileTableTest, CheckPathRefusesWhatDoesNotFit) {
    char path[PATH_BUFFER_SIZE];
    std::strcpy(path, "A:\\");
    std::memset(path + 3, 'X', 70);
    path[73] = 0;
    EXPECT_EQ(check_path(path, 0), -1);
    EXPECT_EQ(last_error, ERR_DRIVE_OR_PATH);
}

TEST_F(FileTableTest, CheckPathProbesForAFile) {
    a_->make_directory("sub");
    a_->write_file("sub/memo.txt", "m");
    a_->write_file("readme", "r");
    const struct {
        const char* path;
        const char* dir;
        const char* name;
        const char* ext;
    } cases[] = {
        {"A:\\SUB\\MEMO.TXT", "\\SUB", "MEMO", "TXT"},
        {"A:\\README", "\\", "README", ""},
        {"A:\\SUB", "\\SUB", "KEPT", "K"},
        {"A:\\SUB\\NEW.TXT", "\\SUB\\NEW.TXT", "KEPT", "K"},
    };
    for (const auto& c : cases) {
        std::strcpy(restore_name, "KEPT");
        std::strcpy(restore_ext, "K");
        char path[PATH_BUFFER_SIZE];
        std::strcpy(path, c.path);
        ASSERT_EQ(check_path(path, 1), 1) << c.path;
        EXPECT_STREQ(parsed_dir, c.dir) << c.path;
        EXPECT_STREQ(restore_name, c.name) << c.path;
        EXPECT_STREQ(restore_ext, c.ext) << c.path;
    }
}

TEST_F(FileTableTest, CheckDestinationTestsTheDriveFirst) {
    a_->make_directory("sub");
    char path[PATH_BUFFER_SIZE] = "a:\\sub\\";
    EXPECT_EQ(check_destination(path), 1);
    EXPECT_STREQ(path, "A:\\SUB");
    std::strcpy(path, "Q:\\");
    EXPECT_EQ(check_destination(path), -1);
    EXPECT_EQ(last_error, ERR_NO_MEDIA);
}

TEST_F(FileTableTest, MakeAbsolute) {
    const std::string long_dir = "\\" + std::string(60, 'D');
    const struct {
        const char* dir;
        const char* typed;
        const char* result;
    } cases[] = {
        {"\\", "FOO", "A:\\FOO"},
        {"\\SUB", "FOO", "A:\\SUB\\FOO"},
        {"\\SUB", "\\FOO", "A:\\FOO"},
        {"\\SUB", "b:X", "b:X"},
        {"\\SUB", "..\\X", "A:\\SUB\\..\\X"},
        {long_dir.c_str(), "ABCDEFGHIJKLMNOPQRSTU", "ABCDEFGHIJKLMNOPQRSTU"},   // would not fit
    };
    for (const auto& c : cases) {
        std::strcpy(current_dir, c.dir);
        std::strcpy(input_buffer, c.typed);
        last_error = ERR_NONE;
        make_absolute();
        EXPECT_STREQ(input_buffer, c.result) << c.typed;
    }
    EXPECT_EQ(last_error, ERR_DRIVE_OR_PATH);
}

TEST_F(FileTableTest, AppendEntryName) {
    const int row = drive_count;
    const struct {
        const char* path;
        EntryNameMode mode;
        const char* name;
        const char* ext;
        const char* result;
    } cases[] = {
        {"A:\\SUB", ENTRY_NAME_IN_DIRECTORY, "MEMO", "TXT", "A:\\SUB\\MEMO.TXT"},
        {"A:\\", ENTRY_NAME_IN_DIRECTORY, "MEMO", "TXT", "A:\\MEMO.TXT"},
        {"\\", ENTRY_NAME_IN_DIRECTORY, "README", "", "\\README"},
        {"", ENTRY_NAME_IN_DIRECTORY, "README", "", "README"},
        {"A:\\\x83\x5C", ENTRY_NAME_IN_DIRECTORY, "X", "", "A:\\\x83\x5C\\X"},
        {"A:", ENTRY_NAME_APPENDED, "MEMO", "TXT", "A:MEMO.TXT"},
        {"", ENTRY_NAME_APPENDED, "MEMO", "", "MEMO"},
        {"A:\\SUB", ENTRY_NAME_ALONE, "MEMO", "TXT", "MEMO.TXT"},
    };
    for (const auto& c : cases) {
        std::strcpy(file_table[row].name, c.name);
        std::strcpy(file_table[row].ext, c.ext);
        char path[PATH_BUFFER_SIZE];
        std::strcpy(path, c.path);
        append_entry_name(path, sizeof path, c.mode, row);
        EXPECT_STREQ(path, c.result) << c.path << " mode " << c.mode;
    }
    // A buffer too small is emptied, never overrun.
    char small[8] = "A:\\SUB";
    std::strcpy(file_table[row].name, "MEMO");
    std::strcpy(file_table[row].ext, "TXT");
    append_entry_name(small, sizeof small, ENTRY_NAME_IN_DIRECTORY, row);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(last_error, ERR_DRIVE_OR_PATH);
}

TEST_F(FileTableTest, SplitNameExt) {
    const struct {
        const char* given;
        const char* name;
        const char* ext;
    } cases[] = {
        {"MEMO.TXT", "MEMO", "TXT"},
        {"README", "README", ""},
        {"LONGNAME9.ABCD", "LONGNAME", "ABC"},
        {"A.B.C", "A", "B.C"},
        {"ABCDEFG\x95\x5C", "ABCDEFG", ""},    // a double-byte character is cut whole
        {"\x95\x5C.\x95\x5C", "\x95\x5C", "\x95\x5C"},
    };
    for (const auto& c : cases) {
        char name[32];
        char ext[FILE_EXT_SIZE] = "old";
        std::strcpy(name, c.given);
        split_name_ext(name, ext);
        EXPECT_STREQ(name, c.name) << c.given;
        EXPECT_STREQ(ext, c.ext) << c.given;
    }
}

TEST_F(FileTableTest, TrailingBackslashRoutines) {
    const struct {
        const char* path;
        int ends;
        const char* stripped;
        const char* added;
        const char* cut;
    } cases[] = {
        {"A:\\SUB\\", 1, "A:\\SUB", "A:\\SUB\\", "A:\\SUB"},
        {"A:\\SUB", 0, "A:\\SUB", "A:\\SUB\\", "A:"},
        {"\\", 0, "\\", "\\", ""},
        {"A:\\\x83\x5C", 0, "A:\\\x83\x5C", "A:\\\x83\x5C\\", "A:"},
        {"\\\x83\x5C\\", 1, "\\\x83\x5C", "\\\x83\x5C\\", "\\\x83\x5C"},
        {"FOO", 0, "FOO", "FOO\\", "FOO"},
    };
    for (const auto& c : cases) {
        char path[PATH_BUFFER_SIZE];
        EXPECT_EQ(ends_with_backslash(c.path), c.ends) << c.path;
        std::strcpy(path, c.path);
        strip_trailing_backslash(path);
        EXPECT_STREQ(path, c.stripped) << c.path;
        std::strcpy(path, c.path);
        add_trailing_backslash(path, sizeof path);
        EXPECT_STREQ(path, c.added) << c.path;
        std::strcpy(path, c.path);
        cut_last_component(path);
        EXPECT_STREQ(path, c.cut) << c.path;
    }
    char full[4] = "ABC";
    add_trailing_backslash(full, sizeof full);
    EXPECT_STREQ(full, "ABC") << "no room: left alone";
}

TEST_F(FileTableTest, CurrentPathAndAdopt) {
    std::strcpy(parsed_drive, "B:");
    std::strcpy(parsed_dir, "\\X\\Y");
    adopt_parsed_path();
    char buf[PATH_BUFFER_SIZE];
    current_path(buf);
    EXPECT_STREQ(buf, "B:\\X\\Y");
}

TEST_F(FileTableTest, DriveRows) {
    map_drives(true);
    ASSERT_EQ(drive_count, 2);
    EXPECT_STREQ(file_table[1].name, "B:");
    EXPECT_EQ(drive_row_index('b'), 1);
    EXPECT_EQ(drive_row_index('E'), 2) << "absent: the first empty cell";

    ASSERT_EQ(drive_table[0].device_type, DEVICE_SCSI_HDD);
    ensure_drive_row('a');
    EXPECT_EQ(drive_count, 2);
    EXPECT_EQ(drive_table[0].device_type, DEVICE_FIXED_LARGE) << "types below 3 are asked of MS-DOS";

    ensure_drive_row('e');
    EXPECT_EQ(drive_count, 3);
    EXPECT_EQ(drive_table[2].letter, 'E');
    EXPECT_STREQ(file_table[2].name, "E:");
    EXPECT_EQ(file_table[2].attr, ATTR_DRIVE_ENTRY);
    EXPECT_EQ(drive_table[2].device_type, DEVICE_BLOCK_OTHER) << "a drive MS-DOS does not know";
    ensure_drive_row('E');
    EXPECT_EQ(drive_count, 3) << "a second time adds nothing";
}

TEST_F(FileTableTest, ReadCurrentDirectoryFollowsMsDos) {
    a_->make_directory("sub");
    ASSERT_EQ(dos_change_directory("A:\\SUB"), DOS_OK);
    read_current_directory();
    EXPECT_STREQ(current_drive, "A:");
    EXPECT_STREQ(current_dir, "\\SUB");
    EXPECT_EQ(drive_table[0].device_type, DEVICE_FIXED_LARGE);
}

TEST_F(FileTableTest, FinishingRoutinesChooseTheRepaint) {
    map_drives(true);
    read_directory();
    file_table[1].size = 0;
    std::strcpy(input_buffer, "B:\\");
    finish_after_write({});
    EXPECT_EQ(refresh_level, 4);
    EXPECT_NE(file_table[1].size, 0u) << "the destination's free space is taken";

    std::strcpy(input_buffer, "A:\\X");
    finish_after_write({});
    EXPECT_EQ(refresh_level, 2);

    const struct {
        int dest_known;
        const char* typed;
        int level;
    } cases[] = {{1, "B:\\", 4}, {1, "A:\\X", 2}, {1, "", 2}, {0, "B:\\", 3}};
    cursor_index = 1;
    for (const auto& c : cases) {
        std::strcpy(input_buffer, c.typed);
        restore_request = 0;
        finish_keep_cursor({.destination_typed = c.dest_known != 0});
        EXPECT_EQ(refresh_level, c.level) << c.dest_known << " " << c.typed;
        EXPECT_STREQ(restore_name, "B:");
        EXPECT_EQ(restore_request, 1);
    }

    std::strcpy(file_table[2].name, "MEMO");
    std::strcpy(file_table[2].ext, "TXT");
    finish_on_row(2);
    EXPECT_EQ(refresh_level, 2);
    EXPECT_STREQ(restore_name, "MEMO");
    EXPECT_STREQ(restore_ext, "TXT");
}

}  // namespace
