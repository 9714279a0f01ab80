// Command-line composition and the row helpers. Owns command_line and file_argument.
#include "launch/tool_command.h"

#include "browser/cursor_marks.h"
#include "browser/file_table.h"
#include "browser/list_screen.h"
#include "config/config_block.h"
#include "console/keyboard.h"
#include "console/refresh.h"
#include "console/text_buffers.h"
#include "console/text_screen.h"
#include "dialogs/messages.h"
#include "launch/child_screen.h"
#include "launch/launch_state.h"
#include "platform/dos/command_interpreter.h"
#include "platform/dos/console.h"

#include <cstring>

char (&command_line)[COMMAND_LINE_SIZE] = launch_state.command_line;
char (&file_argument)[FILE_ARGUMENT_SIZE] = launch_state.file_argument;

namespace {

constexpr ColourNumber DEBUG_COLOUR = 7;
constexpr int SCREEN_WIDTH = 80;
constexpr int ENTRY_NAME_SIZE = FILE_NAME_SIZE + FILE_EXT_SIZE;   // "NAME.EXT" and NUL

// NAME.EXT of the row.
void entry_name(int row, char (&name)[ENTRY_NAME_SIZE]) {
    name[0] = 0;
    append_entry_name(name, sizeof name, ENTRY_NAME_ALONE, row);
}

// "command is " and the line on the message line, cut at the screen's edge; any key goes on.
void show_command_line() {
    clear_message_line();
    char shown[SCREEN_WIDTH + 1];
    copy_text(shown, "command is ");
    append_text(shown, command_line);
    put_text(0, message_row, DEBUG_COLOUR, shown);
    wait_for_command_key();
}

// The shell found no such program (127) or could not run it (126), or a signal ended it.
bool child_failed(const DosReturnCode& ending) {
    return ending.end == ChildEnd::Signal || ending.code == 126 || ending.code == 127;
}

}  // namespace

bool compose_tool_command(const char* program, const char* head_a, const char* head_b, int file_index,
                          const char* tail_a, const char* tail_b) {
    char name[ENTRY_NAME_SIZE] = "";
    if (file_index != NO_FILE) {
        const bool on_drive_row = marked_count == 0 && cursor_index < drive_count && file_index != FILE_TABLE_SPARE_ROW;
        entry_name(on_drive_row ? cursor_index : file_index, name);
    }
    command_line[0] = 0;
    bool fits = true;
    for (const char* piece : {program, " ", head_a, head_b, " ", static_cast<const char*>(name), tail_a, tail_b})
        fits = append_text(command_line, piece) && fits;
    if (!fits || std::strlen(command_line) > size_t(COMMAND_TAIL_MAX)) {
        command_line[0] = 0;
        return false;
    }
    return true;
}

void run_tool_command(const char* program, const char* head_a, const char* head_b, int file_index,
                      const char* tail_a, const char* tail_b) {
    if (!compose_tool_command(program, head_a, head_b, file_index, tail_a, tail_b)) {
        double_beep();
        return;
    }
    if (config.debug_flag != 0)
        show_command_line();
    if (dos_run_command(command_line) != DOS_OK)
        double_beep();
    else if (child_failed(dos_get_return_code()))
        child_output_unread = true;
}

void pause_for_key(RowFlags flags) {
    if ((flags & ROW_PAUSE) == 0)
        return;
    dos_character_output('\r');
    dos_character_output('\n');
    wait_any_key();
}

bool row_allowed(RowFlags flags) {
    if (high_resolution && (flags & ROW_ANY_DISPLAY) == 0) {
        double_beep();
        return false;
    }
    return true;
}

void prepare_row_run(RowFlags flags, int file_index) {
    enter_child_screen(row_child_background(flags));
    file_argument[0] = 0;
    if (file_index == NO_FILE)
        return;
    set_restore_name(nullptr, nullptr, file_index, 1);
    if ((flags & ROW_FILE_ARG) == 0)
        return;
    char name[ENTRY_NAME_SIZE];
    entry_name(file_index, name);
    if ((flags & ROW_STRIP_EXT) != 0 && file_table[file_index].ext[0] != 0) {
        if (char* dot = std::strrchr(name, '.'))
            *dot = 0;
    }
    copy_text(file_argument, name);
}

void finish_row_run(RowFlags flags) {
    leave_child_screen();
    if ((flags & ROW_RELOAD) != 0 || marked_count > 0)
        finish_on_row(cursor_index);
    else
        refresh_level = REFRESH_LAYOUT;
}

bool is_com_or_exe(int row) {
    const char* ext = file_table[row].ext;
    return std::strcmp(ext, "COM") == 0 || std::strcmp(ext, "EXE") == 0;
}

bool has_executable_extension(int row) {
    const int count = config.executable_ext_count < EXECUTABLE_EXT_ROWS ? config.executable_ext_count : EXECUTABLE_EXT_ROWS;
    for (int i = 0; i < count; ++i)
        if (std::strncmp(file_table[row].ext, config.executable_exts[i], EXT_SIZE) == 0)
            return true;
    return false;
}
