// The main loop and the refresh cascade. Writes key_bank, handoff_mode, refresh_level,
// last_error and the cursor row; draws through the list screen, never into a command's box.
#include "core/main_loop.h"

#include "archive/archiver_table.h"
#include "browser/cursor_marks.h"
#include "browser/deep_directories.h"
#include "browser/file_table.h"
#include "browser/list_screen.h"
#include "browser/sorting.h"
#include "config/config_block.h"
#include "console/fields.h"
#include "console/keyboard.h"
#include "console/text_screen.h"
#include "core/core_state.h"
#include "core/directory_slots.h"
#include "core/key_tables.h"
#include "core/start_up.h"
#include "dialogs/messages.h"
#include "launch/tables.h"

KeyBank& key_bank = core_state.key_bank;
int16_t& handoff_mode = core_state.handoff_mode;

namespace {

bool& suppress_mark_clearing = core_state.suppress_mark_clearing;
int16_t& waits_before_directory_check = core_state.waits_before_directory_check;
// The list looks for changes of its directory once in this many idle waits (about a tenth
// of a second in a terminal), so that a directory that keeps changing is not read all the time.
constexpr int16_t WAITS_BETWEEN_DIRECTORY_CHECKS = 6;

void refresh_cursor_home() {
    if (handoff_mode == 2) {
        handoff_mode = 3;
        suppress_mark_clearing = true;
        return;
    }
    cursor_index = home_row();
}

void refresh_marks() {
    if (!suppress_mark_clearing)
        clear_marks();
    suppress_mark_clearing = false;
}

void refresh_layout() {
    compute_layout();
    sort_table(sort_order);
    continue_marked_run();
    clear_screen();
    if (cursor_index >= entry_count)
        cursor_index = entry_count - 1;
    draw_frame();
    draw_disk_status();
}

void refresh_page() {
    if (restore_request != 0)
        restore_cursor_by_name();
    draw_page(cursor_index);
    draw_cursor(cursor_index, CursorBar::TURN_TO_PAGE);
}

void refresh_banner() {
    draw_archiver_banner();
    flush_keyboard();
    restore_request = 0;
}

// True once in WAITS_BETWEEN_DIRECTORY_CHECKS idle waits, never while a marked run is under way.
bool directory_check_due() {
    if (waits_before_directory_check > 0) {
        --waits_before_directory_check;
        return false;
    }
    waits_before_directory_check = WAITS_BETWEEN_DIRECTORY_CHECKS;
    return !marked_run_in_progress();
}

// After a command, a child program or a change of place the list is read again: a
// directory that is gone meanwhile gives way to its nearest existing parent.
bool directory_vanished_before_read() {
    return refresh_level >= REFRESH_CURSOR_HOME && refresh_level <= REFRESH_READ && !archive_browsing &&
           leave_vanished_directory();
}

void show_vanished_directory() {
    last_error = ERR_DRIVE_OR_PATH;
    saved_cursor = cursor_index;
    show_error_box(BoxAfterwards::CLOSED);
}

// The list read again while waiting for a key, when another program changed the names in
// its directory: cursor and marks stay on their files, and the keys typed meanwhile stay too.
// A directory that is gone takes the list to its nearest existing parent, with the message.
void follow_directory_changes() {
    if (leave_vanished_directory()) {
        refresh_level = REFRESH_MARKS;
        refresh_screen();
        show_vanished_directory();
        return;
    }
    set_restore_name(nullptr, nullptr, cursor_index, 1);
    read_directory_keeping_marks();
    refresh_layout();
    refresh_page();
    draw_archiver_banner();
    restore_request = 0;
}

}  // namespace

void refresh_screen() {
    const bool vanished = directory_vanished_before_read();
    if (refresh_level >= REFRESH_CURSOR_HOME && refresh_level <= REFRESH_READ && !archive_browsing)
        forget_directory_slots_on(give_back_deep_drives(start_drive[0]));
    switch (refresh_level) {
    case REFRESH_CURSOR_HOME: refresh_cursor_home(); [[fallthrough]];
    case REFRESH_MARKS: refresh_marks(); [[fallthrough]];
    case REFRESH_READ: read_directory(); [[fallthrough]];
    case REFRESH_LAYOUT: refresh_layout(); [[fallthrough]];
    case REFRESH_PAGE: refresh_page(); [[fallthrough]];
    case REFRESH_BANNER: refresh_banner(); break;
    default: break;
    }
    last_error = ERR_NONE;
    refresh_level = 0;
    if (vanished)
        show_vanished_directory();
}

void quen_main(const char* argument) {
    start_up(argument);
    for (;;) {
        refresh_screen();
        put_clock(58, 0, 68, 0, config.color_clock);
        show_cursor_host_name();
        int bank = 0;
        const KeyCode held = read_held_key(bank);
        key_bank = KeyBank(bank);
        draw_label_row(key_bank, mask_type);
        if (key_bank == KEY_BANK_GRPH && !grph_popup_is_open())
            open_grph_popup();
        else if (key_bank != KEY_BANK_GRPH && grph_popup_is_open())
            close_grph_popup();
        // A command sees every row whole; a cursor key reads only the rows it draws.
        if (grph_popup_is_open()) {
            const int row = grph_row_for_key(held);
            if (row >= 0) {
                read_all_stored_bits();
                run_grph_row(row);
            } else {
                idle_for_key();
            }
            continue;
        }
        if (is_function_key(held)) {
            read_all_stored_bits();
            dispatch_function_key(held);
            continue;
        }
        const KeyCode ch = read_command_key(bank);
        key_bank = KeyBank(bank);
        if (ch != 0) {
            if (!moves_cursor_only(ch))
                read_all_stored_bits();
            dispatch_key(ch);
        } else if (directory_check_due() && directory_changed_since_read()) {
            follow_directory_changes();
        } else {
            idle_for_key();
        }
    }
}
