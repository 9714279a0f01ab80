// The directory-entry update on a host-directory drive: renames, attributes and times of
// entries and of a directory itself, read back from the host and through the 8.3 view.
#include "disk/dir_entry.h"

#include "platform/dos/files.h"
#include "platform/drives/dos_attributes.h"
#include "support/temp_drive.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/types.h>
#include <vector>

namespace {

constexpr uint16_t DATE = (46 << 9) | (12 << 5) | 20;            // 2026-12-20
constexpr uint16_t TIME = (6 << 11) | (53 << 5) | 10;            // 06:53:20
constexpr time_t HOST_TIME = 1797749600;                         // the same, UTC
constexpr time_t OLD_TIME = 86400 * 4000;

class DirEntryTest : public ::testing::Test {
protected:
    TempDrive drive;

    // \A\B\OLDDIR with a file in it, \A\B\F.TXT, \SUB with two files, \TOP.TXT.
    void SetUp() override {
        drive.make_directory("a");
        drive.make_directory("a/b");
        drive.make_directory("a/b/olddir");
        drive.write_file("a/b/olddir/in.txt", "inside");
        drive.write_file("a/b/f.txt", "f");
        drive.make_directory("sub");
        drive.write_file("sub/one.txt", "1");
        drive.write_file("sub/two.txt", "2");
        drive.write_file("top.txt", "t");
        for (const char* p : {"a/b/olddir", "a/b/f.txt", "sub", "sub/one.txt", "top.txt", "a", "a/b"})
            set_old_time(p);
    }

    void set_old_time(const std::string& relative) {
        struct timeval times[2] = {{OLD_TIME, 0}, {OLD_TIME, 0}};
        ASSERT_EQ(utimes(drive.host(relative).c_str(), times), 0) << relative;
    }

    time_t mtime(const std::string& relative) const {
        struct stat st {};
        stat(drive.host(relative).c_str(), &st);
        return st.st_mtime;
    }

    ino_t inode(const std::string& relative) const {
        struct stat st {};
        stat(drive.host(relative).c_str(), &st);
        return st.st_ino;
    }

    // Everything on the drive: path, mtime and mode, for "nothing changed" checks.
    std::vector<std::string> snapshot() const {
        std::vector<std::string> out;
        for (const char* p : {"a", "a/b", "a/b/olddir", "a/b/olddir/in.txt", "a/b/f.txt", "sub", "sub/one.txt",
                              "sub/two.txt", "top.txt"}) {
            struct stat st {};
            if (stat(drive.host(p).c_str(), &st) != 0)
                out.push_back(std::string(p) + " missing");
            else
                out.push_back(std::string(p) + " " + std::to_string(st.st_mtime) + " " + std::to_string(st.st_mode));
        }
        return out;
    }
};

struct Found {
    bool ok;
    uint8_t attribute;
    uint16_t date, time;
};

Found find_one(const char* pattern) {
    FindData area{};
    dos_set_transfer_area(&area);
    const bool ok = dos_find_first(pattern, 0x16) == DOS_OK;
    return {ok, area.attribute, area.date, area.time};
}

TEST_F(DirEntryTest, RenameKeepsTheEntryAndWhatItHolds) {
    const ino_t before = inode("a/b/olddir");
    for (const char* dir : {"\\A\\B", "A\\B"}) {
        SCOPED_TRACE(dir);
        const char* from = dir[0] == '\\' ? "OLDDIR" : "NEWDIR";
        const char* to = dir[0] == '\\' ? "NEWDIR" : "OLDDIR";
        ASSERT_EQ(update_dir_entry(DIRENT_RENAME, "A:", dir, from, to, 0, 0, 0x10), ERR_NONE);
        const std::string host_to = std::string("a/b/") + (dir[0] == '\\' ? "newdir" : "olddir");
        EXPECT_EQ(inode(host_to), before);
        EXPECT_EQ(drive.read_file(host_to + "/in.txt"), "inside");
        EXPECT_EQ(mtime(host_to), OLD_TIME);
    }
    ASSERT_EQ(update_dir_entry(DIRENT_RENAME, "A:", "\\", "TOP.TXT", "RENAMED.TXT", 0, 0, 0x20), ERR_NONE);
    EXPECT_FALSE(drive.exists("top.txt"));
    EXPECT_EQ(drive.read_file("renamed.txt"), "t");
}

TEST_F(DirEntryTest, AttributeAndTimeOfAnEntry) {
    struct Case {
        const char* dir;
        const char* name;
        int operation;
        uint8_t attribute;
        const char* host;
        const char* pattern;
        uint8_t listed;
    };
    const Case cases[] = {
        {"\\", "TOP.TXT", DIRENT_ATTR_TIME, 0x21, "top.txt", "A:\\TOP.TXT", 0x21},
        {"", "SUB", DIRENT_ATTR_TIME, 0x10, "sub", "A:\\SUB", 0x10},
        {"\\A\\B", "F.TXT", DIRENT_ATTR_TIME, 0x20, "a/b/f.txt", "A:\\A\\B\\F.TXT", 0x20},
        // Codes above the last act as the last.
        {"\\SUB", "ONE.TXT", 9, 0x20, "sub/one.txt", "A:\\SUB\\ONE.TXT", 0x20},
        // A file's entry never takes the directory bit, nor a directory's loses it.
        {"\\A\\B", "OLDDIR", DIRENT_ATTR_TIME, 0x00, "a/b/olddir", "A:\\A\\B\\OLDDIR", 0x10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(update_dir_entry(c.operation, "A:", c.dir, c.name, "", DATE, TIME, c.attribute), ERR_NONE);
        EXPECT_EQ(mtime(c.host), HOST_TIME);
        const Found f = find_one(c.pattern);
        ASSERT_TRUE(f.ok);
        EXPECT_EQ(f.attribute, c.listed);
        EXPECT_EQ(f.date, DATE);
        EXPECT_EQ(f.time, TIME);
    }
    struct stat st {};
    stat(drive.host("top.txt").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0222, 0u) << "read-only on the host";
    EXPECT_EQ(mtime("a/b"), OLD_TIME) << "the directory holding the entry keeps its time";
}

TEST_F(DirEntryTest, TimeOfTheDirectoryItself) {
    ASSERT_EQ(update_dir_entry(DIRENT_SELF_TIME, "A:", "\\SUB", "", "", DATE, TIME, 0), ERR_NONE);
    EXPECT_EQ(mtime("sub"), HOST_TIME);
    EXPECT_EQ(mtime("sub/one.txt"), OLD_TIME);
    for (const char* pattern : {"A:\\SUB\\.", "A:\\SUB\\.."}) {
        const Found f = find_one(pattern);
        ASSERT_TRUE(f.ok) << pattern;
        EXPECT_EQ(f.date, DATE) << pattern;
        EXPECT_EQ(f.time, TIME) << pattern;
    }
    ASSERT_EQ(update_dir_entry(DIRENT_SELF_TIME, "A:", "A\\B\\OLDDIR", "ignored", "", DATE, TIME, 0), ERR_NONE);
    EXPECT_EQ(mtime("a/b/olddir"), HOST_TIME);
}

TEST_F(DirEntryTest, RefusalsChangeNothing) {
    struct Case {
        const char* what;
        int operation;
        const char* dir;
        const char* name;
        const char* new_name;
    };
    const Case cases[] = {
        {"label rename", DIRENT_LABEL_RENAME, "\\", "", "NEWLABEL"},
        {"label time", DIRENT_LABEL_TIME, "\\", "", ""},
        {"a component that is a file", DIRENT_ATTR_TIME, "\\TOP.TXT", "X", ""},
        {"a component that is a file, rename", DIRENT_RENAME, "\\A\\B\\F.TXT", "X", "Y"},
        {"a missing component", DIRENT_ATTR_TIME, "\\NONE", "F.TXT", ""},
        {"a missing target", DIRENT_ATTR_TIME, "\\A\\B", "NONE.TXT", ""},
        {"a missing target, rename", DIRENT_RENAME, "\\A\\B", "NONE", "OTHER"},
        {"rename onto an existing name", DIRENT_RENAME, "\\SUB", "ONE.TXT", "TWO.TXT"},
        {"rename to a name that is not 8.3", DIRENT_RENAME, "\\A\\B", "OLDDIR", "NINECHARS"},
        {"the root's own time", DIRENT_SELF_TIME, "\\", "", ""},
        {"the own time of a file", DIRENT_SELF_TIME, "\\TOP.TXT", "", ""},
        {"a drive that is no letter", DIRENT_ATTR_TIME, "\\", "TOP.TXT", ""},
    };
    const std::vector<std::string> before = snapshot();
    for (const Case& c : cases) {
        const char* letter = std::string(c.what) == "a drive that is no letter" ? "1:" : "A:";
        EXPECT_EQ(update_dir_entry(c.operation, letter, c.dir, c.name, c.new_name, DATE, TIME, 0x21), ERR_DRIVE_OR_PATH)
            << c.what;
        EXPECT_EQ(snapshot(), before) << c.what;
    }
}

}  // namespace
