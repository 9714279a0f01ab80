// Catenation and split on a real drive, driven with keys: the menu, the joined file and its
// time stamp, the pieces by lines and by size, the refusals, and a full disk part way.
#include "fileops/catenate_split.h"

#include "browser/cursor_marks.h"
#include "browser/drive_figures.h"
#include "browser/file_table.h"
#include "browser/list_screen.h"
#include "config/config_block.h"
#include "console/drive_table.h"
#include "console/keyboard.h"
#include "core/main_loop.h"
#include "dialogs/messages.h"
#include "platform/dos/files.h"
#include "support/gated_feeder.h"
#include "support/list_setup.h"
#include "support/pipe_writer.h"
#include "support/temp_drive.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/time.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

const char NAME_PROMPT[] = "Input File Name >";
const char CATENATE_QUESTION[] = "[Catenate Files] to";
const char DELETE_QUESTION[] = "[Delete] Marked Files";
const char SPLIT_PROMPT[] = "To Drive, Path >";
const char SPLIT_QUESTION[] = "[Make split file]";
const char NUMBER_BOX[] = "Input desired Number";

class CatenateSplitTest : public ::testing::Test {
protected:
    GatedFeeder feeder;
    std::unique_ptr<TempDrive> drive;

    void SetUp() override {
        drive = std::make_unique<TempDrive>();
        prepare_list_on_drive_a();
        config.split_kbyte_1024 = 1;
        config.split_count_lf = 1;
        config.catenate_delete_default_yes = 0;
        set_frontend(&feeder);
    }

    void TearDown() override {
        set_frontend(nullptr);
    }

    // The directory read again with no marks, the list drawn, the cursor on `cursor`.
    void list(const char* cursor_name = nullptr, const char* cursor_ext = "") {
        last_error = ERR_NONE;
        read_directory();
        clear_marks();
        compute_layout();
        cursor_index = int16_t(drive_count);
        if (cursor_name != nullptr)
            cursor_index = int16_t(row_of(cursor_name, cursor_ext));
        ASSERT_GE(cursor_index, 0) << cursor_name;
        saved_cursor = cursor_index;
        draw_page(cursor_index);
        draw_cursor(cursor_index, CursorBar::TURN_TO_PAGE);
    }

    void mark(const char* name, const char* ext) {
        cursor_index = int16_t(row_of(name, ext));
        ASSERT_GE(cursor_index, 0) << name;
        toggle_mark();
    }

    void set_host_time(const std::string& relative, long seconds) {
        const timeval times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(utimes(drive->host(relative).c_str(), times), 0) << relative;
    }

    // Catenation of the marked files into `target`, answering every question with RETURN
    // and the delete question with `delete_answer`.
    void catenate(int kind, const std::string& target, char delete_answer, bool existing = false) {
        feeder.answer(NAME_PROMPT, target);
        feeder.add(CATENATE_QUESTION, {RETURN});
        if (existing)
            feeder.add("[Add Files to]", {RETURN});
        feeder.add(DELETE_QUESTION, {key_of(delete_answer)});
        catenate_files(kind);
    }

    // A split of the cursor file into `target` with the number typed over the default.
    void split(int kind, const std::string& target, const std::string& number) {
        feeder.answer(SPLIT_PROMPT, target);
        feeder.add(SPLIT_QUESTION, {RETURN});
        feeder.add(NUMBER_BOX, {BS, BS, BS});
        feeder.answer("", number);
        split_file(kind);
    }
};

// ---- the menu ----

TEST_F(CatenateSplitTest, MenuMovesWithWrapAroundAndDispatches) {
    drive->write_file("a.txt", "a");
    struct Case {
        std::vector<Key> keys;
        bool marked;
        const char* message;
    };
    const Case cases[] = {
        {{ESC}, false, "User Break"},
        {{UP, UP, RETURN}, true, "Clear Mark File"},              // split by lines
        {{DOWN, DOWN, DOWN, DOWN, RETURN}, false, "First Mark File"},   // back on text catenate
    };
    for (const Case& c : cases) {
        list("A", "TXT");
        if (c.marked)
            mark("A", "TXT");
        feeder.seen.clear();
        feeder.add("File Catenate or Split", c.keys);
        feeder.add(c.message, {RETURN});
        catenate_split_menu();
        EXPECT_TRUE(feeder.keys.empty()) << c.message;
        feeder.keys.clear();
        EXPECT_EQ(last_error, ERR_NONE) << "shown and reset";
    }
    // The screen at the first key of the last case: the box with its items.
    ASSERT_FALSE(feeder.seen.empty());
    const ScreenSnapshot& menu = feeder.seen.front();
    EXPECT_TRUE(screen_shows(menu, "Use Cursor Key to Change"));
    EXPECT_TRUE(screen_shows(menu, "Ret to Go, ESC to Abort"));
    for (const char* item : {"Text Catenate", "Binary Catenate", "Split by Lines", "Split by Size"})
        EXPECT_TRUE(screen_shows(menu, item)) << item;
}

// ---- catenation ----

TEST_F(CatenateSplitTest, TextAndBinaryCatenationInMarkOrderWithTheNewestStamp) {
    struct Case {
        int kind;
        std::string joined;
    };
    const Case cases[] = {
        {CATENATE_TEXT, "two\r\none\r\n\x1A"},
        {CATENATE_BINARY, "two\r\n\x1A" "one\r\n\x1A"},
    };
    for (const Case& c : cases) {
        drive->write_file("a.txt", "one\r\n\x1A");
        drive->write_file("b.txt", "two\r\n\x1A");
        set_host_time("a.txt", 1700000000);
        set_host_time("b.txt", 1600000000);
        list();
        mark("B", "TXT");
        mark("A", "TXT");
        catenate(c.kind, "OUT.TXT", 'n');
        EXPECT_EQ(last_error, ERR_NONE);
        EXPECT_TRUE(feeder.keys.empty());
        EXPECT_EQ(drive->read_file("out.txt"), c.joined) << c.kind;
        EXPECT_EQ(dos_stamp("A:\\OUT.TXT"), dos_stamp("A:\\A.TXT")) << "the newest part's date and time";
        EXPECT_NE(dos_stamp("A:\\OUT.TXT"), dos_stamp("A:\\B.TXT"));
        EXPECT_EQ(drive->read_file("a.txt"), "one\r\n\x1A") << "sources kept on no";
        EXPECT_EQ(drive->read_file("b.txt"), "two\r\n\x1A");
        ASSERT_EQ(dos_delete("A:\\OUT.TXT"), DOS_OK);
    }
}

TEST_F(CatenateSplitTest, OntoAnExistingTargetThenTheSourcesDeleted) {
    drive->write_file("out.txt", "zero\x1A");
    drive->write_file("a.txt", "one\x1A");
    set_host_time("out.txt", 1700000000);
    set_host_time("a.txt", 1600000000);
    list();
    const auto target_stamp = dos_stamp("A:\\OUT.TXT");
    mark("A", "TXT");
    catenate(CATENATE_TEXT, "OUT.TXT", 'y', true);
    EXPECT_EQ(last_error, ERR_NONE);
    EXPECT_TRUE(feeder.keys.empty());
    EXPECT_EQ(drive->read_file("out.txt"), "zeroone\x1A");
    EXPECT_EQ(dos_stamp("A:\\OUT.TXT"), target_stamp) << "the target was the newest";
    EXPECT_FALSE(drive->exists("a.txt")) << "deleted on yes";
}

TEST_F(CatenateSplitTest, TargetsThatAreRefused) {
    drive->write_file("a.txt", "one");
    drive->write_file("ro.txt", "keep");
    drive->make_directory("sub");
    list();
    ASSERT_EQ(dos_set_attributes("A:\\RO.TXT", 0x21), DOS_OK);
    struct Case {
        const char* target;
        int answer;
        uint8_t error;
    };
    const Case cases[] = {
        {"A.TXT", TARGET_BAD_PATH, ERR_DRIVE_OR_PATH},   // a marked source
        {"SUB", TARGET_DIRECTORY, ERR_DRIVE_OR_PATH},
        {"NODIR\\OUT.TXT", TARGET_BAD_PATH, ERR_DRIVE_OR_PATH},
        {"RO.TXT", TARGET_ABNORMAL, ERR_ABNORMAL_ATTRIBUTE},
    };
    for (const Case& c : cases) {
        list();
        mark("A", "TXT");
        last_error = ERR_NONE;
        std::string path = std::string("A:\\") + c.target;
        EXPECT_EQ(check_catenate_target(path.c_str()), c.answer) << c.target;
        feeder.answer(NAME_PROMPT, c.target);
        feeder.add(CATENATE_QUESTION, {RETURN});
        catenate_files(CATENATE_BINARY);
        EXPECT_EQ(last_error, c.error) << c.target;
        EXPECT_TRUE(feeder.keys.empty()) << c.target;
        feeder.keys.clear();
    }
    EXPECT_EQ(drive->read_file("a.txt"), "one");
    EXPECT_EQ(drive->read_file("ro.txt"), "keep");
    EXPECT_EQ(check_catenate_target("A:\\"), TARGET_DIRECTORY);

    list();
    last_error = ERR_NONE;
    catenate_files(CATENATE_TEXT);
    EXPECT_EQ(last_error, ERR_FIRST_MARK_FILE) << "nothing marked";

    // The marked bytes beyond the drive's room.
    list();
    mark("A", "TXT");
    set_drive_write_limit(0, 2);
    last_error = ERR_NONE;
    feeder.answer(NAME_PROMPT, "OUT.TXT");
    feeder.add(CATENATE_QUESTION, {RETURN});
    catenate_files(CATENATE_TEXT);
    EXPECT_EQ(last_error, ERR_DISK_FULL);
    EXPECT_FALSE(drive->exists("out.txt"));
}

// A disk that fills at every possible host call of the joining: each run either joins
// everything or fails, reports it, and leaves the target as it was and the sources whole.
TEST_F(CatenateSplitTest, FullDiskPartWayLeavesTheTargetAsItWas) {
    const std::string a(5000, 'a');
    const std::string b(7000, 'b');
    for (bool existing : {false, true}) {
        bool filled = false;
        bool joined = false;
        for (int call = 1; call <= 12 && !joined; ++call) {
            drive->write_file("a.dat", a);
            drive->write_file("b.dat", b);
            if (existing)
                drive->write_file("out.dat", "old\x1A");
            else if (drive->exists("out.dat")) {
                ASSERT_EQ(dos_delete("A:\\OUT.DAT"), DOS_OK);
            }
            list();
            mark("A", "DAT");
            mark("B", "DAT");
            feeder.keys.clear();
            feeder.answer(NAME_PROMPT, "OUT.DAT");
            feeder.add(CATENATE_QUESTION, {RETURN});
            if (existing)
                feeder.add("[Add Files to]", {RETURN});
            inject_host_io_failure(ENOSPC, call);
            feeder.add(DELETE_QUESTION, {key_of('n')});
            catenate_files(CATENATE_TEXT);
            inject_host_io_failure(0, 0);
            // Compared whole, reported by length: the texts are long.
            EXPECT_TRUE(drive->read_file("a.dat") == a) << call;
            EXPECT_TRUE(drive->read_file("b.dat") == b) << call;
            const std::string out = drive->read_file("out.dat");
            if (last_error == ERR_NONE) {
                joined = true;
                EXPECT_TRUE(out == (existing ? "old" : "") + a + b) << call << ": " << out.size() << " bytes";
                continue;
            }
            filled = filled || last_error == ERR_DISK_FULL;
            if (existing)
                EXPECT_TRUE(out == "old\x1A") << call << ": " << out.size() << " bytes";
            else
                EXPECT_FALSE(drive->exists("out.dat")) << call;
        }
        EXPECT_TRUE(filled) << "a write met the full disk";
        EXPECT_TRUE(joined) << "the last run got past every failure";
    }
}

// A target past 4 GB that a full disk stops: its length and its last byte come back whole.
TEST_F(CatenateSplitTest, FullDiskLeavesATargetPastFourGigabytesAsItWas) {
    constexpr uint64_t SIZE = 5ull << 30;
    drive->write_file("a.dat", std::string(5000, 'a'));
    drive->write_file("out.dat", "");
    if (truncate(drive->host("out.dat").c_str(), off_t(SIZE - 4)) != 0)
        GTEST_SKIP() << "no sparse files here";
    {
        std::ofstream out(drive->host("out.dat"), std::ios::binary | std::ios::app);
        out << "old\x1A";
    }
    bool filled = false;
    for (int call = 1; call <= 12 && !filled; ++call) {
        list();
        mark("A", "DAT");
        feeder.keys.clear();
        feeder.answer(NAME_PROMPT, "OUT.DAT");
        feeder.add(CATENATE_QUESTION, {RETURN});
        feeder.add("[Add Files to]", {RETURN});
        feeder.add(DELETE_QUESTION, {key_of('n')});
        inject_host_io_failure(ENOSPC, call);
        catenate_files(CATENATE_TEXT);
        inject_host_io_failure(0, 0);
        ASSERT_NE(last_error, ERR_NONE) << call << ": the joining needs more host calls";
        filled = last_error == ERR_DISK_FULL;
        ASSERT_EQ(std::filesystem::file_size(drive->host("out.dat")), SIZE) << call;
        std::ifstream out(drive->host("out.dat"), std::ios::binary);
        out.seekg(std::streamoff(SIZE - 4));
        std::string tail(4, '\0');
        out.read(tail.data(), 4);
        EXPECT_EQ(tail, std::string("old\x1A")) << call;
    }
    EXPECT_TRUE(filled) << "a write met the full disk";
}

// ---- split ----

std::string numbered_lines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        char line[16];
        std::snprintf(line, sizeof line, "L%03d\n", i);
        text += line;
    }
    return text;
}

std::string pattern_bytes(size_t size) {
    std::string bytes(size, 0);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + i / 251);
    return bytes;
}

TEST_F(CatenateSplitTest, PiecesByLinesAndBySize) {
    struct Case {
        const char* label;
        int kind;
        int kbyte_1024;
        int count_lf;
        std::string source;
        const char* number;
        std::vector<size_t> sizes;   // the pieces' lengths; together they are the source
    };
    const std::string lines_105 = numbered_lines(105);
    std::vector<size_t> by_one_line(99, 5);
    by_one_line.push_back(6 * 5);
    const Case cases[] = {
        {"1000 bytes in 1-Kbyte pieces of 1000", SPLIT_BY_SIZE, 0, 1, pattern_bytes(1000), "1", {1000}},
        {"32768 bytes in 16-Kbyte pieces", SPLIT_BY_SIZE, 1, 1, pattern_bytes(32768), "16", {16384, 16384, 0}},
        {"pieces across reads", SPLIT_BY_SIZE, 0, 1, pattern_bytes(40000), "10", {10000, 10000, 10000, 10000}},
        {"two lines each", SPLIT_BY_LINES, 1, 1, "a\nb\nc\nd\ne", "2", {4, 4, 1}},
        {"counting CR", SPLIT_BY_LINES, 1, 0, "a\r\nb\r\nc\r\n", "1", {2, 3, 3, 1}},
        {"the last piece takes the rest", SPLIT_BY_LINES, 1, 1, lines_105, "1", by_one_line},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        drive->make_directory("parts");
        drive->write_file("data.bin", c.source);
        set_host_time("data.bin", 1650000000);
        config.split_kbyte_1024 = int16_t(c.kbyte_1024);
        config.split_count_lf = int16_t(c.count_lf);
        list("DATA", "BIN");
        split(c.kind, "PARTS", c.number);
        EXPECT_EQ(last_error, ERR_NONE);
        EXPECT_TRUE(feeder.keys.empty());
        feeder.keys.clear();
        size_t offset = 0;
        for (size_t n = 0; n < c.sizes.size(); ++n) {
            char piece[32];
            std::snprintf(piece, sizeof piece, "parts/data.%03zu", n);
            ASSERT_TRUE(drive->exists(piece)) << piece;
            EXPECT_TRUE(drive->read_file(piece) == c.source.substr(offset, c.sizes[n])) << piece;
            offset += c.sizes[n];
        }
        EXPECT_EQ(offset, c.source.size());
        char after[32];
        std::snprintf(after, sizeof after, "parts/data.%03zu", c.sizes.size());
        EXPECT_FALSE(drive->exists(after)) << "no piece beyond";
        EXPECT_EQ(dos_stamp("A:\\PARTS\\DATA.000"), dos_stamp("A:\\DATA.BIN")) << "the source's date and time";
        EXPECT_TRUE(drive->read_file("data.bin") == c.source);
        EXPECT_EQ(std::system(("rm -rf '" + drive->host("parts") + "'").c_str()), 0);
    }
}

// A source whose reads come in pieces, as from a pipe: the pieces are as from the file of
// the same bytes, and a short read is taken as the end only where it is.
TEST_F(CatenateSplitTest, ASourceReadInPiecesSplitsAsAFile) {
    drive->make_directory("parts");
    std::string sent;
    {
        const PipeWriter pipe(drive->host("data.bin"), 200000, 1000);
        sent = pipe.data();
        list("DATA", "BIN");
        split(SPLIT_BY_SIZE, "PARTS", "64");
        EXPECT_EQ(last_error, ERR_NONE);
    }
    const std::vector<size_t> sizes = {65536, 65536, 65536, 200000 - 3 * 65536};
    size_t offset = 0;
    for (size_t n = 0; n < sizes.size(); ++n) {
        char piece[32];
        std::snprintf(piece, sizeof piece, "parts/data.%03zu", n);
        EXPECT_TRUE(drive->read_file(piece) == sent.substr(offset, sizes[n])) << piece;
        offset += sizes[n];
    }
    EXPECT_FALSE(drive->exists("parts/data.004"));
}

TEST_F(CatenateSplitTest, SplitRefusals) {
    drive->write_file("data.bin", "abc");
    drive->write_file("other.txt", "x");
    drive->make_directory("parts");
    drive->write_file("parts/data.007", "old");

    list("DATA", "BIN");
    mark("OTHER", "TXT");
    cursor_index = int16_t(row_of("DATA", "BIN"));
    split_file(SPLIT_BY_SIZE);
    EXPECT_EQ(last_error, ERR_CLEAR_MARK_FILE);

    struct Case {
        const char* target;
        uint8_t error;
    };
    const Case cases[] = {
        {"PARTS", ERR_SAME_NAME_EXISTS},
        {"OTHER.TXT", ERR_DRIVE_OR_PATH},
    };
    for (const Case& c : cases) {
        list("DATA", "BIN");
        feeder.answer(SPLIT_PROMPT, c.target);
        feeder.add(SPLIT_QUESTION, {RETURN});
        split_file(SPLIT_BY_SIZE);
        EXPECT_EQ(last_error, c.error) << c.target;
        EXPECT_TRUE(feeder.keys.empty()) << c.target;
        feeder.keys.clear();
    }
    EXPECT_FALSE(drive->exists("parts/data.000"));
    EXPECT_EQ(drive->read_file("parts/data.007"), "old");

    // A limit of 0 is refused and asked again; ESC then ends without a piece.
    ASSERT_EQ(dos_delete("A:\\PARTS\\DATA.007"), DOS_OK);
    list("DATA", "BIN");
    feeder.bells = 0;
    feeder.answer(SPLIT_PROMPT, "PARTS");
    feeder.add(SPLIT_QUESTION, {RETURN});
    feeder.add(NUMBER_BOX, {BS, BS, BS, key_of('0'), RETURN, ESC});
    split_file(SPLIT_BY_LINES);
    EXPECT_TRUE(feeder.keys.empty());
    EXPECT_EQ(last_error, ERR_NONE);
    EXPECT_EQ(feeder.bells, 2) << "the refusal and the ESC";
    EXPECT_FALSE(drive->exists("parts/data.000"));
}

// The pieces are as large as the file: a drive that shows less room than that refuses the split
// before a piece is made or the number asked; one that shows just enough takes it.
TEST_F(CatenateSplitTest, SplitOntoTooLittleRoomIsRefusedBeforeWriting) {
    drive->make_directory("parts");
    config.split_kbyte_1024 = 0;
    set_drive_write_limit(0, 40000);
    query_disk_space('A', 1);
    const uint64_t shown = query_free;
    ASSERT_GT(shown, 10000u);

    drive->write_file("data.bin", pattern_bytes(shown + 1));
    list("DATA", "BIN");
    feeder.answer(SPLIT_PROMPT, "PARTS");
    feeder.add(SPLIT_QUESTION, {RETURN});
    split_file(SPLIT_BY_SIZE);
    EXPECT_EQ(last_error, ERR_DISK_FULL);
    EXPECT_TRUE(feeder.keys.empty());
    EXPECT_FALSE(drive->exists("parts/data.000"));

    const std::string source = pattern_bytes(shown);
    drive->write_file("data.bin", source);
    list("DATA", "BIN");
    split(SPLIT_BY_SIZE, "PARTS", "10");
    EXPECT_EQ(last_error, ERR_NONE);
    EXPECT_TRUE(drive->read_file("parts/data.001") == source.substr(10000, 10000));
}

// ESC in the middle of a long split or catenation (a disk that takes a MB a second): no piece
// is left, a joined target is as it was, and the sources are whole.
TEST_F(CatenateSplitTest, StoppedSplitsAndCatenationsLeaveNothingOfTheirWork) {
    const std::string source = pattern_bytes(1500000);
    drive->write_file("data.bin", source);
    drive->make_directory("parts");
    list("DATA", "BIN");
    inject_host_write_rate(1 << 20);
    feeder.answer(SPLIT_PROMPT, "PARTS");
    feeder.add(SPLIT_QUESTION, {RETURN});
    feeder.add(NUMBER_BOX, {BS, BS, BS});
    feeder.answer("", "100");
    feeder.add("%  ", {ESC});
    split_file(SPLIT_BY_SIZE);
    EXPECT_EQ(last_error, ERR_USER_BREAK);
    EXPECT_TRUE(feeder.keys.empty()) << "the figure was shown";
    feeder.keys.clear();
    EXPECT_TRUE(drive->read_file("data.bin") == source);
    EXPECT_FALSE(drive->exists("parts/data.000"));
    EXPECT_FALSE(drive->exists("parts/data.001"));

    drive->write_file("out.dat", "old\x1A");
    list();
    mark("DATA", "BIN");
    feeder.answer(NAME_PROMPT, "OUT.DAT");
    feeder.add(CATENATE_QUESTION, {RETURN});
    feeder.add("[Add Files to]", {RETURN});
    feeder.add("%  ", {ESC});
    last_error = ERR_NONE;
    catenate_files(CATENATE_TEXT);
    inject_host_write_rate(0);
    EXPECT_EQ(last_error, ERR_USER_BREAK);
    EXPECT_TRUE(feeder.keys.empty()) << "the figure was shown";
    feeder.keys.clear();
    EXPECT_EQ(drive->read_file("out.dat"), "old\x1A");
    EXPECT_TRUE(drive->read_file("data.bin") == source);
}

// A split that fails at any host call, on a full disk or a failing one, leaves none of its
// pieces and the source whole.
TEST_F(CatenateSplitTest, ASplitThatFailsLeavesNoPiece) {
    const std::string source = pattern_bytes(40000);
    config.split_kbyte_1024 = 0;
    for (int error : {ENOSPC, EIO}) {
        bool split_whole = false;
        for (int call = 1; call <= 12 && !split_whole; ++call) {
            SCOPED_TRACE(testing::Message() << "error " << error << " at call " << call);
            drive->write_file("data.bin", source);
            drive->make_directory("parts");
            list("DATA", "BIN");
            feeder.keys.clear();
            inject_host_io_failure(error, call);
            split(SPLIT_BY_SIZE, "PARTS", "10");
            inject_host_io_failure(0, 0);
            EXPECT_TRUE(drive->read_file("data.bin") == source);
            if (last_error == ERR_NONE) {
                split_whole = true;
            } else {
                for (const char* piece : {"parts/data.000", "parts/data.001", "parts/data.002", "parts/data.003"})
                    EXPECT_FALSE(drive->exists(piece)) << piece;
            }
            EXPECT_EQ(std::system(("rm -rf '" + drive->host("parts") + "'").c_str()), 0);
        }
        EXPECT_TRUE(split_whole) << "the last run got past every failure";
    }
}

}  // namespace
