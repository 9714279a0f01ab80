// The history file: where it goes for a program file, loading short and garbage files, and
// the round trip through save and load.
#include "core/history.h"

#include "core/directory_slots.h"
#include "dialogs/line_editor.h"
#include "support/saved_environment.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class History : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quen-history-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        setenv("XDG_STATE_HOME", (root + "/state").c_str(), 1);
        std::memset(line_history, 0, sizeof line_history);
        std::memset(directory_slots, 0, sizeof directory_slots);
    }
    void TearDown() override {
        const std::string command = "chmod -R u+w '" + root + "' && rm -rf '" + root + "'";
        if (std::system(command.c_str()) != 0)
            ADD_FAILURE() << "cannot remove " << root;
    }
    void make_directories(const std::string& relative) {
        std::string path = root;
        std::stringstream parts(relative);
        for (std::string part; std::getline(parts, part, '/');)
            mkdir((path += "/" + part).c_str(), 0755);
    }
    void write_history_file(const std::string& bytes) {
        history_path_from_program((root + "/quen").c_str());
        std::ofstream(history_path, std::ios::binary) << bytes;
    }
    SavedEnvironment environment{"HOME", "XDG_STATE_HOME"};
    std::string root;
};

// The name loses the program's extension, in the state directory, and beside the program where
// a portable copy has its file there already.
TEST_F(History, TheStateDirectoryOrBesideAPortableCopyTheNameLosesItsExtension) {
    struct Case {
        const char* directory;
        const char* program;
        const char* file;
    };
    const Case cases[] = {
        {"usr/bin", "usr/bin/quen", "quenHIST.DAT"},
        {"home/u/.local/bin", "home/u/.local/bin/quen", "quenHIST.DAT"},
        {"opt/q.d", "opt/q.d/QUEN.EXE", "QUENHIST.DAT"},
        {"opt/q.d", "opt/q.d/quen.tar.gz", "quen.tarHIST.DAT"},
        {"opt/q.d", "opt/q.d/.quen", "HIST.DAT"},
    };
    for (const Case& c : cases) {
        make_directories(c.directory);
        const std::string program = root + "/" + c.program;
        history_path_from_program(program.c_str());
        EXPECT_EQ(std::string(history_path), root + "/state/quen/" + c.file) << c.program << ": nothing beside it";
        const std::string beside = root + "/" + c.directory + "/" + c.file;
        std::ofstream(beside, std::ios::binary) << "x";
        history_path_from_program(program.c_str());
        EXPECT_EQ(std::string(history_path), beside) << c.program << ": a portable copy";
        unlink(beside.c_str());
    }
}

TEST_F(History, ABareNameGoesToTheStateDirectoryAndNoNameHasNone) {
    history_path_from_program("quen");
    EXPECT_EQ(std::string(history_path), root + "/state/quen/quenHIST.DAT") << "a bare name with no file beside it";
    history_path_from_program("");
    EXPECT_STREQ(history_path, "") << "no program path, no history";
}

TEST_F(History, WithoutXdgStateHomeTheStateDirectoryIsUnderHome) {
    history_path_from_program((root + "/not/there/QUEN.EXE").c_str());
    EXPECT_EQ(std::string(history_path), root + "/state/quen/QUENHIST.DAT");
    struct stat st {};
    ASSERT_EQ(stat((root + "/state/quen").c_str(), &st), 0) << "the state directory is made";
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "for the user alone";

    // Without XDG_STATE_HOME (or with a relative one) it is under the home directory.
    for (const char* state : {static_cast<const char*>(nullptr), "relative/state"}) {
        if (state)
            setenv("XDG_STATE_HOME", state, 1);
        else
            unsetenv("XDG_STATE_HOME");
        setenv("HOME", (root + "/home").c_str(), 1);
        history_path_from_program((root + "/not/there/quen").c_str());
        EXPECT_EQ(std::string(history_path), root + "/home/.local/state/quen/quenHIST.DAT")
            << (state ? state : "unset");
    }
    unsetenv("XDG_STATE_HOME");
    unsetenv("HOME");
    history_path_from_program((root + "/not/there/quen").c_str());
    EXPECT_STREQ(history_path, "") << "no home, no history";
}

// A file beside the program that the user may not write, or that is another user's (the
// history of whoever ran an installed program before), is neither read nor written.
TEST_F(History, AFileBesideTheProgramThatIsNotTheUsersOwnIsLeftAlone) {
    make_directories("usr/bin");
    const std::string beside = root + "/usr/bin/quenHIST.DAT";
    std::ofstream(beside, std::ios::binary) << std::string(940, 'x');
    if (geteuid() == 0)
        ASSERT_EQ(chown(beside.c_str(), 65534, 65534), 0);
    else
        ASSERT_EQ(chmod(beside.c_str(), 0444), 0);
    history_path_from_program((root + "/usr/bin/quen").c_str());
    EXPECT_EQ(std::string(history_path), root + "/state/quen/quenHIST.DAT");
    load_history();
    EXPECT_STREQ(line_history[0], "") << "nothing of the other file is read";
}

TEST_F(History, AMissingFileChangesNothing) {
    std::strcpy(line_history[3], "kept");
    std::strcpy(directory_slots[2].drive, "B:");
    history_path_from_program((root + "/quen").c_str());
    load_history();
    EXPECT_STREQ(line_history[3], "kept");
    EXPECT_STREQ(directory_slots[2].drive, "B:");
}

TEST_F(History, AShortFileFillsWhatItHoldsAndLeavesTheRest) {
    // Bytes of a file of `size` that fall into the area [offset, offset + length).
    auto bytes_in = [](size_t size, size_t offset, size_t length) {
        return size <= offset ? 0 : std::min(size - offset, length);
    };
    for (size_t size : {0, 10, 599, 600, 700, 940, 2000}) {
        for (int i = 0; i < HISTORY_ENTRIES; ++i)
            std::strcpy(line_history[i], "old");
        for (DirectorySlot& slot : directory_slots) {
            std::strcpy(slot.drive, "Z:");
            std::strcpy(slot.dir, "\\OLD");
        }
        write_history_file(std::string(size, 'x'));
        load_history();
        for (int i = 0; i < HISTORY_ENTRIES; ++i) {
            const size_t n = bytes_in(size, size_t(i) * 30, 30);
            const std::string expected = n == 0 ? "old" : std::string(std::min<size_t>(n, 29), 'x');
            EXPECT_EQ(std::string(line_history[i]), expected) << size << " bytes, entry " << i;
        }
        for (int k = 0; k < DIRECTORY_SLOT_COUNT; ++k) {
            const size_t m = bytes_in(size, 600 + size_t(k) * 68, 68);
            const DirectorySlot& slot = directory_slots[k];
            EXPECT_EQ(std::string(slot.drive), m == 0 ? "Z:" : "xx") << size << " bytes, slot " << k;
            EXPECT_EQ(std::string(slot.dir), m == 0 ? "\\OLD" : std::string(std::min<size_t>(m - 3, 64), 'x'))
                << size << " bytes, slot " << k;
        }
    }
}

TEST_F(History, GarbageLeavesEveryStringTerminated) {
    std::string garbage(940, '\0');
    uint32_t seed = 12345;
    for (char& byte : garbage) {
        seed = seed * 1103515245u + 12345u;
        byte = char((seed >> 16) | 0x01);   // no NUL anywhere
    }
    for (const std::string& bytes : {garbage, std::string(940, '\xFF'), std::string(940, '\x81')}) {
        write_history_file(bytes);
        load_history();
        for (int i = 0; i < HISTORY_ENTRIES; ++i)
            EXPECT_LT(strnlen(line_history[i], HISTORY_ENTRY_SIZE), size_t(HISTORY_ENTRY_SIZE)) << "entry " << i;
        for (const DirectorySlot& slot : directory_slots) {
            EXPECT_LT(strnlen(slot.drive, sizeof slot.drive), sizeof slot.drive);
            EXPECT_LT(strnlen(slot.dir, sizeof slot.dir), sizeof slot.dir);
        }
    }
}

TEST_F(History, SaveThenLoadGivesBackBothAreas) {
    for (int i = 0; i < HISTORY_ENTRIES; ++i)
        std::snprintf(line_history[i], HISTORY_ENTRY_SIZE, "answer %d \x83\x65\x83\x58\x83\x67", i);
    for (int k = 0; k < DIRECTORY_SLOT_COUNT; ++k) {
        std::snprintf(directory_slots[k].drive, sizeof directory_slots[k].drive, "%c:", 'A' + k);
        std::snprintf(directory_slots[k].dir, sizeof directory_slots[k].dir, "\\DIR%d\\SUB", k);
    }
    std::strcpy(directory_slots[3].drive, "");   // an empty slot stays empty
    char history_copy[HISTORY_ENTRIES][HISTORY_ENTRY_SIZE];
    DirectorySlot slots_copy[DIRECTORY_SLOT_COUNT];
    std::memcpy(history_copy, line_history, sizeof history_copy);
    std::memcpy(slots_copy, directory_slots, sizeof slots_copy);

    history_path_from_program((root + "/quen").c_str());
    save_history();
    struct stat st {};
    ASSERT_EQ(stat(history_path, &st), 0);
    EXPECT_EQ(st.st_size, 940);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the history is the user's alone";

    std::memset(line_history, 0, sizeof line_history);
    std::memset(directory_slots, 0, sizeof directory_slots);
    load_history();
    EXPECT_EQ(std::memcmp(line_history, history_copy, sizeof history_copy), 0);
    EXPECT_EQ(std::memcmp(directory_slots, slots_copy, sizeof slots_copy), 0);

    // A portable copy's file beside the program is read and written there, for the user alone.
    const std::string beside = root + "/quenHIST.DAT";
    ASSERT_EQ(rename(history_path, beside.c_str()), 0);
    ASSERT_EQ(chmod(beside.c_str(), 0644), 0);
    history_path_from_program((root + "/quen").c_str());
    ASSERT_EQ(std::string(history_path), beside);
    std::memset(line_history, 0, sizeof line_history);
    load_history();
    EXPECT_EQ(std::memcmp(line_history, history_copy, sizeof history_copy), 0);
    save_history();
    ASSERT_EQ(stat(beside.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(stat((root + "/state/quen/quenHIST.DAT").c_str(), &st), 0) << "nothing in the state directory";

    // A file that cannot be written is skipped.
    std::strcpy(history_path, (root + "/not/there/quenHIST.DAT").c_str());
    save_history();
    EXPECT_NE(stat(history_path, &st), 0);
}

}  // namespace
