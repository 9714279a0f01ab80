// Delete, make directory, change drive and directory, and rename, on real temporary drives,
// with the keys typed as the prompts and questions come up and the disk read afterwards.
#include "fileops/delete_rename.h"

#include "browser/cursor_marks.h"
#include "browser/file_table.h"
#include "browser/list_screen.h"
#include "browser/sorting.h"
#include "config/config_block.h"
#include "console/drive_table.h"
#include "console/keyboard.h"
#include "core/main_loop.h"
#include "dialogs/line_editor.h"
#include "dialogs/line_input.h"
#include "dialogs/messages.h"
#include "platform/dos/files.h"
#include "platform/drives/drive_map.h"
#include "platform/machine.h"
#include "platform/screen.h"
#include "support/key_feeder.h"
#include "support/list_setup.h"
#include "support/temp_drive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// A key held back until `wait_for` is on the screen.
struct Step {
    Key key;
    std::string wait_for;
};

bool on_screen(const ScreenSnapshot& s, const std::string& text) {
    for (int row = 0; row < s.lines; ++row)
        if (row_text(s, row).find(text) != std::string::npos)
            return true;
    return false;
}

class StepFeeder : public Frontend {
public:
    std::deque<Step> steps;
    std::vector<ScreenSnapshot> seen;   // the screen as each key came
    int bells = 0;

    void poll_keyboard() override {
        if (steps.empty() || keyboard_tap_pending())
            return;
        const ScreenSnapshot s = capture_screen();
        if (!steps.front().wait_for.empty() && !on_screen(s, steps.front().wait_for))
            return;
        seen.push_back(s);
        keyboard_tap(steps.front().key.scan, steps.front().key.shift);
        steps.pop_front();
        idle_without_keys = 0;
    }
    void idle() override {
        if (!keyboard_tap_pending() && ++idle_without_keys > 4000)
            throw std::runtime_error("waiting for a key that is never typed");
    }
    void bell() override { ++bells; }

private:
    int idle_without_keys = 0;
};

std::vector<Step> typed(const std::string& text, const std::string& wait_for = "") {
    std::vector<Step> steps;
    for (char c : text)
        steps.push_back({key_of(c), steps.empty() ? wait_for : ""});
    return steps;
}

std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::string QUESTION = "OK (y/n) ?";
const std::string BOX = "Hit Any Key";

// Drive A: (and B: when asked) on temporary directories, 25 lines, the list of the current
// directory read and sorted by name (directories last).
class DeleteRenameTest : public ::testing::Test {
protected:
    StepFeeder feeder;
    std::unique_ptr<TempDrive> a_, b_;

    void SetUp() override {
        std::memset(line_history, 0, sizeof line_history);
        a_ = std::make_unique<TempDrive>();
        set_frontend(&feeder);
        build_program_key_set();
        load_key_set(program_key_set);
        config.detail_view = 1;
        line_count = 25;
        compute_rows();
        drive_count = int16_t(build_drive_table(drive_table));
    }

    void TearDown() override {
        set_frontend(nullptr);
    }

    void add_drive_b() {
        b_ = std::make_unique<TempDrive>();
        a_->map_with_drive_b(*b_);
        build_program_key_set();
        load_key_set(program_key_set);
        drive_count = int16_t(build_drive_table(drive_table));
    }

    // Makes `dir` of A: current and lists it, nothing marked, the cursor on the first entry.
    void enter(const char* dir = "\\") {
        entry_count = 0;
        build_drive_rows(0);
        const std::string path = std::string("A:") + dir;
        dos_select_drive(0);
        ASSERT_EQ(dos_change_directory(path.c_str()), DOS_OK) << path;
        read_current_directory();
        read_directory();
        sort_table(SORT_BY_NAME);
        clear_marks();
        cursor_index = int16_t(entry_count > drive_count ? drive_count : 0);
        saved_cursor = cursor_index;
        compute_layout();
        draw_page(cursor_index);
        draw_cursor(cursor_index, CursorBar::TURN_TO_PAGE);
        last_error = ERR_NONE;
        refresh_level = REFRESH_NONE;
        restore_name[0] = restore_ext[0] = 0;
        restore_request = 0;
    }

    int row_of(const char* name, const char* ext) const {
        const int row = ::row_of(name, ext);
        if (row < 0) {
            ADD_FAILURE() << name << "." << ext << " not listed";
        }
        return row < 0 ? 0 : row;
    }

    void mark(const char* name, const char* ext) {
        cursor_index = int16_t(row_of(name, ext));
        toggle_mark();
    }

    void run(void (*command)(), const std::vector<Step>& steps) {
        feeder.steps.assign(steps.begin(), steps.end());
        feeder.seen.clear();
        feeder.bells = 0;
        command();
        EXPECT_TRUE(feeder.steps.empty()) << feeder.steps.size() << " keys left over";
    }

    // The screen as the key was typed that closed the error box ("" when there was none).
    std::string box_message() const {
        for (const ScreenSnapshot& s : feeder.seen)
            if (on_screen(s, BOX))
                return text_at(s, 30, 13, 22).substr(0, text_at(s, 30, 13, 22).find_last_not_of(' ') + 1);
        return "";
    }

    bool seen_text(const std::string& text) const {
        for (const ScreenSnapshot& s : feeder.seen)
            if (on_screen(s, text))
                return true;
        return false;
    }

    void read_only(const std::string& relative) { ASSERT_EQ(chmod(a_->host(relative).c_str(), 0444), 0); }
};

bool dos_directory_exists(const char* path) {
    uint16_t attributes = 0;
    return dos_get_attributes(path, attributes) == DOS_OK && (attributes & 0x10);
}

// ---- delete ----

TEST_F(DeleteRenameTest, MarkedFilesGoInTableOrderAndStopAtTheFirstRefusal) {
    for (const char* name : {"a1.txt", "b2.txt", "c3.txt", "d4.txt"})
        a_->write_file(name, "x");
    read_only("b2.txt");
    enter();
    // Marked from the bottom up: mark order would reach D4 first.
    mark("D4", "TXT");
    mark("C3", "TXT");
    mark("B2", "TXT");
    mark("A1", "TXT");
    run(delete_command, {{key_of('y'), "[Delete] Marked Files   OK (y/n) ? N"}, {RETURN, BOX}});
    EXPECT_FALSE(a_->exists("a1.txt"));
    EXPECT_TRUE(a_->exists("b2.txt"));
    EXPECT_TRUE(a_->exists("c3.txt"));
    EXPECT_TRUE(a_->exists("d4.txt"));
    EXPECT_EQ(box_message(), "Abnormal Attribute");
    EXPECT_EQ(refresh_level, REFRESH_MARKS);
}

TEST_F(DeleteRenameTest, MarkedFilesQuestionDefault) {
    struct Case {
        int16_t default_yes;
        Key key;
        bool deleted;
        const char* question;
    };
    const Case cases[] = {
        {0, RETURN, false, "[Delete] Marked Files   OK (y/n) ? N"},
        {1, RETURN, true, "[Delete] Marked Files   OK (y/n) ? Y"},
        {0, key_of('Y'), true, "? N"},
        {1, key_of('n'), false, "? Y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        a_->write_file("one.txt", "1");
        a_->write_file("two.txt", "2");
        enter();
        mark("ONE", "TXT");
        mark("TWO", "TXT");
        config.delete_marked_default_yes = c.default_yes;
        run(delete_command, {{c.key, c.question}});
        EXPECT_EQ(a_->exists("one.txt"), !c.deleted);
        EXPECT_EQ(a_->exists("two.txt"), !c.deleted);
        EXPECT_EQ(refresh_level, REFRESH_MARKS);
    }
}

TEST_F(DeleteRenameTest, EscBetweenMarkedFilesKeepsTheRest) {
    for (const char* name : {"a1.txt", "b2.txt", "c3.txt"})
        a_->write_file(name, "x");
    enter();
    mark("A1", "TXT");
    mark("B2", "TXT");
    mark("C3", "TXT");
    run([] { delete_marked(1); }, {{RETURN, QUESTION}, {ESC, "Deleting B2.TXT"}, {RETURN, BOX}});
    EXPECT_FALSE(a_->exists("a1.txt"));
    EXPECT_FALSE(a_->exists("b2.txt"));
    EXPECT_TRUE(a_->exists("c3.txt"));
    EXPECT_EQ(box_message(), "User Break");
}

TEST_F(DeleteRenameTest, CursorEntry) {
    struct Case {
        const char* name;
        const char* host;
        const char* row_name;
        Key answer;
        bool gone;
        const char* message;
    };
    const Case cases[] = {
        {"a file, RETURN answers yes", "plain.txt", "PLAIN", RETURN, true, ""},
        {"a file, no", "plain.txt", "PLAIN", key_of('n'), false, ""},
        {"a read-only file", "locked.txt", "LOCKED", key_of('y'), false, "Abnormal Attribute"},
        {"an empty directory", "empty", "EMPTY", key_of('y'), true, ""},
        {"a directory with a file", "full", "FULL", key_of('y'), false, "Non empty Subdirectory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a_->write_file("plain.txt", "p");
        a_->write_file("locked.txt", "l");
        read_only("locked.txt");
        a_->make_directory("empty");
        a_->make_directory("full");
        a_->write_file("full/inside.txt", "i");
        enter();
        const char* ext = std::strchr(c.host, '.') ? "TXT" : "";
        cursor_index = int16_t(row_of(c.row_name, ext));
        std::vector<Step> steps = {{c.answer, std::string("[Delete]  ") + c.row_name}};
        if (c.message[0] != 0)
            steps.push_back({RETURN, BOX});
        run(delete_command, steps);
        EXPECT_EQ(a_->exists(c.host), !c.gone);
        EXPECT_EQ(box_message(), c.message);
        EXPECT_EQ(refresh_level, REFRESH_MARKS);
        EXPECT_TRUE(a_->exists("full/inside.txt"));
    }
}

TEST_F(DeleteRenameTest, DeleteOnTheDriveRowOnlyBeepsTwice) {
    a_->write_file("keep.txt", "k");
    enter();
    cursor_index = 0;
    run(delete_command, {});
    EXPECT_EQ(feeder.bells, 2);
    EXPECT_TRUE(feeder.seen.empty());
    EXPECT_TRUE(a_->exists("keep.txt"));
    EXPECT_EQ(refresh_level, REFRESH_MARKS);
}

TEST_F(DeleteRenameTest, DeleteFileByPathSkipsTheAttributeTest) {
    a_->make_directory("sub");
    a_->write_file("sub/go.txt", "g");
    a_->write_file("sub/ro.txt", "r");
    read_only("sub/ro.txt");
    enter();
    EXPECT_EQ(delete_file("A:\\SUB\\", "GO.TXT", -1), 0);
    EXPECT_FALSE(a_->exists("sub/go.txt"));
    // Refused by MS-DOS without a device error: silent.
    EXPECT_EQ(delete_file("A:\\SUB\\", "RO.TXT", -1), -1);
    EXPECT_EQ(last_error, ERR_NONE);
    EXPECT_EQ(delete_file("A:\\SUB\\", "NONE.TXT", -1), -1);
    EXPECT_EQ(last_error, ERR_NONE);
    EXPECT_TRUE(a_->exists("sub/ro.txt"));
}

// ---- make directory ----

TEST_F(DeleteRenameTest, MakeDirectoryPathMakesTheMissingLevels) {
    a_->make_directory("x");
    a_->write_file("file.txt", "f");
    enter();
    struct Case {
        const char* path;
        int result;
        int16_t error;
    };
    const Case cases[] = {
        {"A:\\X\\Y\\Z", 1, ERR_NONE},
        {"A:\\X\\Y\\Z", 3, ERR_NONE},
        {"A:\\X", 3, ERR_NONE},
        {"A:\\NEW\\", 1, ERR_NONE},
        {"A:\\FILE.TXT\\SUB", -1, ERR_DRIVE_OR_PATH},
        {"A:\\BAD+NAME\\SUB", -1, ERR_DRIVE_OR_PATH},
    };
    for (const Case& c : cases) {
        last_error = ERR_NONE;
        EXPECT_EQ(make_directory_path(c.path), c.result) << c.path;
        EXPECT_EQ(last_error, c.error) << c.path;
    }
    EXPECT_TRUE(dos_directory_exists("A:\\X\\Y\\Z"));
    EXPECT_TRUE(dos_directory_exists("A:\\NEW"));
}

TEST_F(DeleteRenameTest, MakeDirCommand) {
    a_->make_directory("x");
    a_->write_file("file.txt", "f");
    struct Case {
        const char* typed;
        const char* question;
        const char* message;
        const char* made;
    };
    const Case cases[] = {
        {"x\\y\\z", "[Make Dir] A:\\X\\y\\z  OK (y/n) ? Y", "", "A:\\X\\Y\\Z"},
        {"\\top", "[Make Dir] A:\\top  OK", "", "A:\\TOP"},
        {"x", "[Make Dir] A:\\X  OK", "Drive or Path Error", nullptr},
        {"file.txt", "[Make Dir] A:\\FILE.TXT  OK", "Drive or Path Error", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        enter();
        const int row = row_of("FILE", "TXT");
        cursor_index = int16_t(row);
        std::vector<Step> steps = typed(c.typed, "[Make Dir] Input Directory Name >") +
                                  std::vector<Step>{{RETURN, ""}, {RETURN, c.question}};
        if (c.message[0] != 0)
            steps.push_back({RETURN, BOX});
        run(make_dir_command, steps);
        EXPECT_EQ(box_message(), c.message);
        if (c.made != nullptr) {
            EXPECT_TRUE(dos_directory_exists(c.made));
            EXPECT_EQ(refresh_level, REFRESH_MARKS);
            EXPECT_STREQ(restore_name, "FILE");
            EXPECT_STREQ(restore_ext, "TXT");
            EXPECT_EQ(restore_request, 1);
        }
    }
    // ESC at the prompt: nothing asked, nothing made.
    enter();
    run(make_dir_command, typed("quiet", "Input Directory Name") + std::vector<Step>{{ESC, ""}});
    EXPECT_FALSE(dos_directory_exists("A:\\QUIET"));
    EXPECT_FALSE(seen_text(QUESTION));
}

// ---- change drive and directory ----

TEST_F(DeleteRenameTest, CurrentChange) {
    add_drive_b();
    a_->make_directory("sub");
    b_->make_directory("work");
    b_->make_directory("work/deep");
    struct Case {
        const char* typed;
        const char* drive;
        const char* dir;
        const char* message;
    };
    const Case cases[] = {
        {"b:\\work\\deep", "B:", "\\WORK\\DEEP", ""},
        {"sub", "A:", "\\SUB", ""},
        {"b:\\missing", "A:", "\\", "Drive or Path Error"},
        {"a:\\sub\\missing", "A:", "\\", "Drive or Path Error"},
        {"q:\\", "A:", "\\", "No Media or Media Err"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        enter();
        std::vector<Step> steps = typed(c.typed, "[Current Change] Input New Drive >") + std::vector<Step>{{RETURN, ""}};
        if (std::strncmp(c.typed, "q:", 2) != 0)
            steps.push_back({key_of('y'), "[Current Change] to "});
        if (c.message[0] != 0)
            steps.push_back({RETURN, BOX});
        run(current_change_command, steps);
        EXPECT_EQ(box_message(), c.message);
        EXPECT_STREQ(current_drive, c.drive);
        EXPECT_STREQ(current_dir, c.dir);
        EXPECT_EQ(dos_get_current_drive(), c.drive[0] - 'A');
        char dos_dir[64];
        ASSERT_EQ(dos_get_current_directory(0, dos_dir), DOS_OK);
        EXPECT_EQ("\\" + std::string(dos_dir), c.dir);
        EXPECT_EQ(refresh_level, c.message[0] == 0 ? REFRESH_CURSOR_HOME : REFRESH_NONE);
    }
}

// ---- rename ----

std::vector<Step> replace_name(int old_length, const std::string& typed_name) {
    std::vector<Step> steps;
    for (int i = 0; i < old_length; ++i)
        steps.push_back({DEL, i == 0 ? "[Rename] " : ""});
    return steps + typed(typed_name) + std::vector<Step>{{RETURN, ""}};
}

TEST_F(DeleteRenameTest, RenameFileAndDirectory) {
    struct Case {
        const char* name;
        const char* row_name;
        const char* row_ext;
        const char* typed;
        const char* question;
        const char* old_host;
        const char* new_host;   // nullptr: refused
        const char* new_name;
        const char* new_ext;
    };
    const Case cases[] = {
        {"a file", "OLD", "TXT", "new.doc", "[Rename] OLD.TXT to new.doc  OK (y/n) ? Y", "old.txt", "new.doc", "NEW", "DOC"},
        {"a directory", "OLDDIR", "", "newdir", "[Rename] OLDDIR to newdir  OK", "olddir", "newdir", "NEWDIR", ""},
        {"a nine-character base", "OLD", "TXT", "ninechars.txt", "to ninechars.txt  OK", "old.txt", nullptr, "", ""},
        {"a four-character extension", "OLD", "TXT", "old.text", "to old.text  OK", "old.txt", nullptr, "", ""},
        {"onto an existing file", "OLD", "TXT", "other.txt", "to other.txt  OK", "old.txt", nullptr, "", ""},
        {"a directory onto a file", "OLDDIR", "", "other.txt", "to other.txt  OK", "olddir", nullptr, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a_.reset();   // each case on a drive of its own
        a_ = std::make_unique<TempDrive>();
        set_frontend(&feeder);
        build_program_key_set();
        load_key_set(program_key_set);
        drive_count = int16_t(build_drive_table(drive_table));
        a_->write_file("old.txt", "contents");
        a_->write_file("other.txt", "other");
        a_->make_directory("olddir");
        a_->write_file("olddir/inner.txt", "inner");
        enter();
        cursor_index = int16_t(row_of(c.row_name, c.row_ext));
        const int old_length = int(std::strlen(c.row_name) + (c.row_ext[0] ? 1 + std::strlen(c.row_ext) : 0));
        std::vector<Step> steps = replace_name(old_length, c.typed) + std::vector<Step>{{key_of('y'), c.question}};
        if (c.new_host == nullptr)
            steps.push_back({RETURN, BOX});
        run(rename_command, steps);
        if (c.new_host != nullptr) {
            EXPECT_FALSE(a_->exists(c.old_host));
            EXPECT_TRUE(a_->exists(c.new_host));
            EXPECT_EQ(box_message(), "");
            EXPECT_EQ(refresh_level, REFRESH_MARKS);
            EXPECT_STREQ(restore_name, c.new_name);
            EXPECT_STREQ(restore_ext, c.new_ext);
        } else {
            EXPECT_TRUE(a_->exists(c.old_host));
            EXPECT_EQ(box_message(), "Drive or Path Error");
            EXPECT_EQ(refresh_level, REFRESH_NONE);
        }
        EXPECT_EQ(a_->read_file("other.txt"), "other");
    }
    // The contents went with the names.
    a_->write_file("old.txt", "contents");
    a_->make_directory("olddir");
    a_->write_file("olddir/inner.txt", "inner");
    enter();
    cursor_index = int16_t(row_of("OLDDIR", ""));
    run(rename_command, replace_name(6, "dir2") + std::vector<Step>{{RETURN, QUESTION}});
    EXPECT_EQ(a_->read_file("dir2/inner.txt"), "inner");
    cursor_index = int16_t(row_of("OLD", "TXT"));
    run(rename_command, replace_name(7, "file2") + std::vector<Step>{{RETURN, QUESTION}});
    EXPECT_EQ(a_->read_file("file2"), "contents");
}

TEST_F(DeleteRenameTest, RenameCancelledOrRefusedChangesNothing) {
    a_->write_file("old.txt", "o");
    enter();
    struct Case {
        const char* name;
        int row;   // -1: OLD.TXT
        std::vector<Step> steps;
        int bells;
    };
    const Case cases[] = {
        {"the drive row", 0, {}, 2},
        {"ESC at the prompt", -1, typed("x", "[Rename] OLD.TXT") + std::vector<Step>{{ESC, ""}}, 0},
        {"no at the question", -1, typed("x") + std::vector<Step>{{RETURN, ""}, {key_of('n'), "to xOLD.TXT"}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enter();
        cursor_index = int16_t(c.row >= 0 ? c.row : row_of("OLD", "TXT"));
        run(rename_command, c.steps);
        EXPECT_EQ(feeder.bells, c.bells);
        EXPECT_TRUE(a_->exists("old.txt"));
        EXPECT_EQ(refresh_level, REFRESH_NONE);
    }
}

}  // namespace
