// The MS-DOS file services on image drives, on FAT images of each kind that mkfs.fat made and
// mtools filled; afterwards mtools reads what the services wrote and fsck.fat finds nothing.
#include "platform/dos/files.h"
#include "platform/drives/dos_attributes.h"
#include "support/disk_images.h"
#include "support/fat_images.h"
#include "support/temp_drive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

uint8_t critical_code = 0xFF;
uint8_t record_critical(uint8_t code, uint8_t) {
    critical_code = code;
    return 3;
}

struct Found {
    std::string name;
    uint8_t attribute;
    uint32_t size;
};

std::vector<Found> find_all(const char* pattern, uint8_t attributes) {
    FindData area;
    dos_set_transfer_area(&area);
    std::vector<Found> found;
    for (DosError e = dos_find_first(pattern, attributes); e == DOS_OK; e = dos_find_next())
        found.push_back({area.name, area.attribute, area.size});
    return found;
}

std::vector<std::string> names_of(const std::vector<Found>& found) {
    std::vector<std::string> names;
    for (const Found& f : found)
        names.push_back(f.name);
    return names;
}

std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

std::string pattern_bytes(size_t size, unsigned seed) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i)
        s[i] = char((i * 131 + seed * 7 + i / 997) & 0xFF);
    return s;
}

std::string read_whole(const char* path) {
    uint16_t handle = 0;
    if (dos_open(path, DOS_OPEN_READ, handle) != DOS_OK)
        return "<not opened>";
    std::string out;
    char buffer[3000];
    for (uint16_t got = 0; dos_read(handle, buffer, sizeof buffer, got) == DOS_OK && got > 0;)
        out.append(buffer, got);
    dos_close(handle);
    return out;
}

DosError write_whole(const char* path, const std::string& contents, uint16_t piece = 1500) {
    uint16_t handle = 0;
    if (const DosError e = dos_create(path, 0, handle); e != DOS_OK)
        return e;
    for (size_t at = 0; at < contents.size(); at += piece) {
        const uint16_t n = uint16_t(std::min<size_t>(piece, contents.size() - at));
        uint16_t done = 0;
        if (const DosError e = dos_write(handle, contents.data() + at, n, done); e != DOS_OK || done != n) {
            dos_close(handle);
            return e != DOS_OK ? e : DosError(DOS_ERR_ACCESS_DENIED);
        }
    }
    return dos_close(handle);
}

class ImageFiles : public ::testing::TestWithParam<FatKind> {
protected:
    TempDrive drive;
    FatImage image;

    // Makes the image B: (A: the temporary directory) after running `commands` on it.
    void make_image(const std::vector<std::string>& commands = {}) {
        image = map_fat_image(GetParam(), drive.root(), commands);
        dos_set_critical_error_vector(record_critical);
        critical_code = 0xFF;
    }

    void expect_clean() {
        std::string report;
        EXPECT_TRUE(volume_is_clean(image, report)) << report;
    }
};

TEST_P(ImageFiles, ListsAndReadsWhatMtoolsPut) {
    const std::string big = pattern_bytes(70000, 1);
    drive.write_file("big.bin", big);
    drive.write_file("long.txt", "a long name");
    drive.write_file("small.txt", "small");
    make_image({"mmd ::/SUB", "mcopy " + drive.host("big.bin") + " ::/SUB/BIG.BIN",
                "mcopy " + drive.host("long.txt") + " '::/A Long File Name.txt'",
                "mcopy " + drive.host("small.txt") + " ::/SMALL.TXT", "mattrib +h +r ::/SMALL.TXT"});
    const std::vector<Found> root = find_all("B:\\*.*", 0x37);
    ASSERT_EQ(names_of(root), (std::vector<std::string>{"SUB", "ALONGF~1.TXT", "SMALL.TXT"}));
    EXPECT_EQ(root[0].attribute & 0x10, 0x10);
    EXPECT_EQ(root[2].attribute & 0x03, 0x03);
    EXPECT_EQ(root[2].size, 5u);
    EXPECT_EQ(names_of(find_all("B:\\*.*", 0)), std::vector<std::string>{"ALONGF~1.TXT"}) << "hidden and directories only when asked";
    EXPECT_EQ(names_of(find_all("B:\\SUB\\*.*", 0x10)), (std::vector<std::string>{".", "..", "BIG.BIN"}));
    EXPECT_EQ(names_of(find_all("B:\\S*.T?T", 0x37)), std::vector<std::string>{"SMALL.TXT"});
    EXPECT_EQ(read_whole("B:\\SUB\\BIG.BIN"), big);
    EXPECT_EQ(read_whole("B:\\ALONGF~1.TXT"), "a long name");
    EXPECT_EQ(dos_change_directory("B:\\SUB"), DOS_OK);
    EXPECT_EQ(read_whole("B:BIG.BIN"), big) << "relative to the drive's current directory";
    EXPECT_EQ(read_whole("B:..\\SMALL.TXT"), "small");
    char current[64];
    ASSERT_EQ(dos_get_current_directory(2, current), DOS_OK);
    EXPECT_STREQ(current, "SUB");
    EXPECT_EQ(dos_change_directory("B:\\SMALL.TXT"), DOS_ERR_PATH_NOT_FOUND);
    EXPECT_EQ(dos_change_directory("B:\\NONE"), DOS_ERR_PATH_NOT_FOUND);
    EXPECT_EQ(critical_code, 0xFF);
}

TEST_P(ImageFiles, WrittenFilesAreWhatMtoolsReads) {
    make_image();
    const std::string first = pattern_bytes(5000, 2), second = pattern_bytes(150000, 3);
    ASSERT_EQ(write_whole("B:\\FIRST.TXT", first), DOS_OK);
    ASSERT_EQ(dos_make_directory("B:\\D1"), DOS_OK);
    ASSERT_EQ(dos_make_directory("B:\\D1\\D2"), DOS_OK);
    ASSERT_EQ(write_whole("B:\\D1\\D2\\SECOND.BIN", second, 4093), DOS_OK);

    // Overwritten in the middle, across a cluster's end, and cut short.
    uint16_t handle = 0;
    ASSERT_EQ(dos_open("B:\\D1\\D2\\SECOND.BIN", DOS_OPEN_READ_WRITE, handle), DOS_OK);
    uint32_t position = 0;
    ASSERT_EQ(dos_seek(handle, SEEK_FROM_START, 1000, position), DOS_OK);
    const std::string patch(3000, 'P');
    uint16_t done = 0;
    ASSERT_EQ(dos_write(handle, patch.data(), uint16_t(patch.size()), done), DOS_OK);
    ASSERT_EQ(dos_seek(handle, SEEK_FROM_START, 100000, position), DOS_OK);
    ASSERT_EQ(dos_write(handle, nullptr, 0, done), DOS_OK);
    ASSERT_EQ(dos_close(handle), DOS_OK);
    std::string expected = second.substr(0, 100000);
    expected.replace(1000, 3000, patch);

    // A file grown by a write past its end reads zeros in between.
    ASSERT_EQ(dos_open("B:\\FIRST.TXT", DOS_OPEN_WRITE, handle), DOS_OK);
    ASSERT_EQ(dos_seek(handle, SEEK_FROM_END, 2000, position), DOS_OK);
    ASSERT_EQ(dos_write(handle, "END", 3, done), DOS_OK);
    ASSERT_EQ(dos_close(handle), DOS_OK);
    const std::string grown = first + std::string(2000, '\0') + "END";

    EXPECT_EQ(read_whole("B:\\D1\\D2\\SECOND.BIN"), expected);
    EXPECT_EQ(mtools(image, "mtype ::/D1/D2/SECOND.BIN"), expected);
    EXPECT_EQ(mtools(image, "mtype ::/FIRST.TXT"), grown);
    EXPECT_EQ(listed_paths(image), (std::vector<std::string>{"::/FIRST.TXT", "::/D1/", "::/D1/D2/", "::/D1/D2/SECOND.BIN"}));
    expect_clean();
}

TEST_P(ImageFiles, ReplacingAFileFreesItsOldClusters) {
    make_image();
    DiskFreeSpace before{}, after{};
    ASSERT_EQ(dos_get_disk_free_space(2, before), DOS_OK);
    ASSERT_EQ(write_whole("B:\\F.TXT", pattern_bytes(60000, 4)), DOS_OK);
    ASSERT_EQ(write_whole("B:\\F.TXT", "short"), DOS_OK) << "create over an existing file";
    ASSERT_EQ(write_whole("B:\\G.TXT", pattern_bytes(30000, 5)), DOS_OK);
    ASSERT_EQ(dos_rename_replace("B:\\G.TXT", "B:\\F.TXT"), DOS_OK);
    EXPECT_EQ(read_whole("B:\\F.TXT"), pattern_bytes(30000, 5));
    uint16_t attributes = 0;
    EXPECT_EQ(dos_get_attributes("B:\\G.TXT", attributes), DOS_ERR_FILE_NOT_FOUND);
    ASSERT_EQ(dos_delete("B:\\F.TXT"), DOS_OK);
    ASSERT_EQ(dos_get_disk_free_space(2, after), DOS_OK);
    EXPECT_EQ(after.free_clusters, before.free_clusters);
    EXPECT_TRUE(listed_paths(image).empty());
    expect_clean();
}

TEST_P(ImageFiles, RemovingOrRenamingALongNamedFileTakesItsLongNameAlong) {
    drive.write_file("x.txt", "x");
    make_image({"mmd ::/DIR", "mcopy " + drive.host("x.txt") + " '::/First Long Name.txt'",
                "mcopy " + drive.host("x.txt") + " '::/Second Long Name.txt'",
                "mcopy " + drive.host("x.txt") + " '::/DIR/Third Long Name.txt'", "mmd '::/A Long Directory'"});
    ASSERT_EQ(names_of(find_all("B:\\*.*", 0x10)),
              (std::vector<std::string>{"DIR", "FIRSTL~1.TXT", "SECOND~1.TXT", "ALONGD~1"}));
    EXPECT_EQ(dos_delete("B:\\FIRSTL~1.TXT"), DOS_OK);
    EXPECT_EQ(dos_rename("B:\\SECOND~1.TXT", "B:\\SECOND.TXT"), DOS_OK);
    EXPECT_EQ(dos_rename("B:\\DIR\\THIRDL~1.TXT", "B:\\THIRD.TXT"), DOS_OK) << "into another directory";
    EXPECT_EQ(dos_rename("B:\\ALONGD~1", "B:\\DIR\\MOVED"), DOS_OK) << "a directory into another one";
    EXPECT_EQ(sorted(listed_paths(image)),
              (std::vector<std::string>{"::/DIR/", "::/DIR/MOVED/", "::/SECOND.TXT", "::/THIRD.TXT"}));
    EXPECT_EQ(mtools(image, "mtype ::/THIRD.TXT"), "x");
    expect_clean();
}

TEST_P(ImageFiles, RenamesAndDirectoriesRefuseWhatMsDosRefuses) {
    drive.write_file("x.txt", "x");
    make_image({"mmd ::/DIR", "mmd ::/DIR/IN", "mcopy " + drive.host("x.txt") + " ::/DIR/IN/F.TXT",
                "mcopy " + drive.host("x.txt") + " ::/RO.TXT", "mattrib +r ::/RO.TXT"});
    EXPECT_EQ(dos_rename("B:\\DIR", "B:\\DIR\\IN\\DEEPER"), DOS_ERR_ACCESS_DENIED) << "a directory into itself";
    EXPECT_EQ(dos_rename("B:\\RO.TXT", "B:\\DIR"), DOS_ERR_ACCESS_DENIED) << "onto an existing name";
    EXPECT_EQ(dos_rename("B:\\RO.TXT", "A:\\RO.TXT"), DOS_ERR_NOT_SAME_DEVICE);
    EXPECT_EQ(dos_rename("B:\\NONE.TXT", "B:\\X.TXT"), DOS_ERR_FILE_NOT_FOUND);
    EXPECT_EQ(dos_rename("B:\\RO.TXT", "B:\\BAD*.TXT"), DOS_ERR_PATH_NOT_FOUND);
    EXPECT_EQ(dos_delete("B:\\RO.TXT"), DOS_ERR_ACCESS_DENIED) << "read-only";
    EXPECT_EQ(dos_delete("B:\\DIR"), DOS_ERR_ACCESS_DENIED) << "a directory";
    EXPECT_EQ(dos_remove_directory("B:\\DIR"), DOS_ERR_ACCESS_DENIED) << "not empty";
    EXPECT_EQ(dos_remove_directory("B:\\RO.TXT"), DOS_ERR_PATH_NOT_FOUND);
    EXPECT_EQ(dos_make_directory("B:\\DIR"), DOS_ERR_ACCESS_DENIED);
    EXPECT_EQ(dos_make_directory("B:\\RO.TXT\\SUB"), DOS_ERR_PATH_NOT_FOUND) << "a path through a file";
    uint16_t handle = 0;
    EXPECT_EQ(dos_open("B:\\RO.TXT", DOS_OPEN_WRITE, handle), DOS_ERR_ACCESS_DENIED);
    EXPECT_EQ(dos_create("B:\\RO.TXT", 0, handle), DOS_ERR_ACCESS_DENIED);
    EXPECT_EQ(dos_create_new("B:\\RO.TXT", 0, handle), DOS_ERR_FILE_EXISTS);
    EXPECT_EQ(dos_open("B:\\DIR", DOS_OPEN_READ, handle), DOS_ERR_ACCESS_DENIED);
    ASSERT_EQ(dos_change_directory("B:\\DIR\\IN"), DOS_OK);
    EXPECT_EQ(dos_delete("B:\\DIR\\IN\\F.TXT"), DOS_OK);
    EXPECT_EQ(dos_remove_directory("B:\\DIR\\IN"), DOS_ERR_CURRENT_DIRECTORY);
    ASSERT_EQ(dos_change_directory("B:\\"), DOS_OK);
    EXPECT_EQ(dos_remove_directory("B:\\DIR\\IN"), DOS_OK);
    EXPECT_EQ(dos_remove_directory("B:\\DIR"), DOS_OK);
    EXPECT_EQ(listed_paths(image), std::vector<std::string>{"::/RO.TXT"});
    EXPECT_EQ(critical_code, 0xFF);
    expect_clean();
}

TEST_P(ImageFiles, AttributesAndTimesAreKeptInTheEntries) {
    drive.write_file("x.txt", "x");
    make_image({"mmd ::/DIR", "mcopy " + drive.host("x.txt") + " ::/F.TXT"});
    ASSERT_EQ(dos_set_attributes("B:\\F.TXT", 0x07), DOS_OK);
    ASSERT_EQ(dos_set_attributes("B:\\DIR", 0x02), DOS_OK);
    EXPECT_EQ(dos_set_attributes("B:\\F.TXT", 0x10), DOS_ERR_ACCESS_DENIED) << "a file is no directory";
    EXPECT_EQ(dos_set_attributes("B:\\F.TXT", 0x08), DOS_ERR_ACCESS_DENIED);
    uint16_t attributes = 0;
    ASSERT_EQ(dos_get_attributes("B:\\DIR", attributes), DOS_OK);
    EXPECT_EQ(attributes, 0x12) << "a directory stays one";
    EXPECT_NE(mtools(image, "mattrib ::/F.TXT").find("SHR"), std::string::npos) << mtools(image, "mattrib ::/F.TXT");

    constexpr uint16_t DATE = (26 << 9) | (3 << 5) | 14, TIME = (15 << 11) | (9 << 5) | 13;   // 2006-03-14 15:09:26
    uint16_t handle = 0;
    ASSERT_EQ(dos_open("B:\\F.TXT", DOS_OPEN_READ, handle), DOS_OK);
    ASSERT_EQ(dos_set_file_time(handle, DATE, TIME), DOS_OK);
    ASSERT_EQ(dos_close(handle), DOS_OK);
    ASSERT_EQ(dos_set_path_time("B:\\DIR", DATE, TIME), DOS_OK);
    FindData area;
    dos_set_transfer_area(&area);
    ASSERT_EQ(dos_find_first("B:\\F.TXT", 0x07), DOS_OK);
    EXPECT_EQ(area.date, DATE);
    EXPECT_EQ(area.time, TIME);
    EXPECT_NE(mtools(image, "mdir -a ::/").find("2006-03-14  15:09"), std::string::npos) << mtools(image, "mdir -a ::/");
    ASSERT_EQ(dos_open("B:\\F.TXT", DOS_OPEN_READ, handle), DOS_OK);
    uint16_t date = 0, time = 0;
    ASSERT_EQ(dos_get_file_time(handle, date, time), DOS_OK);
    dos_close(handle);
    EXPECT_EQ(date, DATE);
    EXPECT_EQ(time, TIME);
    expect_clean();
}

TEST_P(ImageFiles, AFullDiskStoresWhatFitsAndNothingElseChanges) {
    make_image();
    DiskFreeSpace space{};
    ASSERT_EQ(dos_get_disk_free_space(2, space), DOS_OK);
    const uint32_t cluster = uint32_t(space.bytes_per_sector) * space.sectors_per_cluster;
    const uint32_t room = space.free_clusters * cluster;
    uint16_t handle = 0;
    ASSERT_EQ(dos_create("B:\\FULL.BIN", 0, handle), DOS_OK);
    const std::string block = pattern_bytes(60000, 6);
    uint64_t stored = 0;
    uint16_t done = 0;
    do {
        ASSERT_EQ(dos_write(handle, block.data(), uint16_t(block.size()), done), DOS_OK);
        stored += done;
    } while (done == block.size());
    EXPECT_EQ(stored, room);
    ASSERT_EQ(dos_close(handle), DOS_OK);
    ASSERT_EQ(dos_get_disk_free_space(2, space), DOS_OK);
    EXPECT_EQ(space.free_clusters, 0u);
    EXPECT_EQ(dos_make_directory("B:\\NEW"), DOS_ERR_ACCESS_DENIED);
    EXPECT_EQ(critical_code, 0xFF) << "a full disk is no device error";
    expect_clean();
}

TEST_P(ImageFiles, SubdirectoriesGrowAndTheRootFills) {
    make_image();
    ASSERT_EQ(dos_make_directory("B:\\MANY"), DOS_OK);
    for (int i = 0; i < 300; ++i) {
        const std::string path = "B:\\MANY\\F" + std::to_string(i) + ".TXT";
        ASSERT_EQ(write_whole(path.c_str(), std::to_string(i)), DOS_OK) << i;
    }
    EXPECT_EQ(find_all("B:\\MANY\\*.*", 0).size(), 300u);
    EXPECT_EQ(read_whole("B:\\MANY\\F299.TXT"), "299");
    EXPECT_EQ(mtools(image, "mtype ::/MANY/F150.TXT"), "150");
    DosError refused = DOS_OK;
    for (int i = 0; i < 600 && refused == DOS_OK; ++i) {
        uint16_t handle = 0;
        refused = dos_create(("B:\\R" + std::to_string(i)).c_str(), 0, handle);
        if (refused == DOS_OK)
            dos_close(handle);
    }
    EXPECT_EQ(refused, DOS_ERR_ACCESS_DENIED) << "the root has a fixed number of entries";
    expect_clean();
}

// A file written without a name that cannot get one in a full root never reaches the disk's
// table: while it is still open the disk holds no cluster that nothing leads to.
TEST_P(ImageFiles, AnUnnamedFileThatFindsTheRootFullLeavesNothingOnTheDisk) {
    make_image();
    for (int i = 0;; ++i) {
        uint16_t handle = 0;
        if (dos_create(("B:\\R" + std::to_string(i)).c_str(), 0, handle) != DOS_OK)
            break;
        dos_close(handle);
    }
    DiskFreeSpace before{}, after{};
    ASSERT_EQ(dos_get_disk_free_space(2, before), DOS_OK);
    uint16_t handle = 0, done = 0;
    ASSERT_EQ(dos_create_unnamed("B:\\", 0, handle), DOS_OK);
    const std::string bytes = pattern_bytes(5000, 3);
    ASSERT_EQ(dos_write(handle, bytes.data(), uint16_t(bytes.size()), done), DOS_OK);
    EXPECT_EQ(dos_name_unnamed(handle, "B:\\LATE.TXT"), DOS_ERR_ACCESS_DENIED);
    expect_clean();
    EXPECT_EQ(dos_close(handle), DOS_OK);
    ASSERT_EQ(dos_get_disk_free_space(2, after), DOS_OK);
    EXPECT_EQ(after.free_clusters, before.free_clusters);
    expect_clean();
}

TEST_P(ImageFiles, TheVolumeLabelIsFoundWithItsAttribute) {
    drive.write_file("x.txt", "x");
    make_image({"mlabel ::WORK_DISK", "mcopy " + drive.host("x.txt") + " ::/F.TXT"});
    EXPECT_EQ(names_of(find_all("B:\\*.*", 0x08)), std::vector<std::string>{"WORK_DIS.K"});
    EXPECT_EQ(names_of(find_all("B:\\*.*", 0xFF)), (std::vector<std::string>{"WORK_DIS.K", "F.TXT"}));
    EXPECT_EQ(names_of(find_all("B:\\*.*", 0x37)), std::vector<std::string>{"F.TXT"});
}

TEST_P(ImageFiles, AnUnnamedFileTakesTheNameOfAnOpenSourceAndItsAttributes) {
    drive.write_file("My Notes.txt", "host source");
    drive.write_file("taken.txt", "host");
    drive.make_directory("out");
    make_image({"mmd ::/D", "mcopy " + drive.host("taken.txt") + " ::/D/TAKEN.TXT", "mattrib +h +s ::/D/TAKEN.TXT"});
    // Each source, opened, names a file made without a name in the other drive's directory.
    const struct {
        const char* source;
        const char* directory;
        DosError named;
        const char* lands;   // the copy's DOS path, where it was named
    } cases[] = {
        {"A:\\MYNOTE~1.TXT", "B:\\D\\", DOS_OK, "B:\\D\\MYNOTE~1.TXT"},   // the 8.3 name it shows under
        {"A:\\MYNOTE~1.TXT", "B:\\D", DOS_ERR_FILE_EXISTS, nullptr},       // now there
        {"A:\\TAKEN.TXT", "B:\\D\\", DOS_ERR_FILE_EXISTS, nullptr},
        {"B:\\D\\TAKEN.TXT", "A:\\OUT\\", DOS_OK, "A:\\OUT\\TAKEN.TXT"},
        {"B:\\D\\TAKEN.TXT", "A:\\", DOS_ERR_FILE_EXISTS, nullptr},         // taken.txt is there
        {"A:\\TAKEN.TXT", "B:\\NONE\\", DOS_ERR_PATH_NOT_FOUND, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " into " + c.directory);
        uint16_t source = 0, copy = 0, done = 0, attributes = 0, by_name = 0;
        ASSERT_EQ(dos_open(c.source, DOS_OPEN_READ, source), DOS_OK);
        ASSERT_EQ(dos_get_handle_attributes(source, attributes), DOS_OK);
        ASSERT_EQ(dos_get_attributes(c.source, by_name), DOS_OK);
        EXPECT_EQ(attributes, by_name);
        const char* into = c.directory[0] == 'B' ? "B:\\D\\" : "A:\\OUT\\";
        ASSERT_EQ(dos_create_unnamed(into, 0, copy), DOS_OK);
        ASSERT_EQ(dos_write(copy, "copy", 4, done), DOS_OK);
        EXPECT_EQ(dos_name_unnamed_after(copy, c.directory[0] == 'B' ? "A:\\" : "B:\\", source), DOS_ERR_NOT_SAME_DEVICE);
        EXPECT_EQ(dos_name_unnamed_after(copy, c.directory, source), c.named);
        ASSERT_EQ(dos_close(copy), DOS_OK);
        ASSERT_EQ(dos_close(source), DOS_OK);
        if (c.lands) {
            EXPECT_EQ(read_whole(c.lands), "copy");
        }
    }
    uint16_t attributes = 0;
    ASSERT_EQ(dos_get_attributes("B:\\D\\TAKEN.TXT", attributes), DOS_OK);
    EXPECT_EQ(attributes, DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM | DOS_ATTR_ARCHIVE) << "the source's own, by handle too";
    EXPECT_EQ(names_of(find_all("B:\\D\\*.*", 0x37)), (std::vector<std::string>{".", "..", "TAKEN.TXT", "MYNOTE~1.TXT"}))
        << "what was not named is gone";
    EXPECT_EQ(mtools(image, "mtype ::/D/MYNOTE~1.TXT"), "copy");
    expect_clean();
}

INSTANTIATE_TEST_SUITE_P(Kinds, ImageFiles,
                         ::testing::Values(FatKind::FLOPPY_125, FatKind::FLOPPY_144, FatKind::HARD_DISK_16),
                         [](const ::testing::TestParamInfo<FatKind>& kind) { return std::string(name_of(kind.param)); });

}  // namespace
