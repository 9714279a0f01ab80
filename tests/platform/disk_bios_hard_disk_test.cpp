// The disk BIOS over hard-disk images: reads and writes by cylinder, head and sector across
// tracks and cylinders, SENSE with the geometry of the image's header, addresses outside the
// disk, and a read-only image file.
#include "platform/pc98/disk_bios.h"

#include "support/disk_images.h"
#include "support/temp_drive.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

struct HardDisk {
    const char* name;
    DiskGeometry geometry;
    uint16_t volume_sector_size;   // of the FAT volume on its partition
    size_t header_bytes;
};

const HardDisk DISKS[] = {
    {"hd.hdi", {20, 4, 17, 512, 2}, 512, 4096},
    {"hd.nhd", {30, 4, 33, 256, 1}, 1024, 512},
};

DiskBiosResult hard_disk_request(uint8_t ah, uint8_t al, uint16_t cylinder, uint8_t head, uint8_t sector,
                                 uint16_t bytes, void* buffer) {
    DiskBiosRequest r;
    r.ah = ah;
    r.al = al;
    r.ch = uint8_t(cylinder >> 8);
    r.cl = uint8_t(cylinder);
    r.dh = head;
    r.dl = sector;
    r.bx = bytes;
    r.buffer = buffer;
    return disk_bios(r);
}

class DiskBiosHardDisk : public testing::Test {
protected:
    // Writes `disk` as a partitioned image whose bytes beyond the IPL, the partition table
    // and the boot sector are a pattern, and maps it as C: (DA/UA 80h) beside a directory.
    std::vector<uint8_t> map_disk(const HardDisk& disk) {
        const DiskGeometry& g = disk.geometry;
        std::vector<uint8_t> file = disk.header_bytes == 4096
            ? make_hdi(g, make_fat_partition(256, disk.volume_sector_size))
            : make_nhd(g, make_fat_partition(256, disk.volume_sector_size));
        const size_t cylinder_bytes = size_t(g.heads) * g.sectors_per_track * g.bytes_per_sector;
        for (size_t i = disk.header_bytes + 1024; i < file.size(); ++i)
            if (i < disk.header_bytes + cylinder_bytes || i >= disk.header_bytes + cylinder_bytes + 1024)
                file[i] = uint8_t(i * 7 + i / 251);
        write_bytes(drive.host(disk.name), file);
        map_drives_for_test({"A=" + drive.root(), "C=" + drive.host(disk.name)});
        return file;
    }
    // The file offset of (cylinder, head, sector) of `disk`.
    static size_t offset_of(const HardDisk& disk, uint16_t cylinder, uint8_t head, uint8_t sector) {
        const DiskGeometry& g = disk.geometry;
        return disk.header_bytes + ((size_t(cylinder) * g.heads + head) * g.sectors_per_track + sector) * g.bytes_per_sector;
    }

    TempDrive drive;
};

// A request goes on from the last sector of a track to the next head, and from the last head
// to the next cylinder; a write of part of a sector keeps the rest of it.
TEST_F(DiskBiosHardDisk, SectorsAreReadAndWrittenAcrossTracksAndCylinders) {
    for (const HardDisk& disk : DISKS) {
        SCOPED_TRACE(disk.name);
        const DiskGeometry& g = disk.geometry;
        const std::vector<uint8_t> before = map_disk(disk);
        EXPECT_FALSE(hard_disk_request(0x03, 0x80, 0, 0, 0, 0, nullptr).failed) << "initialize";
        EXPECT_FALSE(hard_disk_request(0x07, 0x80, 0, 0, 0, 0, nullptr).failed) << "recalibrate";

        const uint8_t last_sector = uint8_t(g.sectors_per_track - 1);
        std::vector<uint8_t> read(size_t(4) * g.bytes_per_sector);
        const DiskBiosResult r =
            hard_disk_request(0x06, 0x80, 12, uint8_t(g.heads - 1), uint8_t(last_sector - 1), uint16_t(read.size()), read.data());
        ASSERT_FALSE(r.failed) << std::hex << int(r.ah);
        const size_t from = offset_of(disk, 12, uint8_t(g.heads - 1), uint8_t(last_sector - 1));
        EXPECT_TRUE(std::equal(read.begin(), read.end(), before.begin() + long(from)));
        EXPECT_EQ(from + read.size(), offset_of(disk, 13, 0, 2)) << "on into cylinder 13";

        const size_t written_bytes = size_t(3) * g.bytes_per_sector + g.bytes_per_sector / 2;
        const std::vector<uint8_t> written(written_bytes, 0x5A);
        std::vector<uint8_t> source = written;
        ASSERT_FALSE(hard_disk_request(0x05, 0x80, 15, 1, last_sector, uint16_t(written_bytes), source.data()).failed);
        const std::vector<uint8_t> after = read_bytes(drive.host(disk.name));
        const size_t at = offset_of(disk, 15, 1, last_sector);
        std::vector<uint8_t> expected = before;
        std::copy(written.begin(), written.end(), expected.begin() + long(at));
        EXPECT_TRUE(after == expected) << "only the bytes written change, the rest of the last sector stays";
        EXPECT_EQ(at + g.bytes_per_sector, offset_of(disk, 15, 2, 0)) << "the write went on at the next head";
    }
}

TEST_F(DiskBiosHardDisk, SenseAnswersTheGeometryOfTheHeader) {
    for (const HardDisk& disk : DISKS) {
        SCOPED_TRACE(disk.name);
        map_disk(disk);
        const DiskBiosResult plain = hard_disk_request(0x04, 0x80, 0, 0, 0, 0, nullptr);
        EXPECT_FALSE(plain.failed);
        EXPECT_EQ(plain.ah, 0x00);
        const DiskBiosResult r = hard_disk_request(0x84, 0x80, 0, 0, 0, 0, nullptr);
        ASSERT_FALSE(r.failed);
        EXPECT_EQ(r.bx, disk.geometry.bytes_per_sector);
        EXPECT_EQ(r.cx, disk.geometry.cylinders);
        EXPECT_EQ(r.dh, disk.geometry.heads);
        EXPECT_EQ(r.dl, disk.geometry.sectors_per_track);
        EXPECT_EQ(hard_disk_request(0x84, 0x81, 0, 0, 0, 0, nullptr).ah, 0x60) << "no second hard disk";
    }
}

// An address outside the disk, or a request that runs past its last sector, fails with "no
// sector" and moves nothing.
TEST_F(DiskBiosHardDisk, AddressesOutsideTheDiskFail) {
    const HardDisk& disk = DISKS[0];
    const DiskGeometry& g = disk.geometry;
    const std::vector<uint8_t> before = map_disk(disk);
    const uint16_t last_cylinder = uint16_t(g.cylinders - 1);
    const uint8_t last_head = uint8_t(g.heads - 1), last_sector = uint8_t(g.sectors_per_track - 1);
    const struct {
        const char* what;
        uint16_t cylinder;
        uint8_t head, sector;
        uint16_t sectors;
    } cases[] = {
        {"a cylinder beyond the disk", g.cylinders, 0, 0, 1},
        {"a head beyond the disk", 0, g.heads, 0, 1},
        {"a sector beyond the track", 0, 0, g.sectors_per_track, 1},
        {"past the last sector", last_cylinder, last_head, last_sector, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const uint8_t command : {uint8_t(0x06), uint8_t(0x05)}) {
            std::vector<uint8_t> buffer(size_t(c.sectors) * g.bytes_per_sector, 0x77);
            const DiskBiosResult r =
                hard_disk_request(command, 0x80, c.cylinder, c.head, c.sector, uint16_t(buffer.size()), buffer.data());
            EXPECT_TRUE(r.failed);
            EXPECT_EQ(r.ah, 0xC0);
            EXPECT_EQ(buffer, std::vector<uint8_t>(buffer.size(), 0x77));
        }
    }
    EXPECT_TRUE(read_bytes(drive.host(disk.name)) == before);
    std::vector<uint8_t> sector(g.bytes_per_sector);
    EXPECT_FALSE(hard_disk_request(0x06, 0x80, last_cylinder, last_head, last_sector, g.bytes_per_sector, sector.data()).failed)
        << "the last sector itself";
}

TEST_F(DiskBiosHardDisk, AReadOnlyImageIsWriteProtected) {
    const HardDisk& disk = DISKS[0];
    const std::vector<uint8_t> before = map_disk(disk);
    const UnwritableFile unwritable(drive.host(disk.name));
    ASSERT_TRUE(unwritable.held()) << "the image file could not be made read-only";
    map_drives_for_test({"A=" + drive.root(), "C=" + drive.host(disk.name)});
    std::vector<uint8_t> sector(disk.geometry.bytes_per_sector, 0x11);
    const DiskBiosResult r = hard_disk_request(0x05, 0x80, 3, 0, 0, uint16_t(sector.size()), sector.data());
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.ah, 0x70);
    EXPECT_FALSE(hard_disk_request(0x06, 0x80, 3, 0, 0, uint16_t(sector.size()), sector.data()).failed);
    EXPECT_TRUE(std::equal(sector.begin(), sector.end(), before.begin() + long(offset_of(disk, 3, 0, 0))));
    EXPECT_TRUE(read_bytes(drive.host(disk.name)) == before);
}

}  // namespace
