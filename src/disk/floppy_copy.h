// The MS-DOS Disk Copy command: a whole floppy disk copied to another floppy drive through the
// disk BIOS, its format found by trial, every track of the destination formatted, cylinders
// that hold data written and read back. Writes last_floppy_format, last_error, the drive
// table's device types (sensed floppy drives) and the screen; never goes through MS-DOS files.
#pragma once

#include "console/drive_table.h"
#include "dialogs/messages.h"

#include <cstdint>

struct FloppyFormat {
    char label[7];                // six characters
    uint8_t size_code;            // N
    uint16_t bytes_per_sector;
    uint8_t sectors_per_track;
    uint8_t cylinders;
    uint16_t bytes_per_track;
    uint16_t bytes_per_cylinder;  // both heads
    uint8_t id_list_length;       // 4 bytes per sector
};

constexpr int FLOPPY_FORMAT_COUNT = 4;
// Format number n (1.25MB, 1.20MB, 1.44MB, 2DD) is row n - 1.
extern const FloppyFormat FLOPPY_FORMATS[FLOPPY_FORMAT_COUNT];
constexpr uint8_t FLOPPY_FILL_BYTE = 0xE5;

// The format number found on the previous copy's source disk, 0 for none; tried first.
extern int16_t& last_floppy_format;
// The last copy failed after formatting part of a destination disk that still reads in the
// copy's format (a disk that was there; a new image is not kept): it is left incomplete.
extern bool& floppy_destination_incomplete;

void disk_copy_command();
// One whole-disk copy; the progress line goes to (column, row), the label of each format
// tried to the row above. ERR_NONE, or ERR_NO_MEMORY, ERR_SEEK, ERR_USER_BREAK,
// ERR_READ_FAILURE, ERR_FORMAT, ERR_WRITE_FAULT, ERR_VERIFY_FAULT, or ERR_BAD_DISK_OR_DRIVE
// when no format reads on the source, the destination cannot take it, or a mode switch fails.
ErrorCode copy_floppy(uint8_t source, DeviceType source_type, uint8_t destination, DeviceType destination_type,
                      int column, int row);
