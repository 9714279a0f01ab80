// Nested directory searches, each in its own transfer area, as a walk of a tree makes them.
#include "platform/dos/files.h"
#include "support/temp_drive.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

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

}  // namespace
