// The directory-entry update on image drives, in the sectors themselves: the entry found by
// walking the path through the table and the directory sectors read with the absolute-sector
// services, changed in its sector and written back. On a 1.25 MB floppy (small requests) and
// a FAT16 hard disk (32-bit sector numbers).
#include "disk/dir_entry.h"

#include "platform/dos/files.h"
#include "support/disk_images.h"
#include "support/fat_images.h"
#include "support/temp_drive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint16_t DATE = (21 << 9) | (2 << 5) | 3;    // 2001-02-03
constexpr uint16_t TIME = (6 << 11) | (53 << 5) | 10;   // 06:53:20

using Volume = std::vector<unsigned char>;

// The offset of the first 32-byte entry of the volume whose 11 name bytes are `name11`.
size_t entry_at(const Volume& v, const char* name11) {
    for (size_t at = 0; at + 32 <= v.size(); at += 32)
        if (std::memcmp(&v[at], name11, 11) == 0 && v[at + 0x0B] != 0x0F)
            return at;
    throw std::runtime_error(std::string("no entry ") + name11);
}

std::vector<unsigned char> entry_bytes(const Volume& v, const char* name11) {
    const size_t at = entry_at(v, name11);
    return {v.begin() + long(at), v.begin() + long(at + 32)};
}

uint16_t word_at(const std::vector<unsigned char>& e, size_t at) { return uint16_t(e[at] | e[at + 1] << 8); }

class DirEntryImage : public ::testing::TestWithParam<FatKind> {
protected:
    TempDrive drive;
    FatImage image;

    // On B:: the label WORK_DISK, \SUB, \A\B\OLDDIR with a file, \TOP.TXT, \MANY with 70
    // files (more than one cluster of entries), \A Long Dir.
    void SetUp() override {
        drive.write_file("x.txt", "x");
        std::vector<std::string> commands{"mlabel ::WORK_DISK", "mmd ::/SUB", "mmd ::/A", "mmd ::/A/B", "mmd ::/A/B/OLDDIR",
                                          "mcopy " + drive.host("x.txt") + " ::/A/B/OLDDIR/IN.TXT",
                                          "mcopy " + drive.host("x.txt") + " ::/TOP.TXT", "mmd ::/MANY",
                                          "mcopy " + drive.host("many") + "/* ::/MANY/", "mmd '::/A Long Dir'"};
        drive.make_directory("many");
        for (int i = 0; i < 70; ++i)
            drive.write_file("many/F" + std::to_string(i) + ".TXT", "x");
        image = map_fat_image(GetParam(), drive.root(), commands);
    }

    Volume volume() const { return volume_bytes(image); }
};

TEST_P(DirEntryImage, SelfTimeSetsTheDotAndDotDotEntries) {
    ASSERT_EQ(update_dir_entry(DIRENT_SELF_TIME, "B:", "\\A\\B\\OLDDIR", "", "", DATE, TIME, 0), ERR_NONE);
    const Volume v = volume();
    const size_t own = entry_at(v, "OLDDIR     ");
    const uint16_t cluster = uint16_t(v[own + 0x1A] | v[own + 0x1B] << 8);
    size_t dot = 0;
    for (size_t at = 0; at + 64 <= v.size(); at += 32)
        if (std::memcmp(&v[at], ".          ", 11) == 0 && word_at({v.begin() + long(at), v.begin() + long(at + 32)}, 0x1A) == cluster)
            dot = at;
    ASSERT_NE(dot, 0u);
    for (size_t at : {dot, dot + 32}) {
        const std::vector<unsigned char> e(v.begin() + long(at), v.begin() + long(at + 32));
        EXPECT_EQ(word_at(e, 0x16), TIME);
        EXPECT_EQ(word_at(e, 0x18), DATE);
    }
    EXPECT_NE(word_at(entry_bytes(v, "OLDDIR     "), 0x18), DATE) << "its entry in the parent is not the operation's";
    EXPECT_EQ(update_dir_entry(DIRENT_SELF_TIME, "B:", "\\", "", "", DATE, TIME, 0), ERR_DRIVE_OR_PATH) << "the root has no \".\"";
}

TEST_P(DirEntryImage, AttributeAndTimeOfAnEntry) {
    ASSERT_EQ(update_dir_entry(DIRENT_ATTR_TIME, "B:", "\\", "SUB", "", DATE, TIME, 0x12), ERR_NONE);
    const std::vector<unsigned char> e = entry_bytes(volume(), "SUB        ");
    EXPECT_EQ(e[0x0B], 0x12);
    EXPECT_EQ(word_at(e, 0x16), TIME);
    EXPECT_EQ(word_at(e, 0x18), DATE);
    uint16_t attributes = 0;
    ASSERT_EQ(dos_get_attributes("B:\\SUB", attributes), DOS_OK) << "the file services read the disk afresh";
    EXPECT_EQ(attributes, 0x12);

    // An entry in the second cluster of a directory, found through the table.
    ASSERT_EQ(update_dir_entry(9, "B:", "MANY", "F69.TXT", "", DATE, TIME, 0x21), ERR_NONE);
    const std::vector<unsigned char> f = entry_bytes(volume(), "F69     TXT");
    EXPECT_EQ(f[0x0B], 0x21);
    EXPECT_EQ(word_at(f, 0x18), DATE);
    std::string report;
    EXPECT_TRUE(volume_is_clean(image, report)) << report;
}

TEST_P(DirEntryImage, RenameChangesOnlyTheNameBytes) {
    const std::vector<unsigned char> before = entry_bytes(volume(), "OLDDIR     ");
    ASSERT_EQ(update_dir_entry(DIRENT_RENAME, "B:", "\\A\\B", "OLDDIR", "NEWDIR", DATE, TIME, 0x10), ERR_NONE);
    const std::vector<unsigned char> after = entry_bytes(volume(), "NEWDIR     ");
    EXPECT_TRUE(std::equal(before.begin() + 11, before.end(), after.begin() + 11)) << "cluster, size and time kept";
    EXPECT_EQ(mtools(image, "mtype ::/A/B/NEWDIR/IN.TXT"), "x");

    // A long name goes with the name it was of.
    ASSERT_EQ(update_dir_entry(DIRENT_RENAME, "B:", "\\", "ALONGD~1", "SHORT", DATE, TIME, 0x10), ERR_NONE);
    const std::vector<std::string> listed = listed_paths(image);
    EXPECT_NE(std::find(listed.begin(), listed.end(), "::/SHORT/"), listed.end());
    std::string report;
    EXPECT_TRUE(volume_is_clean(image, report)) << report;
}

TEST_P(DirEntryImage, TheLabelIsTheFirstLabelEntryWhateverTheName) {
    const std::vector<unsigned char> label = entry_bytes(volume(), "WORK_DISK  ");
    ASSERT_EQ(update_dir_entry(DIRENT_LABEL_TIME, "B:", "\\", "ANYTHING", "", DATE, TIME, 0), ERR_NONE);
    std::vector<unsigned char> e = entry_bytes(volume(), "WORK_DISK  ");
    EXPECT_EQ(word_at(e, 0x16), TIME);
    EXPECT_EQ(word_at(e, 0x18), DATE);
    ASSERT_EQ(update_dir_entry(DIRENT_LABEL_RENAME, "B:", "\\", "", "NEWLABEL", 1, 2, 0), ERR_NONE);
    e = entry_bytes(volume(), "NEWLABEL   ");
    EXPECT_EQ(word_at(e, 0x16), TIME) << "its time stays";
    EXPECT_EQ(e[0x0B], label[0x0B]);
    EXPECT_NE(mtools(image, "mlabel -s ::").find("NEWLABEL"), std::string::npos) << mtools(image, "mlabel -s ::");
    const Volume v = volume();
    EXPECT_EQ(std::string(v.begin() + 0x2B, v.begin() + 0x36), "NEWLABEL   ") << "the boot sector's label follows";
    std::string report;
    EXPECT_TRUE(volume_is_clean(image, report)) << report;
}

TEST_P(DirEntryImage, RefusalsWriteNothing) {
    const Volume before = volume();
    const struct {
        const char* what;
        int operation;
        const char* dir;
        const char* name;
        const char* new_name;
    } cases[] = {
        {"a component that is a file", DIRENT_ATTR_TIME, "\\TOP.TXT", "X", "NEW"},
        {"a component that is a file, rename", DIRENT_RENAME, "\\TOP.TXT\\X", "Y", "NEW"},
        {"a missing component", DIRENT_ATTR_TIME, "\\NONE", "F.TXT", "NEW"},
        {"a missing target", DIRENT_ATTR_TIME, "\\A\\B", "NONE.TXT", "NEW"},
        {"no label in a directory", DIRENT_LABEL_TIME, "\\SUB", "", "NEW"},
        {"a directory renamed to a file's name beside it", DIRENT_RENAME, "\\", "SUB", "TOP.TXT"},
        {"a directory renamed to a directory's name beside it", DIRENT_RENAME, "\\", "SUB", "MANY"},
        {"the name of another in lower case", DIRENT_RENAME, "\\", "MANY", "sub"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(update_dir_entry(c.operation, "B:", c.dir, c.name, c.new_name, DATE, TIME, 0x20), ERR_DRIVE_OR_PATH);
        EXPECT_EQ(volume(), before);
    }
    set_dos_memory_limit(0x1000);
    EXPECT_EQ(update_dir_entry(DIRENT_ATTR_TIME, "B:", "\\", "TOP.TXT", "", DATE, TIME, 0x20), ERR_NO_MEMORY);
    EXPECT_EQ(volume(), before);
}

// A table whose media byte is no FAT disk's, or a directory chain that runs round: refused, no
// walk without end.
TEST_P(DirEntryImage, ADamagedDiskIsRefused) {
    Volume v = volume();
    const uint16_t bytes_per_sector = uint16_t(v[0x0B] | v[0x0C] << 8);
    const uint16_t reserved = uint16_t(v[0x0E] | v[0x0F] << 8);
    const size_t table = size_t(reserved) * bytes_per_sector;
    const std::vector<unsigned char> many = entry_bytes(v, "MANY       ");
    const uint16_t cluster = word_at(many, 0x1A);
    const bool fat16 = GetParam() == FatKind::HARD_DISK_16;
    // MANY's first cluster leads to itself, in the first table (the one read).
    if (fat16) {
        v[table + 2 * cluster] = uint8_t(cluster);
        v[table + 2 * cluster + 1] = uint8_t(cluster >> 8);
    } else {
        unsigned char* p = &v[table + cluster + cluster / 2];
        if (cluster & 1) {
            p[0] = uint8_t((p[0] & 0x0F) | (cluster << 4));
            p[1] = uint8_t(cluster >> 4);
        } else {
            p[0] = uint8_t(cluster);
            p[1] = uint8_t((p[1] & 0xF0) | (cluster >> 8));
        }
    }
    write_volume_bytes(image, v);
    EXPECT_EQ(update_dir_entry(DIRENT_ATTR_TIME, "B:", "\\MANY", "F69.TXT", "", DATE, TIME, 0x20), ERR_DRIVE_OR_PATH);
    v[table] = 0x00;
    write_volume_bytes(image, v);
    EXPECT_EQ(update_dir_entry(DIRENT_ATTR_TIME, "B:", "\\", "TOP.TXT", "", DATE, TIME, 0x20), ERR_DRIVE_OR_PATH);
    EXPECT_EQ(volume(), v);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DirEntryImage, ::testing::Values(FatKind::FLOPPY_125, FatKind::HARD_DISK_16),
                         [](const ::testing::TestParamInfo<FatKind>& kind) { return std::string(name_of(kind.param)); });

TEST(DirEntryImageProtected, AWriteProtectedDiskIsAWriteFault) {
    TempDrive drive;
    drive.write_file("x.txt", "x");
    const FatImage raw = make_fat_image(FatKind::FLOPPY_125, drive.host("raw.hdm"), {"mcopy " + drive.host("x.txt") + " ::/TOP.TXT"});
    write_bytes(drive.host("disk.d88"), wrap_d88(volume_bytes(raw), geometry_of(FloppyKind::MB_125), true));
    map_drives_for_test({"A=" + drive.root(), "B=" + drive.host("disk.d88")});
    EXPECT_EQ(update_dir_entry(DIRENT_ATTR_TIME, "B:", "\\", "TOP.TXT", "", DATE, TIME, 0x21), ERR_WRITE_FAULT);
}

}  // namespace
