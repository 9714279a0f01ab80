// The copy engine between a host directory (A:) and an image drive (B:): bytes, time stamps and
// names both ways, with and without verify, and a full image that keeps nothing of a copy.
#include "fileops/copy_engine.h"

#include "platform/dos/files.h"
#include "support/disk_images.h"
#include "support/fat_images.h"
#include "support/temp_drive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <vector>

namespace {

constexpr time_t STAMP = 767264461;   // 1994-04-25 09:01:01 UTC; DOS keeps 09:01:00

std::string pattern_bytes(size_t size, unsigned seed) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i)
        s[i] = char((i * 31 + seed + i / 509) & 0xFF);
    return s;
}

class CopyImage : public ::testing::TestWithParam<FatKind> {
protected:
    TempDrive drive;
    FatImage image;

    void make_image(const std::vector<std::string>& commands = {}) {
        image = map_fat_image(GetParam(), drive.root(), commands);
    }

    void stamp(const std::string& relative) const {
        struct timeval times[2] = {{STAMP, 0}, {STAMP, 0}};
        ASSERT_EQ(utimes(drive.host(relative).c_str(), times), 0);
    }

    time_t host_time(const std::string& relative) const {
        struct stat st {};
        stat(drive.host(relative).c_str(), &st);
        return st.st_mtime;
    }
};

TEST_P(CopyImage, FilesGoInAndComeBackAsTheyWere) {
    const std::vector<size_t> sizes = {0, 1, 1024, 1025, 4096, 70001};
    for (size_t i = 0; i < sizes.size(); ++i) {
        drive.write_file("f" + std::to_string(i) + ".dat", pattern_bytes(sizes[i], unsigned(i)));
        stamp("f" + std::to_string(i) + ".dat");
    }
    drive.write_file("My Holiday.jpg", "jpeg");
    drive.make_directory("out");
    make_image({"mmd ::/SUB"});
    for (size_t i = 0; i < sizes.size(); ++i) {
        SCOPED_TRACE(sizes[i]);
        const std::string name = "F" + std::to_string(i) + ".DAT";
        const uint8_t verify = i % 2;
        ASSERT_EQ(copy_file(("A:\\" + name).c_str(), "B:\\SUB\\", {.verify = verify}), ERR_NONE);
        ASSERT_EQ(copy_file(("B:\\SUB\\" + name).c_str(), "A:\\OUT\\", {.verify = verify}), ERR_NONE);
        const std::string host_name = "f" + std::to_string(i) + ".dat";
        EXPECT_EQ(drive.read_file("out/" + host_name), pattern_bytes(sizes[i], unsigned(i)));
        EXPECT_EQ(mtools(image, "mtype ::/SUB/" + name), pattern_bytes(sizes[i], unsigned(i)));
        EXPECT_EQ(host_time("out/" + host_name), STAMP - 1) << "the time the image keeps";
    }
    // A host name that is no 8.3 name goes in as a long name beside the 8.3 one, and comes
    // back out under it.
    ASSERT_EQ(copy_file("A:\\MYHOLI~1.JPG", "B:\\", {}), ERR_NONE);
    ASSERT_EQ(copy_file("B:\\MYHOLI~1.JPG", "A:\\OUT\\", {}), ERR_NONE);
    EXPECT_EQ(drive.read_file("out/My Holiday.jpg"), "jpeg");
    ASSERT_EQ(copy_file("A:\\F1.DAT", "B:\\NAMED.TXT", {}), ERR_NONE) << "a name of its own";
    ASSERT_EQ(copy_file("B:\\F1.DAT", "B:\\F1.DAT", {}), ERR_READ_FAILURE) << "no such file on B:";
    std::vector<std::string> expected{"::/SUB/", "::/My Holiday.jpg", "::/NAMED.TXT"};
    for (size_t i = 0; i < sizes.size(); ++i)
        expected.push_back("::/SUB/F" + std::to_string(i) + ".DAT");
    std::vector<std::string> listed = listed_paths(image);
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    std::string report;
    EXPECT_TRUE(volume_is_clean(image, report)) << report;
}

// A host name that is no 8.3 name goes into the image as a long name (one that needs several
// pieces, one that fills its pieces to the last unit, one outside ASCII), and comes back out
// as that host name; one that no long name can hold keeps its 8.3 name alone.
TEST_P(CopyImage, HostNamesComeBackAsTheyWent) {
    const struct {
        const char* host_name;
        const char* listed;   // by mdir; null: not compared (its characters are not ASCII)
        const char* back;     // the host name a copy out of the image gets
    } cases[] = {
        {"Thirteen char", "::/Thirteen char", "Thirteen char"},
        {"Twenty-six characters.txt", "::/Twenty-six characters.txt", "Twenty-six characters.txt"},
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE5\x90\x8D\xE5\x89\x8D.txt", nullptr,
         "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE5\x90\x8D\xE5\x89\x8D.txt"},
        {"readme.txt", "::/README.TXT", "readme.txt"},
    };
    drive.make_directory("out");
    make_image();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host_name);
        const std::string directory = "in" + std::to_string(n++);
        drive.make_directory(directory);
        drive.write_file(directory + "/" + c.host_name, c.host_name);
        FindData found{};
        dos_set_transfer_area(&found);
        ASSERT_EQ(dos_find_first(("A:\\" + directory + "\\*.*").c_str(), 0), DOS_OK);
        const std::string source = "A:\\" + directory + "\\" + found.name;
        ASSERT_EQ(copy_file(source.c_str(), "B:\\", {}), ERR_NONE);
        const std::vector<std::string> listed = listed_paths(image);
        if (c.listed) {
            EXPECT_NE(std::find(listed.begin(), listed.end(), c.listed), listed.end()) << testing::PrintToString(listed);
        }
        const std::string on_image = "B:\\" + std::string(found.name);
        ASSERT_EQ(copy_file(on_image.c_str(), "A:\\OUT\\", {}), ERR_NONE);
        EXPECT_EQ(drive.read_file(std::string("out/") + c.back), c.host_name);
    }
    std::string report;
    EXPECT_TRUE(volume_is_clean(image, report)) << report;
}

TEST_P(CopyImage, ACopyOntoAFullImageLeavesNothingOfItself) {
    make_image();
    DiskFreeSpace space{};
    ASSERT_EQ(dos_get_disk_free_space(2, space), DOS_OK);
    const uint64_t room = uint64_t(space.free_clusters) * space.bytes_per_sector * space.sectors_per_cluster;
    drive.write_file("half.dat", pattern_bytes(size_t(room / 2), 1));
    drive.write_file("big.dat", pattern_bytes(size_t(room / 2 + 4096), 2));
    ASSERT_EQ(copy_file("A:\\HALF.DAT", "B:\\", {}), ERR_NONE);
    const std::vector<std::string> before = listed_paths(image);
    DiskFreeSpace left{};
    ASSERT_EQ(dos_get_disk_free_space(2, left), DOS_OK);
    for (const uint8_t verify : {uint8_t(0), uint8_t(1)}) {
        SCOPED_TRACE(int(verify));
        EXPECT_EQ(copy_file("A:\\BIG.DAT", "B:\\", {.verify = verify}), ERR_DISK_FULL);
        EXPECT_EQ(copy_file("A:\\BIG.DAT", "B:\\HALF.DAT", {.verify = verify, .target_exists = 1}), ERR_DISK_FULL)
            << "in place of a file";
        EXPECT_EQ(listed_paths(image), before);
        EXPECT_EQ(mtools(image, "mtype ::/HALF.DAT"), pattern_bytes(size_t(room / 2), 1));
        DiskFreeSpace after{};
        ASSERT_EQ(dos_get_disk_free_space(2, after), DOS_OK);
        EXPECT_EQ(after.free_clusters, left.free_clusters);
        std::string report;
        EXPECT_TRUE(volume_is_clean(image, report)) << report;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, CopyImage, ::testing::Values(FatKind::FLOPPY_125, FatKind::HARD_DISK_16),
                         [](const ::testing::TestParamInfo<FatKind>& kind) { return std::string(name_of(kind.param)); });

}  // namespace
