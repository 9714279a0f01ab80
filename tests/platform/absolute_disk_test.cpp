// The sector services of image drives: the drive parameter block, absolute reads and writes in
// their two forms, and what the file services see after a write behind them.
#include "platform/dos/absolute_disk.h"
#include "platform/dos/files.h"
#include "platform/pc98/memory.h"
#include "support/disk_images.h"
#include "support/fat_images.h"
#include "support/temp_drive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct Expected {
    FatKind kind;
    uint16_t bytes_per_sector;
    uint8_t highest_in_cluster;
    uint16_t first_root_sector;
    bool large_sectors;
};

class AbsoluteDisk : public ::testing::TestWithParam<Expected> {
protected:
    TempDrive drive;
    FatImage image;

    void SetUp() override {
        drive.write_file("x.txt", "x");
        image = map_fat_image(GetParam().kind, drive.root(), {"mcopy " + drive.host("x.txt") + " ::/FIRST.TXT"});
    }
};

TEST_P(AbsoluteDisk, TheParameterBlockDescribesTheVolume) {
    const Expected& e = GetParam();
    uint16_t segment = 0, offset = 0;
    ASSERT_TRUE(dos_get_drive_parameter_block(2, segment, offset));
    EXPECT_EQ(mem_read_byte(segment, offset), 1) << "drive B:";
    EXPECT_EQ(mem_read_word(segment, uint16_t(offset + 0x02)), e.bytes_per_sector);
    EXPECT_EQ(mem_read_byte(segment, uint16_t(offset + 0x04)), e.highest_in_cluster);
    EXPECT_EQ(mem_read_word(segment, uint16_t(offset + 0x11)), e.first_root_sector);
    const uint16_t header_offset = mem_read_word(segment, uint16_t(offset + 0x13));
    const uint16_t header_segment = mem_read_word(segment, uint16_t(offset + 0x15));
    EXPECT_EQ((mem_read_word(header_segment, uint16_t(header_offset + 4)) & DRIVER_TAKES_LARGE_SECTORS) != 0, e.large_sectors);
    EXPECT_FALSE(dos_get_drive_parameter_block(1, segment, offset)) << "a host directory has no sectors";
    EXPECT_FALSE(dos_get_drive_parameter_block(26, segment, offset));
}

TEST_P(AbsoluteDisk, ReadsAndWritesAreTheImagesSectors) {
    const Expected& e = GetParam();
    std::vector<uint8_t> sector(e.bytes_per_sector);
    const AbsoluteDiskError small = dos_absolute_read(1, 1, 0, sector.data());
    EXPECT_EQ(small, e.large_sectors ? 0x0207 : ABSOLUTE_DISK_OK) << "the small form only on a small disk";
    ASSERT_EQ(dos_absolute_read(1, AbsoluteDiskRequest{0, 1, sector.data()}), ABSOLUTE_DISK_OK);
    const std::vector<unsigned char> v = volume_bytes(image);
    EXPECT_TRUE(std::equal(sector.begin(), sector.end(), v.begin()));

    // The root's first sector written behind the file services: they read it afresh.
    ASSERT_EQ(dos_absolute_read(1, AbsoluteDiskRequest{e.first_root_sector, 1, sector.data()}), ABSOLUTE_DISK_OK);
    FindData area;
    dos_set_transfer_area(&area);
    ASSERT_EQ(dos_find_first("B:\\*.*", 0), DOS_OK);
    EXPECT_STREQ(area.name, "FIRST.TXT");
    for (size_t at = 0; at < sector.size(); at += 32)
        if (std::memcmp(&sector[at], "FIRST   TXT", 11) == 0)
            std::memcpy(&sector[at], "OTHER   TXT", 11);
    ASSERT_EQ(dos_absolute_write(1, AbsoluteDiskRequest{e.first_root_sector, 1, sector.data()}), ABSOLUTE_DISK_OK);
    ASSERT_EQ(dos_find_first("B:\\*.*", 0), DOS_OK);
    EXPECT_STREQ(area.name, "OTHER.TXT");

    EXPECT_EQ(dos_absolute_read(1, AbsoluteDiskRequest{0x01000000, 1, sector.data()}), 0x0408) << "sector not found";
    EXPECT_EQ(dos_absolute_read(0, AbsoluteDiskRequest{0, 1, sector.data()}), 0x8002) << "no disk";
}

INSTANTIATE_TEST_SUITE_P(Kinds, AbsoluteDisk,
                         ::testing::Values(Expected{FatKind::FLOPPY_125, 1024, 0, 5, false},
                                           Expected{FatKind::FLOPPY_144, 512, 0, 19, false},
                                           Expected{FatKind::HARD_DISK_16, 512, 3, 148, true}),
                         [](const ::testing::TestParamInfo<Expected>& e) { return std::string(name_of(e.param.kind)); });

}  // namespace
