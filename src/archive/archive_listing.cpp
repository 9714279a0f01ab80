// The listing of an archive level: the choice of reader, where a member goes, and the rows it
// fills. Writes file_table rows from 0 on, entry_count, last_error and the names of the rows.
#include "archive/archive_listing.h"

#include "archive/archive_state.h"
#include "archive/archiver_table.h"
#include "archive/member_readers.h"
#include "browser/file_table.h"
#include "console/fields.h"
#include "console/text_screen.h"
#include "dialogs/messages.h"
#include "platform/dos/file_attributes.h"
#include "platform/text_encoding.h"

#include <algorithm>
#include <cstring>
#include <new>

ArchivePath& archive_dir = archive_state.archive_dir;

namespace {

std::vector<char>& listed_text = archive_state.listed_text;
std::vector<ListedNames>& listed = archive_state.listed;
std::vector<uint32_t>& name_slots = archive_state.name_slots;
uint32_t& members_read = archive_state.members_read;
bool& table_full = archive_state.table_full;

constexpr size_t FIRST_SLOTS = 2048;   // a power of two, as every size of the slots
constexpr uint32_t NO_ROW = 0;         // a free slot

uint32_t name_hash(const char* name, size_t length) {
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < length; ++i)
        hash = (hash ^ uint8_t(name[i])) * 16777619u;
    return hash;
}

const char* stored_name_of(size_t row) { return listed_text.data() + listed[row].stored; }

// The slot of `name` (length bytes): the one that holds its row, or the free one it would take.
uint32_t& name_slot(const char* name, size_t length) {
    const size_t mask = name_slots.size() - 1;
    for (size_t i = name_hash(name, length) & mask;; i = (i + 1) & mask) {
        uint32_t& slot = name_slots[i];
        if (slot == NO_ROW)
            return slot;
        const char* other = stored_name_of(slot - 1);
        if (std::memcmp(other, name, length) == 0 && other[length] == 0)
            return slot;
    }
}

// The slots for the rows listed and one more, kept at most half used.
void make_slots_for(size_t rows) {
    size_t wanted = std::max(FIRST_SLOTS, name_slots.size());
    while (wanted < 2 * (rows + 1))
        wanted *= 2;
    if (wanted == name_slots.size())
        return;
    name_slots.assign(wanted, NO_ROW);
    for (size_t row = 0; row < rows; ++row) {
        const char* name = stored_name_of(row);
        name_slot(name, std::strlen(name)) = uint32_t(row + 1);
    }
}

// Only the rows before `row` stay listed.
void forget_rows_from(size_t row) {
    listed_text.resize(row == 0 ? 0 : listed[row - 1].shown + std::strlen(listed_text.data() + listed[row - 1].shown) + 1);
    listed.resize(row);
    std::fill(name_slots.begin(), name_slots.end(), NO_ROW);
    for (size_t r = 0; r < row; ++r) {
        const char* name = stored_name_of(r);
        name_slot(name, std::strlen(name)) = uint32_t(r + 1);
    }
}

void begin_listing() {
    forget_rows_from(0);
    members_read = 0;
    table_full = false;
}

// The first `separator` of `text`. A "\" is a separator only where it is a character of its
// own, never the second byte of a double-byte character; a "/" never is such a byte.
const char* find_separator(const char* text, char separator) {
    if (separator != '\\')
        return std::strchr(text, separator);
    return find_first_char(text, separator);
}

// The component (length bytes, as stored) and its Shift-JIS form appended to the listing's
// text as row `row`'s names; false, with the text as it was, when there is no room.
bool keep_names(const char* component, size_t length, NameCode code, uint32_t member) {
    const size_t start = listed_text.size();
    const size_t shown_room = code == NameCode::UTF8 ? length + 1 : 0;
    if (start + length + 1 + shown_room > UINT32_MAX)
        return false;
    try {
        listed_text.resize(start + length + 1 + shown_room);
        std::memcpy(listed_text.data() + start, component, length);
        listed_text[start + length] = 0;
        size_t shown = start;
        if (code == NameCode::UTF8) {
            // Never longer than its UTF-8: a character of two or more bytes becomes two or "?".
            shown = start + length + 1;
            const size_t written = utf8_to_shift_jis_text(component, length, listed_text.data() + shown, shown_room);
            listed_text.resize(shown + written + 1);
        }
        listed.push_back({uint32_t(start), uint32_t(shown), member, code});
    } catch (const std::bad_alloc&) {
        listed_text.resize(start);
        return false;
    }
    return true;
}

// Fills `row` (the next one) with the component (length bytes) as a file or directory row;
// false when it is empty, when `unique` and a row of this listing has its name, or when the
// table can take no more rows.
bool fill_row(const char* component, size_t length, uint8_t attr, size_t row, NameCode code, bool unique) {
    const uint32_t member = members_read++;
    if (length == 0)
        return false;
    uint32_t* slot = nullptr;
    if (unique) {
        make_slots_for(row);
        slot = &name_slot(component, length);
        if (*slot != NO_ROW)
            return false;
    }
    if (row >= size_t(FILE_TABLE_ROW_LIMIT) || !file_table.make_room(int(row + 1)) ||
        !keep_names(component, length, code, attr == ATTR_MEMBER_DIR ? NO_MEMBER_NUMBER : member)) {
        table_full = true;
        return false;
    }
    if (slot != nullptr)
        *slot = uint32_t(row + 1);
    split_name_into_entry(member_name(int(row)), file_table, int(row));
    file_table[int(row)].attr = attr;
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

int place_member(const char* path, int row, char separator, NameCode code) {
    if (row < 0 || size_t(row) > listed.size())
        return 0;
    if (size_t(row) < listed.size())
        forget_rows_from(size_t(row));
    const size_t at = size_t(row);
    const size_t dir_length = archive_dir.size();
    if (find_separator(path, separator) == nullptr) {
        if (dir_length != 0) {
            ++members_read;
            return 0;
        }
        return fill_row(path, std::strlen(path), ATTR_MEMBER_FILE, at, code, true) ? 1 : 0;
    }
    // The shown directory must end there: DOC does not hold DOCS/X.
    const char* rest = path + dir_length;
    const bool dir_has_separator = dir_length != 0 && archive_dir.back() == separator;
    if (std::strncmp(path, archive_dir.c_str(), dir_length) != 0 ||
        (dir_length != 0 && !dir_has_separator && *rest != separator && *rest != 0)) {
        ++members_read;
        return 0;
    }
    if (*rest == separator)
        ++rest;
    if (const char* cut = find_separator(rest, separator))
        return fill_row(rest, size_t(cut - rest), ATTR_MEMBER_DIR, at, code, true) ? 1 : 0;
    return fill_row(rest, std::strlen(rest), ATTR_MEMBER_FILE, at, code, true) ? 1 : 0;
}

const char* member_name(int row) {
    return row >= 0 && size_t(row) < listed.size() ? listed_text.data() + listed[size_t(row)].shown : "";
}

const char* member_stored_name(int row) {
    return row >= 0 && size_t(row) < listed.size() ? stored_name_of(size_t(row)) : "";
}

NameCode member_name_code(int row) {
    return row >= 0 && size_t(row) < listed.size() ? listed[size_t(row)].code : NameCode::SHIFT_JIS;
}

uint32_t member_number(int row) {
    return row >= 0 && size_t(row) < listed.size() ? listed[size_t(row)].member : NO_MEMBER_NUMBER;
}

bool listing_full() { return table_full; }

void list_member(const ArchiveMember& member, char separator) {
    const int row = int(listed.size());
    if (!table_full && place_member(member.path.c_str(), row, separator, member.code) == 1)
        store_member_fields(row, member);
}

void list_flat_member(const ArchiveMember& member) {
    const size_t row = listed.size();
    if (!table_full &&
        fill_row(member.path.c_str(), std::strlen(member.path.c_str()), ATTR_MEMBER_FILE, row, member.code, false))
        store_member_fields(int(row), member);
}

uint8_t member_attributes_of_dos(uint8_t dos_attributes) {
    return uint8_t(dos_attributes & (DOS_ATTR_READ_ONLY | DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM));
}

uint8_t member_attributes_of_unix_mode(uint32_t mode) {
    constexpr uint32_t ANY_WRITE = 0222;
    return (mode & ANY_WRITE) == 0 ? DOS_ATTR_READ_ONLY : 0;
}

void read_archive_listing(const char* archive_path, int row) {
    begin_listing();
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
    if (row == ARCHIVER_HOST_FORMATS) {
        read_host_format_members(archive_path);
    } else if (reader != nullptr) {
        if (archive.open(archive_path))
            reader(archive);
        else
            last_error = ERR_DRIVE_OR_PATH;
    }
    entry_count = int32_t(listed.size());
    if (table_full && last_error == ERR_NONE)
        last_error = ERR_NO_MEMORY;
    if (entry_count == 0 && last_error == ERR_NONE)
        last_error = ERR_NO_ARCHIVED_FILES;
}
