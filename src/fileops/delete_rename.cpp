// Delete, make directory, change drive and directory by input, and rename.
#include "fileops/delete_rename.h"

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
#include "dialogs/line_input.h"
#include "dialogs/messages.h"
#include "dialogs/prompts.h"
#include "disk/dir_entry.h"
#include "fileops/copy_move.h"
#include "platform/dos/file_attributes.h"
#include "platform/dos/files.h"

#include <cstring>

namespace {

constexpr int ENTRY_NAME_SIZE = FILE_NAME_SIZE + FILE_EXT_SIZE;   // "NAME.EXT" and NUL


void show_error_if_any() {
    if (last_error == ERR_NONE)
        return;
    saved_cursor = cursor_index;
    show_error_box(BoxAfterwards::CLOSED);
}

// "X:\DIR\NAME.EXT" of a row in the current directory; false (last_error set) when it does
// not fit.
bool row_path(char* path, size_t size, int row) {
    current_path(path);
    append_entry_name(path, size, ENTRY_NAME_IN_DIRECTORY, row);
    return path[0] != 0;
}

bool is_directory_row(int row) {
    return (file_table[row].attr & DOS_ATTR_DIRECTORY) != 0 && (file_table[row].attr & ATTR_PSEUDO_ENTRY) == 0;
}

void remove_cursor_directory() {
    char path[DOS_PATH_MAX];
    if (!row_path(path, sizeof path, cursor_index))
        return;
    install_error_guard();
    const DosError error = dos_remove_directory(path);
    collect_critical_error();
    if (error == DOS_OK)
        update_drive_figures(current_drive[0]);
    else if (last_error == ERR_NONE)
        last_error = ERR_DIR_NOT_EMPTY;
}

// One level `path` of a directory path, made by `make` (function 39h or its variant that takes
// another entry's host name): 1, 3, or -1 with last_error set, as make_directory_path answers.
template <typename Make>
int make_one_level(const char* path, Make make) {
    install_error_guard();
    const DosError error = make();
    collect_critical_error();
    if (error == DOS_ERR_PATH_NOT_FOUND) {
        if (last_error == ERR_NONE) {
            query_path_space(path, 1);
            last_error = query_failed == 0 && query_free == 0 ? ERR_DISK_FULL : ERR_DRIVE_OR_PATH;
        }
        return -1;
    }
    return error == DOS_ERR_ACCESS_DENIED && last_error == ERR_NONE ? 3 : 1;
}

int make_one_level(const char* path) {
    return make_one_level(path, [&] { return dos_make_directory(path); });
}

}  // namespace

// ---- delete ----

int delete_file(const char* dir, const char* name, int row) {
    char path[DOS_PATH_MAX];
    if (row == -1) {
        if (!copy_text(path, dir) || !append_text(path, name)) {
            last_error = ERR_DRIVE_OR_PATH;
            return -1;
        }
    } else {
        const uint8_t attr = file_table[row].attr;
        if (attr != DOS_ATTR_ARCHIVE && attr != 0) {
            last_error = ERR_ABNORMAL_ATTRIBUTE;
            return -1;
        }
        if (!row_path(path, sizeof path, row))
            return -1;
    }
    install_error_guard();
    const DosError error = dos_delete(path);
    collect_critical_error();
    return error == DOS_OK ? 0 : -1;
}

void delete_marked(int default_yes) {
    if (ask_yes_no("[Delete] Marked Files", nullptr, "", "", "", "", default_yes) == 1) {
        for (int row = 0; row < entry_count && last_error == ERR_NONE; ++row) {
            poll_user_break();
            if (last_error != ERR_NONE)
                break;
            if (file_table[row].mark < 0)
                continue;
            char name[ENTRY_NAME_SIZE] = "";
            append_entry_name(name, sizeof name, ENTRY_NAME_ALONE, row);
            show_status_message("Deleting ", name, {});
            if (delete_file("", "", row) == 0)
                update_drive_figures(current_drive[0]);
        }
    }
    clear_message_line();
    show_error_if_any();
    refresh_level = REFRESH_MARKS;
}

void delete_command() {
    const int row = cursor_index;
    if (marked_count > 0) {
        delete_marked(config.delete_marked_default_yes);
    } else if (file_table[row].mark < 0 && (is_plain_file(row) || is_directory_row(row))) {
        char name[ROW_NAME_TEXT_SIZE];
        if (ask_yes_no("[Delete] ", row_name_text(row, name), "", "", "", "", config.delete_default_yes) == 1) {
            if (is_directory_row(row))
                remove_cursor_directory();
            else if (delete_file("", "", row) == 0)
                update_drive_figures(current_drive[0]);
        }
        clear_message_line();
        show_error_if_any();
    } else {
        beep();
    }
    beep();
    refresh_level = REFRESH_MARKS;
}

// ---- make directory ----

int make_directory_path(const char* path) {
    char buffer[DOS_PATH_MAX];
    if (!copy_text(buffer, path) || path[0] == 0 || path[1] != ':' || path[2] != '\\') {
        last_error = ERR_DRIVE_OR_PATH;
        return -1;
    }
    if (std::strlen(buffer) > 3)
        strip_trailing_backslash(buffer);
    int result = 1;
    for (char* p = buffer + 3; *p != 0 && last_error == ERR_NONE; p += char_length(p)) {
        if (*p != '\\')
            continue;
        *p = 0;
        result = make_one_level(buffer);
        *p = '\\';
    }
    if (last_error == ERR_NONE)
        result = make_one_level(buffer);
    return last_error == ERR_NONE ? result : -1;
}

int make_directory_after(const char* directory, const char* source) {
    return make_one_level(directory, [&] { return dos_make_directory_after(directory, source); });
}

void make_dir_command() {
    if (input_and_confirm_destination("[Make Dir] Input Directory Name >", "[Make Dir]", -1, "", DestinationFree::HIDDEN) != 1) {
        show_error_if_any();   // ESC and "no" leave no error
        return;
    }
    if (path_kind(input_buffer) == PATH_NOTHING)
        make_directory_path(input_buffer);
    else if (last_error == ERR_NONE)
        last_error = ERR_DRIVE_OR_PATH;
    if (last_error == ERR_NONE) {
        set_restore_name(nullptr, nullptr, cursor_index, 1);
        finish_after_write({.recompute_current = true});
    }
    draw_horizontal_line(0, list_bottom_rule, 79, config.color_frame);
    beep();
    show_error_if_any();
}

// ---- current change ----

void select_drive(const char* path) {
    const char letter = path[0];
    if (letter >= 'a' && letter <= 'z')
        dos_select_drive(letter - 'a');
    else if (letter >= 'A' && letter <= 'Z')
        dos_select_drive(letter - 'A');
}

int change_directory(const char* path) {
    install_error_guard();
    const DosError error = dos_change_directory(path);
    collect_critical_error();
    return error == DOS_ERR_PATH_NOT_FOUND || error == DOS_ERR_ACCESS_DENIED ? -1 : 1;
}

void current_change_command() {
    if (input_and_confirm_destination("[Current Change] Input New Drive >", "[Current Change]", -1, "to ", DestinationFree::HIDDEN) != 1) {
        show_error_if_any();
        return;
    }
    last_error = probe_drive(input_buffer[0]);
    if (last_error == ERR_NONE) {
        select_drive(input_buffer);
        if (change_directory(parsed_dir) == -1) {
            last_error = ERR_DRIVE_OR_PATH;
            select_drive(current_drive);
        } else {
            read_current_directory();
        }
    }
    if (last_error == ERR_NONE)
        refresh_level = REFRESH_CURSOR_HOME;
    show_error_if_any();
}

// ---- rename ----

void rename_command() {
    flush_keyboard();
    const int row = cursor_index;
    const FileEntry& entry = file_table[row];
    if (entry.attr & ATTR_DRIVE_ENTRY) {
        double_beep();
        return;
    }
    char old_name[ENTRY_NAME_SIZE] = "";
    append_entry_name(old_name, sizeof old_name, ENTRY_NAME_ALONE, row);
    copy_text(input_buffer, old_name);
    if (prompt_edit_line("[Rename]", 0) == -1)
        return;
    const bool label = (entry.attr & DOS_ATTR_VOLUME) != 0;
    if (ask_yes_no("[Rename]", old_name, "to ", input_buffer, "", "", 1) != 1)
        return;

    char new_name[INPUT_BUFFER_SIZE];
    copy_text(new_name, input_buffer);
    if (!check_name_form(int(std::strlen(new_name)), new_name)) {
        last_error = ERR_DRIVE_OR_PATH;
    } else {
        ErrorCode result = ERR_NONE;
        char from[DOS_PATH_MAX];
        char to[DOS_PATH_MAX];
        current_path(to);
        add_trailing_backslash(to, sizeof to);
        const bool to_fits = append_text(to, new_name);
        const bool from_fits = row_path(from, sizeof from, row);
        install_error_guard();
        if (label)
            result = update_dir_entry(DIRENT_LABEL_RENAME, current_drive, current_dir, old_name, new_name, entry.date,
                                      entry.time, entry.attr);
        else if (entry.attr & DOS_ATTR_DIRECTORY)
            result = update_dir_entry(DIRENT_RENAME, current_drive, current_dir, old_name, new_name, entry.date,
                                      entry.time, entry.attr);
        else if (!from_fits || !to_fits || dos_rename(from, to) != DOS_OK)
            result = ERR_DRIVE_OR_PATH;
        collect_critical_error();
        if (last_error == ERR_NONE)
            last_error = result;
    }
    if (last_error == ERR_NONE) {
        // The cursor goes to the row of the new name: its 8.3 name, or the alias of a long one.
        char name[DOS_PATH_MAX];
        char ext[FILE_EXT_SIZE];
        char full[DOS_PATH_MAX];
        char renamed[DOS_PATH_MAX];
        current_path(renamed);
        add_trailing_backslash(renamed, sizeof renamed);
        copy_text(name, new_name);
        if (!label && append_text(renamed, new_name) && dos_true_name(renamed, full, sizeof full) == DOS_OK) {
            const char* last = find_last_char(full, '\\');
            copy_text(name, last != nullptr ? last + 1 : full);
        }
        split_name_ext(name, ext);
        set_restore_name(name, ext, -1, 1);
        refresh_level = REFRESH_MARKS;
    }
    show_error_if_any();
}
