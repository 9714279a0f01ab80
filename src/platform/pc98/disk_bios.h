// The disk BIOS (INT 1Bh) for the floppy drives and the hard disks, whose disks are the drive
// map's images. Reads, writes and formats floppies as a floppy disk controller would, reads
// and writes hard disks sector by sector, and answers SENSE. Writes nothing but the images
// (and makes the image of a floppy drive that has none when a track of it is formatted).
//
// AL = DA/UA: high four bits the interface mode, low bits the unit:
//   9xh  1 MB interface: 2HD disks (1.25 MB, 1.20 MB)     x = 0-3: the floppy images
//   3xh  1.44 MB mode of the same drive: 1.44 MB disks
//   1xh  640 KB mode of the same drive: 2DD disks
//   8xh  a hard disk, addressed by cylinder, head and sector   x = 0-7: the hard-disk images
// A floppy request reaches only a disk of its mode's density; one of another density reads as
// a disk with no address marks. Every floppy drive takes all three modes, so the mode switch
// (SENSE on the 3xh or 1xh address) always succeeds while the drive exists.
//
// AH = command in the low four bits, with (floppies) 80h multi-track, 40h MFM, 10h seek:
//   03h INITIALIZE   04h SENSE   05h WRITE DATA   06h READ DATA   07h RECALIBRATE
//   0Dh FORMAT TRACK (floppies; BX = ID list bytes, 4 per sector, DL = fill byte)
// Floppy reads and writes move BX bytes from sector DL of head DH, cylinder CL, size code CH,
// to or from `buffer`, record after record; with the multi-track bit they go on at head 1,
// record 1 after the last record of head 0.
// Hard-disk reads and writes move BX bytes from sector DL (counted from 0) of head DH,
// cylinder CX, on through the following sectors, heads and cylinders; a request that reaches
// past the last sector of the disk moves nothing. SENSE with 80h (84h) answers the disk's
// geometry: BX bytes per sector, CX cylinders, DH heads, DL sectors per track.
//
// The result is AH (carry set on failure):
//   00h  normal end                 10h  (floppy SENSE) the disk is write-protected; (a
//                                        read) deleted data met
//   A0h  a CRC error in an ID       B0h  a CRC error in the data
//   F0h  the data has no address mark    (a D88 image's sectors answer as their records say)
//   40h  the image file failed      60h  not ready: no such drive
//   70h  write-protected (a write)  C0h  no sector with that ID; on a hard disk, an address
//                                        outside the disk
//   E0h  no address mark: no floppy formatted in this mode, or a cylinder beyond it
// SENSE of a floppy drive with the multi-track bit (84h, C4h) adds 08h: the drive takes 2DD
// disks, 01h: a 1 MB-interface drive; C4h also adds 04h: it takes 1.44 MB disks.
//
// A floppy drive whose image file does not exist yet holds a blank, unformatted disk: it is
// ready, reads find no address marks, and formatting a track makes the image file (its format
// by the file's extension, its layout that of the ID list) in the drive. INITIALIZE,
// RECALIBRATE and SENSE of a floppy drive notice a disk change: an image file renamed,
// removed or replaced since it was opened.
#pragma once

#include <cstdint>

struct DiskBiosRequest {
    uint8_t ah = 0;             // command
    uint8_t al = 0;             // DA/UA
    uint16_t bx = 0;            // bytes to move; for FORMAT TRACK the ID list's length
    uint8_t ch = 0;             // floppy: size code N; hard disk: cylinder, high byte
    uint8_t cl = 0;             // cylinder (hard disk: its low byte)
    uint8_t dh = 0;             // head
    uint8_t dl = 0;             // first record (hard disk: sector); for FORMAT TRACK the fill byte
    void* buffer = nullptr;     // ES:BP: the data, or the ID list (C, H, R, N per sector)

    uint16_t cx() const { return uint16_t(ch << 8 | cl); }
};

struct DiskBiosResult {
    uint8_t ah;                 // status (above)
    bool failed;                // the carry flag
    // A hard disk's SENSE with 80h: bytes per sector, cylinders, heads, sectors per track.
    uint16_t bx = 0;
    uint16_t cx = 0;
    uint8_t dh = 0;
    uint8_t dl = 0;
};

DiskBiosResult disk_bios(const DiskBiosRequest& request);
// SENSE (AH = 04h/84h/C4h and the like) for unit `al`: returns the result AH; `failed` is
// the carry flag.
uint8_t disk_bios_sense(uint8_t ah, uint8_t al, bool& failed);

// Tests: called after every request with its result, which it may change (a fault, or the
// data read altered). Power-on removes it.
using DiskBiosObserver = void (*)(const DiskBiosRequest& request, DiskBiosResult& result);
void set_disk_bios_observer(DiskBiosObserver observer);
