// Version, list of lists and the extension's drive list, over the drive map.
#include "platform/dos/system.h"

#include "platform/drives/drive_map.h"
#include "platform/pc98/memory.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint16_t LIST_OF_LISTS_SEGMENT = 0x00A0;
constexpr uint16_t LIST_OF_LISTS_OFFSET = 0x0000;
constexpr uint16_t WORK_AREA_SEGMENT = 0x0060;
constexpr uint16_t UNIT_ADDRESS_LIST = 0x006C;   // 16 bytes: DA/UA of drives A, B, ...; 0 ends it
constexpr int UNIT_ADDRESS_LIST_SIZE = 16;
constexpr uint8_t NO_KNOWN_KIND = 0x60;          // a letter between two drives

uint8_t unit_addresses[26];

// The DA/UA the drive map gives each drive; a letter between two drives gets a DA/UA of no
// known kind, so the list does not end there.
void assign_unit_addresses() {
    std::memset(unit_addresses, 0, sizeof unit_addresses);
    int last = -1;
    for (const DriveMapping& m : drive_map())
        last = std::max(last, m.drive);
    for (int drive = 0; drive <= last; ++drive) {
        const DriveMapping* m = drive_mapping(drive);
        unit_addresses[drive] = m ? m->unit_address : NO_KNOWN_KIND;
    }
}

}  // namespace

DosVersion dos_get_version() { return {5, 0}; }

void dos_get_list_of_lists(uint16_t& segment, uint16_t& offset) {
    segment = LIST_OF_LISTS_SEGMENT;
    offset = LIST_OF_LISTS_OFFSET;
}

uint16_t dos_ext_drive_list_kind() { return 1; }

void dos_ext_read_drive_list(uint8_t area[DRIVE_LIST_AREA_SIZE]) {
    std::memset(area, 0, DRIVE_LIST_AREA_SIZE);
    for (int drive = 0; drive < 26; ++drive)
        area[0x1A + 2 * drive + 1] = unit_addresses[drive];
}

void write_drive_lists() {
    assign_unit_addresses();
    int count = 0;
    while (count < 26 && unit_addresses[count] != 0)
        ++count;
    mem_write_byte(LIST_OF_LISTS_SEGMENT, uint16_t(LIST_OF_LISTS_OFFSET + 0x20), uint8_t(count));
    mem_write_byte(LIST_OF_LISTS_SEGMENT, uint16_t(LIST_OF_LISTS_OFFSET + 0x21), 26);
    for (int i = 0; i < UNIT_ADDRESS_LIST_SIZE; ++i)
        mem_write_byte(WORK_AREA_SEGMENT, uint16_t(UNIT_ADDRESS_LIST + i), unit_addresses[i]);
}
