// The attribute and time-stamp change on real host directories, driven with keys; the
// results are read back from the host files.
#include "fileops/attributes_dialog.h"

#include "browser/cursor_marks.h"
#include "browser/file_table.h"
#include "browser/list_screen.h"
#include "config/config_block.h"
#include "console/drive_table.h"
#include "console/fields.h"
#include "console/keyboard.h"
#include "core/main_loop.h"
#include "dialogs/messages.h"
#include "platform/dos/files.h"
#include "platform/drives/dos_attributes.h"
#include "support/key_feeder.h"
#include "support/list_setup.h"
#include "support/temp_drive.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <vector>

namespace {

std::time_t utc(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return timegm(&tm);
}

const std::time_t START_TIME = utc(2020, 6, 15, 12, 34, 56);

// Drive A: on a temp directory, the list on the 25-line screen.
class AttributeCommandTest : public ::testing::Test {
protected:
    KeyFeeder feeder;
    std::unique_ptr<TempDrive> drive;

    void SetUp() override {
        drive = std::make_unique<TempDrive>();
        prepare_list_on_drive_a();
        marked_count = 0;
        mark_sequence = 0;
        set_frontend(&feeder);
    }

    void TearDown() override {
        set_frontend(nullptr);
    }

    void write(const std::string& name, mode_t mode = 0644) {
        drive->write_file(name, "data");
        chmod(drive->host(name).c_str(), mode);
        set_mtime(name, START_TIME);
    }

    void set_mtime(const std::string& name, std::time_t t) {
        const struct timespec times[2] = {{t, 0}, {t, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, drive->host(name).c_str(), times, 0), 0) << name;
    }

    // Makes the DOS directory current and shows it, the cursor on `cursor_name`.
    void enter(const char* dos_dir, const char* cursor_name) {
        const std::string path = std::string("A:") + dos_dir;
        ASSERT_EQ(dos_change_directory(path.c_str()), DOS_OK) << path;
        read_current_directory();
        read_directory();
        marked_count = 0;
        mark_sequence = 0;
        cursor_index = int16_t(row_of(cursor_name));
        ASSERT_GE(cursor_index, 0) << cursor_name;
        saved_cursor = cursor_index;
        compute_layout();
        draw_page(cursor_index);
        draw_cursor(cursor_index, CursorBar::TURN_TO_PAGE);
    }

    // "NAME.EXT", "NAME", "." or "..".
    int row_of(const std::string& name) const {
        for (int row = drive_count; row < entry_count; ++row) {
            std::string full = file_table[row].name;
            if (file_table[row].ext[0] != 0)
                full += std::string(".") + file_table[row].ext;
            if (full == name)
                return row;
        }
        return -1;
    }

    void mark(const std::string& name) {
        cursor_index = int16_t(row_of(name));
        ASSERT_GE(cursor_index, 0) << name;
        toggle_mark();
        ASSERT_GE(file_table[cursor_index].mark, 0) << name;
    }

    void run(const std::vector<Key>& keys) {
        feeder.keys.assign(keys.begin(), keys.end());
        feeder.seen.clear();
        feeder.bells = 0;
        attribute_command();
        EXPECT_TRUE(feeder.keys.empty()) << "keys left over";
    }

    // What the file services see on the host entry now.
    uint16_t dos_attr(const std::string& name) const {
        uint16_t attributes = 0xFFFF;
        EXPECT_EQ(dos_get_attributes(("A:\\" + name).c_str(), attributes), DOS_OK) << name;
        return attributes;
    }

    mode_t mode_of(const std::string& name) const {
        struct stat st {};
        EXPECT_EQ(stat(drive->host(name).c_str(), &st), 0) << name;
        return st.st_mode;
    }

    std::time_t mtime_of(const std::string& name) const {
        struct stat st {};
        EXPECT_EQ(stat(drive->host(name).c_str(), &st), 0) << name;
        return st.st_mtime;
    }

    // The stored user.DOSATTRIB text, when the file system keeps extended attributes.
    std::optional<std::string> stored_attr(const std::string& name) const {
        char value[64];
        const ssize_t n = getxattr(drive->host(name).c_str(), "user.DOSATTRIB", value, sizeof value);
        if (n < 0)
            return std::nullopt;
        return std::string(value, size_t(n));
    }

    bool xattrs_supported() const {
        const std::string probe = drive->host("xattr.probe");
        drive->write_file("xattr.probe", "");
        const bool ok = setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
        std::remove(probe.c_str());
        return ok;
    }
};

const std::vector<Key> ATTRIBUTES = {RETURN};
const std::vector<Key> DATE_TIME = {RIGHT, RETURN};

// ---- refusal and cancel ----

TEST_F(AttributeCommandTest, PseudoRowsWithoutMarksAreRefused) {
    drive->make_directory("sub");
    write("sub/a.txt");
    enter("\\SUB", "..");
    for (const char* name : {"..", "."}) {
        SCOPED_TRACE(name);
        cursor_index = int16_t(row_of(name));
        run({});
        EXPECT_EQ(feeder.bells, 2);
        EXPECT_TRUE(feeder.seen.empty());
        EXPECT_EQ(marked_count, 0);
    }
    cursor_index = 0;   // the drive row
    run({});
    EXPECT_EQ(feeder.bells, 2);
}

TEST_F(AttributeCommandTest, EscapeChangesNothingAndBeepsOnce) {
    const std::vector<std::vector<Key>> cases = {
        {ESC},
        {RIGHT, ESC},
        {RIGHT, LEFT, RETURN, RIGHT, DOWN, LEFT, ESC},
        {RIGHT, RETURN, key_of('9'), key_of('9'), DOWN, key_of('1'), ESC},
    };
    write("ro.txt", 0444);
    const mode_t mode = mode_of("ro.txt");
    const uint16_t attr = dos_attr("ro.txt");
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        enter("\\", "RO.TXT");
        run(cases[i]);
        EXPECT_EQ(feeder.bells, 1);
        EXPECT_EQ(mode_of("ro.txt"), mode);
        EXPECT_EQ(dos_attr("ro.txt"), attr);
        EXPECT_EQ(mtime_of("ro.txt"), START_TIME);
        EXPECT_EQ(marked_count, 0);
        EXPECT_LT(file_table[cursor_index].mark, 0);
    }
}

// ---- attributes ----

TEST_F(AttributeCommandTest, ReadOnlyClearedOnEveryMarkedFile) {
    write("ro.txt", 0444);
    write("rw.txt", 0644);
    write("other.txt", 0444);   // not marked
    enter("\\", "RO.TXT");
    mark("RO.TXT");
    mark("RW.TXT");
    // The first mark supplies the values: Read Only shows YES; RIGHT makes it NO.
    run(ATTRIBUTES + std::vector<Key>{RIGHT, RETURN});
    EXPECT_NE(mode_of("ro.txt") & S_IWUSR, 0u);
    EXPECT_NE(mode_of("rw.txt") & S_IWUSR, 0u);
    EXPECT_EQ(mode_of("other.txt") & S_IWUSR, 0u);
    EXPECT_EQ(dos_attr("ro.txt") & 0x01, 0);
    EXPECT_EQ(dos_attr("other.txt") & 0x01, 0x01);
    // Time stamps are not touched by an attribute change.
    EXPECT_EQ(mtime_of("ro.txt"), START_TIME);
    EXPECT_EQ(refresh_level, REFRESH_MARKS);
    EXPECT_EQ(feeder.bells, 0);
}

TEST_F(AttributeCommandTest, FourBitsSetAndCleared) {
    struct Case {
        const char* name;
        std::vector<Key> keys;
        uint16_t bits;   // the four dialog bits afterwards, from 0x20
    };
    const Case cases[] = {
        {"read only", {LEFT}, 0x21},
        {"hidden by backspace", {DOWN, BS}, 0x22},
        {"system", {DOWN, DOWN, LEFT}, 0x24},
        {"archive off", {DOWN, DOWN, DOWN, RIGHT}, 0x00},
        {"down stops at archive", {DOWN, DOWN, DOWN, DOWN, DOWN, RIGHT}, 0x00},
        {"up stops at read only", {DOWN, UP, UP, LEFT}, 0x21},
        {"all", {LEFT, DOWN, LEFT, DOWN, LEFT, DOWN, RIGHT}, 0x07},
        {"set then cleared", {DOWN, LEFT, RIGHT}, 0x20},
    };
    if (!xattrs_supported())
        GTEST_SKIP() << "no extended attributes on this file system";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write("f.txt", 0644);
        enter("\\", "F.TXT");
        run(ATTRIBUTES + c.keys + std::vector<Key>{RETURN});
        EXPECT_EQ(dos_attr("f.txt") & 0x27, c.bits);
        EXPECT_EQ((mode_of("f.txt") & S_IWUSR) == 0, (c.bits & 0x01) != 0);
        const auto stored = stored_attr("f.txt");
        ASSERT_TRUE(stored.has_value());
        uint8_t bits = 0;
        EXPECT_TRUE(parse_dos_attrib_xattr(*stored, bits));
        EXPECT_EQ(bits & 0x26, c.bits & 0x26);
        std::remove(drive->host("f.txt").c_str());
    }
}

TEST_F(AttributeCommandTest, DirectoryKeepsDirectoryBitWithFile) {
    if (!xattrs_supported())
        GTEST_SKIP() << "no extended attributes on this file system";
    write("a.txt");
    drive->make_directory("dir");
    set_mtime("dir", START_TIME);
    enter("\\", "A.TXT");
    mark("A.TXT");
    cursor_index = int16_t(row_of("DIR"));
    file_table[cursor_index].mark = mark_sequence++;   // marks take plain files only
    ++marked_count;
    cursor_index = int16_t(row_of("A.TXT"));
    // Hidden YES for both.
    run(ATTRIBUTES + std::vector<Key>{DOWN, LEFT, RETURN});
    EXPECT_EQ(dos_attr("a.txt") & 0x02, 0x02);
    EXPECT_EQ(dos_attr("dir") & 0x12, 0x12);
    struct stat st {};
    ASSERT_EQ(stat(drive->host("dir").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mtime, START_TIME);   // the directory's own time stamp written back
    EXPECT_EQ(last_error, ERR_NONE);
}

TEST_F(AttributeCommandTest, DirectoryUnderCursorGetsAttribute) {
    if (!xattrs_supported())
        GTEST_SKIP() << "no extended attributes on this file system";
    drive->make_directory("dir");
    enter("\\", "DIR");
    run(ATTRIBUTES + std::vector<Key>{DOWN, DOWN, LEFT, RETURN});
    EXPECT_EQ(dos_attr("dir") & 0x14, 0x14);
    EXPECT_EQ(marked_count, 0);
}

// ---- date and time ----

TEST_F(AttributeCommandTest, DateAndTimeOnMarkedFiles) {
    write("a.txt");
    write("b.txt", 0444);
    write("c.txt");   // not marked
    enter("\\", "A.TXT");
    mark("B.TXT");
    mark("A.TXT");
    // 05-01-31, then " 9:30:26": 0 at the first hour column is a blank, 7 at the last
    // seconds column becomes 6.
    run(DATE_TIME + typed("050131") + typed("093027") + std::vector<Key>{RETURN});
    const std::time_t expected = utc(2005, 1, 31, 9, 30, 26);
    EXPECT_EQ(mtime_of("a.txt"), expected);
    EXPECT_EQ(mtime_of("b.txt"), expected);
    EXPECT_EQ(mtime_of("c.txt"), START_TIME);
    EXPECT_EQ(mode_of("b.txt") & S_IWUSR, 0u);   // attributes untouched

    // As RETURN came: the Old column as it was, the New column edited.
    ASSERT_FALSE(feeder.seen.empty());
    const ScreenSnapshot& s = feeder.seen.back();
    EXPECT_EQ(text_at(s, box_left + 14, box_top + 12, 8), "20-06-15");
    EXPECT_EQ(text_at(s, box_left + 14, box_top + 13, 8), "12:34:56");
    EXPECT_EQ(text_at(s, box_left + 24, box_top + 12, 8), "05-01-31");
    EXPECT_EQ(text_at(s, box_left + 24, box_top + 13, 8), " 9:30:26");
    EXPECT_EQ(marked_count, 2);   // marks stay for the repaint to clear
}

TEST_F(AttributeCommandTest, DateAndTimeOnDirectoryAndSelfRow) {
    drive->make_directory("dir");
    drive->make_directory("dir/sub");
    set_mtime("dir", START_TIME);
    set_mtime("dir/sub", START_TIME);
    enter("\\", "DIR");
    run(DATE_TIME + typed("991231") + typed("235958") + std::vector<Key>{RETURN});
    EXPECT_EQ(mtime_of("dir"), utc(1999, 12, 31, 23, 59, 58));

    // "." of DIR: the directory's own time stamp.
    enter("\\DIR", ".");
    file_table[cursor_index].mark = mark_sequence++;
    ++marked_count;
    run(DATE_TIME + typed("790101") + typed("100000") + std::vector<Key>{RETURN});
    EXPECT_EQ(mtime_of("dir"), utc(2079, 1, 1, 10, 0, 0));
    EXPECT_EQ(mtime_of("dir/sub"), START_TIME);
    EXPECT_EQ(last_error, ERR_NONE);
}

// ---- the dialog's editing ----

class AttributeDialogTest : public AttributeCommandTest {
protected:
    struct Result {
        int mode;
        std::string date, time;
        uint16_t attribute;
    };

    Result edit(const char* date, const char* time, uint16_t attribute, const std::vector<Key>& keys) {
        enter("\\", "F.TXT");
        char date_text[DATE_TEXT_SIZE];
        char time_text[TIME_TEXT_SIZE];
        std::strcpy(date_text, date);
        std::strcpy(time_text, time);
        feeder.keys.assign(keys.begin(), keys.end());
        feeder.seen.clear();
        const int mode = attribute_dialog(date_text, time_text, attribute);
        EXPECT_TRUE(feeder.keys.empty()) << "keys left over";
        return {mode, date_text, time_text, attribute};
    }

    void SetUp() override {
        AttributeCommandTest::SetUp();
        write("f.txt");
    }
};

TEST_F(AttributeDialogTest, DateTimeEditing) {
    struct Case {
        const char* name;
        std::vector<Key> keys;
        const char* date;
        const char* time;
    };
    const Case cases[] = {
        {"digits step over the separators", typed("1234"), "12-34-15", "12:34:56"},
        {"last date column goes on to the hour", typed("9999993"), "99-99-99", "32:34:56"},
        {"hour tens: 0 is a blank", {DOWN, key_of('0')}, "20-06-15", " 2:34:56"},
        {"hour tens: a blank", {DOWN, key_of(' '), key_of('5')}, "20-06-15", " 5:34:56"},
        {"a blank elsewhere is ignored", {key_of(' '), key_of('5'), DOWN, RIGHT, key_of(' '), key_of('7')}, "50-06-15",
         "17:34:56"},
        {"odd seconds are lowered", {DOWN, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, key_of('9')}, "20-06-15", "12:34:58"},
        {"the last column stays", {DOWN, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, key_of('4'), key_of('2')},
         "20-06-15", "12:34:52"},
        {"left stops at the first column", {RIGHT, LEFT, LEFT, key_of('7')}, "70-06-15", "12:34:56"},
        {"backspace steps over a separator", {RIGHT, RIGHT, BS, key_of('8')}, "28-06-15", "12:34:56"},
        {"up goes back to the date's first column", {DOWN, RIGHT, UP, key_of('3')}, "30-06-15", "12:34:56"},
        {"other keys are ignored", {key_of('a'), TAB, key_of('4')}, "40-06-15", "12:34:56"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = edit("20-06-15", "12:34:56", 0x20, DATE_TIME + c.keys + std::vector<Key>{RETURN});
        EXPECT_EQ(r.mode, ATTR_MODE_DATE_TIME);
        EXPECT_EQ(r.date, c.date);
        EXPECT_EQ(r.time, c.time);
        EXPECT_EQ(r.attribute, 0x20);
    }
}

TEST_F(AttributeDialogTest, ModeChoiceAndScreen) {
    Result r = edit("20-06-15", "12:34:56", 0x21, {RIGHT, LEFT, RETURN, RETURN});
    EXPECT_EQ(r.mode, ATTR_MODE_ATTRIBUTES);
    EXPECT_EQ(r.attribute, 0x21);
    ASSERT_EQ(feeder.seen.size(), 4u);
    const int x = box_left, y = box_top;
    const ScreenSnapshot& first = feeder.seen[0];
    EXPECT_EQ(text_at(first, x + 2, y, 30), "Attribute or Time Stamp Change");
    EXPECT_EQ(text_at(first, x + 5, y + 4, 24), "Attribute      Date Time");
    EXPECT_EQ(text_at(first, x + 5, y + 6, 23), "Read Only      YES   NO");
    EXPECT_EQ(text_at(first, x + 5, y + 9, 23), "Archive        YES   NO");
    EXPECT_EQ(text_at(first, x + 16, y + 11, 13), "Old       New");
    EXPECT_EQ(text_at(first, x + 5, y + 12, 27), "Date     20-06-15  20-06-15");
    EXPECT_EQ(first.cursor_column, x + 5);
    EXPECT_EQ(first.cursor_row, y + 4);
    // The YES of a set bit is highlighted, the NO of a clear one.
    const uint8_t choice = attr_at(first, x + 20, y + 6);
    EXPECT_EQ(attr_at(first, x + 26, y + 7), choice);
    EXPECT_NE(attr_at(first, x + 20, y + 7), choice);
    EXPECT_EQ(attr_at(first, x + 5, y + 4), choice);
    EXPECT_NE(attr_at(first, x + 20, y + 4), choice);
    // RIGHT highlights "Date Time" and moves the cursor there.
    EXPECT_EQ(attr_at(feeder.seen[1], x + 20, y + 4), choice);
    EXPECT_EQ(feeder.seen[1].cursor_column, x + 20);
    // Editing attributes: the cursor on YES of Read Only, which is set.
    EXPECT_EQ(feeder.seen[3].cursor_column, x + 20);
    EXPECT_EQ(feeder.seen[3].cursor_row, y + 6);

    r = edit("20-06-15", "12:34:56", 0x21, {RIGHT, RETURN, ESC});
    EXPECT_EQ(r.mode, ATTR_MODE_CANCELLED);
}

TEST(AttributeTexts, PackedDateAndTime) {
    struct Case {
        const char* date;
        const char* time;
        int year_field, month, day, hour, minute, two_seconds;
    };
    const Case cases[] = {
        {"05-01-31", " 9:30:26", 25, 1, 31, 9, 30, 13},
        {"80-01-01", " 0:00:00", 0, 1, 1, 0, 0, 0},
        {"99-12-31", "23:59:58", 19, 12, 31, 23, 59, 29},
        {"79-06-15", "12:34:57", 99, 6, 15, 12, 34, 28},
        {"00-17-33", " 1:64:61", 20, 1, 1, 1, 0, 30},   // masked, not checked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        const uint16_t date = date_of_text(c.date), time = time_of_text(c.time);
        EXPECT_EQ(date >> 9, c.year_field);
        EXPECT_EQ(date >> 5 & 15, c.month);
        EXPECT_EQ(date & 31, c.day);
        EXPECT_EQ(time >> 11, c.hour);
        EXPECT_EQ(time >> 5 & 63, c.minute);
        EXPECT_EQ(time & 31, c.two_seconds);
    }
}

}  // namespace
