#include "fileops/tab_conversion.h"

#include "browser/cursor_marks.h"
#include "browser/drive_figures.h"
#include "browser/file_table.h"
#include "browser/list_screen.h"
#include "config/config_block.h"
#include "console/drive_table.h"
#include "console/fields.h"
#include "console/refresh.h"
#include "console/text_buffers.h"
#include "console/text_screen.h"
#include "dialogs/line_input.h"
#include "dialogs/messages.h"
#include "fileops/copy_engine.h"
#include "platform/dos/files.h"

#include <cstdint>

namespace {

constexpr int TAB_WIDTH_MIN = 1;
constexpr int TAB_WIDTH_MAX = 16;
constexpr int WIDTH_FIELD = 2;

// The configured width kept within what the conversions take.
int tab_width() {
    const int width = config.tab_size;
    return width < TAB_WIDTH_MIN ? TAB_WIDTH_MIN : width > TAB_WIDTH_MAX ? TAB_WIDTH_MAX : width;
}

// Moves the row's file to the first free backup name NAME.$D0-9 or NAME.$E0-9 of the
// current directory, left in `backup`. False when all ten are refused (or a device error
// stopped the renames, then in last_error).
bool move_to_backup(int kind, const char* path, int row, char (&backup)[PATH_BUFFER_SIZE]) {
    char dir[PATH_BUFFER_SIZE];
    current_path(dir);
    for (int n = 0; n < TAB_BACKUP_NAMES; ++n) {
        char suffix[] = ".$D0";
        suffix[2] = kind == TAB_DETAB ? 'D' : 'E';
        suffix[3] = char('0' + n);
        bool fits = copy_text(backup, dir);
        if (!ends_with_backslash(backup))
            fits = fits && append_text(backup, "\\");
        fits = fits && append_text(backup, file_table[row].name) && append_text(backup, suffix);
        if (!fits) {
            last_error = ERR_DRIVE_OR_PATH;
            return false;
        }
        install_error_guard();
        const DosError error = dos_rename(path, backup);
        collect_critical_error();
        if (error == DOS_OK)
            return true;
        if (last_error != ERR_NONE)
            return false;
    }
    return false;
}

// A stopped conversion left no file under the name: the backup takes it again, as if the
// file had not been converted.
void put_backup_back(const char* backup, const char* path) {
    install_error_guard();
    dos_rename(backup, path);
    take_guard_error();   // the stop is what is shown
    remove_error_guard();
}

void convert_marked(int kind, int width) {
    int after = -1;
    for (int count = 0; count < marked_count && last_error == ERR_NONE; ++count) {
        const int row = next_marked_row(after);
        if (row < 0)
            break;
        after = file_table[row].mark;
        draw_cursor(row, CursorBar::ON_PAGE_ONLY);
        char path[PATH_BUFFER_SIZE];
        current_path(path);
        append_entry_name(path, sizeof path, ENTRY_NAME_IN_DIRECTORY, row);
        char backup[PATH_BUFFER_SIZE];
        if (last_error != ERR_NONE) {
            // the path did not fit
        } else if (!move_to_backup(kind, path, row, backup)) {
            if (last_error == ERR_NONE)
                last_error = ERR_TAB_SPACE_FAILS;
        } else {
            last_error = kind == TAB_DETAB ? detab_file(backup, path, uint8_t(width)) : entab_file(backup, path, uint8_t(width));
            if (last_error == ERR_USER_BREAK)
                put_backup_back(backup, path);
        }
        draw_cursor(row, CursorBar::REMOVED);
    }
}

}  // namespace

void tab_command(int kind) {
    const int width = tab_width();
    char field[WIDTH_FIELD + 1];
    format_signed(int16_t(width), field, WIDTH_FIELD);

    if (marked_count == 0 && !is_plain_file(cursor_index)) {
        double_beep();
    } else {
        mark_cursor_if_none();
        const bool detab = kind == TAB_DETAB;
        show_destination_free(input_buffer);
        if (ask_yes_no(detab ? "[Detab] Change Tab to" : "[Entab] Remake by", nullptr, field,
                       detab ? " [Spaces]" : " [Tab]", "", "", 1) != 1) {
            beep();
            unmark_cursor_if_none();
        } else {
            convert_marked(kind, width);
            show_error_box(BoxAfterwards::CLOSED);
            query_disk_space(current_drive[0], 0);
            refresh_level = REFRESH_MARKS;
            unmark_cursor_if_none();
        }
    }
    erase_destination_free();
    show_error_box(BoxAfterwards::CLOSED);
}
