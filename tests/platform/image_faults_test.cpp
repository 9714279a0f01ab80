// Image drives that cannot be trusted: damaged boot sectors, tables and directories, an image
// cut short, a write-protected disk. Every call ends with an error (a device-level one through
// the critical-error handler), never a crash or a walk that does not end.
#include "platform/dos/files.h"
#include "support/disk_images.h"
#include "support/fat_images.h"
#include "support/temp_drive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The 1.25 MB floppy's layout as mkfs.fat makes it: 1,024-byte sectors, one reserved, two
// tables of two sectors, 192 root entries in six sectors, data from sector 11.
constexpr size_t SECTOR = 1024;
constexpr size_t FIRST_TABLE = 1 * SECTOR;
constexpr size_t TABLE_BYTES = 2 * SECTOR;
constexpr size_t ROOT = 5 * SECTOR;

uint8_t critical_code = 0xFF;
uint8_t record_critical(uint8_t code, uint8_t) {
    critical_code = code;
    return 3;
}

using Volume = std::vector<unsigned char>;

// The first cluster of the root entry named `name11` (11 bytes, blank-padded).
uint16_t first_cluster(const Volume& v, const char* name11) {
    for (size_t at = ROOT; at < ROOT + 192 * 32; at += 32)
        if (std::memcmp(&v[at], name11, 11) == 0)
            return uint16_t(v[at + 0x1A] | v[at + 0x1B] << 8);
    throw std::runtime_error(std::string("no entry ") + name11);
}

void set_root_entry_cluster(Volume& v, const char* name11, uint16_t cluster) {
    for (size_t at = ROOT; at < ROOT + 192 * 32; at += 32)
        if (std::memcmp(&v[at], name11, 11) == 0) {
            v[at + 0x1A] = uint8_t(cluster);
            v[at + 0x1B] = uint8_t(cluster >> 8);
        }
}

// Sets entry `cluster` of both copies of the 12-bit table.
void set_fat12(Volume& v, uint32_t cluster, uint16_t value) {
    for (size_t table = FIRST_TABLE; table < FIRST_TABLE + 2 * TABLE_BYTES; table += TABLE_BYTES) {
        unsigned char* p = &v[table + cluster + cluster / 2];
        if (cluster & 1) {
            p[0] = uint8_t((p[0] & 0x0F) | (value << 4));
            p[1] = uint8_t(value >> 4);
        } else {
            p[0] = uint8_t(value);
            p[1] = uint8_t((p[1] & 0xF0) | ((value >> 8) & 0x0F));
        }
    }
}

class ImageFaults : public ::testing::Test {
protected:
    TempDrive drive;
    FatImage image;

    // F.TXT of three clusters and SUB\G.TXT on a 1.25 MB floppy, changed by `damage`, as B:.
    void make_damaged(const std::function<void(Volume&)>& damage) {
        drive.write_file("f.txt", std::string(3000, 'f'));
        image = make_fat_image(FatKind::FLOPPY_125, drive.host("disk.hdm"),
                               {"mcopy " + drive.host("f.txt") + " ::/F.TXT", "mmd ::/SUB",
                                "mcopy " + drive.host("f.txt") + " ::/SUB/G.TXT"});
        Volume v = volume_bytes(image);
        damage(v);
        write_volume_bytes(image, v);
        map_drives_for_test({"A=" + drive.root(), "B=" + image.path});
        dos_set_critical_error_vector(record_critical);
        critical_code = 0xFF;
    }

    // Every service the list uses, each answering; the first error a listing met.
    DosError list_and_read(const char* pattern) {
        FindData area;
        dos_set_transfer_area(&area);
        DosError e = dos_find_first(pattern, 0x37);
        for (int guard = 0; e == DOS_OK && guard < 10000; ++guard)
            e = dos_find_next();
        return e;
    }
};

// What the drive answers with the boot sector changed so: no file system there ("No such Media").
TEST_F(ImageFaults, ABootSectorThatDescribesNoVolumeIsNoMedia) {
    const struct {
        const char* what;
        size_t offset;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"no bytes per sector", 0x0B, {0, 0}},
        {"bytes per sector unlike the disk's", 0x0B, {0x00, 0x02}},
        {"sectors per cluster not a power of two", 0x0D, {3}},
        {"no reserved sector", 0x0E, {0, 0}},
        {"no table", 0x10, {0}},
        {"no root entries", 0x11, {0, 0}},
        {"more sectors than the disk has", 0x13, {0x88, 0x13}},
        {"a table too small for its clusters", 0x16, {1, 0}},
        {"a media byte of no disk", 0x15, {0x12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        make_damaged([&](Volume& v) { std::copy(c.bytes.begin(), c.bytes.end(), v.begin() + long(c.offset)); });
        EXPECT_EQ(list_and_read("B:\\*.*"), DOS_ERR_FAIL_ON_CRITICAL);
        EXPECT_EQ(critical_code, 7);
        uint16_t handle = 0;
        critical_code = 0xFF;
        EXPECT_EQ(dos_create("B:\\NEW.TXT", 0, handle), DOS_ERR_FAIL_ON_CRITICAL);
        EXPECT_EQ(critical_code, 7);
        DiskFreeSpace space{};
        EXPECT_NE(dos_get_disk_free_space(2, space), DOS_OK);
    }
}

// Damaged tables and directories: the calls that meet the damage fail with "General Failure",
// the rest of the disk still answers.
// A file whose chain is damaged cannot be opened, for reading or writing: a chain that runs
// round would hand out its clusters again as later bytes, one that ends short has none for them.
TEST_F(ImageFaults, DamagedChainsEndInAnErrorNeverInAWalkWithoutEnd) {
    const struct {
        const char* what;
        std::function<void(Volume&)> damage;
    } cases[] = {
        {"a chain that runs round", [](Volume& v) { const uint16_t c = first_cluster(v, "F       TXT"); set_fat12(v, c + 2u, c); }},
        {"a cluster that leads to itself", [](Volume& v) { const uint16_t c = first_cluster(v, "F       TXT"); set_fat12(v, c, c); }},
        {"two clusters that lead to each other",
         [](Volume& v) { const uint16_t c = first_cluster(v, "F       TXT"); set_fat12(v, c + 1u, c); }},
        {"a cluster number outside the disk", [](Volume& v) { set_fat12(v, first_cluster(v, "F       TXT") + 1u, 0xFF0); }},
        {"a chain shorter than its file", [](Volume& v) { set_fat12(v, first_cluster(v, "F       TXT") + 1u, 0xFFF); }},
        {"a chain through a free cluster", [](Volume& v) { set_fat12(v, first_cluster(v, "F       TXT") + 1u, 0); }},
        {"an entry's first cluster outside the disk", [](Volume& v) { set_root_entry_cluster(v, "F       TXT", 0xFFE); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        make_damaged(c.damage);
        EXPECT_EQ(list_and_read("B:\\*.*"), DOS_ERR_NO_MORE_FILES) << "the root itself is sound";
        for (const uint8_t mode : {DOS_OPEN_READ, DOS_OPEN_WRITE}) {
            uint16_t handle = 0;
            critical_code = 0xFF;
            EXPECT_EQ(dos_open("B:\\F.TXT", mode, handle), DOS_ERR_FAIL_ON_CRITICAL);
            EXPECT_EQ(critical_code, 12);
        }
        // Deleting it frees what it can.
        dos_delete("B:\\F.TXT");
        EXPECT_EQ(list_and_read("B:\\SUB\\*.*"), DOS_ERR_NO_MORE_FILES) << "the rest of the disk answers";
    }
}

TEST_F(ImageFaults, ADirectoryWhoseChainRunsRoundEndsItsListing) {
    make_damaged([](Volume& v) {
        const uint16_t sub = first_cluster(v, "SUB        ");
        set_fat12(v, sub, sub);
    });
    EXPECT_EQ(list_and_read("B:\\SUB\\*.*"), DOS_ERR_FAIL_ON_CRITICAL);
    EXPECT_EQ(critical_code, 12);
    uint16_t handle = 0;
    EXPECT_EQ(dos_create("B:\\SUB\\NEW.TXT", 0, handle), DOS_ERR_FAIL_ON_CRITICAL);
    EXPECT_EQ(dos_make_directory("B:\\SUB\\NEW"), DOS_ERR_FAIL_ON_CRITICAL);
    EXPECT_EQ(list_and_read("B:\\*.*"), DOS_ERR_NO_MORE_FILES);
}

// Another system may have written a name's letters in lower case: it is found by the same name
// in upper case, and only then; the second byte of a double-byte character keeps its case.
TEST_F(ImageFaults, ANameWrittenInLowerCaseIsFoundByItsUpperCase) {
    const struct {
        const char* stored;   // the 11 name bytes of F.TXT's entry
        const char* opened;
        bool found;
    } cases[] = {
        {"f       txt", "B:\\F.TXT", true},
        {"f       txt", "B:\\G.TXT", false},
        {"F1a     tXt", "B:\\F1A.TXT", true},
        {"F1a     txt", "B:\\F2A.TXT", false},
        {"F1a     txt", "B:\\F1A.TXA", false},
        {"\x88" "a      TXT", "B:\\\x88" "a.TXT", true},
        {"\x88" "a      TXT", "B:\\\x88" "A.TXT", false},
    };
    for (const auto& c : cases) {
        make_damaged([&](Volume& v) {
            for (size_t at = ROOT; at < ROOT + 192 * 32; at += 32)
                if (std::memcmp(&v[at], "F       TXT", 11) == 0)
                    std::memcpy(&v[at], c.stored, 11);
        });
        uint16_t handle = 0;
        const DosError opened = dos_open(c.opened, DOS_OPEN_READ, handle);
        EXPECT_EQ(opened, c.found ? DOS_OK : DOS_ERR_FILE_NOT_FOUND) << c.stored << " as " << c.opened;
        if (opened == DOS_OK)
            dos_close(handle);
    }
}

TEST_F(ImageFaults, AnImageCutShortFailsWhereItsSectorsAreMissing) {
    make_damaged([](Volume&) {});
    ASSERT_EQ(truncate(image.path.c_str(), 11 * 1024 + 100), 0);   // all from the first data sector on is gone
    EXPECT_EQ(list_and_read("B:\\*.*"), DOS_ERR_NO_MORE_FILES);
    uint16_t handle = 0;
    ASSERT_EQ(dos_open("B:\\F.TXT", DOS_OPEN_READ, handle), DOS_OK);
    char buffer[4000];
    uint16_t got = 0;
    EXPECT_EQ(dos_read(handle, buffer, sizeof buffer, got), DOS_ERR_FAIL_ON_CRITICAL);
    EXPECT_NE(critical_code, 0xFF);
    dos_close(handle);

    // A write there is a write fault, and the file stays as short as it was cut.
    critical_code = 0xFF;
    ASSERT_EQ(dos_create("B:\\NEW.TXT", 0, handle), DOS_OK);
    EXPECT_EQ(dos_write(handle, buffer, sizeof buffer, got), DOS_ERR_FAIL_ON_CRITICAL);
    EXPECT_EQ(critical_code, 10);
    dos_close(handle);
    EXPECT_EQ(drive.read_file("disk.hdm").size(), 11 * 1024 + 100u);
}

TEST_F(ImageFaults, AWriteProtectedDiskRefusesEveryChange) {
    drive.write_file("f.txt", "f");
    image = make_fat_image(FatKind::FLOPPY_125, drive.host("raw.hdm"), {"mcopy " + drive.host("f.txt") + " ::/F.TXT"});
    write_bytes(drive.host("disk.d88"), wrap_d88(volume_bytes(image), geometry_of(FloppyKind::MB_125), true));
    map_drives_for_test({"A=" + drive.root(), "B=" + drive.host("disk.d88")});
    dos_set_critical_error_vector(record_critical);
    const std::vector<uint8_t> before = read_bytes(drive.host("disk.d88"));
    const struct {
        const char* what;
        std::function<DosError()> call;
    } changes[] = {
        {"create", [] { uint16_t h = 0; return dos_create("B:\\NEW.TXT", 0, h); }},
        {"delete", [] { return dos_delete("B:\\F.TXT"); }},
        {"rename", [] { return dos_rename("B:\\F.TXT", "B:\\G.TXT"); }},
        {"make directory", [] { return dos_make_directory("B:\\D"); }},
        {"attributes", [] { return dos_set_attributes("B:\\F.TXT", 0x01); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        critical_code = 0xFF;
        EXPECT_EQ(c.call(), DOS_ERR_FAIL_ON_CRITICAL);
        EXPECT_EQ(critical_code, 0) << "Write protected";
    }
    EXPECT_EQ(read_bytes(drive.host("disk.d88")), before);
    FindData area;
    dos_set_transfer_area(&area);
    ASSERT_EQ(dos_find_first("B:\\*.*", 0), DOS_OK);
    EXPECT_STREQ(area.name, "F.TXT");
}

}  // namespace
