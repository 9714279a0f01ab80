// The saved directories. Writes directory_slots, and on a change of place the current drive
// and directory, last_error, saved_cursor and refresh_level; the history file keeps the slots.
#include "core/directory_slots.h"

#include "browser/cursor_marks.h"
#include "browser/file_table.h"
#include "console/refresh.h"
#include "console/text_buffers.h"
#include "console/text_screen.h"
#include "core/core_state.h"
#include "dialogs/messages.h"
#include "platform/dos/files.h"

DirectorySlot (&directory_slots)[DIRECTORY_SLOT_COUNT] = core_state.directory_slots;

void save_directory_slot(int k, SlotSaving saving) {
    copy_text(directory_slots[k].drive, current_drive);
    copy_text(directory_slots[k].dir, current_dir);
    if (saving == SlotSaving::SILENT)
        return;
    show_status_message("Current Directory is Saved.", "", {.beeps = 1, .pause = 40, .clear_after = true});
    beep();
}

void go_to_directory_slot(int k) {
    const DirectorySlot& slot = directory_slots[k];
    if (slot.drive[0] == 0) {
        double_beep();
        return;
    }
    char path[PATH_BUFFER_SIZE];
    copy_text(path, slot.drive);
    append_text(path, slot.dir);
    const int previous_drive = dos_get_current_drive();
    if (check_path(path, 0) < 0) {
        last_error = ERR_DRIVE_OR_PATH;
    } else {
        dos_select_drive(slot.drive[0] - 'A');
        copy_text(path, slot.drive);
        append_text(path, slot.dir);
        if (dos_change_directory(path) != DOS_OK) {
            last_error = ERR_DRIVE_OR_PATH;
            dos_select_drive(previous_drive);
        } else {
            read_current_directory();
            refresh_level = REFRESH_CURSOR_HOME;
        }
    }
    beep();
    saved_cursor = cursor_index;
    show_error_box(BoxAfterwards::CLOSED);
}

void forget_directory_slots_on(unsigned letters) {
    for (DirectorySlot& slot : directory_slots) {
        const char letter = slot.drive[0];
        if (letter >= 'A' && letter <= 'Z' && (letters & (1u << unsigned(letter - 'A'))))
            slot = DirectorySlot{};
    }
}
