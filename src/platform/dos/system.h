// MS-DOS system services the drive table uses: the version (function 30h), the list of lists
// (function 52h), and the extension's drive list (INT DCh CL=12h and CL=13h).
#pragma once

#include <cstdint>

struct DosVersion {
    uint8_t major;
    uint8_t minor;
};
DosVersion dos_get_version();   // 5.00

// Function 52h: the far address of the list of lists in real-mode memory. Offset 20h holds
// the number of block devices, 21h the LASTDRIVE value.
void dos_get_list_of_lists(uint16_t& segment, uint16_t& offset);

// INT DCh CL=12h, AX=0: 0 when the DA/UA list at 0060:006C is the drive list; otherwise the
// extended list of CL=13h is to be read.
uint16_t dos_ext_drive_list_kind();
// INT DCh CL=13h: fills a work area of DRIVE_LIST_AREA_SIZE bytes; from offset 1Ah two
// bytes per drive A..Z, the second one the drive's DA/UA (0 for no drive).
constexpr int DRIVE_LIST_AREA_SIZE = 0x1A + 2 * 26;
void dos_ext_read_drive_list(uint8_t area[DRIVE_LIST_AREA_SIZE]);

// Writes the list of lists and the drive lists from the drive map (power-on).
void write_drive_lists();
