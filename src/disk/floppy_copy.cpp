// The MS-DOS Disk Copy command and the whole-floppy copy under it. Writes last_floppy_format,
// last_error, drive_table (sensed floppy types) and the screen; the disks only through the
// disk BIOS.
#include "disk/floppy_copy.h"

#include "config/config_block.h"
#include "console/fields.h"
#include "console/keyboard.h"
#include "console/refresh.h"
#include "console/text_buffers.h"
#include "console/text_screen.h"
#include "dialogs/line_editor.h"
#include "dialogs/messages.h"
#include "disk/disk_state.h"
#include "platform/dos/files.h"
#include "platform/pc98/disk_bios.h"
#include "platform/pc98/ports.h"

#include <cstring>

const FloppyFormat FLOPPY_FORMATS[FLOPPY_FORMAT_COUNT] = {
    {"1.25MB", 3, 1024, 8, 77, 8192, 16384, 32},
    {"1.20MB", 2, 512, 15, 80, 7680, 15360, 60},
    {"1.44MB", 2, 512, 18, 80, 9216, 18432, 72},
    {" 2DD  ", 2, 512, 9, 80, 4608, 9216, 36},
};

int16_t& last_floppy_format = disk_state.last_floppy_format;
bool& floppy_destination_incomplete = disk_state.floppy_destination_incomplete;

namespace {

constexpr int PLAIN_COLOUR = 7;

enum FormatNumber : int { FORMAT_1_25MB = 1, FORMAT_1_20MB = 2, FORMAT_1_44MB = 3, FORMAT_2DD = 4 };

// Disk BIOS commands (with the multi-track, MFM and seek bits as the copy uses them).
constexpr uint8_t BIOS_INITIALIZE = 0x03;
constexpr uint8_t BIOS_RECALIBRATE = 0x07;
constexpr uint8_t BIOS_READ_TRACK = 0x56;
constexpr uint8_t BIOS_READ_CYLINDER = 0xD6;
constexpr uint8_t BIOS_WRITE_CYLINDER = 0xD5;
constexpr uint8_t BIOS_FORMAT_TRACK = 0x5D;
constexpr uint8_t BIOS_SENSE_144_MODE = 0xC4;
constexpr uint8_t BIOS_SENSE_2DD_MODE = 0x84;

constexpr uint16_t BUFFER_PARAGRAPHS = 0x2000;   // 128 KB
constexpr uintptr_t DMA_BLOCK = 0x10000;          // no transfer may cross a 64 KB boundary
constexpr size_t READ_BACK_OFFSET = 0x8000;
constexpr int MODE_SWITCH_TRIES = 9;
constexpr int MODE_SWITCH_WAIT = 8;
constexpr int RECALIBRATE_WAIT = 2 * 8;

// How a drive reaches a format: the DA/UA used, and the SENSE that switches its mode first
// (0: none).
struct FormatAccess {
    uint8_t unit_address;
    uint8_t mode_switch;
};

bool is_2hd_drive(DeviceType type) {
    return type == DEVICE_2HD || type == DEVICE_2HD_2DD || type == DEVICE_2HD_144;
}

// False when a drive of `type` cannot hold format `format`.
bool access_for(int format, DeviceType type, uint8_t unit_address, FormatAccess& access) {
    access = {unit_address, 0};
    switch (format) {
    case FORMAT_1_25MB: return is_2hd_drive(type) || type == DEVICE_FD_RAM_DISK;
    case FORMAT_1_20MB: return is_2hd_drive(type);
    case FORMAT_1_44MB:
        access = {uint8_t(unit_address - 0x60), BIOS_SENSE_144_MODE};
        return type == DEVICE_2HD_144;
    case FORMAT_2DD:
        if (type == DEVICE_2DD)
            return true;
        access = {uint8_t(unit_address - 0x80), BIOS_SENSE_2DD_MODE};
        return type == DEVICE_2HD_2DD || type == DEVICE_2HD_144;
    default: return false;
    }
}

DiskBiosResult bios_request(uint8_t command, uint8_t unit_address, uint8_t size_code = 0, uint8_t cylinder = 0,
                            uint8_t head = 0, uint8_t record = 0, uint16_t bytes = 0, void* buffer = nullptr) {
    DiskBiosRequest r;
    r.ah = command;
    r.al = unit_address;
    r.ch = size_code;
    r.cl = cylinder;
    r.dh = head;
    r.dl = record;
    r.bx = bytes;
    r.buffer = buffer;
    return disk_bios(r);
}

bool bios_call(uint8_t command, uint8_t unit_address, uint8_t size_code = 0, uint8_t cylinder = 0, uint8_t head = 0,
               uint8_t record = 0, uint16_t bytes = 0, void* buffer = nullptr) {
    return !bios_request(command, unit_address, size_code, cylinder, head, record, bytes, buffer).failed;
}

// The error of a failed read of the source: a CRC error in an ID or in the data is "Data CRC
// Error", anything else "Read Failure".
ErrorCode read_error_of(uint8_t status) {
    constexpr uint8_t ID_CRC_ERROR = 0xA0;
    constexpr uint8_t DATA_CRC_ERROR = 0xB0;
    return status == ID_CRC_ERROR || status == DATA_CRC_ERROR ? ErrorCode(ERR_DATA_CRC) : ErrorCode(ERR_READ_FAILURE);
}

// RECALIBRATE, and once more after a pause when it fails.
bool recalibrate(uint8_t unit_address) {
    if (bios_call(BIOS_RECALIBRATE, unit_address))
        return true;
    wait_frames(RECALIBRATE_WAIT);
    return bios_call(BIOS_RECALIBRATE, unit_address);
}

bool switch_mode(const FormatAccess& access) {
    if (access.mode_switch == 0)
        return true;
    for (int attempt = 0; attempt < MODE_SWITCH_TRIES; ++attempt) {
        if (attempt > 0)
            wait_frames(MODE_SWITCH_WAIT);
        out_port(0x5F, 0);   // I/O delay
        bool failed = true;
        disk_bios_sense(access.mode_switch, access.unit_address, failed);
        if (!failed)
            return true;
    }
    return false;
}

// The last key event was the ESC key, pressed or released (the keyboard data port; nothing
// is taken from the keyboard).
bool escape_was_last_key() { return (in_port(0x41) & 0x7F) == 0; }

struct CopyPlace {
    int column;
    int row;
    void progress(const char* text) const { put_codes(column, row, text); }
    void label(const char* text) const { put_codes(column, row - 1, text); }
    void track_numbers(int cylinder) const {
        char digits[4];
        format_three_digits(digits, 2 * cylinder);
        put_codes(column + 19, row, digits);
        format_three_digits(digits, 2 * cylinder + 1);
        put_codes(column + 25, row, digits);
    }
    static void format_three_digits(char (&digits)[4], int value) {
        digits[0] = char('0' + value / 100 % 10);
        digits[1] = char('0' + value / 10 % 10);
        digits[2] = char('0' + value % 10);
        digits[3] = 0;
    }
};

// Tries format `format` on the source: its label at the label place, the mode switch, and a
// read of the first track. On success `access` is how the source is read from now on.
bool source_reads(int format, uint8_t source, DeviceType source_type, const CopyPlace& place, uint8_t* buffer,
                  FormatAccess& access) {
    const FloppyFormat& f = FLOPPY_FORMATS[format - 1];
    place.label(f.label);
    if (!access_for(format, source_type, source, access) || !switch_mode(access))
        return false;
    if (bios_call(BIOS_READ_TRACK, access.unit_address, f.size_code, 0, 0, 1, f.bytes_per_track, buffer))
        return true;
    if (access.mode_switch != 0)
        bios_call(BIOS_INITIALIZE, source);
    return false;
}

// The format of the source disk (1-4): the one of the last copy first, then the others in
// table order; 0 when none reads.
int find_source_format(uint8_t source, DeviceType source_type, const CopyPlace& place, uint8_t* buffer,
                       FormatAccess& access) {
    const int tried_first = last_floppy_format >= 1 && last_floppy_format <= FLOPPY_FORMAT_COUNT ? last_floppy_format : 0;
    if (tried_first && source_reads(tried_first, source, source_type, place, buffer, access))
        return tried_first;
    for (int format = 1; format <= FLOPPY_FORMAT_COUNT; ++format)
        if (format != tried_first && source_reads(format, source, source_type, place, buffer, access))
            return format;
    return 0;
}

bool holds_only_fill_bytes(const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i)
        if (data[i] != FLOPPY_FILL_BYTE)
            return false;
    return true;
}

// Both tracks of one cylinder formatted afresh on the destination.
bool format_cylinder(const FloppyFormat& f, uint8_t destination, int cylinder) {
    uint8_t ids[4 * 18];
    for (int head = 0; head < 2; ++head) {
        for (int r = 0; r < f.sectors_per_track; ++r) {
            ids[4 * r] = uint8_t(cylinder);
            ids[4 * r + 1] = uint8_t(head);
            ids[4 * r + 2] = uint8_t(r + 1);
            ids[4 * r + 3] = f.size_code;
        }
        if (!bios_call(BIOS_FORMAT_TRACK, destination, f.size_code, uint8_t(cylinder), uint8_t(head),
                       FLOPPY_FILL_BYTE, f.id_list_length, ids))
            return false;
    }
    return true;
}

// One cylinder: read, formatted, and (when it holds data) written and read back.
ErrorCode copy_cylinder(const FloppyFormat& f, uint8_t source, uint8_t destination, int cylinder,
                        const CopyPlace& place, uint8_t* block) {
    const uint8_t c = uint8_t(cylinder);
    place.track_numbers(cylinder);
    place.progress("Reading   ");
    if (const DiskBiosResult read = bios_request(BIOS_READ_CYLINDER, source, f.size_code, c, 0, 1, f.bytes_per_cylinder, block);
        read.failed)
        return read_error_of(read.ah);
    const bool holds_data = !holds_only_fill_bytes(block, f.bytes_per_cylinder);
    if (escape_was_last_key())
        return ERR_USER_BREAK;
    place.progress("Formatting");
    if (!format_cylinder(f, destination, cylinder))
        return ERR_FORMAT;
    if (!holds_data)
        return ERR_NONE;   // the fresh format already holds exactly these bytes
    place.progress("Writing   ");
    if (!bios_call(BIOS_WRITE_CYLINDER, destination, f.size_code, c, 0, 1, f.bytes_per_cylinder, block))
        return ERR_WRITE_FAULT;
    place.progress("Verifying ");
    uint8_t* read_back = block + READ_BACK_OFFSET;
    if (!bios_call(BIOS_READ_CYLINDER, destination, f.size_code, c, 0, 1, f.bytes_per_cylinder, read_back))
        return ERR_WRITE_FAULT;
    return std::memcmp(block, read_back, f.bytes_per_cylinder) == 0 ? ErrorCode(ERR_NONE) : ErrorCode(ERR_VERIFY_FAULT);
}

// The copy once the buffer is taken: `block` is its 64 KB block on a 64 KB boundary.
ErrorCode copy_with_buffer(uint8_t source, DeviceType source_type, uint8_t destination, DeviceType destination_type,
                           const CopyPlace& place, uint8_t* block) {
    if (!recalibrate(source))
        return ERR_SEEK;
    FormatAccess source_access;
    const int format = find_source_format(source, source_type, place, block, source_access);
    if (format == 0) {
        last_floppy_format = 0;
        return ERR_BAD_DISK_OR_DRIVE;
    }
    const FloppyFormat f = FLOPPY_FORMATS[format - 1];   // the working record
    last_floppy_format = int16_t(format);
    place.progress("Copying    Tracks  000 - 001 ");
    if (!recalibrate(destination))
        return ERR_SEEK;
    FormatAccess destination_access;
    if (!access_for(format, destination_type, destination, destination_access) || !switch_mode(destination_access))
        return ERR_BAD_DISK_OR_DRIVE;
    if (escape_was_last_key())
        return ERR_USER_BREAK;
    place.progress("Copying    Tracks  000 - 001 ");
    for (int cylinder = 0; cylinder < f.cylinders; ++cylinder) {
        const ErrorCode error = copy_cylinder(f, source_access.unit_address, destination_access.unit_address, cylinder,
                                              place, block);
        if (error != ERR_NONE) {
            // What the destination holds now: a new image that is not whole went at the reset.
            dos_disk_reset();
            floppy_destination_incomplete =
                (cylinder > 0 || error == ERR_FORMAT || error == ERR_WRITE_FAULT || error == ERR_VERIFY_FAULT) &&
                bios_call(BIOS_READ_TRACK, destination_access.unit_address, f.size_code, 0, 0, 1, f.bytes_per_track, block);
            return error;
        }
    }
    dos_disk_reset();   // a new image takes its name
    return ERR_NONE;
}

// ---- the command ----

bool is_offered(DeviceType type) {
    return type == DEVICE_2DD || is_2hd_drive(type) || type == DEVICE_FD_RAM_DISK;
}

// The table row of drive letter `letter`, or -1.
int row_of_letter(char letter) {
    for (int i = 0; i < DRIVE_TABLE_ROWS && drive_table[i].letter != 0; ++i)
        if (drive_table[i].letter == letter)
            return i;
    return -1;
}

// The first offered drive other than row `besides` (-1: none left out), or -1.
int first_offered_drive(int besides) {
    for (int i = 0; i < DRIVE_TABLE_ROWS && drive_table[i].letter != 0; ++i)
        if (i != besides && is_offered(DeviceType(drive_table[i].device_type)))
            return i;
    return -1;
}

void sense_floppy_drives() {
    for (int i = 0; i < DRIVE_TABLE_ROWS && drive_table[i].letter != 0; ++i)
        if (drive_table[i].device_type == DEVICE_2HD_UNSENSED)
            drive_table[i].device_type = refine_floppy_type(drive_table[i].unit_address);
}

// Asks for an offered drive other than row `besides`, `default_row` pre-filled; the row chosen,
// or -1 for ESC.
int ask_drive(int column, int row, const char* prompt, int default_row, int besides) {
    for (;;) {
        char answer[3] = {drive_table[default_row].letter, 0, 0};
        if (edit_line(column, row, prompt, answer, 2, {.start_pos = 1}) < 0)
            return -1;
        upcase_ascii(answer);
        const int chosen = row_of_letter(answer[0]);
        if (chosen >= 0 && chosen != besides && is_offered(DeviceType(drive_table[chosen].device_type)))
            return chosen;
    }
}

// The two drives, asked in the box at (x0, y0); false with last_error set when there are none
// or the user breaks off.
bool choose_drives(int x0, int y0, int& source, int& destination) {
    source = first_offered_drive(-1);
    if (source < 0) {
        last_error = ERR_DRIVE_NOT_READY;
        return false;
    }
    put_text(x0 + 4, y0, config.color_dialog_text, " MS-DOS Disk Copy ");
    source = ask_drive(x0 + 5, y0 + 1, "From Drive > ", source, -1);
    if (source < 0) {
        last_error = ERR_USER_BREAK;
        return false;
    }
    destination = first_offered_drive(source);
    if (destination < 0) {
        last_error = ERR_DRIVE_NOT_READY;
        return false;
    }
    put_blanks(x0 + 3, y0 + 1, 24, PLAIN_COLOUR);
    destination = ask_drive(x0 + 5, y0 + 1, "To Drive > ", destination, source);
    if (destination < 0) {
        last_error = ERR_USER_BREAK;
        return false;
    }
    return true;
}

// "If ready, Hit Any Key ! " in a new box; false (ERR_USER_BREAK) for ESC.
bool wait_until_ready(int source, int destination) {
    open_box(30, 2);
    const int x0 = box_left, y0 = box_top;
    char title[40];
    copy_text(title, " MS-DOS Disk Copy From ");
    const char source_letter[2] = {drive_table[source].letter, 0};
    const char destination_letter[2] = {drive_table[destination].letter, 0};
    append_text(title, source_letter);
    append_text(title, " To ");
    append_text(title, destination_letter);
    put_text(x0, y0, config.color_dialog_text, title);
    put_text(x0 + 2, y0 + 1, config.color_dialog_text, "If ready, Hit Any Key ! ");
    move_cursor(x0 + 26, y0 + 1);
    flush_keyboard();
    if (wait_for_command_key() == CHAR_ESC) {
        last_error = ERR_USER_BREAK;
        return false;
    }
    return true;
}

// Copies until a copy fails or the user wants no more.
void copy_disks(int source, int destination) {
    const int x0 = box_left, y0 = box_top;
    while (last_error == ERR_NONE) {
        set_cursor_visible(0);
        put_blanks(x0 + 1, y0 + 1, 28, PLAIN_COLOUR);
        const DriveTableEntry& from = drive_table[source];
        const DriveTableEntry& to = drive_table[destination];
        last_error = copy_floppy(from.unit_address, DeviceType(from.device_type), to.unit_address,
                                 DeviceType(to.device_type), x0 + 1, y0 + 1);
        double_beep();
        dos_disk_reset();
        if (last_error != ERR_NONE)
            return;
        put_blanks(x0 + 1, y0 + 1, 28, PLAIN_COLOUR);
        put_text(x0 + 6, y0 + 1, config.color_dialog_text, "Continue ? (y/n)");
        move_cursor(x0 + 18, y0 + 1);
        set_cursor_visible(1);
        flush_keyboard();
        const KeyCode key = wait_for_command_key();
        if (key != CHAR_RETURN && key != 'Y' && key != 'y')
            return;
    }
}

}  // namespace

ErrorCode copy_floppy(uint8_t source, DeviceType source_type, uint8_t destination, DeviceType destination_type,
                      int column, int row) {
    void* buffer = nullptr;
    uint16_t largest = 0;
    if (dos_allocate_memory(BUFFER_PARAGRAPHS, buffer, largest) != DOS_OK)
        return ERR_NO_MEMORY;
    // The 64 KB block that begins at the first 64 KB boundary above the start.
    const uintptr_t start = reinterpret_cast<uintptr_t>(buffer);
    auto* block = static_cast<uint8_t*>(buffer) + ((start & ~(DMA_BLOCK - 1)) + DMA_BLOCK - start);
    floppy_destination_incomplete = false;
    const ErrorCode result = copy_with_buffer(source, source_type, destination, destination_type, {column, row}, block);
    dos_free_memory(buffer);
    return result;
}

void disk_copy_command() {
    sense_floppy_drives();
    open_box(30, 2);
    int source = -1, destination = -1;
    const bool chosen = choose_drives(box_left, box_top, source, destination);
    close_box(2);
    if (chosen && wait_until_ready(source, destination))
        copy_disks(source, destination);
    close_box(2);
    if (last_error != ERR_NONE && floppy_destination_incomplete)
        show_status_message("Destination Disk is Left Incomplete", "", {});
    show_error_box(BoxAfterwards::CLOSED);
    refresh_level = REFRESH_READ;   // the current drive may be the one written
}
