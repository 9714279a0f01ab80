// The order in which image drives write: a machine that stops after any sector write of a
// copy, a replacement, a delete, a directory made or moved, or a file grown leaves a disk on
// which no entry leads to what is not there. fsck.fat may find clusters that nothing leads to
// (the data and the table written, the entry not yet), a moved entry in both of its places
// (the new one written, the old one not yet gone), and nothing else.
#include "fileops/copy_engine.h"
#include "platform/dos/files.h"
#include "support/disk_images.h"
#include "support/fat_images.h"
#include "support/temp_drive.h"
#include "support/saved_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The lines of fsck.fat's report that tell of more than clusters nothing leads to, or a chain
// longer than its file; with `moving`, also of more than two entries that lead to the same
// clusters (the second one fsck.fat cuts to nothing) and the ".." of a directory that shows in
// its old place.
std::vector<std::string> harmful_lines(const std::string& report, bool moving) {
    static const char* const harmless[] = {
        "fsck.fat ", "FATs differ but appear to be intact.", "  Using first FAT.", "Reclaimed ",
        "Leaving filesystem unchanged.", "  Truncating file to ", "/",
    };
    static const char* const harmless_in_a_move[] = {
        "  share clusters.", "  Truncating second to 0 bytes.", "  Invalid '..' entry in the second slot. Fixing.",
    };
    std::vector<std::string> harmful;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        bool ok = line.empty() || line.find(" files, ") != std::string::npos ||
                  line.find("cluster chain length is > ") != std::string::npos;
        for (const char* start : harmless)
            ok = ok || line.starts_with(start);
        for (const char* start : harmless_in_a_move)
            ok = ok || (moving && line == start);
        ok = ok || (moving && line.ends_with(", cluster chain length is 0 bytes."));
        if (!ok)
            harmful.push_back(line);
    }
    return harmful;
}

struct Operation {
    const char* what;
    std::vector<std::string> setup;   // mtools commands that make the disk it starts from
    std::function<void()> run;
    // A move: two entries lead to what it moves for a moment. After every stop and a new
    // start, the disk holds what `before` or what `after` says: the paths mdir lists, and the
    // bytes of each file (directories end in "/").
    bool moving = false;
    std::map<std::string, std::string> before = {}, after = {};
};

// The paths of a disk's contents.
std::vector<std::string> paths_of(const std::map<std::string, std::string>& contents) {
    std::vector<std::string> paths;
    for (const auto& [path, bytes] : contents)
        paths.push_back(path);
    return paths;
}

void append(const char* path, const std::string& bytes) {
    uint16_t handle = 0;
    ASSERT_EQ(dos_open(path, DOS_OPEN_WRITE, handle), DOS_OK);
    uint32_t position = 0;
    uint16_t done = 0;
    dos_seek(handle, SEEK_FROM_END, 0, position);
    dos_write(handle, bytes.data(), uint16_t(bytes.size()), done);
    dos_close(handle);
}

class ImageWriteOrder : public ::testing::Test {
protected:
    TempDrive drive;
    // The records of chains in flight that stopped changes leave go to a state directory of
    // the test's own.
    SavedEnvironment environment{"XDG_STATE_HOME"};
    ImageWriteOrder() { setenv("XDG_STATE_HOME", drive.host("state").c_str(), 1); }

    // Runs `op` once in full, then once for every count of writes it makes, stopped after
    // that many; each stopped disk must hold no harm, the full one none at all. With
    // `mended_at_start`, each stopped disk holds none at all either once it is mounted again
    // (as the next start of the program mounts it).
    // A disk that shows a move either not begun or done, each file whole.
    void expect_one_end_of(const Operation& op, const FatImage& image, int writes) {
        if (op.before.empty())
            return;
        std::vector<std::string> listed = listed_paths(image);
        std::sort(listed.begin(), listed.end());
        const bool done = listed == paths_of(op.after);
        if (!done && listed != paths_of(op.before)) {
            ADD_FAILURE() << "after " << writes << " writes and a new start, the disk lists:\n"
                          << ::testing::PrintToString(listed);
            return;
        }
        for (const auto& [path, bytes] : done ? op.after : op.before) {
            if (path.ends_with("/"))
                continue;
            EXPECT_EQ(mtools(image, "mtype '" + path + "'"), bytes) << path << " after " << writes << " writes";
        }
    }

    void check(const Operation& op, bool mended_at_start = false) {
        SCOPED_TRACE(op.what);
        const FatImage image = make_fat_image(FatKind::FLOPPY_125, drive.host("disk.hdm"), op.setup);
        const std::vector<unsigned char> start = volume_bytes(image);
        const auto run_stopped_after = [&](int writes) {
            write_volume_bytes(image, start);
            map_drives_for_test({"A=" + drive.root(), "B=" + image.path});
            inject_image_write_stop(writes);
            op.run();
            inject_image_write_stop(-1);
            return volume_bytes(image);
        };
        const std::vector<unsigned char> full = run_stopped_after(-1);
        std::string report;
        ASSERT_TRUE(volume_is_clean(image, report)) << report;
        ASSERT_NE(full, start) << "the operation changed nothing";
        expect_one_end_of(op, image, -1);
        int writes = 0;
        for (; writes < 200; ++writes) {
            const std::vector<unsigned char> stopped = run_stopped_after(writes);
            if (stopped == full)
                break;
            if (mended_at_start) {
                dos_disk_reset();
                uint16_t attributes = 0;
                EXPECT_EQ(dos_get_attributes("B:\\NONE", attributes), DOS_ERR_FILE_NOT_FOUND) << "the disk mounted";
                EXPECT_TRUE(volume_is_clean(image, report)) << "after " << writes << " writes and a new start:\n" << report;
                expect_one_end_of(op, image, writes);
                continue;
            }
            volume_is_clean(image, report);
            EXPECT_EQ(harmful_lines(report, op.moving), std::vector<std::string>{})
                << "after " << writes << " writes:\n" << report;
        }
        EXPECT_LT(writes, 200);
    }
};

TEST_F(ImageWriteOrder, EveryStepOfAChangeLeavesASoundDisk) {
    drive.write_file("src.dat", std::string(3000, 's'));
    drive.write_file("old.txt", std::string(5000, 'o'));
    std::vector<std::string> full_directory{"mmd ::/FULL"};
    for (int i = 0; i < 30; ++i)   // "." and ".." and 30 entries fill its cluster
        full_directory.push_back("mcopy " + drive.host("old.txt") + " ::/FULL/F" + std::to_string(i) + ".TXT");
    const Operation operations[] = {
        {"a copy into the image", {"mcopy " + drive.host("old.txt") + " ::/OTHER.TXT"},
         [] { EXPECT_EQ(copy_file("A:\\SRC.DAT", "B:\\", {}), ERR_NONE); }},
        {"a copy that replaces a file", {"mcopy " + drive.host("old.txt") + " ::/SRC.DAT"},
         [] { EXPECT_EQ(copy_file("A:\\SRC.DAT", "B:\\", {.target_exists = 1}), ERR_NONE); }, true},
        {"a delete of a file with a long name", {"mcopy " + drive.host("old.txt") + " '::/A Long Name.txt'"},
         [] { EXPECT_EQ(dos_delete("B:\\ALONGN~1.TXT"), DOS_OK); }},
        {"a directory made in a full one", full_directory,
         [] { EXPECT_EQ(dos_make_directory("B:\\FULL\\NEW"), DOS_OK); }},
        {"a directory moved into another", {"mmd ::/A", "mmd ::/B", "mcopy " + drive.host("old.txt") + " ::/A/F.TXT"},
         [] { EXPECT_EQ(dos_rename("B:\\A", "B:\\B\\A"), DOS_OK); }, true},
        {"a file with a long name moved into another directory",
         {"mmd ::/A", "mmd ::/B", "mcopy " + drive.host("old.txt") + " '::/A/A Long Name.txt'"},
         [] { EXPECT_EQ(dos_rename("B:\\A\\ALONGN~1.TXT", "B:\\B\\ALONGN~1.TXT"), DOS_OK); }, true},
        {"a file grown", {"mcopy " + drive.host("old.txt") + " ::/OLD.TXT"},
         [] { append("B:\\OLD.TXT", std::string(3000, 'g')); }},
        {"a file made anew over an old one", {"mcopy " + drive.host("old.txt") + " ::/OLD.TXT"},
         [] {
             uint16_t handle = 0;
             EXPECT_EQ(dos_create("B:\\OLD.TXT", 0, handle), DOS_OK);
             dos_close(handle);
         }},
    };
    for (const Operation& op : operations)
        check(op);
}

// A chain that a stopped change left with no entry leading to it (a new file's, or an old one
// not yet freed) is freed when the disk is next mounted: no cluster is lost.
TEST_F(ImageWriteOrder, NoClusterIsLostOnceTheDiskIsMountedAgain) {
    drive.write_file("src.dat", std::string(3000, 's'));
    drive.write_file("old.txt", std::string(5000, 'o'));
    const Operation operations[] = {
        {"a copy into the image", {"mcopy " + drive.host("old.txt") + " ::/OTHER.TXT"},
         [] { EXPECT_EQ(copy_file("A:\\SRC.DAT", "B:\\", {}), ERR_NONE); }},
        {"a copy that replaces a file", {"mcopy " + drive.host("old.txt") + " ::/SRC.DAT"},
         [] { EXPECT_EQ(copy_file("A:\\SRC.DAT", "B:\\", {.target_exists = 1}), ERR_NONE); }, true},
        {"a delete", {"mcopy " + drive.host("old.txt") + " '::/A Long Name.txt'"},
         [] { EXPECT_EQ(dos_delete("B:\\ALONGN~1.TXT"), DOS_OK); }},
        {"a file made anew over an old one", {"mcopy " + drive.host("old.txt") + " ::/OLD.TXT"},
         [] {
             uint16_t handle = 0;
             EXPECT_EQ(dos_create("B:\\OLD.TXT", 0, handle), DOS_OK);
             dos_close(handle);
         }},
        {"a directory made", {"mmd ::/SUB"}, [] { EXPECT_EQ(dos_make_directory("B:\\SUB\\NEW"), DOS_OK); }},
    };
    for (const Operation& op : operations)
        check(op, true);
}

// A move into another directory always leaves the moved file or directory an entry: stopped
// anywhere, the disk once mounted again holds it in exactly one place, old or new, whole, and
// fsck.fat finds nothing wrong.
TEST_F(ImageWriteOrder, AMovedEntryIsInExactlyOnePlaceOnceTheDiskIsMountedAgain) {
    const std::string o(5000, 'o'), s(3000, 's');
    drive.write_file("old.txt", o);
    drive.write_file("src.dat", s);
    const std::string old_txt = drive.host("old.txt");
    const Operation operations[] = {
        {"a file with a long name moved into another directory",
         {"mmd ::/A", "mmd ::/B", "mcopy " + old_txt + " '::/A/A Long Name.txt'"},
         [] { EXPECT_EQ(dos_rename("B:\\A\\ALONGN~1.TXT", "B:\\B\\ALONGN~1.TXT"), DOS_OK); }, true,
         {{"::/A/", ""}, {"::/B/", ""}, {"::/A/A Long Name.txt", o}},
         {{"::/A/", ""}, {"::/B/", ""}, {"::/B/A Long Name.txt", o}}},
        {"a directory with contents moved into another",
         {"mmd ::/A", "mmd ::/A/SUB", "mmd ::/B", "mcopy " + old_txt + " ::/A/F.TXT", "mcopy " + old_txt + " ::/A/SUB/G.TXT"},
         [] { EXPECT_EQ(dos_rename("B:\\A", "B:\\B\\A"), DOS_OK); }, true,
         {{"::/A/", ""}, {"::/B/", ""}, {"::/A/F.TXT", o}, {"::/A/SUB/", ""}, {"::/A/SUB/G.TXT", o}},
         {{"::/B/", ""}, {"::/B/A/", ""}, {"::/B/A/F.TXT", o}, {"::/B/A/SUB/", ""}, {"::/B/A/SUB/G.TXT", o}}},
        {"a file moved out of a directory under a new name",
         {"mmd ::/A", "mcopy " + old_txt + " ::/A/F.TXT"},
         [] { EXPECT_EQ(dos_rename("B:\\A\\F.TXT", "B:\\G.TXT"), DOS_OK); }, true,
         {{"::/A/", ""}, {"::/A/F.TXT", o}},
         {{"::/A/", ""}, {"::/G.TXT", o}}},
        {"a file moved over another one",
         {"mmd ::/A", "mcopy " + old_txt + " ::/A/F.TXT", "mcopy " + drive.host("src.dat") + " ::/G.TXT"},
         [] { EXPECT_EQ(dos_rename_replace("B:\\A\\F.TXT", "B:\\G.TXT"), DOS_OK); }, true,
         {{"::/A/", ""}, {"::/A/F.TXT", o}, {"::/G.TXT", s}},
         {{"::/A/", ""}, {"::/G.TXT", o}}},
    };
    for (const Operation& op : operations)
        check(op, true);
}

}  // namespace
