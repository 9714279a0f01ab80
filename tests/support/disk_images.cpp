#include "support/disk_images.h"

#include "platform/little_endian.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct KindRow {
    DiskGeometry geometry;
    const char* mkfs_options;
    int kilobytes;
};

const KindRow KINDS[] = {
    {{77, 2, 8, 1024, 3}, "-F 12 -S 1024 -s 1 -f 2 -r 192 -R 1 -M 0xFE -g 2/8 -D 0", 1232},
    {{80, 2, 15, 512, 2}, "-F 12 -S 512 -s 1 -f 2 -r 224 -R 1 -M 0xF9 -g 2/15 -D 0", 1200},
    {{80, 2, 18, 512, 2}, "-F 12 -S 512 -s 1 -f 2 -r 224 -R 1 -M 0xF0 -g 2/18 -D 0", 1440},
    {{80, 2, 9, 512, 2}, "-F 12 -S 512 -s 2 -f 2 -r 112 -R 1 -M 0xF9 -g 2/9 -D 0", 720},
    {{80, 2, 8, 512, 2}, "-F 12 -S 512 -s 2 -f 2 -r 112 -R 1 -M 0xFB -g 2/8 -D 0", 640},
};

std::string scratch_path() {
    char pattern[] = "/tmp/quen-image-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd < 0)
        throw std::runtime_error("mkstemp failed");
    close(fd);
    return pattern;
}

void run(const std::string& command) {
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
        throw std::runtime_error("failed: " + command);
}

}  // namespace

DiskGeometry geometry_of(FloppyKind kind) { return KINDS[int(kind)].geometry; }

std::vector<uint8_t> make_fat_floppy(FloppyKind kind) {
    const KindRow& row = KINDS[int(kind)];
    const std::string path = scratch_path();
    std::remove(path.c_str());
    run(std::string("mkfs.fat ") + row.mkfs_options + " -C '" + path + "' " + std::to_string(row.kilobytes));
    std::vector<uint8_t> bytes = read_bytes(path);
    std::remove(path.c_str());
    return bytes;
}

void put_files(std::vector<uint8_t>& image, const std::vector<std::pair<std::string, std::string>>& files) {
    const std::string path = scratch_path();
    write_bytes(path, image);
    for (const auto& [host, dos] : files)
        run("MTOOLS_SKIP_CHECK=1 mcopy -o -i '" + path + "' '" + host + "' '::" + dos + "'");
    image = read_bytes(path);
    std::remove(path.c_str());
}

std::vector<uint8_t> make_fat_partition(uint32_t sectors, uint16_t sector_size) {
    const std::string path = scratch_path();
    std::remove(path.c_str());
    run("mkfs.fat -S " + std::to_string(sector_size) + " -C '" + path + "' " +
        std::to_string(uint64_t(sectors) * sector_size / 1024));
    std::vector<uint8_t> bytes = read_bytes(path);
    std::remove(path.c_str());
    return bytes;
}

std::vector<uint8_t> wrap_fdi(const std::vector<uint8_t>& raw, const DiskGeometry& g) {
    std::vector<uint8_t> file(4096, 0);
    const uint32_t kind = g.sectors_per_track * g.bytes_per_sector == 9216 ? 0x30
                          : g.sectors_per_track * g.bytes_per_sector <= 4608 ? 0x10 : 0x90;
    store_le32(&file[4], kind);
    store_le32(&file[8], 4096);
    store_le32(&file[12], uint32_t(raw.size()));
    store_le32(&file[16], g.bytes_per_sector);
    store_le32(&file[20], g.sectors_per_track);
    store_le32(&file[24], g.heads);
    store_le32(&file[28], g.cylinders);
    file.insert(file.end(), raw.begin(), raw.end());
    return file;
}

std::vector<uint8_t> wrap_d88(const std::vector<uint8_t>& raw, const DiskGeometry& g, bool write_protected) {
    std::vector<uint8_t> file(0x2B0, 0);
    file[26] = write_protected ? 0x10 : 0x00;
    file[27] = g.sectors_per_track * g.bytes_per_sector <= 4608 ? 0x10 : 0x20;
    size_t source = 0;
    for (int track = 0; track < g.cylinders * g.heads; ++track) {
        store_le32(&file[32 + 4 * size_t(track)], uint32_t(file.size()));
        for (int r = 1; r <= g.sectors_per_track; ++r) {
            uint8_t record[16] = {uint8_t(track / g.heads), uint8_t(track % g.heads), uint8_t(r), g.size_code};
            store_le16(record + 4, g.sectors_per_track);
            store_le16(record + 14, g.bytes_per_sector);
            file.insert(file.end(), record, record + 16);
            file.insert(file.end(), raw.begin() + long(source), raw.begin() + long(source + g.bytes_per_sector));
            source += g.bytes_per_sector;
        }
    }
    store_le32(&file[28], uint32_t(file.size()));
    return file;
}

namespace {

// The sectors of a hard disk whose partition table names one MS-DOS partition from cylinder 1.
std::vector<uint8_t> partitioned_disk(const DiskGeometry& g, const std::vector<uint8_t>& partition) {
    const size_t cylinder_bytes = size_t(g.heads) * g.sectors_per_track * g.bytes_per_sector;
    const size_t disk_bytes = cylinder_bytes * g.cylinders;
    if (partition.size() > disk_bytes - cylinder_bytes)
        throw std::runtime_error("the partition does not fit the disk");
    std::vector<uint8_t> disk(disk_bytes, 0);
    disk[0x1FE] = 0x55;   // the IPL's signature
    disk[0x1FF] = 0xAA;
    uint8_t* entry = &disk[std::max<size_t>(512, g.bytes_per_sector)];
    entry[0] = 0xA0;   // bootable, MS-DOS
    entry[1] = 0xA1;
    store_le16(entry + 10, 1);                                   // from cylinder 1, head 0, sector 0
    const size_t cylinders = (partition.size() + cylinder_bytes - 1) / cylinder_bytes;
    store_le16(entry + 14, uint16_t(cylinders));                 // last cylinder
    std::copy(partition.begin(), partition.end(), disk.begin() + long(cylinder_bytes));
    return disk;
}

}  // namespace

std::vector<uint8_t> make_hdi(const DiskGeometry& g, const std::vector<uint8_t>& partition) {
    const std::vector<uint8_t> disk = partitioned_disk(g, partition);
    std::vector<uint8_t> file(4096, 0);
    store_le32(&file[8], 4096);
    store_le32(&file[12], uint32_t(disk.size()));
    store_le32(&file[16], g.bytes_per_sector);
    store_le32(&file[20], g.sectors_per_track);
    store_le32(&file[24], g.heads);
    store_le32(&file[28], g.cylinders);
    file.insert(file.end(), disk.begin(), disk.end());
    return file;
}

std::vector<uint8_t> make_nhd(const DiskGeometry& g, const std::vector<uint8_t>& partition) {
    const std::vector<uint8_t> disk = partitioned_disk(g, partition);
    std::vector<uint8_t> file(512, 0);
    std::copy_n("T98HDDIMAGE.R0", 15, file.begin());
    store_le32(&file[272], 512);
    store_le32(&file[276], g.cylinders);
    store_le16(&file[280], g.heads);
    store_le16(&file[282], g.sectors_per_track);
    store_le16(&file[284], g.bytes_per_sector);
    file.insert(file.end(), disk.begin(), disk.end());
    return file;
}

namespace {

bool opens_for_writing(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR);
    if (fd >= 0)
        close(fd);
    return fd >= 0;
}

}  // namespace

UnwritableFile::UnwritableFile(std::string path) : path_(std::move(path)) {
    chmod(path_.c_str(), 0444);
    if (opens_for_writing(path_)) {
        immutable_ = std::system(("chattr +i '" + path_ + "' 2>/dev/null").c_str()) == 0;
    }
    held_ = !opens_for_writing(path_);
}

UnwritableFile::~UnwritableFile() {
    if (immutable_)
        std::system(("chattr -i '" + path_ + "' 2>/dev/null").c_str());
    chmod(path_.c_str(), 0644);
}

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
