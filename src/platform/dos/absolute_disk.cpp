// Sector-level services of image drives: the drive parameter blocks and the drivers' headers in
// real-mode memory, absolute reads and writes of an image's logical sectors.
// Writes those memory blocks and the images; a write forgets what the file services hold.
#include "platform/dos/absolute_disk.h"

#include "platform/dos/files_internal.h"
#include "platform/little_endian.h"
#include "platform/pc98/memory.h"

#include <vector>

namespace {

constexpr uint16_t PARAMETER_BLOCK_SEGMENT = 0x00B0;   // 26 blocks of DPB_SIZE bytes
constexpr uint16_t DRIVER_HEADER_SEGMENT = 0x00F0;     // the floppy driver's, then the hard disk's
constexpr uint16_t FLOPPY_DRIVER_HEADER = 0x0000;
constexpr uint16_t HARD_DISK_DRIVER_HEADER = 0x0012;
constexpr uint16_t BLOCK_DEVICE = 0x0000;               // attribute bit 15 clear
constexpr uint16_t LARGEST_SMALL_FORM_DRIVE = 0xFFFF;

constexpr AbsoluteDiskError NO_DISK = 0x8002;
constexpr AbsoluteDiskError WRITE_PROTECTED = 0x0300;
constexpr AbsoluteDiskError SECTOR_NOT_FOUND = 0x0408;
constexpr AbsoluteDiskError LARGE_DRIVE = 0x0207;
constexpr AbsoluteDiskError DATA_ERROR = 0x1004;
constexpr AbsoluteDiskError BAD_ADDRESS_MARK = 0x0208;

AbsoluteDiskError failure_of(ImageStatus status, bool writing) {
    switch (status) {
    case IMAGE_OK: return ABSOLUTE_DISK_OK;
    case IMAGE_WRITE_PROTECTED: return WRITE_PROTECTED;
    case IMAGE_NO_SECTOR:
    case IMAGE_OUT_OF_RANGE:
    case IMAGE_DELETED_DATA: return SECTOR_NOT_FOUND;
    case IMAGE_ID_CRC_ERROR:
    case IMAGE_DATA_CRC_ERROR: return DATA_ERROR;
    case IMAGE_NO_ADDRESS_MARK:
    case IMAGE_NO_DATA_MARK: return BAD_ADDRESS_MARK;
    case IMAGE_HOST_ERROR: return writing ? 0x200A : 0x200B;
    case IMAGE_BAD_FORMAT: break;
    }
    return 0x200C;
}

// Writes a driver header: no next driver, a block device, one unit.
void write_driver_header(uint16_t offset, uint16_t attributes) {
    for (uint16_t i = 0; i < 4; ++i)
        mem_write_byte(DRIVER_HEADER_SEGMENT, uint16_t(offset + DRIVER_NEXT + i), 0xFF);
    mem_write_word(DRIVER_HEADER_SEGMENT, uint16_t(offset + DRIVER_ATTRIBUTES), attributes);
    mem_write_byte(DRIVER_HEADER_SEGMENT, uint16_t(offset + DRIVER_UNITS), 1);
}

// Reads or writes through the image of drive `drive`.
template <typename Access>
AbsoluteDiskError access_sectors(int drive, uint32_t sector, uint16_t count, Access access) {
    DiskImage* image = disk_image_of(drive);
    if (!image)
        return NO_DISK;
    if (uint64_t(sector) + count > image->logical_sector_count())
        return SECTOR_NOT_FOUND;
    return count == 0 ? ABSOLUTE_DISK_OK : access(*image);
}

bool takes_small_form(int drive) {
    const DiskImage* image = disk_image_of(drive);
    return !image || image->logical_sector_count() <= LARGEST_SMALL_FORM_DRIVE;
}

}  // namespace

bool dos_get_drive_parameter_block(int drive, uint16_t& segment, uint16_t& offset) {
    const int d = drive == 0 ? dos_get_current_drive() : drive - 1;
    DiskImage* image = d >= 0 && d < 26 ? disk_image_of(d) : nullptr;
    if (!image)
        return false;
    std::vector<uint8_t> boot(image->logical_sector_size());
    FatGeometry g;
    if (boot.empty() || image->read_logical(0, 1, boot.data()) != IMAGE_OK ||
        !parse_boot_sector(boot.data(), uint16_t(boot.size()), image->logical_sector_count(), g))
        return false;
    write_driver_header(FLOPPY_DRIVER_HEADER, BLOCK_DEVICE);
    write_driver_header(HARD_DISK_DRIVER_HEADER, BLOCK_DEVICE | DRIVER_TAKES_LARGE_SECTORS);
    segment = PARAMETER_BLOCK_SEGMENT;
    offset = uint16_t(d * DPB_SIZE);
    uint8_t shift = 0;
    while ((1u << shift) < g.sectors_per_cluster)
        ++shift;
    // The unit and the accessed flag stay 0.
    uint8_t block[DPB_SIZE] = {};
    block[DPB_DRIVE] = uint8_t(d);
    store_le16(block + DPB_BYTES_PER_SECTOR, g.bytes_per_sector);
    block[DPB_CLUSTER_MASK] = uint8_t(g.sectors_per_cluster - 1);
    block[DPB_CLUSTER_SHIFT] = shift;
    store_le16(block + DPB_RESERVED_SECTORS, g.reserved_sectors);
    block[DPB_TABLE_COPIES] = g.fat_count;
    store_le16(block + DPB_ROOT_ENTRIES, g.root_entries);
    store_le16(block + DPB_FIRST_DATA_SECTOR, uint16_t(g.first_data_sector));
    store_le16(block + DPB_HIGHEST_CLUSTER, uint16_t(g.highest_cluster()));
    store_le16(block + DPB_SECTORS_PER_TABLE, g.sectors_per_fat);
    store_le16(block + DPB_FIRST_ROOT_SECTOR, uint16_t(g.first_root_sector));
    store_le16(block + DPB_DRIVER_HEADER, image->is_hard_disk() ? HARD_DISK_DRIVER_HEADER : FLOPPY_DRIVER_HEADER);
    store_le16(block + DPB_DRIVER_HEADER + 2, DRIVER_HEADER_SEGMENT);
    block[DPB_MEDIA] = g.media;
    store_le32(block + DPB_NEXT_BLOCK, 0xFFFFFFFF);
    store_le16(block + DPB_FREE_SEARCH_START, 2);
    store_le16(block + DPB_FREE_CLUSTERS, 0xFFFF);
    for (uint16_t i = 0; i < DPB_SIZE; ++i)
        mem_write_byte(segment, uint16_t(offset + i), block[i]);
    return true;
}

AbsoluteDiskError dos_absolute_read(int drive, const AbsoluteDiskRequest& request) {
    return access_sectors(drive, request.sector, request.count, [&](DiskImage& image) {
        return failure_of(image.read_logical(request.sector, request.count, static_cast<uint8_t*>(request.buffer)), false);
    });
}

AbsoluteDiskError dos_absolute_write(int drive, const AbsoluteDiskRequest& request) {
    return access_sectors(drive, request.sector, request.count, [&](DiskImage& image) {
        forget_image_volumes();   // the file services read the disk afresh
        return failure_of(image.write_logical(request.sector, request.count, static_cast<const uint8_t*>(request.buffer)),
                          true);
    });
}

AbsoluteDiskError dos_absolute_read(int drive, uint16_t count, uint16_t sector, void* buffer) {
    if (!takes_small_form(drive))
        return LARGE_DRIVE;
    return dos_absolute_read(drive, AbsoluteDiskRequest{sector, count, buffer});
}

AbsoluteDiskError dos_absolute_write(int drive, uint16_t count, uint16_t sector, const void* buffer) {
    if (!takes_small_form(drive))
        return LARGE_DRIVE;
    return dos_absolute_write(drive, AbsoluteDiskRequest{sector, count, const_cast<void*>(buffer)});
}
