#include "platform/drives/disk_image.h"

#include "platform/little_endian.h"
#include "support/disk_images.h"
#include "support/temp_drive.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

namespace {

struct Made {
    const char* name;          // file name, whose extension names the wrapper
    FloppyKind kind;
    ImageFormat format;
};

std::vector<uint8_t> wrapped(const Made& m, const std::vector<uint8_t>& raw) {
    if (m.format == ImageFormat::FDI)
        return wrap_fdi(raw, geometry_of(m.kind));
    if (m.format == ImageFormat::D88)
        return wrap_d88(raw, geometry_of(m.kind));
    return raw;
}

const Made FLOPPIES[] = {
    {"game.hdm", FloppyKind::MB_125, ImageFormat::RAW},
    {"disk.img", FloppyKind::MB_120, ImageFormat::RAW},
    {"disk.xdf", FloppyKind::MB_144, ImageFormat::RAW},
    {"disk.dd", FloppyKind::KB_720, ImageFormat::RAW},
    {"disk.640", FloppyKind::KB_640, ImageFormat::RAW},
    {"game.fdi", FloppyKind::MB_125, ImageFormat::FDI},
    {"disk.FDI", FloppyKind::MB_144, ImageFormat::FDI},
    {"game.d88", FloppyKind::MB_125, ImageFormat::D88},
    {"disk.d98", FloppyKind::KB_720, ImageFormat::D88},
};

// Each format is recognised with its geometry, and its logical sectors are the FAT image's.
TEST(DiskImage, FloppyFormatsAreRecognisedAndReadInOrder) {
    TempDrive drive;
    for (const Made& m : FLOPPIES) {
        SCOPED_TRACE(m.name);
        const std::vector<uint8_t> raw = make_fat_floppy(m.kind);
        write_bytes(drive.host(m.name), wrapped(m, raw));
        std::string error;
        auto image = DiskImage::open(drive.host(m.name), error);
        ASSERT_TRUE(image) << error;
        const DiskGeometry expected = geometry_of(m.kind);
        EXPECT_EQ(image->format(), m.format);
        EXPECT_FALSE(image->is_hard_disk());
        EXPECT_EQ(image->geometry().cylinders, expected.cylinders);
        EXPECT_EQ(image->geometry().sectors_per_track, expected.sectors_per_track);
        EXPECT_EQ(image->geometry().bytes_per_sector, expected.bytes_per_sector);
        EXPECT_EQ(image->geometry().size_code, expected.size_code);
        ASSERT_EQ(uint64_t(image->logical_sector_count()) * expected.bytes_per_sector, raw.size());
        std::vector<uint8_t> all(raw.size());
        ASSERT_EQ(image->read_logical(0, image->logical_sector_count(), all.data()), IMAGE_OK);
        EXPECT_TRUE(all == raw);
        // The last sector by its ID: cylinder, head 1, the last record.
        std::vector<uint8_t> sector(expected.bytes_per_sector);
        const SectorId last{uint8_t(expected.cylinders - 1), 1, expected.sectors_per_track, expected.size_code};
        ASSERT_EQ(image->read_sector(uint16_t(expected.cylinders - 1), 1, last, sector.data()), IMAGE_OK);
        EXPECT_TRUE(std::equal(sector.begin(), sector.end(), raw.end() - long(sector.size())));
    }
}

// What is written through the logical sectors is in the file when it is opened again.
TEST(DiskImage, LogicalWritesReachTheFile) {
    TempDrive drive;
    for (const Made& m : FLOPPIES) {
        SCOPED_TRACE(m.name);
        write_bytes(drive.host(m.name), wrapped(m, make_fat_floppy(m.kind)));
        std::string error;
        auto image = DiskImage::open(drive.host(m.name), error);
        ASSERT_TRUE(image) << error;
        const uint16_t size = image->geometry().bytes_per_sector;
        std::vector<uint8_t> pattern(size_t(size) * 3);
        for (size_t i = 0; i < pattern.size(); ++i)
            pattern[i] = uint8_t(i * 7 + 1);
        const uint32_t first = image->geometry().sectors_per_track - 1;   // across a track's end
        ASSERT_EQ(image->write_logical(first, 3, pattern.data()), IMAGE_OK);
        image.reset();
        image = DiskImage::open(drive.host(m.name), error);
        ASSERT_TRUE(image) << error;
        std::vector<uint8_t> back(pattern.size());
        ASSERT_EQ(image->read_logical(first, 3, back.data()), IMAGE_OK);
        EXPECT_TRUE(back == pattern);
        EXPECT_EQ(image->read_logical(image->logical_sector_count() - 1, 2, back.data()), IMAGE_OUT_OF_RANGE);
    }
}

TEST(DiskImage, HardDiskLogicalSectorsBeginAtTheDosPartition) {
    TempDrive drive;
    const DiskGeometry g{40, 8, 17, 512, 2};
    const std::vector<uint8_t> partition = make_fat_partition(4096);
    write_bytes(drive.host("hd.hdi"), make_hdi(g, partition));
    std::string error;
    auto image = DiskImage::open(drive.host("hd.hdi"), error);
    ASSERT_TRUE(image) << error;
    EXPECT_TRUE(image->is_hard_disk());
    EXPECT_EQ(image->density(), Density::HARD_DISK);
    EXPECT_EQ(image->geometry().cylinders, 40);
    // From cylinder 1 to the end of the last cylinder the table names.
    const uint32_t per_cylinder = 8 * 17;
    const uint32_t cylinders = (4096 + per_cylinder - 1) / per_cylinder;
    EXPECT_EQ(image->logical_sector_count(), cylinders * per_cylinder);
    std::vector<uint8_t> boot(512);
    ASSERT_EQ(image->read_logical(0, 1, boot.data()), IMAGE_OK);
    EXPECT_TRUE(std::equal(boot.begin(), boot.end(), partition.begin()));
    EXPECT_EQ(boot[510], 0x55);
}

TEST(DiskImage, NhdHeaderIsRead) {
    TempDrive drive;
    const DiskGeometry g{20, 4, 17, 512, 2};
    write_bytes(drive.host("hd.nhd"), make_nhd(g, make_fat_partition(1024)));
    std::string error;
    auto image = DiskImage::open(drive.host("hd.nhd"), error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->format(), ImageFormat::NHD);
    std::vector<uint8_t> boot(512);
    ASSERT_EQ(image->read_logical(0, 1, boot.data()), IMAGE_OK);
    EXPECT_EQ(boot[510], 0x55);
}

// The volume's logical sectors, as its boot sector sizes them, are runs of the disk's
// physical sectors or parts of one, from the partition on; the partition table lies after the
// IPL's 512 bytes also where sectors are smaller.
TEST(DiskImage, LogicalSectorsOfAnotherSizeMapOntoTheDisk) {
    const struct {
        const char* name;
        DiskGeometry geometry;
        uint16_t logical;
        bool nhd;
    } cases[] = {
        {"256 under 1024", {30, 4, 33, 256, 1}, 1024, false},
        {"256 under 512", {30, 4, 33, 256, 1}, 512, true},
        {"512 under 2048", {40, 8, 17, 512, 2}, 2048, true},
        {"1024 under 512", {20, 4, 8, 1024, 3}, 512, false},
    };
    TempDrive drive;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DiskGeometry& g = c.geometry;
        std::vector<uint8_t> partition = make_fat_partition(256, c.logical);
        for (size_t i = c.logical; i < partition.size(); ++i)
            partition[i] = uint8_t(i / c.logical + i);   // every logical sector its own bytes
        const std::string path = drive.host(c.nhd ? "hd.nhd" : "hd.hdi");
        const size_t header = c.nhd ? 512 : 4096;
        write_bytes(path, c.nhd ? make_nhd(g, partition) : make_hdi(g, partition));
        std::string error;
        auto image = DiskImage::open(path, error);
        ASSERT_TRUE(image) << error;
        EXPECT_EQ(image->logical_sector_size(), c.logical);
        const uint32_t cylinder_bytes = uint32_t(g.heads) * g.sectors_per_track * g.bytes_per_sector;
        const uint32_t cylinders = uint32_t((partition.size() + cylinder_bytes - 1) / cylinder_bytes);
        EXPECT_EQ(image->logical_sector_count(), cylinders * cylinder_bytes / c.logical);

        std::vector<uint8_t> sectors(size_t(3) * c.logical);
        ASSERT_EQ(image->read_logical(5, 3, sectors.data()), IMAGE_OK);
        EXPECT_TRUE(std::equal(sectors.begin(), sectors.end(), partition.begin() + 5 * long(c.logical)));
        std::fill(sectors.begin(), sectors.end(), 0xC3);
        ASSERT_EQ(image->write_logical(9, 3, sectors.data()), IMAGE_OK);
        image.reset();
        const std::vector<uint8_t> file = read_bytes(path);
        const size_t volume = header + cylinder_bytes;
        std::vector<uint8_t> expected = partition;
        std::fill_n(expected.begin() + 9 * long(c.logical), sectors.size(), 0xC3);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), file.begin() + long(volume)))
            << "the logical sectors land at the partition's bytes";
        image = DiskImage::open(path, error);
        ASSERT_TRUE(image) << error;
        EXPECT_EQ(image->read_logical(image->logical_sector_count() - 1, 2, sectors.data()), IMAGE_OUT_OF_RANGE);
    }
}

// A boot sector whose sectors neither hold nor fill whole sectors of the disk is refused when
// the image is opened; one that is no FAT boot sector leaves the disk's own size.
TEST(DiskImage, LogicalSectorsThatCannotBeMappedAreRefused) {
    TempDrive drive;
    const DiskGeometry g{20, 4, 8, 1024, 3};
    const size_t boot = 4096 + size_t(g.heads) * g.sectors_per_track * g.bytes_per_sector;
    const struct {
        uint16_t logical;
        uint8_t media;
        const char* reason;   // empty: opened with 1,024-byte logical sectors
    } cases[] = {
        {768, 0xF8, "its partition's sectors of 768 bytes do not map onto its disk's sectors of 1024 bytes"},
        {1536, 0xF8, "its partition's sectors of 1536 bytes do not map onto its disk's sectors of 1024 bytes"},
        {64, 0xF8, "sectors of 64 bytes do not map"},
        {768, 0x00, ""},
        {0, 0xF8, ""},
    };
    std::vector<uint8_t> hdi = make_hdi(g, make_fat_partition(256, 1024));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logical);
        store_le16(&hdi[boot + 0x0B], c.logical);
        hdi[boot + 0x15] = c.media;
        write_bytes(drive.host("hd.hdi"), hdi);
        std::string error;
        auto image = DiskImage::open(drive.host("hd.hdi"), error);
        if (*c.reason) {
            EXPECT_FALSE(image);
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        } else {
            ASSERT_TRUE(image) << error;
            EXPECT_EQ(image->logical_sector_size(), 1024);
        }
    }
}

struct Damage {
    const char* name;
    const char* file;
    void (*spoil)(std::vector<uint8_t>&);
    const char* reason;   // part of the message
};

// Damaged files are refused with a reason, never read past their end.
TEST(DiskImage, DamagedImagesAreRefused) {
    const Damage cases[] = {
        {"a size no format has", "x.hdm", [](std::vector<uint8_t>& f) { f.resize(1261567); }, "fits no floppy format"},
        {"an empty file", "x.hdm", [](std::vector<uint8_t>& f) { f.clear(); }, "fits no floppy format"},
        {"FDI sector size 3", "x.fdi", [](std::vector<uint8_t>& f) { store_le32(&f[16], 3); }, "geometry"},
        {"FDI header size 0", "x.fdi", [](std::vector<uint8_t>& f) { store_le32(&f[8], 0); }, "damaged"},
        {"FDI cut short", "x.fdi", [](std::vector<uint8_t>& f) { f.resize(f.size() - 1); }, "shorter"},
        {"FDI header only", "x.fdi", [](std::vector<uint8_t>& f) { f.resize(20); }, "too short"},
        {"FDI huge cylinders", "x.fdi", [](std::vector<uint8_t>& f) { store_le32(&f[28], 0xFFFFFFFF); }, "damaged"},
        {"D88 track outside", "x.d88", [](std::vector<uint8_t>& f) { store_le32(&f[32 + 4 * 5], 0x7FFFFFFF); }, "outside"},
        {"D88 cut short", "x.d88", [](std::vector<uint8_t>& f) { f.resize(f.size() / 2); }, "shorter"},
        {"D88 record past the end", "x.d88",
         [](std::vector<uint8_t>& f) { store_le16(&f[f.size() - 1024 - 16 + 14], 1025); }, "damaged sector record"},
        {"D88 no sectors", "x.d88", [](std::vector<uint8_t>& f) { store_le16(&f[0x2B0 + 4], 0); }, "damaged sector record"},
        {"D88 tracks overlap", "x.d88", [](std::vector<uint8_t>& f) { store_le32(&f[32 + 4], load_le32(&f[32])); }, "overlap"},
        {"D88 header only", "x.d88", [](std::vector<uint8_t>& f) { f.resize(100); }, "too short"},
    };
    TempDrive drive;
    const std::vector<uint8_t> raw = make_fat_floppy(FloppyKind::MB_125);
    const DiskGeometry g = geometry_of(FloppyKind::MB_125);
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string extension = std::string(c.file).substr(2);
        std::vector<uint8_t> file = extension == "fdi" ? wrap_fdi(raw, g) : extension == "d88" ? wrap_d88(raw, g) : raw;
        c.spoil(file);
        write_bytes(drive.host(c.file), file);
        std::string error;
        EXPECT_FALSE(DiskImage::open(drive.host(c.file), error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(DiskImage, HardDiskWithoutDosPartitionIsRefused) {
    TempDrive drive;
    std::vector<uint8_t> hdi = make_hdi({20, 4, 17, 512, 2}, make_fat_partition(1024));
    hdi[4096 + 512] = 0x14;   // not an MS-DOS system
    write_bytes(drive.host("hd.hdi"), hdi);
    std::string error;
    EXPECT_FALSE(DiskImage::open(drive.host("hd.hdi"), error));
    EXPECT_NE(error.find("no MS-DOS partition"), std::string::npos) << error;
}

SectorId id_of(int cylinder, int head, int record, int n) {
    return {uint8_t(cylinder), uint8_t(head), uint8_t(record), uint8_t(n)};
}

std::vector<SectorId> id_list(int cylinder, int head, int sectors, int n) {
    std::vector<SectorId> ids;
    for (int r = 1; r <= sectors; ++r)
        ids.push_back(id_of(cylinder, head, r, n));
    return ids;
}

// A sector is found by its whole ID: a wrong size code or record is no sector at all.
TEST(DiskImage, SectorsAreFoundByTheirIds) {
    TempDrive drive;
    for (const Made& m : {FLOPPIES[0], FLOPPIES[7]}) {
        SCOPED_TRACE(m.name);
        write_bytes(drive.host(m.name), wrapped(m, make_fat_floppy(m.kind)));
        std::string error;
        auto image = DiskImage::open(drive.host(m.name), error);
        ASSERT_TRUE(image) << error;
        std::vector<uint8_t> sector(1024);
        EXPECT_EQ(image->read_sector(0, 0, id_of(0, 0, 1, 3), sector.data()), IMAGE_OK);
        EXPECT_EQ(image->read_sector(0, 0, id_of(0, 0, 1, 2), sector.data()), IMAGE_NO_SECTOR);
        EXPECT_EQ(image->read_sector(0, 0, id_of(0, 0, 9, 3), sector.data()), IMAGE_NO_SECTOR);
        EXPECT_EQ(image->read_sector(0, 0, id_of(0, 0, 0, 3), sector.data()), IMAGE_NO_SECTOR);
        EXPECT_EQ(image->read_sector(0, 1, id_of(0, 0, 1, 3), sector.data()), IMAGE_NO_SECTOR);
        EXPECT_EQ(image->read_sector(0, 2, id_of(0, 2, 1, 3), sector.data()), IMAGE_OUT_OF_RANGE);
    }
}

TEST(DiskImage, FormattingATrackFillsIt) {
    TempDrive drive;
    for (const Made& m : {FLOPPIES[0], FLOPPIES[5], FLOPPIES[7]}) {
        SCOPED_TRACE(m.name);
        write_bytes(drive.host(m.name), wrapped(m, make_fat_floppy(m.kind)));
        std::string error;
        auto image = DiskImage::open(drive.host(m.name), error);
        ASSERT_TRUE(image) << error;
        const std::vector<SectorId> ids = id_list(0, 1, 8, 3);
        ASSERT_EQ(image->format_track(0, 1, ids.data(), 8, 0xE5), IMAGE_OK);
        std::vector<uint8_t> sector(1024);
        ASSERT_EQ(image->read_sector(0, 1, id_of(0, 1, 8, 3), sector.data()), IMAGE_OK);
        EXPECT_EQ(sector, std::vector<uint8_t>(1024, 0xE5));
        ASSERT_EQ(image->read_sector(0, 0, id_of(0, 0, 1, 3), sector.data()), IMAGE_OK);
        EXPECT_EQ(sector[510], 0x55);   // the boot sector on the other head stays
    }
}

// A raw image formatted at its first track in another known layout becomes that layout; a
// D88 track takes any layout.
TEST(DiskImage, FormattingInAnotherLayout) {
    TempDrive drive;
    write_bytes(drive.host("a.hdm"), make_fat_floppy(FloppyKind::MB_125));
    write_bytes(drive.host("b.d88"), wrap_d88(make_fat_floppy(FloppyKind::MB_125), geometry_of(FloppyKind::MB_125)));
    std::string error;
    auto raw = DiskImage::open(drive.host("a.hdm"), error);
    ASSERT_TRUE(raw) << error;
    const std::vector<SectorId> other = id_list(1, 0, 18, 2);
    EXPECT_EQ(raw->format_track(1, 0, other.data(), 18, 0xE5), IMAGE_BAD_FORMAT);
    const std::vector<SectorId> odd = id_list(0, 0, 11, 2);
    EXPECT_EQ(raw->format_track(0, 0, odd.data(), 11, 0xE5), IMAGE_BAD_FORMAT);
    const std::vector<SectorId> first = id_list(0, 0, 18, 2);
    ASSERT_EQ(raw->format_track(0, 0, first.data(), 18, 0xE5), IMAGE_OK);
    EXPECT_EQ(raw->geometry().sectors_per_track, 18);
    EXPECT_EQ(raw->geometry().cylinders, 80);
    EXPECT_EQ(raw->density(), Density::HIGH_144);
    EXPECT_EQ(read_bytes(drive.host("a.hdm")).size(), 1474560u);
    raw.reset();
    raw = DiskImage::open(drive.host("a.hdm"), error);
    ASSERT_TRUE(raw) << error;
    EXPECT_EQ(raw->geometry().sectors_per_track, 18);

    auto d88 = DiskImage::open(drive.host("b.d88"), error);
    ASSERT_TRUE(d88) << error;
    const std::vector<SectorId> mixed = {id_of(3, 0, 7, 1), id_of(3, 0, 1, 3), id_of(9, 9, 9, 2)};
    ASSERT_EQ(d88->format_track(3, 0, mixed.data(), 3, 0x4E), IMAGE_OK);
    d88.reset();
    d88 = DiskImage::open(drive.host("b.d88"), error);
    ASSERT_TRUE(d88) << error;
    std::vector<uint8_t> sector(1024);
    ASSERT_EQ(d88->read_sector(3, 0, id_of(9, 9, 9, 2), sector.data()), IMAGE_OK);
    EXPECT_EQ(std::vector<uint8_t>(sector.begin(), sector.begin() + 512), std::vector<uint8_t>(512, 0x4E));
    EXPECT_EQ(d88->read_sector(3, 0, id_of(3, 0, 2, 3), sector.data()), IMAGE_NO_SECTOR);
    ASSERT_EQ(d88->read_sector(4, 1, id_of(4, 1, 8, 3), sector.data()), IMAGE_OK);   // others stay
}

TEST(DiskImage, WriteProtectedD88RefusesChanges) {
    TempDrive drive;
    write_bytes(drive.host("p.d88"), wrap_d88(make_fat_floppy(FloppyKind::MB_125), geometry_of(FloppyKind::MB_125), true));
    std::string error;
    auto image = DiskImage::open(drive.host("p.d88"), error);
    ASSERT_TRUE(image) << error;
    EXPECT_TRUE(image->write_protected());
    std::vector<uint8_t> sector(1024, 1);
    EXPECT_EQ(image->write_logical(0, 1, sector.data()), IMAGE_WRITE_PROTECTED);
    const std::vector<SectorId> ids = id_list(0, 0, 8, 3);
    EXPECT_EQ(image->format_track(0, 0, ids.data(), 8, 0xE5), IMAGE_WRITE_PROTECTED);
    ASSERT_EQ(image->read_logical(0, 1, sector.data()), IMAGE_OK);
    EXPECT_EQ(sector[510], 0x55);
}

// A new image in each format opens again as what it was made.
TEST(DiskImage, CreatedImagesOpenAgain) {
    TempDrive drive;
    const struct {
        const char* name;
        FloppyKind kind;
        uint64_t size;
    } cases[] = {
        {"new.hdm", FloppyKind::MB_125, 1261568},
        {"new.fdi", FloppyKind::MB_144, 4096 + 1474560},
        {"new.d88", FloppyKind::MB_125, 0x2B0 + 154 * 8 * (16 + 1024)},
        {"new.D98", FloppyKind::KB_720, 0x2B0 + 160 * 9 * (16 + 512)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const DiskGeometry g = geometry_of(c.kind);
        auto image = DiskImage::create(drive.host(c.name), format_for_new_image(c.name), g, 0xE5, error);
        ASSERT_TRUE(image) << error;
        image.reset();
        EXPECT_EQ(read_bytes(drive.host(c.name)).size(), c.size);
        image = DiskImage::open(drive.host(c.name), error);
        ASSERT_TRUE(image) << error;
        EXPECT_EQ(image->format(), format_for_new_image(c.name));
        EXPECT_EQ(image->geometry().sectors_per_track, g.sectors_per_track);
        EXPECT_EQ(image->geometry().cylinders, g.cylinders);
        std::vector<uint8_t> sector(g.bytes_per_sector);
        ASSERT_EQ(image->read_logical(image->logical_sector_count() - 1, 1, sector.data()), IMAGE_OK);
        EXPECT_EQ(sector, std::vector<uint8_t>(g.bytes_per_sector, 0xE5));
    }
}

// The content alone tells a disk image from other files: each format the image drives take,
// and none of the files that only begin like one.
TEST(DiskImage, ContentTellsADiskImage) {
    auto is_image = [](const std::vector<uint8_t>& file) {
        return is_disk_image_content(file.data(), std::min(file.size(), DISK_IMAGE_HEAD_BYTES), file.size());
    };
    for (const Made& m : FLOPPIES) {
        SCOPED_TRACE(m.name);
        EXPECT_TRUE(is_image(wrapped(m, make_fat_floppy(m.kind))));
    }
    const DiskGeometry g{20, 4, 17, 512, 2};
    EXPECT_TRUE(is_image(make_hdi(g, make_fat_partition(1024))));
    EXPECT_TRUE(is_image(make_nhd(g, make_fat_partition(1024))));

    // An ISO 9660 image's first 32 KB are zeros; a tar begins with a name; an FDI header
    // that gives more sectors than the file holds is none.
    EXPECT_FALSE(is_image(std::vector<uint8_t>(376832, 0)));
    std::vector<uint8_t> tar(10240, 0);
    std::memcpy(tar.data(), "sub/deeper/c.txt", 16);
    std::memcpy(tar.data() + 257, "ustar", 5);
    EXPECT_FALSE(is_image(tar));
    std::vector<uint8_t> fdi = wrap_fdi(make_fat_floppy(FloppyKind::MB_125), geometry_of(FloppyKind::MB_125));
    fdi.resize(fdi.size() / 2);
    EXPECT_FALSE(is_image(fdi));
    EXPECT_FALSE(is_image({}));
}

}  // namespace
