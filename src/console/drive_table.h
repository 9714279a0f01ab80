// The drive table: every drive letter with its PC-98 device address (DA/UA) and device type,
// the drive tests built on MS-DOS, and the critical-error guard that records an MS-DOS
// critical error instead of asking the user.
#pragma once

#include <cstdint>

enum DeviceType : int16_t {
    DEVICE_UNKNOWN = 0,
    DEVICE_SCSI_HDD = 1,
    DEVICE_BLOCK = 2,
    DEVICE_2HD_UNSENSED = 3,
    DEVICE_2D = 4,
    DEVICE_2DD = 5,
    DEVICE_2HD = 6,
    DEVICE_2HD_2DD = 7,
    DEVICE_2HD_144 = 8,
    DEVICE_SASI_HDD = 9,
    DEVICE_FD_RAM_DISK = 10,
    DEVICE_ROM = 11,
    DEVICE_MEMORY_CARD = 12,
    DEVICE_RAM_DISK = 13,
    DEVICE_FIXED_LARGE = 14,
    DEVICE_MO = 15,
    DEVICE_REMOTE = 16,
    DEVICE_BLOCK_OTHER = 17,
    DEVICE_FLOPPY = 18,
    DEVICE_TYPE_COUNT
};

// The 10-byte device names, by DeviceType.
extern const char DEVICE_NAMES[DEVICE_TYPE_COUNT][10];

//   OFFSET SIZE MEANING
//   0      1    letter "A", "B", ...; 0 in empty rows
//   1      1    unit_address: the DA/UA; 0 in empty rows
//   2      2    device_type: DeviceType; -1 in empty rows
struct __attribute__((packed)) DriveTableEntry {
    char letter;
    uint8_t unit_address;
    int16_t device_type;
};
static_assert(sizeof(DriveTableEntry) == 4);

constexpr int DRIVE_TABLE_ROWS = 26;
using DriveTable = DriveTableEntry[DRIVE_TABLE_ROWS];

extern DriveTable& drive_table;

// Fills the table; returns the number of drives.
int build_drive_table(DriveTable table);
DeviceType classify_unit(uint8_t unit_address, int drive_index);
// 6, 7 or 8 for a 1 MB-interface floppy unit.
DeviceType refine_floppy_type(uint8_t unit_address);
// 13-18 from what MS-DOS says of the drive.
DeviceType classify_drive_by_dos(char letter);
// 1 when the drive exists, else 0.
int drive_is_valid(char letter);
// "a"-"z" and "A"-"Z" to 1-26.
int drive_number(char letter);
// 0FFh (ERR_NONE) when the drive can be read; a critical-error code 0-12; or 21
// (no media or media error).
uint8_t probe_drive(char letter);

void install_error_guard();
void remove_error_guard();
// The recorded critical-error code 0-12, or NO_GUARD_ERROR when none; the record is cleared.
constexpr uint8_t NO_GUARD_ERROR = 0xFF;
uint8_t take_guard_error();
