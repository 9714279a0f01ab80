// Start-up. Writes start_drive, start_dir, saved-directory slot 0, handoff_mode, the drive
// table and rows, the key sets and refresh_level; reads no key but to flush the type-ahead.
#include "core/start_up.h"

#include "archive/archiver_table.h"
#include "browser/drive_figures.h"
#include "browser/file_table.h"
#include "browser/list_screen.h"
#include "console/drive_table.h"
#include "console/fields.h"
#include "console/keyboard.h"
#include "console/text_buffers.h"
#include "console/text_screen.h"
#include "core/core_state.h"
#include "core/directory_slots.h"
#include "core/history.h"
#include "core/main_loop.h"
#include "dialogs/line_input.h"
#include "dialogs/messages.h"
#include "fileops/directory_tree.h"
#include "launch/child_screen.h"
#include "platform/dos/console.h"
#include "platform/dos/files.h"
#include "platform/host_files.h"

#include <cstdint>
#include <cstring>

char (&start_drive)[3] = core_state.start_drive;
char (&start_dir)[65] = core_state.start_dir;

namespace {

// A start drive larger than this is a hard disk: its directory is kept as the start place.
constexpr uint32_t HARD_DISK_BYTES = 3000000;

[[noreturn]] void refuse_start_argument() {
    double_beep();
    set_cursor_visible(1);
    dos_terminate(1);
}

void start_in_argument(const char* argument) {
    copy_text(input_buffer, argument);
    upcase_ascii(input_buffer);
    make_absolute();
    restore_name[0] = 0;
    if (check_path(input_buffer, 1) < 0)
        refuse_start_argument();
    if (restore_name[0] != 0)
        restore_request = 1;   // the argument named a file: the cursor starts on it
    char path[PATH_BUFFER_SIZE];
    copy_text(path, parsed_drive);
    append_text(path, parsed_dir);
    dos_select_drive(parsed_drive[0] - 'A');
    if (dos_change_directory(path) != DOS_OK)
        refuse_start_argument();
    read_current_directory();
}

void take_start_place() {
    std::memcpy(start_drive, current_drive, sizeof start_drive);
    start_dir[0] = 0;
    if (cur_total > HARD_DISK_BYTES)
        copy_text(start_dir, current_dir);
    save_directory_slot(0, SlotSaving::SILENT);
}

}  // namespace

void start_up(const char* argument) {
    char program[HOST_PATH_MAX];
    program_path(program, sizeof program);
    history_path_from_program(program);
    handoff_mode = 0;
    connect_list_view();
    connect_tree_picker();
    drive_count = int16_t(build_drive_table(drive_table));
    build_drive_rows(1);
    user_break_state = get_break_state();
    load_history();
    apply_archiver_conditions();
    save_key_set(user_key_set);
    build_program_key_set();
    leave_child_screen();
    read_current_directory();
    query_disk_space(current_drive[0], 0);
    take_start_place();
    if (argument && argument[0])
        start_in_argument(argument);
    refresh_level = REFRESH_CURSOR_HOME;
    flush_keyboard();
}
