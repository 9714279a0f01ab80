#include "fileops/catenate_split.h"

#include "browser/cursor_marks.h"
#include "browser/drive_figures.h"
#include "browser/file_table.h"
#include "browser/list_screen.h"
#include "config/config_block.h"
#include "console/drive_table.h"
#include "console/fields.h"
#include "console/keyboard.h"
#include "console/refresh.h"
#include "console/text_buffers.h"
#include "console/text_screen.h"
#include "dialogs/line_editor.h"
#include "dialogs/line_input.h"
#include "dialogs/messages.h"
#include "dialogs/work_progress.h"
#include "fileops/copy_engine.h"
#include "fileops/delete_rename.h"
#include "platform/dos/file_attributes.h"
#include "platform/dos/files.h"

#include <cstring>

namespace {

constexpr uint8_t SEARCH_FILES = DOS_ATTR_READ_ONLY | DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM;

constexpr int MENU_WIDTH = 30;
constexpr int MENU_HEIGHT = 8;
constexpr int NUMBER_BOX_WIDTH = 30;
constexpr int NUMBER_BOX_HEIGHT = 4;
constexpr int NUMBER_DIGITS = 6;
constexpr int MESSAGE_COLUMN = 2;
constexpr int MESSAGE_CELLS = 76;
constexpr int STATUS_PAUSE = 20;
constexpr int COMPONENT_CHARS = 12;

const char* const MENU_ITEMS[] = {"Text Catenate", "Binary Catenate", "Split by Lines", "Split by Size"};
constexpr int MENU_ITEM_COUNT = 4;

// Ends a guarded stretch; a device error caught meanwhile replaces an earlier error, which
// stays otherwise.
void end_guard() {
    const int16_t before = last_error;
    collect_critical_error();
    if (last_error == ERR_NONE)
        last_error = before;
}

bool has_wildcard(const char* text) {
    return find_first_char(text, '*') != nullptr || find_first_char(text, '?') != nullptr;
}

// The first directory entry for `path` (a plain name, no wild card) into `found`.
bool find_entry(const char* path, uint8_t attributes, FindData& found) {
    FindData* const caller_area = dos_get_transfer_area();
    dos_set_transfer_area(&found);
    const bool ok = !has_wildcard(path) && dos_find_first(path, attributes) == DOS_OK;
    dos_set_transfer_area(caller_area);
    return ok;
}

// False when the file system that holds `path` shows less free space than `bytes`; when the
// figure cannot be had, the writing finds out.
bool has_room(const char* path, uint64_t bytes) {
    if (bytes == 0)
        return true;
    query_path_space(path, 1);
    return query_failed || query_free >= bytes;
}

bool newer(uint16_t date, uint16_t time, uint16_t than_date, uint16_t than_time) {
    return date > than_date || (date == than_date && time > than_time);
}

void show_progress(const char* text, const char* tail) {
    clear_message_line();
    char line[MESSAGE_CELLS + 1];
    copy_text(line, text);
    append_text(line, tail);
    put_text(MESSAGE_COLUMN, message_row, config.color_progress, line);
}

// ---- catenation ----

// What an existing target held before the joining, to put back when it fails.
struct TargetBefore {
    bool existed = false;
    uint64_t size = 0;
    uint8_t last_byte = 0;
    uint16_t date = 0;
    uint16_t time = 0;
};

// False when the target cannot be read back; nothing is then written onto it.
bool remember_target(const char* target, TargetBefore& before) {
    uint16_t handle = 0;
    if (dos_open(target, DOS_OPEN_READ, handle) != DOS_OK)
        return false;
    uint64_t end = 0;
    bool ok = dos_seek_wide(handle, SEEK_FROM_END, 0, end) == DOS_OK;
    before.size = end;
    if (ok && end > 0) {
        uint64_t position = 0;
        uint16_t got = 0;
        ok = dos_seek_wide(handle, SEEK_FROM_START, int64_t(end - 1), position) == DOS_OK &&
             dos_read(handle, &before.last_byte, 1, got) == DOS_OK && got == 1;
    }
    ok = ok && dos_get_file_time(handle, before.date, before.time) == DOS_OK;
    dos_close(handle);
    before.existed = ok;
    return ok;
}

// A failed joining leaves nothing that looks like its result: a new target goes, an
// existing one gets back its length, its last byte (text catenation writes over a final
// end-of-file mark) and its time stamp.
void undo_joining(const char* target, const TargetBefore& before) {
    install_error_guard();
    if (!before.existed) {
        dos_delete(target);
    } else {
        uint16_t handle = 0;
        if (dos_open(target, DOS_OPEN_READ_WRITE, handle) == DOS_OK) {
            uint64_t position = 0;
            uint16_t done = 0;
            if (before.size > 0) {
                dos_seek_wide(handle, SEEK_FROM_START, int64_t(before.size - 1), position);
                dos_write(handle, &before.last_byte, 1, done);
            }
            dos_seek_wide(handle, SEEK_FROM_START, int64_t(before.size), position);
            dos_write(handle, nullptr, 0, done);
            dos_set_file_time(handle, before.date, before.time);
            dos_close(handle);
        }
    }
    // The error of the joining is the one to show.
    take_guard_error();
    remove_error_guard();
}

void join_files(int kind, int existing) {
    const char* target = input_buffer;
    uint16_t stamp_date = 0;
    uint16_t stamp_time = 0;
    TargetBefore before;
    install_error_guard();
    const bool readable = !existing || remember_target(target, before);
    end_guard();
    if (last_error == ERR_NONE && !readable)
        last_error = ERR_WRITE_FAULT;
    if (last_error != ERR_NONE)
        return;
    if (existing)
        newest_stamp(stamp_date, stamp_time, target);

    int after = -1;
    for (int count = 0; count < marked_count && last_error == ERR_NONE; ++count) {
        poll_user_break();
        if (last_error != ERR_NONE)
            break;
        const int row = next_marked_row(after);
        if (row < 0)
            break;
        after = file_table[row].mark;
        char source[PATH_BUFFER_SIZE];
        current_path(source);
        append_entry_name(source, sizeof source, ENTRY_NAME_IN_DIRECTORY, row);
        if (last_error != ERR_NONE)
            break;
        newest_stamp(stamp_date, stamp_time, source);
        if (last_error != ERR_NONE)
            break;
        draw_cursor(row, CursorBar::ON_PAGE_ONLY);
        clear_message_line();
        show_status_message("Catenating ", source, {.pause = STATUS_PAUSE});
        last_error = append_file(source, target, uint8_t(kind));
        draw_cursor(row, CursorBar::REMOVED);
    }
    clear_message_line();

    if (last_error == ERR_NONE) {
        install_error_guard();
        uint16_t handle = 0;
        if (dos_open(target, DOS_OPEN_READ_WRITE, handle) != DOS_OK) {
            last_error = ERR_WRITE_FAULT;
        } else {
            if (dos_set_file_time(handle, stamp_date, stamp_time) != DOS_OK)
                last_error = ERR_WRITE_FAULT;
            if (dos_close(handle) != DOS_OK)
                last_error = ERR_WRITE_FAULT;
        }
        end_guard();
    }
    if (last_error != ERR_NONE)
        undo_joining(target, before);
}

// ---- split ----

// One split in progress: the source and its buffer, the piece being written, and where the
// count of the piece stands.
struct SplitState {
    int kind = SPLIT_BY_SIZE;
    uint32_t limit = 0;
    uint32_t amount = 0;
    int piece = 0;
    uint8_t* buffer = nullptr;
    uint16_t fill = 0;
    uint16_t position = 0;
    bool read_next = true;
    bool new_piece_due = true;
    bool source_ended = false;
    bool done = false;
    uint8_t line_end = '\n';
    uint16_t input = 0;
    bool input_open = false;
    uint64_t length = 0;               // the source's, and the bytes read of it so far
    uint64_t taken = 0;
    uint16_t date = 0;                 // the source's stamp, given to every piece
    uint16_t time = 0;
    void* block = nullptr;
    int pieces_made = 0;               // pieces 0 to pieces_made - 1 exist
    uint16_t output = 0;
    bool output_open = false;
};

// Asks for the piece limit in its box: 1 with the value, 0 after ESC. Text that is no
// number above 0 is refused with a beep and asked again.
int input_split_number(int kind, uint32_t& value) {
    open_box(NUMBER_BOX_WIDTH, NUMBER_BOX_HEIGHT);
    const int x = box_left;
    const int y = box_top;
    put_text(x + 4, y, config.color_dialog_title, kind == SPLIT_BY_LINES ? "File Split by Lines" : "File Split by Size");
    put_text(x + 4, y + 1, config.color_dialog_title, "Input desired Number");
    put_text(x + 14, y + 3, config.color_dialog_title, kind == SPLIT_BY_LINES ? "Lines" : "Kbytes");
    const char* const start = kind == SPLIT_BY_LINES ? "500" : "100";
    for (;;) {
        char text[NUMBER_DIGITS + 2];
        copy_text(text, start);
        put_blanks(x + 7, y + 3, NUMBER_DIGITS, config.color_input);
        const int length = edit_line(x + 7, y + 3, "", text, NUMBER_DIGITS, {.start_pos = int(std::strlen(text))});
        if (length < 0) {
            close_box(NUMBER_BOX_HEIGHT);
            beep();
            return 0;
        }
        uint32_t n = 0;
        bool digits = length > 0;
        for (int i = 0; i < length && digits; ++i) {
            if (text[i] < '0' || text[i] > '9')
                digits = false;
            else
                n = n * 10 + uint32_t(text[i] - '0');
        }
        if (digits && n > 0) {
            close_box(NUMBER_BOX_HEIGHT);
            value = n;
            return 1;
        }
        beep();
    }
}

// The size of the next chunk from the buffer's position; adds to the amount.
uint16_t take_chunk(SplitState& s) {
    const uint16_t start = s.position;
    if (s.kind == SPLIT_BY_SIZE) {
        uint32_t n = uint32_t(s.fill - s.position);
        if (n > s.limit - s.amount)
            n = s.limit - s.amount;
        s.amount += n;
        s.position = uint16_t(s.position + n);
    } else {
        while (s.position < s.fill && s.amount < s.limit) {
            if (s.buffer[s.position++] == s.line_end)
                ++s.amount;
        }
    }
    return uint16_t(s.position - start);
}

// Gives the open piece the source's stamp and closes it.
void close_piece(SplitState& s) {
    if (dos_set_file_time(s.output, s.date, s.time) != DOS_OK && last_error == ERR_NONE)
        last_error = ERR_WRITE_FAULT;
    if (dos_close(s.output) != DOS_OK && last_error == ERR_NONE)
        last_error = ERR_WRITE_FAULT;
    s.output_open = false;
}

// Pieces 0 to count - 1 of `base` deleted, after a split that failed: no part of it is left.
void remove_pieces(const char* base, int count) {
    for (int n = 0; n < count; ++n) {
        char name[DOS_PATH_MAX];
        copy_text(name, base);
        number_extension(name, n, sizeof name);
        install_error_guard();
        dos_delete(name);
        take_guard_error();
        remove_error_guard();
    }
}

// Opens the cursor row's file under the guard and takes the buffer; false with last_error
// set (and the guard removed) when either fails.
bool open_split_source(SplitState& s) {
    char source[PATH_BUFFER_SIZE];
    current_path(source);
    append_entry_name(source, sizeof source, ENTRY_NAME_IN_DIRECTORY, cursor_index);
    if (last_error != ERR_NONE)
        return false;
    install_error_guard();
    if (dos_open(source, DOS_OPEN_READ, s.input) != DOS_OK) {
        end_guard();
        if (last_error == ERR_NONE)
            last_error = ERR_DRIVE_OR_PATH;
        return false;
    }
    s.input_open = true;
    dos_get_file_time(s.input, s.date, s.time);
    dos_get_file_length(s.input, s.length);
    uint16_t largest = 0;
    if (dos_allocate_memory(SPLIT_BLOCK / 16, s.block, largest) != DOS_OK) {
        dos_close(s.input);
        end_guard();
        if (last_error == ERR_NONE)
            last_error = ERR_NO_MEMORY;
        return false;
    }
    s.buffer = static_cast<uint8_t*>(s.block);
    return true;
}

// The next block of the source into the buffer; a short block is the source's end.
bool read_block(SplitState& s) {
    uint16_t got = 0;
    if (dos_read(s.input, s.buffer, SPLIT_BLOCK, got) != DOS_OK) {
        last_error = ERR_FILE_OPEN;
        return false;
    }
    if (got < SPLIT_BLOCK) {
        s.source_ended = true;
        dos_close(s.input);
        s.input_open = false;
    }
    s.fill = got;
    s.position = 0;
    s.taken += got;
    return true;
}

// The next piece, `base` with the piece's number as extension, created and shown.
bool start_piece(SplitState& s, const char* base) {
    char name[DOS_PATH_MAX];
    copy_text(name, base);
    number_extension(name, s.piece, sizeof name);
    if (dos_create(name, 0, s.output) != DOS_OK) {
        last_error = ERR_WRITE_FAULT;
        return false;
    }
    s.output_open = true;
    s.pieces_made = s.piece + 1;
    show_progress("Making split file ", name);
    return true;
}

bool write_chunk(SplitState& s, uint16_t start, uint16_t count) {
    uint16_t written = 0;
    if (dos_write(s.output, s.buffer + start, count, written) != DOS_OK) {
        last_error = ERR_WRITE_FAULT;
        return false;
    }
    if (written < count) {
        last_error = ERR_DISK_FULL;
        return false;
    }
    return true;
}

// After a chunk: the piece is full, the source is used up, or the buffer wants refilling.
void end_chunk(SplitState& s) {
    const bool used_up = s.position >= s.fill;
    if (s.amount == s.limit) {
        if (used_up && s.source_ended) {
            close_piece(s);
            s.done = true;
        } else {
            s.read_next = used_up;
            s.amount = 0;
            // The last piece stays open and takes everything that follows.
            if (s.piece < SPLIT_MAX_PIECES - 1) {
                close_piece(s);
                s.new_piece_due = true;
                ++s.piece;
            } else {
                s.new_piece_due = false;
            }
        }
    } else if (s.source_ended && used_up) {
        close_piece(s);
        s.done = true;
    } else {
        s.read_next = true;
        s.new_piece_due = false;
    }
}

// Closes what is open, takes back every piece of a split that failed, frees the buffer.
void end_split(SplitState& s, const char* base) {
    if (s.input_open)
        dos_close(s.input);
    if (s.output_open)
        dos_close(s.output);
    end_guard();
    if (last_error != ERR_NONE)
        remove_pieces(base, s.pieces_made);
    dos_free_memory(s.block);
}

void run_split(int kind, const char* base, uint32_t limit) {
    SplitState s;
    s.kind = kind;
    s.limit = limit;
    s.line_end = config.split_count_lf ? '\n' : '\r';
    if (!open_split_source(s))
        return;
    ItemProgress progress;
    while (!s.done && last_error == ERR_NONE) {
        if (s.read_next && !read_block(s))
            break;
        const uint16_t start = s.position;
        const uint16_t count = take_chunk(s);
        if (s.new_piece_due && !start_piece(s, base))
            break;
        if (count > 0 && !write_chunk(s, start, count))
            break;
        end_chunk(s);
        if (!s.done && progress.stop_asked([&] { return WorkAmount{s.taken, s.length}; }))
            last_error = ERR_USER_BREAK;
    }
    end_split(s, base);
}

}  // namespace

void newest_stamp(uint16_t& date, uint16_t& time, const char* path) {
    FindData found{};
    install_error_guard();
    const bool ok = find_entry(path, SEARCH_FILES, found);
    end_guard();
    if (ok && newer(found.date, found.time, date, time)) {
        date = found.date;
        time = found.time;
    }
}

int check_catenate_target(const char* path) {
    if (std::strlen(path) == 3)
        return TARGET_DIRECTORY;

    const char* separator = find_last_char(path, '\\');
    if (separator == nullptr)
        return TARGET_BAD_PATH;
    const ptrdiff_t cut = separator - path;
    char dir[DOS_PATH_MAX];
    if (size_t(cut) + 2 > sizeof dir)
        return TARGET_BAD_PATH;
    std::memcpy(dir, path, size_t(cut));
    dir[cut] = 0;
    if (cut == 2)
        append_text(dir, "\\");
    char name[COMPONENT_CHARS + 1];
    copy_text(name, path + cut + 1);
    if (name[0] == 0 || has_wildcard(name))
        return TARGET_BAD_PATH;
    char ext[FILE_EXT_SIZE];
    split_name_ext(name, ext);

    char here[PATH_BUFFER_SIZE];
    current_path(here);
    if (std::strcmp(dir, here) == 0) {
        for (int row = 0; row < entry_count; ++row)
            if (file_table[row].mark >= 0 && std::strcmp(file_table[row].name, name) == 0 &&
                std::strcmp(file_table[row].ext, ext) == 0)
                return TARGET_BAD_PATH;
    }

    if (std::strlen(dir) > 3) {
        uint16_t attributes = 0;
        install_error_guard();
        const bool is_dir = dos_get_attributes(dir, attributes) == DOS_OK && (attributes & DOS_ATTR_DIRECTORY);
        end_guard();
        if (!is_dir)
            return TARGET_BAD_PATH;
    }

    uint64_t sum = 0;
    for (int row = 0; row < entry_count; ++row)
        if (file_table[row].mark >= 0)
            sum += file_table.host_size(row);
    if (!has_room(dir, sum))
        return TARGET_NO_ROOM;

    FindData found{};
    install_error_guard();
    const bool exists = find_entry(path, DOS_SEARCH_FILES_AND_DIRECTORIES, found);
    end_guard();
    if (!exists)
        return TARGET_NEW_FILE;
    if (found.attribute & DOS_ATTR_DIRECTORY)
        return TARGET_DIRECTORY;
    if (found.attribute != 0 && found.attribute != DOS_ATTR_ARCHIVE)
        return TARGET_ABNORMAL;
    return TARGET_EXISTING_FILE;
}

uint8_t check_piece_names(const char* base) {
    for (int n = 0; n < SPLIT_MAX_PIECES; ++n) {
        char name[DOS_PATH_MAX];
        copy_text(name, base);
        number_extension(name, n, sizeof name);
        FindData found{};
        install_error_guard();
        const bool exists = find_entry(name, DOS_SEARCH_FILES_AND_DIRECTORIES, found);
        end_guard();
        if (exists)
            return ERR_SAME_NAME_EXISTS;
    }
    return ERR_NONE;
}

void catenate_files(int kind) {
    flush_keyboard();
    if (marked_count == 0) {
        last_error = ERR_FIRST_MARK_FILE;
        return;
    }
    const char* const prompt = kind == CATENATE_BINARY ? "[Catenate Binary Files] Input File Name >"
                                                       : "[Catenate Files] Input File Name >";
    if (input_and_confirm_destination(prompt, "[Catenate Files] to", -1, "", DestinationFree::SHOWN) != 1)
        return;
    switch (check_catenate_target(input_buffer)) {
    case TARGET_DIRECTORY:
    case TARGET_BAD_PATH:
        if (last_error == ERR_NONE)
            last_error = ERR_DRIVE_OR_PATH;
        break;
    case TARGET_ABNORMAL:
        last_error = ERR_ABNORMAL_ATTRIBUTE;
        break;
    case TARGET_NO_ROOM:
        last_error = ERR_DISK_FULL;
        break;
    case TARGET_NEW_FILE:
        join_files(kind, 0);
        break;
    case TARGET_EXISTING_FILE:
        if (ask_yes_no("[Add Files to] ", nullptr, input_buffer, "", "", "", 1) == 1)
            join_files(kind, 1);
        else
            last_error = ERR_USER_BREAK;
        break;
    default:
        break;
    }
    if (last_error != ERR_NONE)
        return;
    delete_marked(config.catenate_delete_default_yes);
    finish_after_write({.recompute_current = true});
}

void split_file(int kind) {
    if (marked_count > 0) {
        last_error = ERR_CLEAR_MARK_FILE;
        return;
    }
    if (!is_plain_file(cursor_index)) {
        double_beep();
        return;
    }
    const char* const prompt = kind == SPLIT_BY_LINES ? "[File Split by Lines] To Drive, Path > "
                                                      : "[File Split by Size] To Drive, Path > ";
    if (input_and_confirm_destination(prompt, "[Make split file]", -1, "in ", DestinationFree::SHOWN) != 1)
        return;
    if (check_catenate_target(input_buffer) != TARGET_DIRECTORY) {
        if (last_error == ERR_NONE)
            last_error = ERR_DRIVE_OR_PATH;
        return;
    }

    char base[DOS_PATH_MAX];
    bool fits = copy_text(base, input_buffer);
    if (!ends_with_backslash(base))
        fits = fits && append_text(base, "\\");
    fits = fits && append_text(base, file_table[cursor_index].name);
    // Room for the ".0nn" of the piece names.
    if (!fits || std::strlen(base) + 5 > sizeof base) {
        last_error = ERR_DRIVE_OR_PATH;
        return;
    }
    last_error = check_piece_names(base);
    if (last_error != ERR_NONE)
        return;
    // The pieces together are as large as the file.
    if (!has_room(base, file_table.host_size(cursor_index))) {
        last_error = ERR_DISK_FULL;
        return;
    }

    uint32_t limit = 0;
    if (input_split_number(kind, limit) != 1)
        return;
    if (kind == SPLIT_BY_SIZE)
        limit *= config.split_kbyte_1024 ? 1024u : 1000u;

    run_split(kind, base, limit);
    clear_message_line();
    beep();
    refresh_level = REFRESH_MARKS;
}

void catenate_split_menu() {
    saved_cursor = cursor_index;
    open_box(MENU_WIDTH, MENU_HEIGHT);
    set_cursor_visible(0);
    const int x = box_left;
    const int y = box_top;
    put_text(x + 2, y, config.color_dialog_title, "File Catenate or Split");
    draw_menu_hints(x + 2, y + 1);
    const int choice = run_choice_menu(MENU_ITEMS, MENU_ITEM_COUNT, x + 7, y + 4, 0, MenuEnds::WRAP);
    close_box(MENU_HEIGHT);
    if (choice < 0)
        last_error = ERR_USER_BREAK;
    else if (choice < 2)
        catenate_files(choice);
    else
        split_file(choice - 2);
    show_error_box(BoxAfterwards::CLOSED);
    erase_destination_free();
}
