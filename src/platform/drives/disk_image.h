// Disk images: a floppy disk or a hard disk held in one host file. Recognises the file by
// its content and size, and reads, writes and formats it the way the disk BIOS reaches a
// disk (sectors by their C/H/R/N IDs on a track), with logical sectors on top for a file
// system. Owns the image's open host file and writes nothing but that file.
//
// Formats (all little-endian):
//   raw floppy dumps, known by size alone (.HDM, .TFD, .DUP, .XDF, .IMG ...):
//       1,261,568  77 x 2 x  8 x 1024   1.25 MB 2HD
//       1,228,800  80 x 2 x 15 x  512   1.20 MB 2HD
//       1,474,560  80 x 2 x 18 x  512   1.44 MB
//         737,280  80 x 2 x  9 x  512    720 KB 2DD
//         655,360  80 x 2 x  8 x  512    640 KB 2DD
//   FDI (floppy) and HDI (hard disk): a header of `header size` bytes (4,096 as a rule),
//       then the sectors in cylinder, head, record order:
//         OFFSET SIZE MEANING
//         0      4    0
//         4      4    FDI: the drive's DA/UA kind (90h 2HD, 30h 1.44 MB, 10h 2DD); HDI: 0
//         8      4    header size
//         12     4    size of the sector data
//         16     4    bytes per sector
//         20     4    sectors per track
//         24     4    heads
//         28     4    cylinders
//   NHD (hard disk): "T98HDDIMAGE.R0" and NUL, a comment, then at offset 272: header
//       size (4), cylinders (4), heads (2), sectors per track (2), bytes per sector (2);
//       the sectors follow the header.
//   D88 / D98 (floppy): a 688-byte header (name 0-16, write protect at 26: 10h = protected,
//       media at 27, file size at 28, then 164 track offsets from 32, 0 = track missing),
//       each track a run of sector records: C, H, R, N, sectors on the track (2), density,
//       deleted mark, status (as the disk BIOS answered the read: 00h good, 10h deleted data,
//       A0h/B0h a CRC error in the ID/data, C0h no such sector, E0h/F0h no address mark for
//       the ID/data), 5 reserved, data size (2), then the data.
//
// A hard disk's logical sectors begin at the first MS-DOS partition of its PC-98 partition
// table (the 512 bytes after the IPL's first 512, or the disk's second sector where sectors
// are larger: 16 entries of 32 bytes, system byte 20h-2Fh ignoring bit 7, start sector, head
// and cylinder at 8, 9 and 10) and have the size its boot sector gives (bytes per sector at
// 0Bh, where the media byte at 15h is F0h or above), which may differ from the disk's: a
// logical sector is a run of physical ones, or a part of one. A floppy's begin at cylinder 0,
// head 0, record 1, and are its physical sectors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

enum class ImageFormat : uint8_t { RAW, FDI, D88, HDI, NHD };

// The recording a disk needs from its drive: it decides the DA/UA mode a floppy is read in.
enum class Density : uint8_t {
    DOUBLE,      // 2DD: 640 KB and 720 KB (DA/UA 1xh on a dual-mode drive, 7xh on a 2DD drive)
    HIGH,        // 2HD: 1.25 MB and 1.20 MB (DA/UA 9xh)
    HIGH_144,    // 1.44 MB (DA/UA 3xh)
    HARD_DISK,
};

struct DiskGeometry {
    uint16_t cylinders = 0;
    uint8_t heads = 0;
    uint8_t sectors_per_track = 0;
    uint16_t bytes_per_sector = 0;   // 128 << size_code
    uint8_t size_code = 0;           // N
};

// One sector's ID as the disk BIOS's format lists hold it: cylinder, head, record, size code.
struct SectorId {
    uint8_t cylinder;
    uint8_t head;
    uint8_t record;
    uint8_t size_code;
};

enum ImageStatus : uint8_t {
    IMAGE_OK,
    IMAGE_NO_SECTOR,         // no sector with that ID on the track, or the track is missing
    IMAGE_WRITE_PROTECTED,
    IMAGE_OUT_OF_RANGE,      // a cylinder, head or logical sector beyond the disk
    IMAGE_BAD_FORMAT,        // an ID list the image cannot hold
    IMAGE_HOST_ERROR,        // the host file could not be read or written
    // A sector a D88 image records as read with a fault (its status byte): its data is not
    // given.
    IMAGE_ID_CRC_ERROR,      // A0h: a CRC error in its ID
    IMAGE_DATA_CRC_ERROR,    // B0h: a CRC error in its data
    IMAGE_DELETED_DATA,      // 10h: its data has the deleted mark
    IMAGE_NO_ADDRESS_MARK,   // E0h: its ID has no address mark
    IMAGE_NO_DATA_MARK,      // F0h: its data has no address mark
};

// The geometry of a known floppy format, from its size code and sectors per track (the
// shape of a format ID list); false when no known format has that shape.
bool floppy_geometry_for(uint8_t size_code, uint8_t sectors_per_track, DiskGeometry& geometry);
Density density_of(const DiskGeometry& geometry, bool hard_disk);

// The bytes of a file's start that tell whether it is a disk image.
constexpr size_t DISK_IMAGE_HEAD_BYTES = 1024;
// Whether a file of `file_size` bytes that begins with `head` (its first DISK_IMAGE_HEAD_BYTES,
// or all of a shorter file) is a disk image by its content: an NHD, FDI or HDI header that fits
// the file, a D88 header whose first track follows its track table, or a FAT boot sector at
// its start (a raw image).
bool is_disk_image_content(const uint8_t* head, size_t head_size, uint64_t file_size);
// The image format a new file at `path` gets, by its extension (.D88/.D98/.88D/.98D: D88,
// .FDI: FDI, anything else: raw).
ImageFormat format_for_new_image(const std::string& path);

class DiskImage {
public:
    // Opens `path` (read-only, and then write-protected, when it cannot be written) and
    // checks it: null, with a one-line reason in `error`, when the header is damaged, a track
    // lies outside the file, or the size fits no format.
    static std::unique_ptr<DiskImage> open(const std::string& path, std::string& error);
    // Creates `path` as a floppy image of `format` in `geometry`, every sector `fill`; null
    // with a reason in `error` when it cannot be made. An existing file is replaced.
    static std::unique_ptr<DiskImage> create(const std::string& path, ImageFormat format,
                                             const DiskGeometry& geometry, uint8_t fill, std::string& error);
    virtual ~DiskImage() = default;
    DiskImage(const DiskImage&) = delete;
    DiskImage& operator=(const DiskImage&) = delete;

    ImageFormat format() const { return format_; }
    bool is_hard_disk() const { return format_ == ImageFormat::HDI || format_ == ImageFormat::NHD; }
    // For D88 images, the geometry of the first track and the number of cylinders present.
    const DiskGeometry& geometry() const { return geometry_; }
    Density density() const { return density_of(geometry_, is_hard_disk()); }
    bool write_protected() const { return write_protected_; }
    const std::string& path() const { return path_; }
    // False once the file at path() is another one or none (the image was renamed, removed or
    // replaced behind us).
    bool still_at_path() const;
    // Gives the image file the name `path` (an existing file there is replaced); false when the
    // host refuses.
    bool rename_file(const std::string& path);

    // The sector whose ID is `id` on the track of `cylinder` and `head`; `data` holds
    // 128 << id.size_code bytes.
    virtual ImageStatus read_sector(uint16_t cylinder, uint8_t head, SectorId id, uint8_t* data) = 0;
    virtual ImageStatus write_sector(uint16_t cylinder, uint8_t head, SectorId id, const uint8_t* data) = 0;
    // Lays out the track afresh with the `count` sectors of `ids`, each filled with `fill`.
    // A raw, FDI image takes only the layout of a known floppy format: a layout other than
    // its own, given for cylinder 0 head 0, lays the whole image out afresh in it (the file
    // changes size; every other track reads as fill bytes until formatted); anywhere else it
    // is IMAGE_BAD_FORMAT. A D88 image takes any layout.
    virtual ImageStatus format_track(uint16_t cylinder, uint8_t head, const SectorId* ids, int count, uint8_t fill) = 0;

    // Logical sectors of logical_sector_size() bytes, counted from the first sector of the
    // disk (floppy) or of the first MS-DOS partition (hard disk) in cylinder, head, record
    // order. IMAGE_OUT_OF_RANGE when any of them lies beyond logical_sector_count().
    uint16_t logical_sector_size() const { return logical_size_; }
    uint32_t logical_sector_count() const { return logical_count_; }
    virtual ImageStatus read_logical(uint32_t first, uint32_t count, uint8_t* data);
    virtual ImageStatus write_logical(uint32_t first, uint32_t count, const uint8_t* data);

protected:
    DiskImage(std::string path, ImageFormat format, const DiskGeometry& geometry, bool write_protected)
        : path_(std::move(path)), format_(format), geometry_(geometry), write_protected_(write_protected),
          logical_size_(geometry.bytes_per_sector) {}
    // The track and ID of logical sector `sector`.
    void locate_logical(uint32_t sector, uint16_t& cylinder, uint8_t& head, SectorId& id) const;
    // `step` (track, ID, sector data) for each of `count` logical sectors from `first`, by their IDs.
    template <typename Data, typename Step>
    ImageStatus each_logical(uint32_t first, uint32_t count, Data* data, Step step);

    std::string path_;
    ImageFormat format_;
    DiskGeometry geometry_;
    bool write_protected_;
    uint32_t logical_first_ = 0;   // physical sector number of logical sector 0
    uint16_t logical_size_;        // a floppy's: its physical sectors'
    uint32_t logical_count_ = 0;
    uint64_t file_device_ = 0;     // the open file's identity on the host
    uint64_t file_inode_ = 0;
};
