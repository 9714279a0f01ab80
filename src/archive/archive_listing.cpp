// The listing of an archive level: the choice of reader, where a member goes, and the rows it
// fills. Writes file_table rows 0-1019, entry_count, last_error and the member names.
#include "archive/archive_listing.h"

#include "archive/archive_state.h"
#include "archive/archiver_table.h"
#include "archive/member_readers.h"
#include "browser/file_table.h"
#include "console/fields.h"
#include "console/text_buffers.h"
#include "console/text_screen.h"
#include "dialogs/messages.h"
#include "platform/dos/file_attributes.h"

#include <cstring>

char (&archive_dir)[ARCHIVE_DIR_SIZE] = archive_state.archive_dir;

namespace {

// The whole names of the rows of the last listing.
char (&member_names)[ARCHIVE_LISTING_ROWS][MEMBER_PATH_SIZE] = archive_state.member_names;

uint16_t (&name_slots)[NAME_SLOTS] = archive_state.name_slots;
bool& name_slots_used = archive_state.name_slots_used;

int& rows_listed = archive_state.rows_listed;

uint32_t name_hash(const char* name, size_t length) {
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < length; ++i)
        hash = (hash ^ uint8_t(name[i])) * 16777619u;
    return hash;
}

// The slot of `name` (length bytes): the one that holds it, or the free one it would take;
// null when every slot holds another name.
uint16_t* name_slot(const char* name, size_t length) {
    uint32_t i = name_hash(name, length) % NAME_SLOTS;
    for (uint32_t probes = 0; probes < NAME_SLOTS; ++probes, i = (i + 1) % NAME_SLOTS) {
        if (name_slots[i] == 0)
            return &name_slots[i];
        const char* listed = member_names[name_slots[i] - 1];
        if (std::strncmp(listed, name, length) == 0 && listed[length] == 0)
            return &name_slots[i];
    }
    return nullptr;
}

// The first `separator` that is a character of its own, or null.
const char* find_separator(const char* text, char separator) {
    for (const char* p = text; *p != 0; p += is_kanji_lead_byte(uint8_t(*p)) && p[1] != 0 ? 2 : 1)
        if (*p == separator)
            return p;
    return nullptr;
}

// Fills `row` with the component (length bytes) as a file or directory row; false when it is
// empty, longer than a member path, or listed in an earlier row.
bool fill_row(const char* component, size_t length, uint8_t attr, int row) {
    if (length == 0 || length >= size_t(MEMBER_PATH_SIZE))
        return false;
    if (row == 0 && name_slots_used) {
        std::memset(name_slots, 0, sizeof name_slots);
        name_slots_used = false;
    }
    uint16_t* slot = name_slot(component, length);
    if (slot != nullptr && *slot != 0 && *slot - 1 < row)
        return false;
    std::memcpy(member_names[row], component, length);
    member_names[row][length] = 0;
    split_name_into_entry(member_names[row], file_table, row);
    file_table[row].attr = attr;
    if (slot != nullptr) {
        *slot = uint16_t(row + 1);
        name_slots_used = true;
    }
    return true;
}

void store_member_fields(int row, const ArchiveMember& member) {
    FileEntry& entry = file_table[row];
    file_table.set_size(row, member.size);
    entry.time = member.time;
    entry.date = member.date;
    if (entry.attr == ATTR_MEMBER_FILE)
        entry.attr = uint8_t(ATTR_MEMBER_FILE | member.attributes);
}

}  // namespace

int place_member(const char* path, int row, char separator) {
    if (row < 0 || row >= ARCHIVE_LISTING_ROWS)
        return 0;
    const size_t dir_length = std::strlen(archive_dir);
    if (find_separator(path, separator) == nullptr) {
        if (dir_length != 0)
            return 0;
        return fill_row(path, std::strlen(path), ATTR_MEMBER_FILE, row) ? 1 : 0;
    }
    if (std::strncmp(path, archive_dir, dir_length) != 0)
        return 0;
    const char* rest = path + dir_length;
    // The shown directory must end there: DOC does not hold DOCS/X.
    const bool dir_has_separator = dir_length != 0 && archive_dir[dir_length - 1] == separator;
    if (dir_length != 0 && !dir_has_separator && *rest != separator && *rest != 0)
        return 0;
    if (*rest == separator)
        ++rest;
    if (const char* cut = find_separator(rest, separator))
        return fill_row(rest, size_t(cut - rest), ATTR_MEMBER_DIR, row) ? 1 : 0;
    return fill_row(rest, std::strlen(rest), ATTR_MEMBER_FILE, row) ? 1 : 0;
}

const char* member_name(int row) {
    return row >= 0 && row < ARCHIVE_LISTING_ROWS ? member_names[row] : "";
}

bool listing_full() { return rows_listed >= ARCHIVE_LISTING_ROWS; }

void list_member(const ArchiveMember& member, char separator) {
    if (listing_full())
        return;
    if (place_member(member.path, rows_listed, separator) == 1) {
        store_member_fields(rows_listed, member);
        ++rows_listed;
    }
}

void list_flat_member(const ArchiveMember& member) {
    if (listing_full())
        return;
    copy_text(member_names[rows_listed], member.path);
    split_name_into_entry(member_names[rows_listed], file_table, rows_listed);
    file_table[rows_listed].attr = ATTR_MEMBER_FILE;
    store_member_fields(rows_listed, member);
    ++rows_listed;
}

uint8_t member_attributes_of_dos(uint8_t dos_attributes) {
    return uint8_t(dos_attributes & (DOS_ATTR_READ_ONLY | DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM));
}

uint8_t member_attributes_of_unix_mode(uint32_t mode) {
    constexpr uint32_t ANY_WRITE = 0222;
    return (mode & ANY_WRITE) == 0 ? DOS_ATTR_READ_ONLY : 0;
}

void read_archive_listing(const char* archive_path, int row) {
    rows_listed = 0;
    ArchiveStream archive;
    using Reader = void (*)(ArchiveStream&);
    Reader reader = nullptr;
    switch (row) {
    case ARCHIVER_LHA: reader = read_lha_members; break;
    case ARCHIVER_PAK: reader = read_arc_members; break;
    case ARCHIVER_PKZIP: reader = read_zip_members; break;
    case ARCHIVER_ARJ: reader = read_arj_members; break;
    case ARCHIVER_ZOO: reader = read_zoo_members; break;
    default: break;
    }
    if (reader != nullptr) {
        if (archive.open(archive_path))
            reader(archive);
        else
            last_error = ERR_DRIVE_OR_PATH;
    }
    entry_count = int16_t(rows_listed);
    if (entry_count == 0 && last_error == ERR_NONE)
        last_error = ERR_NO_ARCHIVED_FILES;
}
