// Image files in the drive map: what backs each letter, the DA/UA each gets, and the files
// refused when the map is built.
#include "console/drive_table.h"
#include "platform/dos/files.h"
#include "platform/drives/drive_map.h"
#include "platform/little_endian.h"
#include "platform/pc98/memory.h"
#include "support/disk_images.h"
#include "support/temp_drive.h"

#include <gtest/gtest.h>

namespace {

TEST(DriveMapImages, EachLetterIsBackedAndNumberedByItsKind) {
    TempDrive drive;
    write_bytes(drive.host("game.hdm"), make_fat_floppy(FloppyKind::MB_125));
    write_bytes(drive.host("work.d88"), wrap_d88(make_fat_floppy(FloppyKind::KB_720), geometry_of(FloppyKind::KB_720)));
    write_bytes(drive.host("hd.hdi"), make_hdi({40, 8, 17, 512, 2}, make_fat_partition(4096)));
    map_drives_for_test({"A=" + drive.root(), "B=" + drive.host("game.hdm"), "C=" + drive.host("hd.hdi"),
                         "D=new:" + drive.host("blank.hdm"), "E=" + drive.host("work.d88")});
    const struct {
        int drive;
        DriveBacking backing;
        uint8_t unit;
        bool has_image;
    } expected[] = {
        {0, DriveBacking::HOST_DIRECTORY, 0xA0, false}, {1, DriveBacking::FLOPPY_IMAGE, 0x90, true},
        {2, DriveBacking::HARD_DISK_IMAGE, 0x80, true}, {3, DriveBacking::FLOPPY_IMAGE, 0x91, false},
        {4, DriveBacking::FLOPPY_IMAGE, 0x92, true},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.drive);
        const DriveMapping* m = drive_mapping(e.drive);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->backing, e.backing);
        EXPECT_EQ(m->unit_address, e.unit);
        EXPECT_EQ(m->image != nullptr, e.has_image);
        EXPECT_EQ(mem_read_byte(0x0060, uint16_t(0x006C + e.drive)), e.unit);
    }
    EXPECT_EQ(drive_mapping(3)->root, drive.root() + "/blank.hdm");
    EXPECT_EQ(image_drive(0x91), drive_mapping(3));
    EXPECT_EQ(image_drive(0x80), drive_mapping(2));
    EXPECT_EQ(image_drive(0xA0), nullptr) << "a host directory is no disk";
    EXPECT_FALSE(drive.exists("blank.hdm")) << "naming a new image makes no file";

    // The drive table classifies them; the floppies are sensed as three-mode drives.
    DriveTable table;
    ASSERT_EQ(build_drive_table(table), 5);
    EXPECT_EQ(table[1].device_type, DEVICE_2HD_UNSENSED);
    EXPECT_EQ(table[2].device_type, DEVICE_SASI_HDD);
    EXPECT_EQ(refine_floppy_type(table[1].unit_address), DEVICE_2HD_144);
    EXPECT_EQ(refine_floppy_type(table[3].unit_address), DEVICE_2HD_144);
}

// An image drive answers from the file system on its image; a drive with no disk answers
// "Drive not Ready" through the critical-error handler. The error of one probe never reaches
// the next.
TEST(DriveMapImages, ImageDrivesAnswerFromTheirDiskAndEmptyOnesAreNotReady) {
    TempDrive drive;
    write_bytes(drive.host("game.hdm"), make_fat_floppy(FloppyKind::MB_125));
    map_drives_for_test({"A=" + drive.root(), "B=" + drive.host("game.hdm"), "C=new:" + drive.host("none.hdm")});
    install_error_guard();
    DiskFreeSpace space{};
    ASSERT_EQ(dos_get_disk_free_space(2, space), DOS_OK);
    EXPECT_EQ(space.bytes_per_sector, 1024);
    EXPECT_EQ(space.sectors_per_cluster, 1);
    EXPECT_EQ(space.total_clusters, 1221u);
    EXPECT_EQ(space.free_clusters, 1221u);
    EXPECT_NE(dos_get_disk_free_space(3, space), DOS_OK);
    EXPECT_EQ(take_guard_error(), 2) << "Drive not Ready";
    remove_error_guard();
    EXPECT_EQ(probe_drive('C'), 21);
    EXPECT_EQ(probe_drive('B'), 0xFF);
    EXPECT_EQ(probe_drive('A'), 0xFF);
    uint16_t removable = 9;
    ASSERT_EQ(dos_ioctl_is_removable(2, removable), DOS_OK);
    EXPECT_EQ(removable, 0);
}

TEST(DriveMapImages, UnusableEntriesAreRefusedWithTheReason) {
    TempDrive drive;
    std::vector<uint8_t> odd(1000, 0);
    write_bytes(drive.host("odd.hdm"), odd);
    write_bytes(drive.host("hd.hdi"), make_hdi({20, 4, 17, 512, 2}, make_fat_partition(1024)));
    std::vector<uint8_t> odd_sectors = make_hdi({20, 4, 17, 512, 2}, make_fat_partition(1024));
    store_le16(&odd_sectors[4096 + 4 * 17 * 512 + 0x0B], 768);   // the boot sector's bytes per sector
    write_bytes(drive.host("odd.hdi"), odd_sectors);
    std::vector<std::string> five_floppies;
    for (char letter = 'A'; letter <= 'E'; ++letter)
        five_floppies.push_back(std::string(1, letter) + "=new:" + drive.host(std::string(1, letter) + ".hdm"));
    const struct {
        std::vector<std::string> options;
        const char* message;
    } cases[] = {
        {{"A=" + drive.host("odd.hdm")},
         "odd.hdm is not a disk image QUEN can use: its size (1000 bytes) fits no floppy format"},
        {{"C=" + drive.host("odd.hdi")},
         "odd.hdi is not a disk image QUEN can use: its partition's sectors of 768 bytes do not map onto its disk's "
         "sectors of 512 bytes"},
        {{"B=" + drive.host("missing.hdm")}, "does not exist (new:"},
        {{"B=new:" + drive.host("no/such/dir.hdm")}, "names no file in an existing directory"},
        {{"B=new:" + drive.host("hd.hdi")}, "is a hard-disk image, not a floppy"},
        {{"B=new:" + drive.root()}, "is neither a directory nor a disk image"},
        {five_floppies, "drive E: there are only four floppy drives"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::string error;
        EXPECT_FALSE(build_drive_map(c.options, nullptr, nullptr, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

}  // namespace
