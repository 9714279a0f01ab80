// The direct change of one directory entry. The way is chosen here once for every drive: a
// drive that is a disk (it has a drive parameter block) has the entry changed in its sector,
// read and written with the absolute-sector services; a host directory, whose file system keeps
// the entry itself, through the file services. Writes nothing but that entry (and, on a disk,
// the pieces of a renamed entry's long name, and a renamed label in the boot sector).
#include "disk/dir_entry.h"

#include "console/drive_table.h"
#include "console/text_buffers.h"
#include "console/text_screen.h"
#include "platform/dos/absolute_disk.h"
#include "platform/dos/file_attributes.h"
#include "platform/dos/files.h"
#include "platform/dos/system.h"
#include "platform/pc98/memory.h"

#include <cstring>

namespace {

constexpr uint8_t ATTR_LONG_NAME = 0x0F;   // a piece of a long name, written by other systems
constexpr uint8_t END_OF_DIRECTORY = 0x00;
constexpr uint8_t FREE_ENTRY = 0xE5;
constexpr uint8_t STANDS_FOR_E5 = 0x05;
constexpr uint16_t ENTRY_BYTES = 32;
constexpr uint16_t NAME_BYTES = 11;

// A directory entry as the disk keeps it.
//   OFFSET SIZE MEANING
//   00h    11   name and extension, blank-padded
constexpr size_t ENTRY_ATTRIBUTE = 0x0B;       // 1
constexpr size_t PIECE_CHECKSUM = 0x0D;        // 1  of a piece of a long name: the checksum of
                                               //    the name bytes of the entry it belongs to
constexpr size_t ENTRY_TIME = 0x16;            // 2
constexpr size_t ENTRY_DATE = 0x18;            // 2
constexpr size_t ENTRY_FIRST_CLUSTER = 0x1A;   // 2
// The boot sector of MS-DOS 4 and later.
constexpr size_t BOOT_EXTENDED_SIGNATURE = 0x26;   // 1
constexpr size_t BOOT_VOLUME_LABEL = 0x2B;         // 11

// The memory block: the sector area, then the table.
constexpr uint32_t SECTOR_AREA_BYTES = 4096;
constexpr uint16_t PARAGRAPHS_64K_TABLE = 0x1100;    // before MS-DOS 4
constexpr uint16_t PARAGRAPHS_128K_TABLE = 0x2100;

enum class EntryStore {
    HOST_DIRECTORY,   // a host directory seen through the 8.3 view
    DISK_SECTORS,     // a disk with a FAT file system
};

// The one place that decides how a drive's entries are changed.
EntryStore entry_store_of(const char* drive) {
    uint16_t segment = 0, offset = 0;
    return dos_get_drive_parameter_block(drive_number(drive[0]), segment, offset) ? EntryStore::DISK_SECTORS
                                                                                   : EntryStore::HOST_DIRECTORY;
}

// ---- host directories ----

// `out` = drive + "\" + directory (leading backslash dropped) and, when `name` is not empty,
// "\" + name. False when it does not fit.
bool entry_path(char* out, size_t size, const char* drive, const char* directory, const char* name) {
    out[0] = 0;
    const char letter[3] = {drive[0], ':', 0};
    if (directory[0] == '\\')
        ++directory;
    bool fits = copy_text(out, size, letter) && append_text(out, size, "\\") && append_text(out, size, directory);
    if (fits && name[0] != 0) {
        if (directory[0] != 0)
            fits = append_text(out, size, "\\");
        fits = fits && append_text(out, size, name);
    }
    return fits;
}

// The entry named by the path: present, and a directory or not.
bool entry_exists(const char* path, bool& is_directory) {
    uint16_t attributes = 0;
    if (dos_get_attributes(path, attributes) != DOS_OK)
        return false;
    is_directory = (attributes & DOS_ATTR_DIRECTORY) != 0;
    return true;
}

ErrorCode update_host_entry(int operation, const char* drive, const char* directory, const char* name,
                            const char* new_name, uint16_t date, uint16_t time, uint8_t attribute) {
    // A host directory holds no volume label.
    if (operation == DIRENT_LABEL_RENAME || operation == DIRENT_LABEL_TIME)
        return ERR_DRIVE_OR_PATH;

    char path[DOS_PATH_MAX];
    bool is_directory = false;
    if (operation == DIRENT_SELF_TIME) {
        // The root has no "." entry to carry a time.
        const char* rest = directory[0] == '\\' ? directory + 1 : directory;
        if (rest[0] == 0 || !entry_path(path, sizeof path, drive, directory, "") || !entry_exists(path, is_directory) ||
            !is_directory)
            return ERR_DRIVE_OR_PATH;
        return dos_set_path_time(path, date, time) == DOS_OK ? ERR_NONE : ERR_WRITE_FAULT;
    }

    if (name[0] == 0 || !entry_path(path, sizeof path, drive, directory, name) || !entry_exists(path, is_directory))
        return ERR_DRIVE_OR_PATH;

    if (operation == DIRENT_RENAME) {
        char target[DOS_PATH_MAX];
        if (new_name[0] == 0 || !entry_path(target, sizeof target, drive, directory, new_name))
            return ERR_DRIVE_OR_PATH;
        return dos_rename(path, target) == DOS_OK ? ERR_NONE : ERR_DRIVE_OR_PATH;
    }

    // DIRENT_ATTR_TIME, and every code above it. The directory bit stays what the entry is.
    uint16_t bits = uint16_t(attribute & ~DOS_ATTR_DIRECTORY);
    if (is_directory)
        bits = uint16_t(bits | DOS_ATTR_DIRECTORY);
    if (dos_set_path_time(path, date, time) != DOS_OK || dos_set_attributes(path, bits) != DOS_OK)
        return ERR_WRITE_FAULT;
    return ERR_NONE;
}

// ---- disks ----

using ElevenBytes = uint8_t[NAME_BYTES];

// The 11-byte form of the name or path component at `text`, which ends at a backslash or at
// the end: blanks, the part before the first "." in front, the part after it from position 8,
// double-byte characters kept as pairs, nothing written past the 11 bytes. Answers where the
// component ends.
const char* eleven_byte_form(const char* text, ElevenBytes out) {
    std::memset(out, ' ', NAME_BYTES);
    size_t at = 0, limit = 8;
    const char* p = text;
    for (; *p != '\0' && *p != '\\'; ++p) {
        const uint8_t byte = uint8_t(*p);
        if (byte == '.' && limit == 8) {
            at = 8;
            limit = NAME_BYTES;
            continue;
        }
        if (is_kanji_lead_byte(byte) && p[1] != '\0') {
            if (at + 2 <= limit) {
                out[at++] = byte;
                out[at++] = uint8_t(p[1]);
            }
            ++p;
            continue;
        }
        if (at < limit)
            out[at++] = byte;
    }
    if (out[0] == FREE_ENTRY)
        out[0] = STANDS_FOR_E5;   // how the disk keeps a name that begins with E5h
    return p;
}

// The figures of the drive parameter block, and what follows from them.
struct DriveParameters {
    uint16_t bytes_per_sector = 0;
    uint16_t sectors_per_cluster = 0;
    uint16_t first_fat_sector = 0;
    uint16_t root_entries = 0;
    uint16_t first_data_sector = 0;
    uint16_t highest_cluster = 0;
    uint16_t sectors_per_fat = 0;
    uint16_t first_root_sector = 0;
    bool fat16 = false;
    uint16_t root_sectors = 0;
    bool large_sectors = false;   // requests with 32-bit sector numbers
};

// Reads the drive parameter block of drive `number` (1 = A); false when the drive has none.
bool read_drive_parameters(int number, DosVersion version, DriveParameters& p) {
    uint16_t segment = 0, offset = 0;
    if (!dos_get_drive_parameter_block(number, segment, offset))
        return false;
    const auto byte = [&](uint16_t at) { return mem_read_byte(segment, uint16_t(offset + at)); };
    const auto word = [&](uint16_t at) { return mem_read_word(segment, uint16_t(offset + at)); };
    const bool word_fat_size = version.major >= 4 && version.major <= 9;
    const uint16_t moved_down = word_fat_size ? 0 : 1;   // what follows a byte table size
    p.bytes_per_sector = word(DPB_BYTES_PER_SECTOR);
    p.sectors_per_cluster = uint16_t(byte(DPB_CLUSTER_MASK) + 1);
    p.first_fat_sector = word(DPB_RESERVED_SECTORS);
    p.root_entries = word(DPB_ROOT_ENTRIES);
    p.first_data_sector = word(DPB_FIRST_DATA_SECTOR);
    p.highest_cluster = word(DPB_HIGHEST_CLUSTER);
    p.sectors_per_fat = word_fat_size ? word(DPB_SECTORS_PER_TABLE) : byte(DPB_SECTORS_PER_TABLE);
    p.first_root_sector = word(uint16_t(DPB_FIRST_ROOT_SECTOR - moved_down));
    const uint16_t header_offset = word(uint16_t(DPB_DRIVER_HEADER - moved_down));
    const uint16_t header_segment = word(uint16_t(DPB_DRIVER_HEADER + 2 - moved_down));
    p.fat16 = p.highest_cluster > 0x0FF4;
    if (p.bytes_per_sector < ENTRY_BYTES)
        return false;
    p.root_sectors = uint16_t(p.root_entries / (p.bytes_per_sector / ENTRY_BYTES));
    if (version.major >= 10)
        p.large_sectors = true;
    else if (version.major >= 4)
        p.large_sectors =
            (mem_read_word(header_segment, uint16_t(header_offset + DRIVER_ATTRIBUTES)) & DRIVER_TAKES_LARGE_SECTORS) != 0;
    return true;
}

bool read_sectors(const DriveParameters& p, int drive, uint32_t sector, uint16_t count, uint8_t* buffer) {
    if (p.large_sectors)
        return dos_absolute_read(drive, AbsoluteDiskRequest{sector, count, buffer}) == ABSOLUTE_DISK_OK;
    return sector <= 0xFFFF && dos_absolute_read(drive, count, uint16_t(sector), buffer) == ABSOLUTE_DISK_OK;
}

bool write_sector(const DriveParameters& p, int drive, uint32_t sector, const uint8_t* buffer) {
    if (p.large_sectors)
        return dos_absolute_write(drive, AbsoluteDiskRequest{sector, 1, const_cast<uint8_t*>(buffer)}) ==
               ABSOLUTE_DISK_OK;
    return sector <= 0xFFFF && dos_absolute_write(drive, 1, uint16_t(sector), buffer) == ABSOLUTE_DISK_OK;
}

// The search through the directories of one drive: the table, the sector area (the sector
// being looked at; the one before it behind it, when two fit), and what was found.
struct SectorSearch {
    const DriveParameters& p;
    int drive;                  // 0 = A
    const uint8_t* fat;
    uint32_t fat_bytes;
    uint8_t* sector;            // the sector being looked at
    uint8_t* previous;          // the directory's sector before it, or null
    uint32_t sector_number = 0;
    uint32_t previous_number = 0;
    bool sector_held = false;   // `sector` holds a sector of the directory being searched
    uint16_t offset = 0;        // of the entry found, in `sector`
    // The pieces of the long name right before the entry looked at: where they are.
    struct Piece {
        bool in_previous;
        uint16_t offset;
        uint8_t checksum;
    };
    Piece pieces[40] = {};
    int piece_count = 0;
};

// The cluster after `cluster`, or 0 at the end of its chain or where the table leads outside
// the disk.
uint16_t next_cluster(const SectorSearch& s, uint16_t cluster) {
    const uint32_t at = s.p.fat16 ? 2u * cluster : cluster + cluster / 2u;
    if (at + 1 >= s.fat_bytes)
        return 0;
    uint16_t value = uint16_t(s.fat[at] | s.fat[at + 1] << 8);
    if (!s.p.fat16)
        value = (cluster & 1) ? uint16_t(value >> 4) : uint16_t(value & 0x0FFF);
    const uint16_t end = s.p.fat16 ? 0xFFF7 : 0x0FF7;
    return value >= end || value < 2 || value > s.p.highest_cluster ? 0 : value;
}

uint8_t name_checksum(const uint8_t* name) {
    uint8_t sum = 0;
    for (uint16_t i = 0; i < NAME_BYTES; ++i)
        sum = uint8_t(((sum & 1) ? 0x80 : 0) + (sum >> 1) + name[i]);
    return sum;
}

// The 11 name bytes `name` with their single-byte letters upper-cased: the form two names are
// compared in, as another system may have written one in lower case.
void fold_case(const uint8_t* name, ElevenBytes out) {
    std::memcpy(out, name, NAME_BYTES);
    for (uint16_t i = 0; i < NAME_BYTES; ++i) {
        const uint16_t part_end = i < 8 ? 8 : NAME_BYTES;
        if (is_kanji_lead_byte(out[i]) && i + 1 < part_end)
            ++i;
        else if (out[i] >= 'a' && out[i] <= 'z')
            out[i] = uint8_t(out[i] - 'a' + 'A');
    }
}

bool same_name(const uint8_t* a, const uint8_t* b) {
    ElevenBytes folded_a, folded_b;
    fold_case(a, folded_a);
    fold_case(b, folded_b);
    return std::memcmp(folded_a, folded_b, NAME_BYTES) == 0;
}

enum class Scan { FOUND, NOT_HERE, END };

// Reads sector `number` of the directory and looks at its entries for `name`, or with `label`
// for the first volume label.
Scan scan_sector(SectorSearch& s, uint32_t number, const ElevenBytes name, bool label, bool& read_failed) {
    if (s.previous && s.sector_held) {
        std::memcpy(s.previous, s.sector, s.p.bytes_per_sector);
        s.previous_number = s.sector_number;
    }
    // Pieces of a long name carried over from the sector before now lie in `previous`.
    int kept = 0;
    for (int i = 0; i < s.piece_count; ++i)
        if (s.previous && !s.pieces[i].in_previous)
            s.pieces[kept++] = {true, s.pieces[i].offset, s.pieces[i].checksum};
    s.piece_count = kept;
    if (!read_sectors(s.p, s.drive, number, 1, s.sector)) {
        read_failed = true;
        return Scan::END;
    }
    s.sector_number = number;
    s.sector_held = s.previous != nullptr;
    for (uint16_t offset = 0; offset + ENTRY_BYTES <= s.p.bytes_per_sector; offset = uint16_t(offset + ENTRY_BYTES)) {
        const uint8_t* entry = s.sector + offset;
        const uint8_t attribute = entry[ENTRY_ATTRIBUTE];
        if (entry[0] == END_OF_DIRECTORY)
            return Scan::END;
        if (entry[0] == FREE_ENTRY) {
            s.piece_count = 0;
            continue;
        }
        if ((attribute & 0x3F) == ATTR_LONG_NAME) {
            if (s.piece_count < int(sizeof s.pieces / sizeof s.pieces[0]))
                s.pieces[s.piece_count++] = {false, offset, entry[PIECE_CHECKSUM]};
            continue;   // never a label, never a name
        }
        const bool match = (attribute & DOS_ATTR_VOLUME) ? label : !label && same_name(entry, name);
        if (match) {
            s.offset = offset;
            return Scan::FOUND;
        }
        s.piece_count = 0;
    }
    return Scan::NOT_HERE;
}

// Searches the directory of first cluster `cluster` (0: the root) for `name`, or with `label`
// for its first volume label: ERR_NONE with the entry's sector in the sector area.
ErrorCode search_directory(SectorSearch& s, uint16_t cluster, const ElevenBytes name, bool label) {
    s.sector_held = false;
    s.piece_count = 0;
    bool read_failed = false;
    if (cluster == 0) {
        for (uint16_t i = 0; i < s.p.root_sectors; ++i) {
            const Scan scan = scan_sector(s, uint32_t(s.p.first_root_sector) + i, name, label, read_failed);
            if (scan != Scan::NOT_HERE)
                return read_failed ? ERR_READ_FAILURE : scan == Scan::FOUND ? ERR_NONE : ERR_DRIVE_OR_PATH;
        }
        return ERR_DRIVE_OR_PATH;
    }
    // A chain that leads outside the disk or round in a circle ends the search as its end does.
    for (uint32_t steps = 0; cluster != 0 && steps <= s.p.highest_cluster; ++steps) {
        if (cluster < 2 || cluster > s.p.highest_cluster)
            return ERR_DRIVE_OR_PATH;
        const uint32_t first = uint32_t(cluster - 2) * s.p.sectors_per_cluster + s.p.first_data_sector;
        for (uint16_t k = 0; k < s.p.sectors_per_cluster; ++k) {
            const Scan scan = scan_sector(s, first + k, name, label, read_failed);
            if (scan != Scan::NOT_HERE)
                return read_failed ? ERR_READ_FAILURE : scan == Scan::FOUND ? ERR_NONE : ERR_DRIVE_OR_PATH;
        }
        cluster = next_cluster(s, cluster);
    }
    return ERR_DRIVE_OR_PATH;
}

// Finds the entry the operation changes: the path's directories one by one, then the target.
ErrorCode find_entry(SectorSearch& s, int operation, const char* path, const ElevenBytes name) {
    const bool label = operation == DIRENT_LABEL_RENAME || operation == DIRENT_LABEL_TIME;
    uint16_t cluster = 0;
    for (const char* p = path; *p != '\0';) {
        ElevenBytes component;
        p = eleven_byte_form(p, component);
        if (*p == '\\')
            ++p;
        if (component[0] == ' ')
            continue;   // an empty component: "A\\B" or a trailing backslash
        if (const ErrorCode e = search_directory(s, cluster, component, false); e != ERR_NONE)
            return e;
        const uint8_t* entry = s.sector + s.offset;
        if (!(entry[ENTRY_ATTRIBUTE] & DOS_ATTR_DIRECTORY))
            return ERR_DRIVE_OR_PATH;
        cluster = uint16_t(entry[ENTRY_FIRST_CLUSTER] | entry[ENTRY_FIRST_CLUSTER + 1] << 8);
    }
    ElevenBytes target;
    if (operation == DIRENT_SELF_TIME) {
        std::memset(target, ' ', NAME_BYTES);
        target[0] = '.';
    } else {
        std::memcpy(target, name, NAME_BYTES);
    }
    return search_directory(s, cluster, target, label);
}

// A rename to a name its directory already holds would give the directory two entries of one
// name: ERR_DRIVE_OR_PATH then, ERR_NONE when the name is free (or is the entry's own).
ErrorCode check_new_name_free(SectorSearch& s, int operation, const char* path, const ElevenBytes name,
                              const ElevenBytes new_name) {
    if (operation != DIRENT_RENAME || same_name(name, new_name))
        return ERR_NONE;
    switch (const ErrorCode e = find_entry(s, DIRENT_ATTR_TIME, path, new_name)) {
    case ERR_NONE: return ERR_DRIVE_OR_PATH;
    case ERR_DRIVE_OR_PATH: return ERR_NONE;   // no such entry (a path that leads nowhere fails next)
    default: return e;
    }
}

void store_time(uint8_t* entry, uint16_t date, uint16_t time) {
    entry[ENTRY_TIME] = uint8_t(time);
    entry[ENTRY_TIME + 1] = uint8_t(time >> 8);
    entry[ENTRY_DATE] = uint8_t(date);
    entry[ENTRY_DATE + 1] = uint8_t(date >> 8);
}

// Marks free the pieces of the long name of the entry found, which is to change its name: in
// the sector before first (written at once), then in the entry's own sector (written with it).
ErrorCode remove_long_name(SectorSearch& s) {
    const uint8_t sum = name_checksum(s.sector + s.offset);
    bool previous_changed = false;
    for (int i = 0; i < s.piece_count; ++i) {
        const SectorSearch::Piece& piece = s.pieces[i];
        if (piece.checksum != sum)
            continue;
        (piece.in_previous ? s.previous : s.sector)[piece.offset] = FREE_ENTRY;
        previous_changed = previous_changed || piece.in_previous;
    }
    if (previous_changed && !write_sector(s.p, s.drive, s.previous_number, s.previous))
        return ERR_WRITE_FAULT;
    return ERR_NONE;
}

// Changes the entry found, in the sector area, as the operation says.
ErrorCode change_entry(SectorSearch& s, int operation, const ElevenBytes new_name, uint16_t date, uint16_t time,
                       uint8_t attribute) {
    uint8_t* entry = s.sector + s.offset;
    switch (operation) {
    case DIRENT_LABEL_RENAME: std::memcpy(entry, new_name, NAME_BYTES); break;
    case DIRENT_LABEL_TIME: store_time(entry, date, time); break;
    case DIRENT_SELF_TIME:
        store_time(entry, date, time);
        if (s.offset + 2 * ENTRY_BYTES <= s.p.bytes_per_sector)
            store_time(entry + ENTRY_BYTES, date, time);   // ".."
        break;
    case DIRENT_RENAME:
        if (const ErrorCode e = remove_long_name(s); e != ERR_NONE)
            return e;
        std::memcpy(entry, new_name, NAME_BYTES);
        break;
    default:
        entry[ENTRY_ATTRIBUTE] = attribute;
        store_time(entry, date, time);
        break;
    }
    return ERR_NONE;
}

// A boot sector of MS-DOS 4 and later (with the extended signature) holds the volume label
// too: it follows the label entry, so that the two never differ.
ErrorCode copy_label_to_boot_sector(const DriveParameters& p, int drive, uint8_t* sector, const ElevenBytes label) {
    constexpr uint8_t EXTENDED_BOOT_SIGNATURE = 0x29;
    if (!read_sectors(p, drive, 0, 1, sector))
        return ERR_READ_FAILURE;
    if (sector[BOOT_EXTENDED_SIGNATURE] != EXTENDED_BOOT_SIGNATURE)
        return ERR_NONE;
    std::memcpy(sector + BOOT_VOLUME_LABEL, label, NAME_BYTES);
    return write_sector(p, drive, 0, sector) ? ERR_NONE : ERR_WRITE_FAULT;
}

ErrorCode update_disk_entry(int operation, const char* drive, const char* directory, const char* name,
                            const char* new_name, uint16_t date, uint16_t time, uint8_t attribute) {
    ElevenBytes name_form, new_name_form;
    eleven_byte_form(name, name_form);
    eleven_byte_form(new_name, new_name_form);
    const char* path = directory[0] == '\\' ? directory + 1 : directory;

    const DosVersion version = dos_get_version();
    const uint16_t paragraphs = version.major >= 4 ? PARAGRAPHS_128K_TABLE : PARAGRAPHS_64K_TABLE;
    void* block = nullptr;
    uint16_t largest = 0;
    if (dos_allocate_memory(paragraphs, block, largest) != DOS_OK)
        return ERR_NO_MEMORY;
    uint8_t* area = static_cast<uint8_t*>(block);
    const uint32_t fat_area_bytes = uint32_t(paragraphs) * 16 - SECTOR_AREA_BYTES;

    dos_disk_reset();
    ErrorCode result = ERR_NONE;
    DriveParameters p;
    if (!read_drive_parameters(drive_number(drive[0]), version, p) || p.bytes_per_sector > SECTOR_AREA_BYTES ||
        uint32_t(p.sectors_per_fat) * p.bytes_per_sector > fat_area_bytes) {
        result = ERR_DRIVE_OR_PATH;
    } else {
        const int number = drive_number(drive[0]) - 1;
        uint8_t* fat = area + SECTOR_AREA_BYTES;
        SectorSearch s{p, number, fat, uint32_t(p.sectors_per_fat) * p.bytes_per_sector, area,
                       2u * p.bytes_per_sector <= SECTOR_AREA_BYTES ? area + p.bytes_per_sector : nullptr};
        if (!read_sectors(p, number, p.first_fat_sector, p.sectors_per_fat, fat))
            result = ERR_READ_FAILURE;
        else if (fat[0] < 0xF0)
            result = ERR_DRIVE_OR_PATH;   // the media descriptor of no FAT disk
        else if ((result = check_new_name_free(s, operation, path, name_form, new_name_form)) == ERR_NONE &&
                 (result = find_entry(s, operation, path, name_form)) == ERR_NONE &&
                 (result = change_entry(s, operation, new_name_form, date, time, attribute)) == ERR_NONE &&
                 !write_sector(p, number, s.sector_number, s.sector))
            result = ERR_WRITE_FAULT;
        if (result == ERR_NONE && operation == DIRENT_LABEL_RENAME)
            result = copy_label_to_boot_sector(p, number, area, new_name_form);
    }
    dos_disk_reset();
    dos_free_memory(block);
    return result;
}

}  // namespace

ErrorCode update_dir_entry(int operation, const char* drive, const char* directory, const char* name,
                           const char* new_name, uint16_t date, uint16_t time, uint8_t attribute) {
    if (drive == nullptr || directory == nullptr || name == nullptr || new_name == nullptr)
        return ERR_DRIVE_OR_PATH;
    const char letter = drive[0];
    if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')))
        return ERR_DRIVE_OR_PATH;
    if (operation < DIRENT_LABEL_RENAME || operation > DIRENT_ATTR_TIME)
        operation = DIRENT_ATTR_TIME;
    switch (entry_store_of(drive)) {
    case EntryStore::HOST_DIRECTORY:
        return update_host_entry(operation, drive, directory, name, new_name, date, time, attribute);
    case EntryStore::DISK_SECTORS:
        return update_disk_entry(operation, drive, directory, name, new_name, date, time, attribute);
    }
    return ERR_DRIVE_OR_PATH;
}
