// Disk-image fixtures: FAT floppies and partitions made by mkfs.fat (files put on them with
// mtools), and the image files' own wrappers (FDI, D88, HDI) written here.
#pragma once

#include "platform/drives/disk_image.h"

#include <cstdint>
#include <string>
#include <vector>

enum class FloppyKind { MB_125, MB_120, MB_144, KB_720, KB_640 };

DiskGeometry geometry_of(FloppyKind kind);
// A freshly made FAT12 floppy of `kind` as raw bytes (every unused byte as mkfs.fat leaves it).
std::vector<uint8_t> make_fat_floppy(FloppyKind kind);
// `files` (host name, DOS name) copied onto the raw FAT image `image` with mcopy.
void put_files(std::vector<uint8_t>& image, const std::vector<std::pair<std::string, std::string>>& files);
// A FAT file system of `sectors` sectors of `sector_size` bytes (FAT12 or FAT16, as mkfs.fat
// chooses).
std::vector<uint8_t> make_fat_partition(uint32_t sectors, uint16_t sector_size = 512);

// A raw image in an FDI file: the 4,096-byte header, then `raw`.
std::vector<uint8_t> wrap_fdi(const std::vector<uint8_t>& raw, const DiskGeometry& geometry);
// A raw image as a D88 file: a track for every cylinder and head of `geometry`.
std::vector<uint8_t> wrap_d88(const std::vector<uint8_t>& raw, const DiskGeometry& geometry, bool write_protected = false);
// An HDI or NHD hard disk of `geometry` whose partition table (after the IPL's 512 bytes, on
// a sector boundary) holds one MS-DOS partition from cylinder 1 holding `partition`.
std::vector<uint8_t> make_hdi(const DiskGeometry& geometry, const std::vector<uint8_t>& partition);
std::vector<uint8_t> make_nhd(const DiskGeometry& geometry, const std::vector<uint8_t>& partition);

// The file at `path` made one that cannot be opened for writing while this lives: mode 0444,
// and for root, who writes whatever the mode, the immutable attribute too (chattr).
// `held()` is false when neither took.
class UnwritableFile {
public:
    explicit UnwritableFile(std::string path);
    ~UnwritableFile();
    UnwritableFile(const UnwritableFile&) = delete;
    UnwritableFile& operator=(const UnwritableFile&) = delete;
    bool held() const { return held_; }

private:
    std::string path_;
    bool immutable_ = false;
    bool held_ = false;
};

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> read_bytes(const std::string& path);
