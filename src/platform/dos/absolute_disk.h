// MS-DOS's services for a drive's sectors: the drive parameter block (function 32h) and
// absolute disk read and write (interrupts 25h and 26h); the disk reset (function 0Dh) is in
// files.h. Only drives that are disks have them, the image drives; a host directory has no
// sectors.
#pragma once

#include <cstdint>

// Function 32h: the far address of the parameter block of drive `drive` (0 = default, 1 = A)
// in real-mode memory, laid out as MS-DOS 4 and later lay it out:
//   OFFSET SIZE MEANING
//   00h    1    drive (0 = A)
//   01h    1    unit within its driver
//   02h    2    bytes per sector
//   04h    1    highest sector number within a cluster (sectors per cluster - 1)
//   05h    1    shift count of sectors per cluster
//   06h    2    reserved sectors: the first table's sector
//   08h    1    copies of the table
//   09h    2    root directory entries
//   0Bh    2    first data sector
//   0Dh    2    highest cluster number
//   0Fh    2    sectors per table (a byte before MS-DOS 4, and what follows one byte lower)
//   11h    2    first root directory sector
//   13h    4    device driver header (offset, segment); its attribute word at offset 4 has
//               bit 1 (0002h) set where the driver takes 32-bit sector numbers: hard disks
//   17h    1    media descriptor
//   18h    1    0: the disk was read
//   19h    4    next block: FFFFh:FFFFh
//   1Dh    2    cluster where the search for a free one starts
//   1Fh    2    free clusters, FFFFh: not known
// False (AL = FFh) for a drive that does not exist or holds no disk with a FAT file system.
bool dos_get_drive_parameter_block(int drive, uint16_t& segment, uint16_t& offset);
constexpr uint16_t DRIVER_TAKES_LARGE_SECTORS = 0x0002;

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
