// Navigation from the list. Writes current_dir, the current drive, cursor_index,
// saved_cursor, the restore name, last_error and refresh_level; never reads the keyboard
// beyond flushing it.
#include "core/navigation.h"

#include "archive/archive_commands.h"
#include "archive/archiver_table.h"
#include "browser/cursor_marks.h"
#include "browser/deep_directories.h"
#include "browser/drive_figures.h"
#include "browser/file_table.h"
#include "browser/list_screen.h"
#include "config/config_block.h"
#include "console/drive_table.h"
#include "console/keyboard.h"
#include "console/refresh.h"
#include "console/text_buffers.h"
#include "console/text_screen.h"
#include "dialogs/messages.h"
#include "launch/program_commands.h"
#include "launch/tables.h"
#include "platform/dos/file_attributes.h"
#include "platform/dos/files.h"

#include <cstdint>
#include <cstring>

namespace {

// An extension equal to one of the first `count` entries of a list (no wild cards here).
bool ext_listed(const char* ext, const char (*list)[EXT_SIZE], int count, int capacity) {
    if (count > capacity)
        count = capacity;
    for (int i = 0; i < count; ++i)
        if (std::strcmp(list[i], ext) == 0)
            return true;
    return false;
}

}  // namespace

bool cursor_row_is_container() {
    const uint8_t attr = file_table[cursor_index].attr;
    return (attr & DOS_ATTR_DIRECTORY) || (attr & ATTR_PSEUDO_ENTRY);
}

void open_entry() {
    flush_keyboard();
    if (cursor_row_is_container()) {
        enter_entry();
        return;
    }
    const FileEntry& e = file_table[cursor_index];
    if (e.attr & DOS_ATTR_VOLUME) {
        double_beep();
        return;
    }
    if (ext_listed(e.ext, config.executable_exts, config.executable_ext_count, EXECUTABLE_EXT_ROWS)) {
        if (marked_count != 0)
            double_beep();
        else
            execute_line(TypedPart::ARGUMENTS);
        return;
    }
    if (ext_listed(e.ext, config.source_exts, config.source_ext_count, SOURCE_EXT_ROWS)) {
        edit_file();
        return;
    }
    const bool lha_archive = std::strcmp(e.ext, "LZS") == 0 || std::strcmp(e.ext, "LZH") == 0;
    if (lha_archive && config.viewer_list_option) {
        view_text(LzhListing::ON);
        return;
    }
    // Archive extensions from the third row ("LZS") on are listed.
    constexpr int FIRST_LISTED_ARCHIVE_ROW = 2;
    if (lha_archive || ext_listed(e.ext, config.archive_exts + FIRST_LISTED_ARCHIVE_ROW,
                                  config.archive_ext_count - FIRST_LISTED_ARCHIVE_ROW,
                                  ARCHIVE_EXT_ROWS - FIRST_LISTED_ARCHIVE_ROW)) {
        list_archive();
        return;
    }
    // Pictures, music and commands by extension.
    if (find_viewer_row(e.ext) >= 0) {
        show_picture(cursor_index);
        return;
    }
    if (find_player_row(e.ext) >= 0) {
        play_music(cursor_index);
        return;
    }
    if (const int row = find_ext_command_row(e.ext); row >= 0) {
        run_ext_command(row);
        return;
    }
    // An archive of the host formats under a name of its own (proj.tar.xz, cd.iso) is listed too.
    if (archive_reader_for_file(cursor_index) == ARCHIVER_HOST_FORMATS) {
        list_archive();
        return;
    }
    view_text(LzhListing::OFF);
}

void enter_entry() {
    figure_on_display = 0;
    saved_cursor = cursor_index;
    const FileEntry& e = file_table[cursor_index];
    if (e.attr == ATTR_PARENT_ENTRY) {
        go_to_parent();
    } else if (e.attr == ATTR_DRIVE_ENTRY) {
        const uint8_t result = probe_drive(e.name[0]);
        last_error = result;
        if (result == ERR_NONE) {
            dos_select_drive(e.name[0] - 'A');
            read_current_directory();
        } else {
            draw_cursor(cursor_index, CursorBar::TURN_TO_PAGE);
        }
    } else if ((e.attr & DOS_ATTR_DIRECTORY) && e.attr != ATTR_SELF_ENTRY) {
        char path[PATH_BUFFER_SIZE];
        current_path(path);
        if (check_path(path, 0) > 0) {
            char below[DOS_PATH_MAX];
            copy_text(below, path);
            append_entry_name(below, sizeof below, ENTRY_NAME_IN_DIRECTORY, cursor_index);
            if (too_deep_for_a_directory(below))
                enter_deep_directory(below);
            else if (dos_change_directory(below) == DOS_OK)
                copy_text(current_dir, below + 2);
            else
                last_error = ERR_DRIVE_OR_PATH;
        }
    }
    beep();
    if (last_error == ERR_NONE)
        refresh_level = REFRESH_CURSOR_HOME;
    show_error_box(BoxAfterwards::CLOSED);
}

void go_up() {
    // The root of a drive of its own leads back to where its directory lies.
    if (const int left = leave_deep_directory(); left != 0) {
        figure_on_display = 0;
        saved_cursor = cursor_index;
        beep();
        if (left > 0)
            refresh_level = REFRESH_CURSOR_HOME;
        show_error_box(BoxAfterwards::CLOSED);
        return;
    }
    cursor_index = home_row();
    enter_entry();
}

void go_to_parent() {
    if (last_error != ERR_NONE)
        return;
    char saved_dir[sizeof current_dir];
    std::memcpy(saved_dir, current_dir, sizeof saved_dir);
    const char* last_backslash = find_last_char(current_dir, '\\');
    if (!last_backslash || last_backslash[1] == 0)
        return;
    char component[13];
    copy_text(component, last_backslash + 1);
    current_dir[last_backslash - current_dir] = 0;
    if (current_dir[0] == 0)
        copy_text(current_dir, "\\");
    char path[PATH_BUFFER_SIZE];
    current_path(path);
    if (dos_change_directory(path) != DOS_OK) {
        last_error = ERR_DRIVE_OR_PATH;
        std::memcpy(current_dir, saved_dir, sizeof current_dir);
        return;
    }
    char ext[4];
    split_name_ext(component, ext);
    set_restore_name(component, ext, -1, 1);
}

void change_to_root() {
    char root[] = "X:\\";
    root[0] = current_drive[0];
    if (dos_change_directory(root) == DOS_OK)
        copy_text(current_dir, "\\");
    refresh_level = REFRESH_CURSOR_HOME;
    beep();
}
