// The disk BIOS over floppy images: reads and writes of whole cylinders, formatting, the
// recording modes, SENSE, and a blank disk that formatting turns into an image file.
#include "platform/dos/files.h"
#include "platform/pc98/disk_bios.h"

#include "support/disk_images.h"
#include "support/temp_drive.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace {

DiskBiosResult request(uint8_t ah, uint8_t al, uint8_t n, uint8_t cylinder, uint8_t head, uint8_t record,
                       uint16_t bytes, void* buffer) {
    DiskBiosRequest r;
    r.ah = ah;
    r.al = al;
    r.ch = n;
    r.cl = cylinder;
    r.dh = head;
    r.dl = record;
    r.bx = bytes;
    r.buffer = buffer;
    return disk_bios(r);
}

std::vector<uint8_t> id_list(int cylinder, int head, int sectors, int n) {
    std::vector<uint8_t> ids;
    for (int r = 1; r <= sectors; ++r)
        ids.insert(ids.end(), {uint8_t(cylinder), uint8_t(head), uint8_t(r), uint8_t(n)});
    return ids;
}

class DiskBios : public testing::Test {
protected:
    TempDrive drive;
};

// One request moves a whole cylinder, both heads, with the multi-track bit; without it the
// read stops at the end of the track.
TEST_F(DiskBios, CylindersAreReadAndWrittenAcrossBothHeads) {
    std::vector<uint8_t> raw = make_fat_floppy(FloppyKind::MB_125);
    for (size_t i = 16384 * 5; i < 16384 * 6; ++i)
        raw[i] = uint8_t(i % 251);
    write_bytes(drive.host("a.hdm"), raw);
    map_drives_for_test({"A=" + drive.host("a.hdm"), "B=" + drive.root()});
    std::vector<uint8_t> cylinder(16384);
    DiskBiosResult r = request(0xD6, 0x90, 3, 5, 0, 1, 16384, cylinder.data());
    ASSERT_FALSE(r.failed) << std::hex << int(r.ah);
    EXPECT_TRUE(std::equal(cylinder.begin(), cylinder.end(), raw.begin() + 16384 * 5));
    EXPECT_TRUE(request(0x56, 0x90, 3, 5, 0, 1, 16384, cylinder.data()).failed) << "one head only without MT";

    std::vector<uint8_t> written(16384, 0x3C);
    ASSERT_FALSE(request(0xD5, 0x90, 3, 9, 0, 1, 16384, written.data()).failed);
    const std::vector<uint8_t> file = read_bytes(drive.host("a.hdm"));
    EXPECT_TRUE(std::equal(written.begin(), written.end(), file.begin() + 16384 * 9));
    EXPECT_EQ(file[16384 * 9 - 1], raw[16384 * 9 - 1]);
    EXPECT_EQ(file[16384 * 10], raw[16384 * 10]);
}

// A disk is read only in the mode of its density; a trial read of another format fails.
TEST_F(DiskBios, TrialReadsFindTheFormatOfTheDisk) {
    write_bytes(drive.host("hd.hdm"), make_fat_floppy(FloppyKind::MB_125));
    write_bytes(drive.host("hc.img"), make_fat_floppy(FloppyKind::MB_120));
    write_bytes(drive.host("h4.img"), make_fat_floppy(FloppyKind::MB_144));
    write_bytes(drive.host("dd.img"), make_fat_floppy(FloppyKind::KB_720));
    map_drives_for_test({"A=" + drive.host("hd.hdm"), "B=" + drive.host("hc.img"), "C=" + drive.host("h4.img"),
                         "D=" + drive.host("dd.img")});
    struct Trial {
        uint8_t unit, n, sectors;
        uint16_t sector_bytes;
    };
    const Trial formats[] = {{0x90, 3, 8, 1024}, {0x90, 2, 15, 512}, {0x30, 2, 18, 512}, {0x10, 2, 9, 512}};
    std::vector<uint8_t> track(9216);
    for (int disk = 0; disk < 4; ++disk)
        for (int f = 0; f < 4; ++f) {
            const Trial& t = formats[f];
            const DiskBiosResult r = request(0x56, uint8_t(t.unit + disk), t.n, 0, 0, 1,
                                             uint16_t(t.sectors * t.sector_bytes), track.data());
            EXPECT_EQ(r.failed, disk != f) << "disk " << disk << ", format " << f;
        }
}

TEST_F(DiskBios, FormatFillsTheTrack) {
    write_bytes(drive.host("a.hdm"), make_fat_floppy(FloppyKind::MB_125));
    map_drives_for_test({"A=" + drive.host("a.hdm")});
    std::vector<uint8_t> ids = id_list(0, 1, 8, 3);
    DiskBiosRequest r;
    r.ah = 0x5D;
    r.al = 0x90;
    r.ch = 3;
    r.cl = 0;
    r.dh = 1;
    r.dl = 0xE5;
    r.bx = uint16_t(ids.size());
    r.buffer = ids.data();
    ASSERT_FALSE(disk_bios(r).failed);
    const std::vector<uint8_t> file = read_bytes(drive.host("a.hdm"));
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 8192, file.begin() + 16384), std::vector<uint8_t>(8192, 0xE5));
    EXPECT_EQ(file[510], 0x55);
    // A 1.44 MB layout through the 1 MB address does not suit the mode.
    ids = id_list(0, 0, 18, 2);
    r.dh = 0;
    r.ch = 2;
    r.bx = uint16_t(ids.size());
    r.buffer = ids.data();
    EXPECT_EQ(disk_bios(r).ah, 0x40);
}

TEST_F(DiskBios, SenseTellsTheDriveAndTheWriteProtection) {
    write_bytes(drive.host("p.d88"), wrap_d88(make_fat_floppy(FloppyKind::MB_125), geometry_of(FloppyKind::MB_125), true));
    write_bytes(drive.host("a.hdm"), make_fat_floppy(FloppyKind::MB_125));
    map_drives_for_test({"A=" + drive.host("a.hdm"), "B=" + drive.host("p.d88")});
    bool failed = true;
    EXPECT_EQ(disk_bios_sense(0x04, 0x90, failed), 0x00);
    EXPECT_FALSE(failed);
    EXPECT_EQ(disk_bios_sense(0x04, 0x91, failed), 0x10);
    EXPECT_EQ(disk_bios_sense(0x84, 0x90, failed) & 0x09, 0x09);
    EXPECT_EQ(disk_bios_sense(0xC4, 0x90, failed) & 0x0C, 0x0C);
    EXPECT_FALSE(failed);
    EXPECT_EQ(disk_bios_sense(0xC4, 0x30, failed) & 0x0C, 0x0C) << "the mode switch succeeds";
    EXPECT_FALSE(failed);
    EXPECT_EQ(disk_bios_sense(0x04, 0x92, failed), 0x60);
    EXPECT_TRUE(failed) << "no third drive";
    EXPECT_EQ(disk_bios_sense(0x04, 0xA0, failed), 0x60);
    EXPECT_TRUE(failed);

    std::vector<uint8_t> cylinder(16384, 1);
    const DiskBiosResult r = request(0xD5, 0x91, 3, 0, 0, 1, 16384, cylinder.data());
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.ah, 0x70);
}

// A drive named new: holds a blank disk: nothing reads, and formatting makes the image in the
// format of its file name's extension.
TEST_F(DiskBios, FormattingABlankDiskMakesTheImage) {
    map_drives_for_test({"A=" + drive.root(), "B=new:" + drive.host("copy.d88"), "C=new:" + drive.host("copy.hdm")});
    std::vector<uint8_t> track(9216);
    EXPECT_FALSE(request(0x07, 0x90, 0, 0, 0, 0, 0, nullptr).failed) << "recalibrate";
    DiskBiosResult r = request(0x56, 0x90, 3, 0, 0, 1, 8192, track.data());
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.ah, 0xE0);
    for (uint8_t unit : {uint8_t(0x30), uint8_t(0x31)}) {
        std::vector<uint8_t> ids = id_list(0, 0, 18, 2);
        DiskBiosRequest f;
        f.ah = 0x5D;
        f.al = unit;
        f.ch = 2;
        f.dl = 0xE5;
        f.bx = uint16_t(ids.size());
        f.buffer = ids.data();
        ASSERT_FALSE(disk_bios(f).failed);
        ASSERT_FALSE(request(0x56, unit, 2, 0, 0, 1, 9216, track.data()).failed);
        EXPECT_EQ(track, std::vector<uint8_t>(9216, 0xE5));
    }
    // The images lie under temporary names until every track of them is formatted.
    EXPECT_FALSE(drive.exists("copy.d88"));
    EXPECT_FALSE(drive.exists("copy.hdm"));
    std::string error;
    auto d88 = DiskImage::open(drive.host(".part-copy.d88"), error);
    ASSERT_TRUE(d88) << error;
    EXPECT_EQ(d88->format(), ImageFormat::D88);
    EXPECT_EQ(d88->geometry().sectors_per_track, 18);
    EXPECT_EQ(read_bytes(drive.host(".part-copy.hdm")).size(), 1474560u);

    // At the disk reset an image with a track never formatted goes; a whole one takes its name.
    for (uint8_t cylinder = 0; cylinder < 80; ++cylinder)
        for (uint8_t head = 0; head < 2; ++head) {
            std::vector<uint8_t> ids = id_list(cylinder, head, 18, 2);
            DiskBiosRequest f;
            f.ah = 0x5D;
            f.al = 0x31;
            f.ch = 2;
            f.cl = cylinder;
            f.dh = head;
            f.dl = 0xE5;
            f.bx = uint16_t(ids.size());
            f.buffer = ids.data();
            ASSERT_FALSE(disk_bios(f).failed);
        }
    dos_disk_reset();
    EXPECT_FALSE(drive.exists(".part-copy.d88"));
    EXPECT_FALSE(drive.exists("copy.d88"));
    r = request(0x56, 0x30, 2, 0, 0, 1, 9216, track.data());
    EXPECT_EQ(r.ah, 0xE0) << "the drive holds a blank disk again";
    EXPECT_FALSE(drive.exists(".part-copy.hdm"));
    EXPECT_EQ(read_bytes(drive.host("copy.hdm")).size(), 1474560u);
    EXPECT_FALSE(request(0x56, 0x31, 2, 0, 0, 1, 9216, track.data()).failed) << "the named image stays in its drive";
}

// The next disk: an image renamed, replaced or removed between copies is noticed at the next
// RECALIBRATE, and the renamed file is never written again.
TEST_F(DiskBios, ADiskChangeIsNoticedAtRecalibrate) {
    std::vector<uint8_t> first = make_fat_floppy(FloppyKind::MB_125);
    first[3] = 'F';
    std::vector<uint8_t> second = first;
    second[3] = 'S';
    write_bytes(drive.host("a.hdm"), first);
    map_drives_for_test({"A=" + drive.host("a.hdm")});
    std::vector<uint8_t> track(8192);
    ASSERT_FALSE(request(0x56, 0x90, 3, 0, 0, 1, 8192, track.data()).failed);
    EXPECT_EQ(track[3], 'F');
    ASSERT_EQ(std::rename(drive.host("a.hdm").c_str(), drive.host("disk1.hdm").c_str()), 0);
    write_bytes(drive.host("a.hdm"), second);
    ASSERT_FALSE(request(0x07, 0x90, 0, 0, 0, 0, 0, nullptr).failed);
    ASSERT_FALSE(request(0x56, 0x90, 3, 0, 0, 1, 8192, track.data()).failed);
    EXPECT_EQ(track[3], 'S');
    std::vector<uint8_t> cylinder(16384, 0x77);
    ASSERT_FALSE(request(0xD5, 0x90, 3, 0, 0, 1, 16384, cylinder.data()).failed);
    EXPECT_EQ(read_bytes(drive.host("disk1.hdm")), first) << "the renamed disk stays as it was";

    std::remove(drive.host("a.hdm").c_str());
    ASSERT_FALSE(request(0x07, 0x90, 0, 0, 0, 0, 0, nullptr).failed);
    EXPECT_EQ(request(0x56, 0x90, 3, 0, 0, 1, 8192, track.data()).ah, 0xE0) << "a blank disk now";
}

}  // namespace
