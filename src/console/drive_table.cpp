// Drive table, device types, drive tests and the critical-error guard. Writes drive_table and
// the guard state.
#include "console/drive_table.h"

#include "console/console_layer_state.h"
#include "platform/dos/file_attributes.h"
#include "platform/dos/files.h"
#include "platform/dos/system.h"
#include "platform/pc98/disk_bios.h"
#include "platform/pc98/memory.h"
#include "platform/pc98/ports.h"

const char DEVICE_NAMES[DEVICE_TYPE_COUNT][10] = {
    "UnKnown  ", "SCSI HDD ", "BlockDev ", "2HD DISK ", "2D  DISK ", "2DD DISK ", "2HD DISK ",
    "2HD/2DD  ", "2HD/1.44 ", "SASI HDD ", "RAM DISK ", "ROM DRV  ", "MEM CARD ", "RAM DISK ",
    "SCSI HDD ", "MO  DISK ", "REMOTE   ", "BlockDev ", "Floppy   ",
};

DriveTable& drive_table = console_layer_state.drive_table;

namespace {

constexpr uint8_t ERR_NONE_CODE = 0xFF;
constexpr uint8_t ERR_NO_MEDIA_CODE = 21;
constexpr uint16_t WORK_AREA_SEGMENT = 0x0060;
constexpr uint16_t UNIT_ADDRESS_LIST = 0x006C;
constexpr int UNIT_ADDRESS_LIST_SIZE = 16;
constexpr uint32_t EIGHT_MEGABYTES_IN_128_BYTE_UNITS = 65536;

uint8_t& guard_error = console_layer_state.guard_error;
CriticalErrorHandler& saved_critical_vector = console_layer_state.saved_critical_vector;
char probe_pattern[] = "A:\\*.*";

uint8_t guard_handler(uint8_t error_code, uint8_t drive) {
    (void)drive;
    guard_error = error_code;
    return 0;   // ignore: the MS-DOS call completes or fails on its own
}

void io_delay() { out_port(0x5F, 0); }

// The DA/UA of each drive, as MS-DOS lists them; returns the number of drives.
int read_unit_addresses(uint8_t units[DRIVE_TABLE_ROWS]) {
    const DosVersion version = dos_get_version();
    if (version.major == 2 || version.major >= 10) {
        int count = 0;
        while (count < UNIT_ADDRESS_LIST_SIZE - 1) {
            const uint8_t unit = mem_read_byte(WORK_AREA_SEGMENT, uint16_t(UNIT_ADDRESS_LIST + count));
            if (unit == 0)
                break;
            units[count++] = unit;
        }
        return count;
    }
    uint16_t segment, offset;
    dos_get_list_of_lists(segment, offset);
    int count = mem_read_byte(segment, uint16_t(offset + 0x20));
    if (count > DRIVE_TABLE_ROWS)
        count = DRIVE_TABLE_ROWS;
    if (dos_ext_drive_list_kind() == 0) {
        // The work-area list holds 16 drives; later letters have no DA/UA of their own.
        for (int i = 0; i < count; ++i)
            units[i] = i < UNIT_ADDRESS_LIST_SIZE ? mem_read_byte(WORK_AREA_SEGMENT, uint16_t(UNIT_ADDRESS_LIST + i)) : 0;
        return count;
    }
    uint8_t area[DRIVE_LIST_AREA_SIZE];
    dos_ext_read_drive_list(area);
    for (int i = 0; i < count; ++i)
        units[i] = area[0x1B + 2 * i];
    return count;
}

}  // namespace

int build_drive_table(DriveTable table) {
    uint8_t units[DRIVE_TABLE_ROWS] = {};
    const int count = read_unit_addresses(units);
    for (int i = 0; i < DRIVE_TABLE_ROWS; ++i) {
        if (i < count) {
            table[i].letter = char('A' + i);
            table[i].unit_address = units[i];
            table[i].device_type = classify_unit(units[i], i);
        } else {
            table[i] = DriveTableEntry{0, 0, -1};
        }
    }
    return count;
}

DeviceType classify_unit(uint8_t unit_address, int drive_index) {
    const uint8_t u = unit_address;
    if (u == 0xF0 || u == 0xF1 || u == 0xE0)
        return DEVICE_RAM_DISK;
    if (u == 0xD0)
        return DEVICE_ROM;
    if (u == 0xD1)
        return DEVICE_MEMORY_CARD;
    const bool bit3 = u & 0x08;
    switch (u >> 4) {
    case 0xA: return DEVICE_SCSI_HDD;
    case 0x9: return bit3 ? DEVICE_FD_RAM_DISK : DEVICE_2HD_UNSENSED;
    case 0x8: return bit3 ? DEVICE_RAM_DISK : DEVICE_SASI_HDD;
    case 0x7: return bit3 ? DEVICE_RAM_DISK : DEVICE_2DD;
    case 0x5: return DEVICE_2D;
    default: break;
    }
    const int remembered = dos_get_current_drive();
    install_error_guard();
    dos_select_drive(drive_index);
    const uint8_t error = take_guard_error();
    remove_error_guard();
    dos_select_drive(remembered);
    return error == NO_GUARD_ERROR ? DEVICE_BLOCK : DEVICE_UNKNOWN;
}

DeviceType refine_floppy_type(uint8_t unit_address) {
    bool failed = false;
    io_delay();
    uint8_t status = disk_bios_sense(0xC4, unit_address, failed);
    if ((status & 0x0C) == 0x0C)
        return DEVICE_2HD_144;
    io_delay();
    status = disk_bios_sense(0x84, unit_address, failed);
    return status & 0x08 ? DEVICE_2HD_2DD : DEVICE_2HD;
}

DeviceType classify_drive_by_dos(char letter) {
    const int drive = drive_number(letter);
    uint16_t dx = 0;
    if (dos_ioctl_is_remote(drive, dx) == DOS_OK && (dx & 0x1000))
        return DEVICE_REMOTE;
    uint16_t fixed = 0;
    if (dos_ioctl_is_removable(drive, fixed) != DOS_OK)
        return DEVICE_BLOCK_OTHER;
    DiskFreeSpace space{};
    dos_get_disk_free_space(drive, space);
    // Counted in units of 128 bytes; in 64 bits, as today's cluster counts would wrap 32.
    const uint64_t size = uint64_t(space.sectors_per_cluster) * (space.bytes_per_sector / 128) * space.total_clusters;
    const bool large = size >= EIGHT_MEGABYTES_IN_128_BYTE_UNITS;
    if (large)
        return fixed ? DEVICE_FIXED_LARGE : DEVICE_MO;
    return fixed ? DEVICE_RAM_DISK : DEVICE_FLOPPY;
}

int drive_is_valid(char letter) {
    uint16_t dx = 0;
    return dos_ioctl_is_remote(drive_number(letter), dx) == DOS_OK ? 1 : 0;
}

int drive_number(char letter) {
    if (letter >= 'a' && letter <= 'z')
        return letter - 'a' + 1;
    return letter - 'A' + 1;
}

uint8_t probe_drive(char letter) {
    probe_pattern[0] = letter;
    FindData* caller_area = dos_get_transfer_area();
    FindData area;
    dos_set_transfer_area(&area);
    install_error_guard();
    const DosError error = dos_find_first(probe_pattern, DOS_SEARCH_ALL);
    // The recorded error is taken on every path, so that it cannot reach a later probe.
    const uint8_t recorded = take_guard_error();
    uint8_t result;
    if (error == DOS_OK)
        result = recorded;
    else if (error == DOS_ERR_FILE_NOT_FOUND || error == DOS_ERR_NO_MORE_FILES)
        result = ERR_NONE_CODE;
    else
        result = ERR_NO_MEDIA_CODE;
    remove_error_guard();
    dos_set_transfer_area(caller_area);
    return result;
}

void install_error_guard() {
    saved_critical_vector = dos_get_critical_error_vector();
    dos_set_critical_error_vector(guard_handler);
}

void remove_error_guard() {
    dos_set_critical_error_vector(saved_critical_vector);
}

uint8_t take_guard_error() {
    const uint8_t error = guard_error;
    guard_error = NO_GUARD_ERROR;
    return error;
}
