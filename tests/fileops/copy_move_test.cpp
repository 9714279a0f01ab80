// Copy, make-directory-and-copy, move and the directory copy on two real temporary drives,
// driven with keys and checked on the disk afterwards.
#include "fileops/copy_move.h"

#include "browser/cursor_marks.h"
#include "browser/file_table.h"
#include "browser/list_screen.h"
#include "config/config_block.h"
#include "console/drive_table.h"
#include "console/keyboard.h"
#include "console/screen_rows.h"
#include "core/main_loop.h"
#include "dialogs/messages.h"
#include "platform/dos/files.h"
#include "platform/drives/drive_map.h"
#include "platform/frontend.h"
#include "platform/machine.h"
#include "platform/pc98/keyboard.h"
#include "platform/screen.h"
#include "support/key_feeder.h"
#include "support/list_setup.h"
#include "support/temp_drive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <utime.h>
#include <vector>

namespace {

// Types the next key at the third idle wait with no key pending: only when the program waits
// for one, never at the ESC checks between files. Keeps every screen seen at a key or a bell.
class WaitingFeeder : public Frontend {
public:
    std::deque<Key> keys;
    std::vector<std::string> screens;
    int bells = 0;

    void idle() override {
        if (keys.empty()) {
            if (++stalls > 2000)
                throw std::runtime_error("waiting for a key that is never typed");
            return;
        }
        if (keyboard_tap_pending() || ++idles < 3)
            return;
        idles = 0;
        screens.push_back(screen_text());
        const Key& k = keys.front();
        if (k.scan == SCAN_NONE)
            keyboard_type_text(reinterpret_cast<const uint8_t*>(k.text.data()), k.text.size());
        else
            keyboard_tap(k.scan, k.shift);
        keys.pop_front();
    }
    void bell() override {
        ++bells;
        screens.push_back(screen_text());
    }

private:
    int idles = 0;
    int stalls = 0;

    static std::string screen_text() {
        const ScreenSnapshot s = capture_screen();
        std::string text;
        for (int row = 0; row < 25; ++row)
            text += text_at(s, 0, row, 80) + "\n";
        return text;
    }
};

using Keys = std::vector<Key>;

// The path at the prompt and RETURN to the question.
Keys destination(const std::string& path) { return typed(path) + Keys{RETURN, RETURN}; }

const Keys NEWER = {RETURN};
const Keys RENAME = {DOWN, RETURN};
const Keys OVERWRITE = {DOWN, DOWN, RETURN};
const Keys SKIP = {UP, RETURN};   // from the first choice round to the last
const Keys ANY_KEY = {RETURN};

// Y.TXT for the old name X.TXT, confirmed.
const Keys NEW_NAME_Y = Keys{BS, BS, BS, BS, BS} + typed("Y.TXT") + Keys{RETURN} + typed("y");

constexpr time_t OLD = 1500000000;
constexpr time_t MIDDLE = 1600000000;
constexpr time_t NEW = 1700000000;

class CopyMoveTest : public ::testing::Test {
protected:
    std::unique_ptr<TempDrive> a, b;
    WaitingFeeder feeder;

    void SetUp() override {
        a = std::make_unique<TempDrive>();
        b = std::make_unique<TempDrive>();
        a->map_with_drive_b(*b);
        prepare_list_on_drive_a();
        config.stepwise_asking = 0;
        config.verify_copy = 0;
        config.preserve_attrib = 0;
        config.skip_copy_beeps = 1;
        set_frontend(&feeder);
    }

    void TearDown() override {
        set_frontend(nullptr);
    }

    static void write(const TempDrive& drive, const std::string& name, const std::string& contents, time_t when) {
        drive.write_file(name, contents);
        const utimbuf times{when, when};
        utime(drive.host(name).c_str(), &times);
    }

    // Reads the current directory into the table, nothing marked, the cursor on `cursor`.
    void list(const char* cursor = nullptr) {
        entry_count = 0;
        build_drive_rows(0);
        read_directory();
        marked_count = 0;
        mark_sequence = 0;
        compute_layout();
        cursor_index = int16_t(cursor ? row_of(cursor) : drive_count);
        saved_cursor = cursor_index;
        draw_page(cursor_index);
        draw_cursor(cursor_index, CursorBar::TURN_TO_PAGE);
    }

    int row_of(const std::string& entry) const {
        for (int row = drive_count; row < entry_count; ++row) {
            std::string name = file_table[row].name;
            if (file_table[row].ext[0] != 0)
                name += std::string(".") + file_table[row].ext;
            if (name == entry)
                return row;
        }
        ADD_FAILURE() << entry << " is not listed";
        return drive_count;
    }

    void mark(const std::vector<std::string>& names) {
        for (const std::string& name : names)
            file_table[row_of(name)].mark = mark_sequence++;
        marked_count = mark_sequence;
    }

    void run(int kind, const Keys& keys) {
        feeder.keys.assign(keys.begin(), keys.end());
        feeder.screens.clear();
        feeder.bells = 0;
        copy_command(kind);
        EXPECT_TRUE(feeder.keys.empty()) << feeder.keys.size() << " keys left over";
        EXPECT_EQ(last_error, ERR_NONE);
    }

    bool saw(const std::string& text) const {
        for (const std::string& screen : feeder.screens)
            if (screen.find(text) != std::string::npos)
                return true;
        return false;
    }
};

// ---- the same-name condition ----

TEST_F(CopyMoveTest, SameNameChoices) {
    struct Case {
        const char* name;
        int kind;
        time_t target_time;
        std::string target_data;
        Keys answer;
        std::string target_after;   // B:\X.TXT afterwards
        bool new_name;              // B:\Y.TXT holds the source
        bool source_stays;
        bool not_copied;            // "Does not copy X.TXT" was shown
    };
    const std::string SRC = "fresh contents";
    const std::string OLD_DATA = "stale";
    const Case cases[] = {
        {"copy newer onto an older target", COPY_KIND_COPY, OLD, OLD_DATA, NEWER, SRC, false, true, false},
        {"copy newer onto a newer target", COPY_KIND_COPY, NEW, OLD_DATA, NEWER, OLD_DATA, false, true, true},
        {"copy newer onto an equally old target", COPY_KIND_COPY, MIDDLE, OLD_DATA, NEWER, OLD_DATA, false, true, true},
        {"copy overwrite onto a newer target", COPY_KIND_COPY, NEW, OLD_DATA, OVERWRITE, SRC, false, true, false},
        {"copy does not copy", COPY_KIND_COPY, OLD, OLD_DATA, SKIP, OLD_DATA, false, true, true},
        {"copy under a new name", COPY_KIND_COPY, NEW, OLD_DATA, RENAME + NEW_NAME_Y, OLD_DATA, true, true, false},
        {"move newer onto an older target", COPY_KIND_MOVE, OLD, OLD_DATA, NEWER, SRC, false, false, false},
        {"move newer onto a newer different target", COPY_KIND_MOVE, NEW, OLD_DATA, NEWER, OLD_DATA, false, true, true},
        {"move newer onto a newer identical target", COPY_KIND_MOVE, NEW, SRC, NEWER, SRC, false, false, false},
        {"move overwrite", COPY_KIND_MOVE, NEW, OLD_DATA, OVERWRITE, SRC, false, false, false},
        {"move does not copy onto a different target", COPY_KIND_MOVE, OLD, OLD_DATA, SKIP, OLD_DATA, false, true, true},
        {"move does not copy onto an identical target", COPY_KIND_MOVE, OLD, SRC, SKIP, SRC, false, false, false},
        {"move under a new name", COPY_KIND_MOVE, NEW, OLD_DATA, RENAME + NEW_NAME_Y, OLD_DATA, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(*a, "x.txt", SRC, MIDDLE);
        write(*b, "x.txt", c.target_data, c.target_time);
        std::remove(b->host("y.txt").c_str());
        list("X.TXT");
        run(c.kind, destination("B:") + c.answer);
        EXPECT_TRUE(saw("File with Same Name Exists"));
        EXPECT_EQ(b->read_file("x.txt"), c.target_after);
        EXPECT_EQ(b->exists("y.txt"), c.new_name);
        if (c.new_name) {
            EXPECT_EQ(b->read_file("y.txt"), SRC);
        }
        EXPECT_EQ(a->exists("x.txt"), c.source_stays);
        if (c.source_stays) {
            EXPECT_EQ(a->read_file("x.txt"), SRC);
        }
        EXPECT_EQ(saw("Does not copy X.TXT"), c.not_copied);
    }
}

TEST_F(CopyMoveTest, MarkedMoveDoesNotCopyKeepsOnlyDifferentSources) {
    write(*a, "same.txt", "equal", MIDDLE);
    write(*a, "diff.txt", "mine", MIDDLE);
    write(*a, "free.txt", "alone", MIDDLE);
    write(*b, "same.txt", "equal", OLD);
    write(*b, "diff.txt", "theirs", OLD);
    list();
    mark({"DIFF.TXT", "SAME.TXT", "FREE.TXT"});
    run(COPY_KIND_MOVE, destination("B:") + SKIP);
    EXPECT_EQ(a->read_file("diff.txt"), "mine");
    EXPECT_EQ(b->read_file("diff.txt"), "theirs");
    EXPECT_FALSE(a->exists("same.txt"));
    EXPECT_EQ(b->read_file("same.txt"), "equal");
    EXPECT_FALSE(a->exists("free.txt"));
    EXPECT_EQ(b->read_file("free.txt"), "alone");
    EXPECT_EQ(refresh_level, REFRESH_MARKS);
}

TEST_F(CopyMoveTest, StepwiseAskingAsksForEveryClash) {
    for (int stepwise : {0, 1}) {
        SCOPED_TRACE(stepwise);
        config.stepwise_asking = int16_t(stepwise);
        for (const char* name : {"F1.TXT", "F2.TXT", "F3.TXT"}) {
            write(*a, name, std::string("new ") + name, MIDDLE);
            write(*b, name, "old", NEW);
        }
        list();
        mark({"F3.TXT", "F1.TXT", "F2.TXT"});
        // Each menu that is not expected leaves the run waiting; each one missing leaves keys.
        run(COPY_KIND_COPY, destination("B:") + (stepwise ? OVERWRITE + OVERWRITE + OVERWRITE : OVERWRITE));
        for (const char* name : {"F1.TXT", "F2.TXT", "F3.TXT"})
            EXPECT_EQ(b->read_file(name), std::string("new ") + name);
        for (int row = drive_count; row < entry_count; ++row)
            EXPECT_GE(file_table[row].mark, 0) << "marks stay";
    }
}

TEST_F(CopyMoveTest, AbnormalTargetAsksAgainUnderOverwrite) {
    for (const char* name : {"F1.TXT", "F2.TXT", "F3.TXT"}) {
        write(*a, name, std::string("new ") + name, MIDDLE);
        write(*b, name, "old", NEW);
    }
    ASSERT_EQ(dos_set_attributes("B:\\F2.TXT", 0x22), DOS_OK);
    list();
    mark({"F1.TXT", "F2.TXT", "F3.TXT"});
    run(COPY_KIND_COPY, destination("B:") + OVERWRITE + OVERWRITE);
    EXPECT_TRUE(saw("And Attribute is Abnormal"));
    for (const char* name : {"F1.TXT", "F2.TXT", "F3.TXT"})
        EXPECT_EQ(b->read_file(name), std::string("new ") + name);
}

TEST_F(CopyMoveTest, EscInTheMenuIsUserBreak) {
    write(*a, "x.txt", "x", MIDDLE);
    write(*b, "x.txt", "y", OLD);
    list("X.TXT");
    const Keys keys = destination("B:") + Keys{ESC} + ANY_KEY;
    feeder.keys.assign(keys.begin(), keys.end());
    copy_command(COPY_KIND_COPY);
    EXPECT_TRUE(saw("User Break"));
    EXPECT_EQ(b->read_file("x.txt"), "y");
}

// ---- single-file targets ----

TEST_F(CopyMoveTest, RenameCopyToATypedName) {
    write(*a, "x.txt", "data", MIDDLE);
    list("X.TXT");
    run(COPY_KIND_COPY, destination("B:\\NEW.TXT") + ANY_KEY);
    EXPECT_TRUE(saw("[Rename Copy]"));
    EXPECT_EQ(b->read_file("new.txt"), "data");
    EXPECT_FALSE(b->exists("x.txt"));

    // "n" at the question: User Break, nothing written.
    feeder.screens.clear();
    const Keys keys = destination("B:\\NONE.TXT") + typed("n") + ANY_KEY;
    feeder.keys.assign(keys.begin(), keys.end());
    copy_command(COPY_KIND_COPY);
    EXPECT_TRUE(saw("User Break"));
    EXPECT_FALSE(b->exists("none.txt"));
}

TEST_F(CopyMoveTest, CopyOntoANamedExistingFile) {
    write(*a, "x.txt", "data", MIDDLE);
    write(*b, "other.txt", "other", NEW);
    list("X.TXT");
    run(COPY_KIND_COPY, destination("B:\\OTHER.TXT") + ANY_KEY);
    EXPECT_TRUE(saw("[Rename OverWrite Copy]"));
    EXPECT_EQ(b->read_file("other.txt"), "data");

    // The typed file carries the entry's own name: a copy into its directory, with the question.
    write(*b, "x.txt", "older", OLD);
    run(COPY_KIND_COPY, destination("B:\\X.TXT") + NEWER);
    EXPECT_EQ(b->read_file("x.txt"), "data");
}

TEST_F(CopyMoveTest, NewNameFormIsCheckedBeforeTheCopy) {
    write(*a, "x.txt", "data", NEW);
    write(*b, "x.txt", "old", OLD);
    list("X.TXT");
    const Keys erase = {BS, BS, BS, BS, BS};
    // Nine characters before the dot, then a four-letter extension: refused with a beep each.
    const Keys keys = destination("B:") + RENAME + erase + typed("ABCDEFGHI.TXT") + Keys{RETURN} + typed("y") +
                      Keys{BS, BS, BS, BS, BS, BS, BS, BS, BS, BS, BS, BS} + typed("A.TEXT") + Keys{RETURN} +
                      typed("y") + Keys{BS, BS, BS, BS, BS, BS} + typed("ok.txt") + Keys{RETURN} + typed("y");
    run(COPY_KIND_COPY, keys);
    EXPECT_TRUE(saw("Rename Copy To B:\\ok.txt  OK? (y/n)"));
    EXPECT_EQ(b->read_file("ok.txt"), "data");
    EXPECT_FALSE(b->exists("abcdefgh.txt"));
    EXPECT_FALSE(b->exists("a.tex"));
}

TEST_F(CopyMoveTest, ANewNameAskedAgainStartsFromTheOldName) {
    write(*a, "x.txt", "data", NEW);
    write(*b, "x.txt", "old", OLD);
    list("X.TXT");
    const Keys keys = destination("B:") + RENAME + Keys{BS, BS, BS, BS, BS} + typed("NEW.TXT") + Keys{RETURN} +
                      typed("n") + Keys{ESC} + ANY_KEY;
    run(COPY_KIND_COPY, keys);
    size_t question = feeder.screens.size();
    for (size_t i = 0; i < feeder.screens.size(); ++i)
        if (feeder.screens[i].find("Rename Copy To B:\\NEW.TXT  OK? (y/n)") != std::string::npos)
            question = i;
    ASSERT_LT(question, feeder.screens.size());
    bool asked_with_old_name = false;
    for (size_t i = question + 1; i < feeder.screens.size(); ++i)
        asked_with_old_name = asked_with_old_name ||
                              feeder.screens[i].find("Input New File Name > X.TXT ") != std::string::npos;
    EXPECT_TRUE(asked_with_old_name);
    EXPECT_EQ(b->read_file("x.txt"), "old");
}

TEST_F(CopyMoveTest, MoveAndCopyNeedAnExistingDirectory) {
    write(*a, "x.txt", "data", MIDDLE);
    list("X.TXT");
    for (int kind : {COPY_KIND_MOVE, COPY_KIND_COPY}) {
        feeder.screens.clear();
        const Keys keys = destination(kind == COPY_KIND_MOVE ? "B:\\NODIR" : "B:\\NO\\X.TXT") + ANY_KEY;
        feeder.keys.assign(keys.begin(), keys.end());
        copy_command(kind);
        EXPECT_TRUE(saw("Drive or Path Error")) << kind;
    }
    EXPECT_TRUE(a->exists("x.txt"));
    // A target equal to the source directory.
    feeder.screens.clear();
    const Keys keys = destination("A:\\") + ANY_KEY;
    feeder.keys.assign(keys.begin(), keys.end());
    copy_command(COPY_KIND_COPY);
    EXPECT_TRUE(saw("Drive or Path Error"));
}

TEST_F(CopyMoveTest, MakeDirCopyCreatesEveryLevel) {
    write(*a, "x.txt", "x", MIDDLE);
    write(*a, "y.txt", "y", MIDDLE);
    b->make_directory("d1");
    list();
    mark({"Y.TXT", "X.TXT"});
    run(COPY_KIND_MAKE_DIR, destination("B:\\D1\\D2\\D3"));
    EXPECT_EQ(b->read_file("d1/d2/d3/x.txt"), "x");
    EXPECT_EQ(b->read_file("d1/d2/d3/y.txt"), "y");
    EXPECT_TRUE(a->exists("x.txt"));

    // A single file; an existing directory is used as it is.
    list("X.TXT");
    run(COPY_KIND_MAKE_DIR, destination("B:\\D1\\E"));
    EXPECT_EQ(b->read_file("d1/e/x.txt"), "x");
}

// ---- the disk filling up ----

TEST_F(CopyMoveTest, FullDiskKeepsTheOldTargetAndTheSource) {
    const std::string big(6000, 'n');
    const std::string old(9000, 'o');
    for (int kind : {COPY_KIND_COPY, COPY_KIND_MOVE}) {
        SCOPED_TRACE(kind);
        write(*a, "big.dat", big, NEW);
        write(*b, "big.dat", old, OLD);
        list("BIG.DAT");
        // The old file's room covers the new one, so the free-space test lets it pass.
        set_drive_write_limit(1, 1000);
        feeder.screens.clear();
        const Keys keys = destination("B:") + OVERWRITE + ANY_KEY;
        feeder.keys.assign(keys.begin(), keys.end());
        copy_command(kind);
        set_drive_write_limit(1, DRIVE_WRITE_UNLIMITED);
        EXPECT_TRUE(feeder.keys.empty());
        EXPECT_TRUE(saw("Disk Full"));
        EXPECT_EQ(b->read_file("big.dat"), old);
        EXPECT_EQ(a->read_file("big.dat"), big);
    }
}

// ESC in the middle of a long file (a disk that takes a MB a second) stops a copy or a move:
// "User Break", nothing of the copy at the target, an existing target and the source kept.
TEST_F(CopyMoveTest, EscInTheMiddleOfAFileStopsTheCommand) {
    // Types ESC at the first keyboard poll that finds the progress figure on the screen.
    class EscAtTheFigure : public WaitingFeeder {
    public:
        bool typed = false;
        void poll_keyboard() override {
            if (!typed && text_at(capture_screen(), 0, message_row, 80).find("%  ") != std::string::npos) {
                keyboard_tap(SCAN_ESC, 0);
                typed = true;
            }
        }
    };
    const std::string big(1500000, 'b');
    const std::string old = "old";
    for (int kind : {COPY_KIND_COPY, COPY_KIND_MOVE}) {
        for (bool existing : {false, true}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << (existing ? ", onto a file" : ""));
            write(*a, "big.dat", big, NEW);
            if (existing)
                write(*b, "big.dat", old, OLD);
            list("BIG.DAT");
            EscAtTheFigure stopper;
            const Keys keys = destination("B:") + (existing ? NEWER : Keys{}) + ANY_KEY;
            stopper.keys.assign(keys.begin(), keys.end());
            set_frontend(&stopper);
            inject_host_write_rate(1 << 20);
            copy_command(kind);
            inject_host_write_rate(0);
            set_frontend(&feeder);
            EXPECT_TRUE(stopper.typed) << "the figure showed";
            EXPECT_TRUE(stopper.keys.empty());
            bool shown = false;
            for (const std::string& screen : stopper.screens)
                shown = shown || screen.find("User Break") != std::string::npos;
            EXPECT_TRUE(shown);
            EXPECT_TRUE(a->read_file("big.dat") == big) << "the source stays";
            const auto left = std::distance(std::filesystem::directory_iterator(b->root()), {});
            EXPECT_EQ(left, existing ? 1 : 0) << "nothing of the copy";
            if (existing) {
                EXPECT_EQ(b->read_file("big.dat"), old);
            }
            std::filesystem::remove(b->host("big.dat"));
        }
    }
}

TEST_F(CopyMoveTest, TooLittleRoomIsRefusedBeforeWriting) {
    write(*a, "x.dat", std::string(5000, 'x'), MIDDLE);
    write(*a, "y.dat", std::string(10, 'y'), MIDDLE);
    list();
    mark({"X.DAT", "Y.DAT"});
    set_drive_write_limit(1, 100);
    const Keys keys = destination("B:") + ANY_KEY;
    feeder.keys.assign(keys.begin(), keys.end());
    copy_command(COPY_KIND_MOVE);
    set_drive_write_limit(1, DRIVE_WRITE_UNLIMITED);
    EXPECT_TRUE(saw("Disk Full"));
    EXPECT_FALSE(b->exists("x.dat"));
    EXPECT_FALSE(b->exists("y.dat")) << "the rest are skipped";
    EXPECT_TRUE(a->exists("x.dat"));
    EXPECT_TRUE(a->exists("y.dat"));
}

// ---- the directory copy ----

TEST_F(CopyMoveTest, DirectoryCopyBuildsTheTree) {
    a->make_directory("sub");
    a->make_directory("sub/inner");
    write(*a, "sub/a.txt", "a", MIDDLE);
    write(*a, "sub/inner/b.txt", "b", MIDDLE);
    b->make_directory("t");
    write(*b, "t/a.txt", "older", OLD);
    list("SUB");
    run(COPY_KIND_COPY, destination("B:\\T") + NEWER);
    EXPECT_EQ(b->read_file("t/a.txt"), "a");
    EXPECT_EQ(b->read_file("t/inner/b.txt"), "b");
    EXPECT_TRUE(saw("[Dircopy]"));
    EXPECT_TRUE(a->exists("sub/inner/b.txt"));

    // A subdirectory name taken by a file at the target.
    b->make_directory("u");
    write(*b, "u/inner", "file", OLD);
    feeder.screens.clear();
    const Keys keys = destination("B:\\U") + ANY_KEY;
    feeder.keys.assign(keys.begin(), keys.end());
    copy_command(COPY_KIND_COPY);
    EXPECT_TRUE(saw("Drive or Path Error"));
}

}  // namespace
