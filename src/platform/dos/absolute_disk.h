// MS-DOS's services for a drive's sectors: the drive parameter block (function 32h) and
// absolute disk read and write (interrupts 25h and 26h); the disk reset (function 0Dh) is in
// files.h. Only drives that are disks have them, the image drives; a host directory has no
// sectors.
#pragma once

#include <cstdint>

// The drive parameter block, as MS-DOS 4 and later lay it out.
//   OFFSET SIZE MEANING
constexpr uint16_t DPB_DRIVE = 0x00;               // 1  drive (0 = A)
//   01h    1    unit within its driver
constexpr uint16_t DPB_BYTES_PER_SECTOR = 0x02;    // 2
constexpr uint16_t DPB_CLUSTER_MASK = 0x04;        // 1  highest sector number within a cluster
                                                   //    (sectors per cluster - 1)
constexpr uint16_t DPB_CLUSTER_SHIFT = 0x05;       // 1  shift count of sectors per cluster
constexpr uint16_t DPB_RESERVED_SECTORS = 0x06;    // 2  the first table's sector
constexpr uint16_t DPB_TABLE_COPIES = 0x08;        // 1
constexpr uint16_t DPB_ROOT_ENTRIES = 0x09;        // 2
constexpr uint16_t DPB_FIRST_DATA_SECTOR = 0x0B;   // 2
constexpr uint16_t DPB_HIGHEST_CLUSTER = 0x0D;     // 2
constexpr uint16_t DPB_SECTORS_PER_TABLE = 0x0F;   // 2  a byte before MS-DOS 4, and all that
                                                   //    follows it one byte lower
constexpr uint16_t DPB_FIRST_ROOT_SECTOR = 0x11;   // 2
constexpr uint16_t DPB_DRIVER_HEADER = 0x13;       // 4  its device driver's header: offset, segment
constexpr uint16_t DPB_MEDIA = 0x17;               // 1  media descriptor
//   18h    1    0: the disk was read
constexpr uint16_t DPB_NEXT_BLOCK = 0x19;          // 4  FFFFh:FFFFh, none
constexpr uint16_t DPB_FREE_SEARCH_START = 0x1D;   // 2  the cluster a search for a free one starts at
constexpr uint16_t DPB_FREE_CLUSTERS = 0x1F;       // 2  FFFFh: not known
constexpr uint16_t DPB_SIZE = 0x21;

// A device driver's header (of a block device).
//   OFFSET SIZE MEANING
constexpr uint16_t DRIVER_NEXT = 0x00;             // 4  the next driver: FFFFh:FFFFh, none
constexpr uint16_t DRIVER_ATTRIBUTES = 0x04;       // 2  bit 15 clear: a block device
constexpr uint16_t DRIVER_UNITS = 0x0A;            // 1  units of a block device
// The attribute bit of a driver that takes 32-bit sector numbers: hard disks.
constexpr uint16_t DRIVER_TAKES_LARGE_SECTORS = 0x0002;

// Function 32h: the far address of the parameter block of drive `drive` (0 = default, 1 = A)
// in real-mode memory. False (AL = FFh) for a drive that does not exist or holds no disk with
// a FAT file system.
bool dos_get_drive_parameter_block(int drive, uint16_t& segment, uint16_t& offset);

// An absolute disk read or write: 0 when done (carry clear), else AX of the failure: AL the
// critical-error code (0-12), AH the device status (03h write-protected, 04h sector not found,
// 20h the drive failed, 80h no disk).
using AbsoluteDiskError = uint16_t;
constexpr AbsoluteDiskError ABSOLUTE_DISK_OK = 0;

// Interrupts 25h and 26h, small form: `count` sectors from sector `sector` of drive `drive`
// (0 = A). 0207h on a drive of more than 65,535 sectors, which takes the large form only.
AbsoluteDiskError dos_absolute_read(int drive, uint16_t count, uint16_t sector, void* buffer);
AbsoluteDiskError dos_absolute_write(int drive, uint16_t count, uint16_t sector, const void* buffer);

// The large form (CX = FFFFh, DS:BX at this request): a 32-bit sector number.
struct AbsoluteDiskRequest {
    uint32_t sector;
    uint16_t count;
    void* buffer;
};
AbsoluteDiskError dos_absolute_read(int drive, const AbsoluteDiskRequest& request);
AbsoluteDiskError dos_absolute_write(int drive, const AbsoluteDiskRequest& request);
