// The file table, the current drive and directory, directory reading and the path routines.
// Writes file_table, entry_count, drive_count, current_drive, current_dir, parsed_drive,
// parsed_dir and the restore name; drive rows also add cells to drive_table.
#include "browser/file_table.h"

#include "browser/browser_state.h"
#include "browser/cursor_marks.h"
#include "browser/deep_directories.h"
#include "browser/drive_figures.h"
#include "browser/list_screen.h"
#include "console/drive_table.h"
#include "console/fields.h"
#include "console/keyboard.h"
#include "console/refresh.h"
#include "console/text_buffers.h"
#include "console/text_screen.h"
#include "dialogs/line_input.h"
#include "dialogs/messages.h"
#include "dialogs/prompts.h"
#include "platform/dos/file_attributes.h"
#include "platform/dos/files.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

FileTable& file_table = browser_state.file_table;
int32_t& entry_count = browser_state.entry_count;
int16_t& drive_count = browser_state.drive_count;
bool& archive_browsing = browser_state.archive_browsing;
char (&current_drive)[3] = browser_state.current_drive;
char (&current_dir)[65] = browser_state.current_dir;
char (&parsed_drive)[3] = browser_state.parsed_drive;
char (&parsed_dir)[66] = browser_state.parsed_dir;
char (&restore_name)[9] = browser_state.restore_name;
char (&restore_ext)[4] = browser_state.restore_ext;
int16_t& restore_request = browser_state.restore_request;

namespace {

uint64_t& listed_version = browser_state.listed_version;

constexpr uint16_t REMOTE_DRIVE_BIT = 0x1000;

FindData search_area;

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

void make_drive_row(int row, char letter) {
    FileEntry& entry = file_table[row];
    std::memset(entry.name, 0, sizeof entry.name);
    std::memset(entry.ext, 0, sizeof entry.ext);
    entry.name[0] = letter;
    entry.name[1] = ':';
    entry.attr = ATTR_DRIVE_ENTRY;
    file_table.set_size(row, 0);
    entry.time = 0;
    entry.date = 0;
    entry.mark = -1;
}

// The found name into the row: up to the first dot into name, the rest into ext; a name
// beginning with a dot ("." and "..") whole into name.
void take_found_name(FileEntry& entry, const char* found) {
    std::memset(entry.name, 0, sizeof entry.name);
    std::memset(entry.ext, 0, sizeof entry.ext);
    if (found[0] == '.') {
        copy_text(entry.name, found);
        return;
    }
    const char* dot = find_first_char(found, '.');
    copy_text_before(entry.name, found, dot);
    if (dot != nullptr)
        copy_text(entry.ext, dot + 1);
}

// The search pattern of every entry of the current directory.
void every_entry_pattern(char* pattern, size_t size) {
    copy_text(pattern, size, current_drive);
    append_text(pattern, size, current_dir);
    if (std::strcmp(current_dir, "\\") != 0)
        append_text(pattern, size, "\\");
    append_text(pattern, size, "*.*");
}

}  // namespace

bool FileTable::make_room(int rows) {
    if (rows <= capacity())
        return true;
    if (rows > FILE_TABLE_ROW_LIMIT)
        return false;
    const int doubled = std::min(2 * capacity(), FILE_TABLE_ROW_LIMIT);
    try {
        more_.resize(size_t(std::max(rows, doubled) - FILE_TABLE_FIRST_ROWS));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

uint64_t FileTable::host_size(int row) const {
    const Row& r = const_cast<FileTable&>(*this).at(row);
    return r.entry.size == FILE_SIZE_SATURATED ? r.host_size : r.entry.size;
}

void FileTable::set_size(int row, uint64_t bytes) {
    Row& r = at(row);
    r.entry.size = bytes < FILE_SIZE_SATURATED ? uint32_t(bytes) : FILE_SIZE_SATURATED;
    r.host_size = bytes;
}

void FileTable::swap_rows(int a, int b) { std::swap(at(a), at(b)); }

int attr_has(int row, uint8_t bits) { return (file_table[row].attr & bits) == bits ? 1 : 0; }

int is_plain_file(int row) {
    return file_table[row].attr & (DOS_ATTR_DIRECTORY | DOS_ATTR_VOLUME | ATTR_PSEUDO_ENTRY) ? 0 : 1;
}

void read_current_directory() {
    char path[DOS_PATH_MAX];
    path[0] = char('A' + dos_get_current_drive());
    path[1] = ':';
    path[2] = '\\';
    if (dos_get_current_directory(0, path + 3) != DOS_OK)
        return;
    if (check_path(path, 0) != 1)
        return;
    adopt_parsed_path();
    ensure_drive_row(current_drive[0]);
}

namespace {

// parsed_dir in its DOS spelling: what is there under its 8.3 names, a name still to be made as
// it was typed (dos_true_name); all in upper case where that cannot be had.
void spell_parsed_path() {
    char typed[DOS_PATH_MAX];
    char full[DOS_PATH_MAX];
    install_error_guard();
    const bool spelt = copy_text(typed, sizeof typed, parsed_drive) && append_text(typed, sizeof typed, parsed_dir) &&
                       dos_true_name(typed, full, sizeof full) == DOS_OK && std::strlen(full + 2) < sizeof parsed_dir;
    take_guard_error();
    remove_error_guard();
    if (spelt)
        std::memcpy(parsed_dir, full + 2, std::strlen(full + 2) + 1);
    else
        upcase_ascii(parsed_dir);
}

}  // namespace

int check_path(char* path, int probe_file) {
    const char letter = upper(path[0]);
    if (!is_letter(letter) || path[1] != ':') {
        last_error = ERR_DRIVE_OR_PATH;
        return -1;
    }
    char drive_dir[64];
    install_error_guard();
    const DosError error = dos_get_current_directory(drive_number(letter), drive_dir);
    collect_critical_error();
    if (error != DOS_OK) {
        if (last_error == ERR_NONE)
            last_error = ERR_DRIVE_OR_PATH;
        return -1;
    }

    // Built in a wider buffer first: the trailing backslash comes off before the size test.
    char dir[DOS_PATH_MAX] = "";
    const char* rest = path + 2;
    bool fits = true;
    if (*rest != '\\') {
        fits = append_text(dir, sizeof dir, "\\") && append_text(dir, sizeof dir, drive_dir);
        if (fits && drive_dir[0] != 0)
            fits = append_text(dir, sizeof dir, "\\");
    }
    fits = fits && append_text(dir, sizeof dir, rest);
    if (fits)
        strip_trailing_backslash(dir);
    if (!fits || std::strlen(dir) >= sizeof parsed_dir) {
        last_error = ERR_DRIVE_OR_PATH;
        return -1;
    }
    parsed_drive[0] = letter;
    parsed_drive[1] = ':';
    parsed_drive[2] = 0;
    std::memcpy(parsed_dir, dir, std::strlen(dir) + 1);
    spell_parsed_path();

    if (probe_file) {
        char full[DOS_PATH_MAX];
        copy_text(full, sizeof full, parsed_drive);
        append_text(full, sizeof full, parsed_dir);
        uint16_t handle = 0;
        install_error_guard();
        const bool is_file = dos_open(full, DOS_OPEN_READ, handle) == DOS_OK;
        if (is_file)
            dos_close(handle);
        collect_critical_error();
        char* cut = find_last_char(parsed_dir, '\\');
        if (is_file && cut != nullptr) {
            char name[sizeof parsed_dir];
            char ext[FILE_EXT_SIZE];
            copy_text(name, sizeof name, cut + 1);
            split_name_ext(name, ext);
            copy_text(restore_name, name);
            copy_text(restore_ext, ext);
            cut[cut == parsed_dir ? 1 : 0] = 0;
        }
    }
    return 1;
}

int check_destination(char* path) {
    if (is_letter(path[0]) && path[1] == ':') {
        last_error = probe_drive(upper(path[0]));
        if (last_error != ERR_NONE)
            return -1;
    }
    if (check_path(path, 0) != 1)
        return -1;
    char result[PATH_BUFFER_SIZE];
    if (!copy_text(result, sizeof result, parsed_drive) || !append_text(result, sizeof result, parsed_dir)) {
        last_error = ERR_DRIVE_OR_PATH;
        return -1;
    }
    std::memcpy(path, result, std::strlen(result) + 1);
    return 1;
}

void make_absolute() {
    if (is_letter(input_buffer[0]) && input_buffer[1] == ':')
        return;
    if (is_typed_host_path(input_buffer)) {
        char dos_path[INPUT_BUFFER_SIZE];
        if (dos_path_for_typed_host_path(input_buffer, dos_path, sizeof dos_path))
            std::memcpy(input_buffer, dos_path, std::strlen(dos_path) + 1);
        else
            last_error = ERR_DRIVE_OR_PATH;   // left as typed, which the path check refuses
        return;
    }
    char result[INPUT_BUFFER_SIZE];
    bool fits = copy_text(result, sizeof result, current_drive);
    if (input_buffer[0] != '\\') {
        fits = fits && append_text(result, sizeof result, current_dir);
        if (fits && std::strcmp(current_dir, "\\") != 0)
            fits = append_text(result, sizeof result, "\\");
    }
    fits = fits && append_text(result, sizeof result, input_buffer);
    if (!fits) {
        // Left as typed: without its drive the path check refuses it.
        last_error = ERR_DRIVE_OR_PATH;
        return;
    }
    std::memcpy(input_buffer, result, std::strlen(result) + 1);
}

int leave_vanished_directory() {
    const int left_deep_drive = leave_vanished_deep_drive();
    char path[PATH_BUFFER_SIZE];
    current_path(path);
    if (probe_drive(current_drive[0]) != ERR_NONE || dos_change_directory(path) == DOS_OK)
        return left_deep_drive;
    char dir[sizeof current_dir];
    copy_text(dir, sizeof dir, current_dir);
    while (std::strcmp(dir, "\\") != 0) {
        char* cut = find_last_char(dir, '\\');
        if (cut == nullptr)
            return left_deep_drive;
        char left[sizeof current_dir];
        copy_text(left, sizeof left, cut + 1);
        cut[cut == dir ? 1 : 0] = 0;
        if (!copy_text(path, PATH_BUFFER_SIZE, current_drive) || !append_text(path, PATH_BUFFER_SIZE, dir))
            return left_deep_drive;
        if (dos_change_directory(path) == DOS_OK) {
            copy_text(current_dir, sizeof current_dir, dir);
            char ext[FILE_EXT_SIZE];
            split_name_ext(left, ext);
            set_restore_name(left, ext, -1, 1);
            return 1;
        }
    }
    return left_deep_drive;
}

int check_current_directory() {
    char path[PATH_BUFFER_SIZE];
    current_path(path);
    if (probe_drive(current_drive[0]) == ERR_NONE && check_path(path, 0) > 0 &&
        dos_change_directory(path) == DOS_OK)
        return 1;
    if (leave_vanished_directory())
        refresh_level = REFRESH_MARKS;
    last_error = ERR_DRIVE_OR_PATH;
    saved_cursor = cursor_index;
    show_error_box(BoxAfterwards::CLOSED);
    return 0;
}

void current_path(char* buf) {
    if (!copy_text(buf, PATH_BUFFER_SIZE, current_drive) || !append_text(buf, PATH_BUFFER_SIZE, current_dir))
        buf[0] = 0;
}

void adopt_parsed_path() {
    copy_text(current_drive, sizeof current_drive, parsed_drive);
    copy_text(current_dir, parsed_dir);
}

void append_entry_name(char* path, size_t path_size, EntryNameMode mode, int row) {
    if (path_size == 0)
        return;
    const FileEntry& entry = file_table[row];
    char name[FILE_NAME_SIZE + FILE_EXT_SIZE];
    copy_text(name, FILE_NAME_SIZE, entry.name);
    if (entry.ext[0] != 0) {
        char ext[FILE_EXT_SIZE];
        copy_text(ext, entry.ext);
        append_text(name, sizeof name, ".");
        append_text(name, sizeof name, ext);
    }
    size_t have = mode == ENTRY_NAME_ALONE ? 0 : std::strlen(path);
    const bool separator = mode == ENTRY_NAME_IN_DIRECTORY && have != 0 && !ends_with_backslash(path) && std::strcmp(path, "\\") != 0;
    const size_t name_length = std::strlen(name);
    if (have + (separator ? 1 : 0) + name_length + 1 > path_size) {
        // Nothing a command could act on by mistake.
        path[0] = 0;
        last_error = ERR_DRIVE_OR_PATH;
        return;
    }
    if (separator)
        path[have++] = '\\';
    std::memcpy(path + have, name, name_length + 1);
}

const char* row_name_text(int row, char (&text)[ROW_NAME_TEXT_SIZE]) {
    text[0] = '\0';
    append_entry_name(text, sizeof text, ENTRY_NAME_ALONE, row);
    return text;
}

void split_name_into_entry(const char* name, FileTable& table, int index) {
    if (index < 0 || (index >= table.capacity() && index != FILE_TABLE_SPARE_ROW))
        return;
    FileEntry& entry = table[index];
    std::memset(entry.name, 0, sizeof entry.name);
    std::memset(entry.ext, 0, sizeof entry.ext);
    const char* dot = find_first_char(name, '.');
    copy_text_before(entry.name, name, dot);
    if (dot != nullptr)
        copy_text(entry.ext, dot + 1);
}

void split_name_ext(char* name, char* ext) {
    ext[0] = 0;
    char* dot = find_first_char(name, '.');
    if (dot != nullptr) {
        copy_text(ext, FILE_EXT_SIZE, dot + 1);
        *dot = 0;
    }
    cut_text(name, FILE_NAME_SIZE);
}

int ends_with_backslash(const char* path) {
    if (path[0] == 0 || path[1] == 0)
        return 0;
    const char* last = path;
    for (const char* p = path; *p != 0; p += char_length(p))
        last = p;
    return last[0] == '\\' && last[1] == 0 ? 1 : 0;
}

void strip_trailing_backslash(char* path) {
    if (ends_with_backslash(path))
        path[std::strlen(path) - 1] = 0;
}

void add_trailing_backslash(char* path, size_t path_size) {
    if (std::strcmp(path, "\\") == 0 || ends_with_backslash(path))
        return;
    append_text(path, path_size, "\\");
}

void cut_last_component(char* path) {
    char* last = find_last_char(path, '\\');
    if (last != nullptr)
        *last = 0;
}

void set_restore_name(const char* name, const char* ext, int row, int request) {
    if (row == -1) {
        copy_text(restore_name, name);
        copy_text(restore_ext, ext);
    } else {
        copy_text(restore_name, file_table[row].name);
        copy_text(restore_ext, file_table[row].ext);
    }
    restore_request = int16_t(request);
}

void restore_cursor_by_name() {
    for (int row = 0; row < entry_count; ++row) {
        if (std::strcmp(file_table[row].name, restore_name) == 0 && std::strcmp(file_table[row].ext, restore_ext) == 0) {
            cursor_index = row;
            return;
        }
    }
    if (entry_count > 0 && cursor_index > entry_count - 1)
        cursor_index = entry_count - 1;
}

int drive_row_index(char letter) {
    letter = upper(letter);
    for (int i = 0; i < DRIVE_TABLE_ROWS; ++i)
        if (drive_table[i].letter == letter || drive_table[i].letter == 0)
            return i;
    return DRIVE_TABLE_ROWS;
}

void build_drive_rows(int probe_network) {
    for (int i = 0; i < drive_count && i < DRIVE_TABLE_ROWS; ++i)
        make_drive_row(i, probe_network ? char('A' + i) : drive_table[i].letter);
    if (probe_network) {
        for (int i = drive_count; i < DRIVE_TABLE_ROWS; ++i) {
            uint16_t dx = 0;
            if (dos_ioctl_is_remote(i + 1, dx) != DOS_OK || !(dx & REMOTE_DRIVE_BIT))
                continue;
            const char letter = char('A' + i);
            drive_table[drive_count] = DriveTableEntry{letter, 0, DEVICE_UNKNOWN};
            make_drive_row(drive_count, letter);
            ++drive_count;
        }
    }
    if (entry_count < drive_count)
        entry_count = drive_count;
}

void remove_drive_row(char letter) {
    letter = upper(letter);
    const int index = drive_row_index(letter);
    if (index >= drive_count || drive_table[index].letter != letter)
        return;
    for (int i = index; i + 1 < DRIVE_TABLE_ROWS; ++i)
        drive_table[i] = drive_table[i + 1];
    drive_table[DRIVE_TABLE_ROWS - 1] = DriveTableEntry{0, 0, -1};
    --drive_count;
    for (int i = index; i < drive_count; ++i)
        make_drive_row(i, drive_table[i].letter);
}

void ensure_drive_row(char letter) {
    if (!is_letter(letter))
        return;
    letter = upper(letter);
    const int index = drive_row_index(letter);
    if (index >= DRIVE_TABLE_ROWS)
        return;
    DriveTableEntry& cell = drive_table[index];
    if (cell.letter == 0) {
        cell.letter = letter;
        cell.unit_address = 0;
        cell.device_type = -1;
        make_drive_row(index, letter);
        drive_count = int16_t(index + 1);
        if (entry_count < drive_count)
            entry_count = drive_count;
    }
    if (cell.device_type < DEVICE_2HD_UNSENSED) {
        install_error_guard();
        cell.device_type = classify_drive_by_dos(letter);
        take_guard_error();
        remove_error_guard();
    } else if (cell.device_type == DEVICE_2HD_UNSENSED) {
        cell.device_type = refine_floppy_type(cell.unit_address);
    }
}

void read_directory() {
    int row = drive_count;
    const int rows_before = entry_count;
    forget_host_names();
    query_disk_space(current_drive[0], 0);

    char directory[PATH_BUFFER_SIZE];
    current_path(directory);
    // Before the search: a change while it runs shows as a change afterwards.
    listed_version = dos_directory_version(directory);
    char pattern[DOS_PATH_MAX];
    every_entry_pattern(pattern, sizeof pattern);

    FindData* caller_area = dos_get_transfer_area();
    dos_set_transfer_area(&search_area);
    install_error_guard();
    DosError error = dos_find_first(pattern, DOS_SEARCH_ALL, StoredBits::LEFT_UNREAD);
    bool table_full = false;
    while (error == DOS_OK) {
        if (!file_table.make_room(row + 1)) {
            table_full = true;
            break;
        }
        FileEntry& entry = file_table[row];
        take_found_name(entry, search_area.name);
        entry.attr = search_area.attribute;
        file_table.set_size(row, dos_found_size(search_area));
        file_table.set_dot_name(row, dos_found_dot_name(search_area));
        file_table.set_stored_bits_left(row, dos_found_stored_bits_left(search_area));
        entry.date = search_area.date;
        entry.time = search_area.time;
        if (row >= rows_before)
            entry.mark = -1;   // a row not in use before carries no mark
        if ((entry.attr & DOS_ATTR_DIRECTORY) && search_area.name[0] == '.')
            entry.attr = search_area.name[1] != 0 ? ATTR_PARENT_ENTRY : ATTR_SELF_ENTRY;
        if (!is_plain_file(row) || mask_accepts(row))
            ++row;
        error = dos_find_next();
    }
    // A failing search only leaves the list short; the figures query reports the drive.
    take_guard_error();
    remove_error_guard();
    dos_set_transfer_area(caller_area);
    entry_count = row;
    if (table_full) {
        // Listed up to here, and told so.
        last_error = ERR_NO_MEMORY;
        show_error_box(BoxAfterwards::CLOSED);
    }
}

void read_stored_bits(int row) {
    if (archive_browsing || row < drive_count || row >= entry_count || !file_table.stored_bits_left(row))
        return;
    file_table.set_stored_bits_left(row, false);
    FileEntry& entry = file_table[row];
    char path[PATH_BUFFER_SIZE];
    current_path(path);
    append_entry_name(path, sizeof path, ENTRY_NAME_IN_DIRECTORY, row);
    uint16_t attributes = 0;
    if (!(entry.attr & ATTR_PSEUDO_ENTRY) && path[0] != 0 && dos_get_attributes(path, attributes) == DOS_OK)
        entry.attr = uint8_t(attributes);
}

void read_all_stored_bits() {
    std::vector<int> left;
    for (int row = drive_count; row < entry_count; ++row)
        if (file_table.stored_bits_left(row) && !(file_table[row].attr & ATTR_PSEUDO_ENTRY))
            left.push_back(row);
    // Many rows are read in one search of the directory, with their bits, instead of a look
    // up of each row's path.
    constexpr size_t ROWS_READ_ONE_BY_ONE = 64;
    if (archive_browsing || left.size() <= ROWS_READ_ONE_BY_ONE) {
        for (const int row : left)
            read_stored_bits(row);
        return;
    }
    const auto name_order = [](const FileEntry& a, const FileEntry& b) {
        const int by_name = std::strcmp(a.name, b.name);
        return by_name != 0 ? by_name < 0 : std::strcmp(a.ext, b.ext) < 0;
    };
    std::sort(left.begin(), left.end(), [&](int a, int b) { return name_order(file_table[a], file_table[b]); });
    char pattern[DOS_PATH_MAX];
    every_entry_pattern(pattern, sizeof pattern);
    FindData* caller_area = dos_get_transfer_area();
    FindData found_area;
    dos_set_transfer_area(&found_area);
    install_error_guard();
    for (DosError error = dos_find_first(pattern, DOS_SEARCH_ALL, StoredBits::READ); error == DOS_OK;
         error = dos_find_next()) {
        FileEntry found;
        take_found_name(found, found_area.name);
        const auto at = std::lower_bound(left.begin(), left.end(), found,
                                         [&](int row, const FileEntry& name) { return name_order(file_table[row], name); });
        if (at != left.end() && !name_order(found, file_table[*at]))
            file_table[*at].attr = found_area.attribute;
    }
    take_guard_error();
    remove_error_guard();
    dos_set_transfer_area(caller_area);
    // A row the search did not find (gone since it was listed) keeps what the listing said.
    for (const int row : left)
        file_table.set_stored_bits_left(row, false);
}

int directory_changed_since_read() {
    char directory[PATH_BUFFER_SIZE];
    current_path(directory);
    return dos_directory_version(directory) != listed_version;
}

void finish_after_write(AfterWrite after) {
    bool recomputed = false;
    if (after.recompute_current) {
        query_disk_space(current_drive[0], 0);
        recomputed = true;
    }
    if (upper(input_buffer[0]) == current_drive[0]) {
        if (!recomputed)
            query_disk_space(current_drive[0], 0);
        refresh_level = REFRESH_MARKS;
    } else {
        // The status lines show the destination's figures until the next directory read.
        query_path_space(input_buffer, 0);
        refresh_level = REFRESH_LAYOUT;
    }
    if (after.wait_for_key)
        wait_any_key();
}

void finish_on_row(int row) {
    set_restore_name(nullptr, nullptr, row, 1);
    refresh_level = REFRESH_MARKS;
}

void finish_keep_cursor(KeepCursor keep) {
    set_restore_name(nullptr, nullptr, cursor_index, 1);
    if (keep.destination_typed) {
        const char dest = upper(input_buffer[0]);
        refresh_level = dest != 0 && dest != current_drive[0] ? REFRESH_LAYOUT : REFRESH_MARKS;
    } else {
        refresh_level = REFRESH_READ;
    }
    if (keep.wait_for_key)
        wait_any_key();
}

int input_destination(const char* title) {
    if (prompt_input_line(title, nullptr, "", "", "", TreePicking::ON) == -1)
        return -1;
    if (input_buffer[0] == '.') {
        if (input_buffer[1] != '.') {
            beep();
            return -1;
        }
        char path[INPUT_BUFFER_SIZE];
        bool fits = copy_text(path, sizeof path, current_drive) && append_text(path, sizeof path, current_dir);
        char* last = find_last_char(path, '\\');
        if (last != nullptr)
            *last = 0;
        if (std::strlen(path) == 2)
            fits = fits && append_text(path, sizeof path, "\\");
        const char* rest = input_buffer + 2;
        if (rest[0] == '\\' && ends_with_backslash(path))
            ++rest;
        fits = fits && append_text(path, sizeof path, rest);
        if (!fits) {
            last_error = ERR_DRIVE_OR_PATH;
            return -1;
        }
        std::memcpy(input_buffer, path, std::strlen(path) + 1);
    }
    make_absolute();
    return check_destination(input_buffer);
}

int input_and_confirm_destination(const char* title, const char* question, int row, const char* part,
                                  DestinationFree free_space) {
    if (input_destination(title) != 1)
        return 0;
    if (free_space == DestinationFree::SHOWN)
        show_destination_free(input_buffer);
    char name[ROW_NAME_TEXT_SIZE];
    const char* file_name = row >= 0 ? row_name_text(row, name) : nullptr;
    return ask_yes_no(question, file_name, part, input_buffer, "", "", 1) == 1 ? 1 : 0;
}

int input_path_prompt(PathPrompt ask, PromptPrefix prefix, const char* text, const char* tail) {
    if (ask != PathPrompt::ASKED) {
        current_path(input_buffer);
        clear_message_line();
        return 1;
    }
    if (prompt_input_line(prefix == PromptPrefix::BY ? "By" : "", nullptr, text, " ", tail, TreePicking::ON) == -1)
        return -1;
    make_absolute();
    return check_destination(input_buffer);
}
