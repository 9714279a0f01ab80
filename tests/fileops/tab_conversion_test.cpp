// Detab and entab on a real drive, driven with keys: the question, the backups and their
// next digit, mark order, the refusals.
#include "fileops/tab_conversion.h"

#include "browser/cursor_marks.h"
#include "browser/file_table.h"
#include "browser/list_screen.h"
#include "config/config_block.h"
#include "console/drive_table.h"
#include "console/keyboard.h"
#include "core/main_loop.h"
#include "dialogs/line_input.h"
#include "dialogs/messages.h"
#include "platform/dos/files.h"
#include "support/gated_feeder.h"
#include "support/list_setup.h"
#include "support/temp_drive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <sys/time.h>
#include <utility>

namespace {

class TabConversionTest : public ::testing::Test {
protected:
    GatedFeeder feeder;
    std::unique_ptr<TempDrive> drive;

    void SetUp() override {
        drive = std::make_unique<TempDrive>();
        prepare_list_on_drive_a();
        config.tab_size = 8;
        std::strcpy(input_buffer, "A:\\");
        set_frontend(&feeder);
    }

    void TearDown() override {
        set_frontend(nullptr);
    }

    void list(const char* cursor_name, const char* cursor_ext) {
        last_error = ERR_NONE;
        read_directory();
        clear_marks();
        compute_layout();
        cursor_index = int16_t(row_of(cursor_name, cursor_ext));
        ASSERT_GE(cursor_index, 0) << cursor_name;
        draw_page(cursor_index);
        draw_cursor(cursor_index, CursorBar::TURN_TO_PAGE);
    }

    // The command on the cursor file (or the marks), answering its question with `answer`.
    void run(int kind, const std::string& question, const Key& answer) {
        feeder.seen.clear();
        feeder.add(question, {answer});
        tab_command(kind);
        EXPECT_TRUE(feeder.keys.empty()) << question;
        feeder.keys.clear();
    }
};

TEST_F(TabConversionTest, DetabLeavesTheTextAsItWasUnderTheBackup) {
    const std::string text = "ab\tc\r\n\tx\r\n";
    drive->write_file("file.txt", text);
    const timeval times[2] = {{1600000000, 0}, {1600000000, 0}};
    ASSERT_EQ(utimes(drive->host("file.txt").c_str(), times), 0);
    list("FILE", "TXT");
    const auto before = dos_stamp("A:\\FILE.TXT");
    run(TAB_DETAB, "[Detab] Change Tab to  8 [Spaces]  OK (y/n) ? Y", RETURN);
    EXPECT_EQ(drive->read_file("file.txt"), "ab      c\r\n        x\r\n");
    EXPECT_EQ(drive->read_file("file.$d0"), text);
    EXPECT_EQ(dos_stamp("A:\\FILE.$D0"), before) << "the backup keeps the file's stamp";
    EXPECT_EQ(refresh_level, REFRESH_MARKS);
    EXPECT_EQ(marked_count, 0) << "the cursor's mark taken off again";
}

TEST_F(TabConversionTest, EntabTwiceTakesTheNextBackupDigit) {
    config.tab_size = 4;
    drive->write_file("file.txt", "    x   y\n");
    list("FILE", "TXT");
    run(TAB_ENTAB, "[Entab] Remake by  4 [Tab]  OK (y/n) ? Y", key_of('y'));
    EXPECT_EQ(drive->read_file("file.txt"), "\tx\ty\n");
    list("FILE", "TXT");
    run(TAB_ENTAB, "[Entab] Remake by", RETURN);
    EXPECT_EQ(drive->read_file("file.$e0"), "    x   y\n");
    EXPECT_EQ(drive->read_file("file.$e1"), "\tx\ty\n");
    EXPECT_EQ(drive->read_file("file.txt"), "\tx\ty\n");
}

TEST_F(TabConversionTest, MarkedFilesAreConvertedAndOthersLeft) {
    drive->write_file("a.txt", "\ta");
    drive->write_file("b.txt", "\tb");
    drive->write_file("c.txt", "\tc");
    list("C", "TXT");
    for (const char* name : {"B", "A"}) {
        cursor_index = int16_t(row_of(name, "TXT"));
        toggle_mark();
    }
    cursor_index = int16_t(row_of("C", "TXT"));
    run(TAB_DETAB, "[Detab]", RETURN);
    EXPECT_EQ(drive->read_file("a.txt"), "        a");
    EXPECT_EQ(drive->read_file("b.txt"), "        b");
    EXPECT_EQ(drive->read_file("c.txt"), "\tc") << "the cursor file is not marked";
    EXPECT_FALSE(drive->exists("c.$d0"));
}

// ESC in the middle of a long file (a disk that takes a MB a second): the file as it was, under
// its own name, with its stamp, and no backup left.
TEST_F(TabConversionTest, AStoppedConversionLeavesTheFileAsItWas) {
    std::string text;
    while (text.size() < 1500000)
        text += "\tcolumn\t  two    three\r\n";
    for (int kind : {TAB_DETAB, TAB_ENTAB}) {
        SCOPED_TRACE(kind);
        drive->write_file("file.txt", text);
        const timeval times[2] = {{1600000000, 0}, {1600000000, 0}};
        ASSERT_EQ(utimes(drive->host("file.txt").c_str(), times), 0);
        list("FILE", "TXT");
        const auto before = dos_stamp("A:\\FILE.TXT");
        inject_host_write_rate(1 << 20);
        feeder.add(kind == TAB_DETAB ? "[Detab]" : "[Entab]", {RETURN});
        feeder.add("%  ", {ESC});
        feeder.add("User Break", {RETURN});
        tab_command(kind);
        inject_host_write_rate(0);
        EXPECT_TRUE(feeder.keys.empty()) << "the figure and the stop were shown";
        feeder.keys.clear();
        EXPECT_TRUE(drive->read_file("file.txt") == text);
        EXPECT_EQ(dos_stamp("A:\\FILE.TXT"), before);
        EXPECT_FALSE(drive->exists("file.$d0"));
        EXPECT_FALSE(drive->exists("file.$e0"));
    }
}

TEST_F(TabConversionTest, RefusalsLeaveTheFileAsItWas) {
    drive->write_file("file.txt", "\tx");
    drive->make_directory("sub");

    // No: a beep after the question's own.
    list("FILE", "TXT");
    feeder.bells = 0;
    run(TAB_DETAB, "[Detab]", key_of('n'));
    EXPECT_EQ(feeder.bells, 2);
    EXPECT_EQ(marked_count, 0);
    EXPECT_FALSE(drive->exists("file.$d0"));

    // A directory under the cursor: two beeps, no question.
    list("SUB", "");
    feeder.seen.clear();
    feeder.bells = 0;
    tab_command(TAB_ENTAB);
    EXPECT_EQ(feeder.bells, 2);
    EXPECT_TRUE(feeder.seen.empty()) << "no key was asked for";

    // All ten backup names taken.
    for (int n = 0; n < TAB_BACKUP_NAMES; ++n)
        drive->write_file("file.$d" + std::to_string(n), "old");
    list("FILE", "TXT");
    feeder.add("[Detab]", {RETURN});
    feeder.add("TAB <==> SPACE Fails", {RETURN});
    tab_command(TAB_DETAB);
    EXPECT_TRUE(feeder.keys.empty()) << "the failure was shown";
    feeder.keys.clear();
    EXPECT_EQ(drive->read_file("file.txt"), "\tx");
    EXPECT_EQ(drive->read_file("file.$d9"), "old");
}

}  // namespace
