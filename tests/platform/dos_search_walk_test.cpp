// Nested directory searches, each in its own transfer area, as a walk of a tree makes them.
#include "platform/dos/files.h"
#include "support/temp_drive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint8_t SEARCH_DIRECTORIES = 0x10;

// Counts the subdirectories of `path` (with its trailing backslash) and all below them.
int walk(const std::string& path, int& files) {
    FindData* const outer = dos_get_transfer_area();
    FindData found;
    dos_set_transfer_area(&found);
    int directories = 0;
    for (DosError e = dos_find_first((path + "*.*").c_str(), SEARCH_DIRECTORIES); e == DOS_OK; e = dos_find_next()) {
        if (found.name[0] == '.')
            continue;
        if (!(found.attribute & 0x10)) {
            ++files;
            continue;
        }
        ++directories;
        directories += walk(path + found.name + "\\", files);
        dos_set_transfer_area(&found);
    }
    dos_set_transfer_area(outer);
    return directories;
}

TEST(DosSearchWalk, AnOuterSearchOutlivesManyInnerOnes) {
    TempDrive drive;
    for (int i = 0; i < 150; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "D%03d", i);
        drive.make_directory(name);
        drive.write_file(std::string(name) + "/F.TXT", "x");
    }
    int files = 0;
    EXPECT_EQ(walk("A:\\", files), 150);
    EXPECT_EQ(files, 150);
}

// Each found entry as "NAME attributes size".
std::string described(const FindData& found) {
    char text[64];
    std::snprintf(text, sizeof text, "%s %02X %u", found.name, unsigned(found.attribute), unsigned(found.size));
    return text;
}

// Two searches stepped in turn, as a walk steps an outer one between inner ones: each reports
// the entries of its own directory, with their own sizes and attributes.
TEST(DosSearchWalk, SearchesTakingTurnsEachReadTheirOwnDirectory) {
    TempDrive drive;
    drive.make_directory("one");
    drive.make_directory("two");
    drive.make_directory("two/dir");
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT", "D.TXT"}) {
        drive.write_file(std::string("one/") + name, "1");
        drive.write_file(std::string("two/") + name, "22");
    }
    ASSERT_EQ(chmod(drive.host("one/B.TXT").c_str(), 0444), 0);
    ASSERT_EQ(unlink(drive.host("one/C.TXT").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", drive.host("one/C.TXT").c_str()), 0);   // a link to nothing
    ASSERT_EQ(unlink(drive.host("two/D.TXT").c_str()), 0);
    ASSERT_EQ(symlink("dir", drive.host("two/D.TXT").c_str()), 0);        // a link to a directory
    const bool stored = setxattr(drive.host("two/A.TXT").c_str(), "user.DOSATTRIB", "0x6", 4, 0) == 0;

    const char* const patterns[2] = {"A:\\ONE\\*.*", "A:\\TWO\\*.*"};
    const std::vector<std::string> expected[2] = {
        {"A.TXT 20 1", "B.TXT 21 1", "C.TXT 20 7", "D.TXT 20 1"},
        {stored ? "A.TXT 06 2" : "A.TXT 20 2", "B.TXT 20 2", "C.TXT 20 2", "D.TXT 10 0", "DIR 10 0"},
    };
    FindData areas[2];
    std::vector<std::string> found[2];
    DosError results[2];
    for (int k = 0; k < 2; ++k) {
        dos_set_transfer_area(&areas[k]);
        results[k] = dos_find_first(patterns[k], 0x16);
    }
    while (results[0] == DOS_OK || results[1] == DOS_OK)
        for (int k = 0; k < 2; ++k) {
            if (results[k] != DOS_OK)
                continue;
            if (areas[k].name[0] != '.')
                found[k].push_back(described(areas[k]));
            dos_set_transfer_area(&areas[k]);
            results[k] = dos_find_next();
        }
    for (int k = 0; k < 2; ++k) {
        std::sort(found[k].begin(), found[k].end());
        EXPECT_EQ(found[k], expected[k]) << patterns[k];
    }
}

// A big directory, whose entries a search looks at a run at a time on several threads, reports
// each entry as a small one does: its own size and attributes, links to nothing and
// directories among them, no hidden file (its bit kept in the extended attribute) when hidden
// files are not asked for, and no entry that went before the search came to it.
TEST(DosSearchWalk, ABigDirectoryReportsEveryEntryAsItIs) {
    TempDrive drive;
    drive.make_directory("big");
    constexpr int ENTRIES = 20000;
    std::vector<std::string> expected;
    std::vector<std::string> going;
    for (int i = 0; i < ENTRIES; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%05d.DAT", i);
        const std::string host = drive.host(std::string("big/") + name);
        if (i % 1000 == 7) {
            ASSERT_EQ(symlink("nowhere", host.c_str()), 0);
            expected.push_back(std::string(name) + " 20 7");
        } else if (i % 1000 == 8) {
            ASSERT_EQ(mkdir(host.c_str(), 0755), 0);
            expected.push_back(std::string(name) + " 10 0");
        } else {
            drive.write_file(std::string("big/") + name, std::string(size_t(i % 97), 'x'));
            const bool hidden = i % 1000 == 10 && setxattr(host.c_str(), "user.DOSATTRIB", "0x22", 5, 0) == 0;
            if (i % 1000 == 9)
                going.push_back(host);
            else if (!hidden)
                expected.push_back(std::string(name) + " 20 " + std::to_string(i % 97));
        }
    }
    FindData area;
    dos_set_transfer_area(&area);
    std::vector<std::string> found;
    DosError e = dos_find_first("A:\\BIG\\*.*", SEARCH_DIRECTORIES);
    for (const std::string& host : going)
        ASSERT_EQ(unlink(host.c_str()), 0);
    for (; e == DOS_OK; e = dos_find_next())
        if (area.name[0] != '.')
            found.push_back(described(area));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
}

}  // namespace
