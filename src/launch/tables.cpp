// The viewer, player, extension-command and key-command rows; runs the picture show and
// play list through show_position and play_position. There is no resident loader here:
// every row runs while the program waits, whatever its ROW_LOADER bit says.
#include "launch/tables.h"

#include "browser/cursor_marks.h"
#include "browser/file_table.h"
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
#include "launch/child_screen.h"
#include "launch/tool_command.h"
#include "platform/dos/files.h"

#include <cstring>

namespace {

constexpr int LETTER_ROW_FIRST = 10;   // rows 10-35: GRPH with A to Z
constexpr int ENTRY_NAME_SIZE = FILE_NAME_SIZE + FILE_EXT_SIZE;

// A text field of the configuration into a buffer, cut at the field's end when the
// installer left it without a NUL.
template <size_t N, size_t M>
void field_text(char (&out)[N], const char (&field)[M]) {
    size_t n = 0;
    while (n < M && n + 1 < N && field[n] != 0) {
        out[n] = field[n];
        ++n;
    }
    out[n] = 0;
}

int used_rows(int16_t count, int capacity) {
    if (count < 0)
        return 0;
    return count < capacity ? count : capacity;
}

bool ext_equals(const char (&row_ext)[EXT_SIZE], const char* ext) {
    return std::strncmp(row_ext, ext, EXT_SIZE) == 0;
}

template <typename Row>
int find_row(const Row* rows, int count, const char* ext) {
    for (int i = 0; i < count; ++i)
        if (ext_equals(rows[i].ext, ext))
            return i;
    return -1;
}

// " " + file_argument: the viewer's file piece after its option.
void blank_and_file_argument(char (&piece)[FILE_ARGUMENT_SIZE + 1]) {
    copy_text(piece, " ");
    append_text(piece, file_argument);
}

// Steps through the marked rows in mark order from `position`, running `run` on each; the
// position is raised before a row runs.
void run_marked(int32_t& position, void (*run)(int)) {
    if (marked_count == 0) {
        run(cursor_index);
        position = 0;
        return;
    }
    while (position < mark_sequence) {
        ++position;
        for (int row = 0; row < entry_count; ++row)
            if (file_table[row].mark == position - 1)
                run(row);
    }
    position = 0;
}

// The drive of a drive row ("X:", or an empty letter row), upper case; 0 for a command row.
char key_row_drive(int row, const char* command) {
    char letter = 0;
    if (wildcard_match("?:", command))
        letter = command[0];
    else if (command[0] == 0 && row >= LETTER_ROW_FIRST)
        letter = char('A' + row - LETTER_ROW_FIRST);
    if (letter >= 'a' && letter <= 'z')
        letter = char(letter - 'a' + 'A');
    return letter;
}

void change_to_drive(char letter) {
    last_error = probe_drive(letter);
    if (last_error == ERR_NONE) {
        dos_select_drive(letter - 'A');
        read_current_directory();
    } else {
        show_error_box(BoxAfterwards::CLOSED);
    }
    refresh_level = REFRESH_CURSOR_HOME;
}

}  // namespace

int find_viewer_row(const char* ext) {
    return find_row(config.viewers, used_rows(config.viewer_count, VIEWER_ROWS), ext);
}

int find_player_row(const char* ext) {
    return find_row(config.players, used_rows(config.player_count, PLAYER_ROWS), ext);
}

int find_ext_command_row(const char* ext) {
    return find_row(config.ext_commands, used_rows(config.ext_command_count, EXT_COMMAND_ROWS), ext);
}

void show_picture(int file_index) {
    pause_frames(1);
    const int r = find_viewer_row(file_table[file_index].ext);
    if (r < 0) {
        double_beep();
        return;
    }
    const ViewerEntry& row = config.viewers[r];
    const RowFlags flags = row.flags;
    if (!row_allowed(flags))
        return;
    char program[sizeof row.program];
    char option[sizeof row.option];
    char option2[sizeof row.option2];
    field_text(program, row.program);
    field_text(option, row.option);
    field_text(option2, row.option2);
    prepare_row_run(flags, file_index);
    char piece[FILE_ARGUMENT_SIZE + 1];
    blank_and_file_argument(piece);
    run_tool_command(program, option, piece, NO_FILE, option2, "");
    pause_for_key(flags);
    finish_row_run(flags);
}

void play_music(int file_index) {
    const int r = find_player_row(file_table[file_index].ext);
    if (r < 0) {
        double_beep();
        return;
    }
    const PlayerEntry& row = config.players[r];
    const RowFlags flags = row.flags;
    if (!row_allowed(flags))
        return;
    char driver[sizeof row.driver];
    char player[sizeof row.player];
    char release[sizeof row.release];
    field_text(driver, row.driver);
    field_text(player, row.player);
    field_text(release, row.release);
    prepare_row_run(flags, file_index);
    if (driver[0] != 0)
        run_tool_command(driver, "", "", NO_FILE, "", "");
    run_tool_command(player, "", "", NO_FILE, file_argument, "");
    pause_for_key(flags);
    if (release[0] != 0)
        run_tool_command(release, "", "", NO_FILE, "", "");
    finish_row_run(flags);
}

void show_pictures() { run_marked(show_position, show_picture); }

void play_marked() { run_marked(play_position, play_music); }

void run_ext_command(int row) {
    pause_frames(2);
    const ExtCommandEntry& entry = config.ext_commands[row];
    const RowFlags flags = entry.flags;
    if (!row_allowed(flags)) {
        double_beep();
        return;
    }
    char command[sizeof entry.command];
    field_text(command, entry.command);
    prepare_row_run(flags, cursor_index);
    run_tool_command(command, file_argument, "", NO_FILE, "", "");
    pause_for_key(flags);
    finish_row_run(flags);
}

int build_key_command(int row) {
    const KeyCommandEntry& entry = config.key_commands[row];
    const RowFlags flags = entry.flags;
    field_text(input_buffer, entry.command);
    // A blank and the cursor row's NAME.EXT, or NAME alone under ROW_STRIP_EXT.
    char piece[1 + ENTRY_NAME_SIZE] = " ";
    append_entry_name(piece, sizeof piece, ENTRY_NAME_APPENDED, cursor_index);
    if ((flags & ROW_STRIP_EXT) != 0 && file_table[cursor_index].ext[0] != 0)
        if (char* dot = std::strrchr(piece, '.'))
            *dot = 0;
    if ((flags & ROW_EDIT_FIRST) == 0) {
        if ((flags & ROW_FILE_ARG) != 0)
            append_text(input_buffer, piece);
        return 0;
    }
    append_text(input_buffer, " ");
    const int column = int(std::strlen(input_buffer));
    if ((flags & ROW_FILE_ARG) != 0)
        append_text(input_buffer, piece);
    if (prompt_edit_line("[Graph Execute]", column) == -1) {
        beep();
        return -1;
    }
    return 0;
}

void run_key_command(int row) {
    pause_frames(5);
    saved_cursor = cursor_index;
    if (marked_count != 0) {
        double_beep();
        return;
    }
    const KeyCommandEntry& entry = config.key_commands[row];
    const RowFlags flags = entry.flags;
    char command[sizeof entry.command];
    field_text(command, entry.command);
    if (const char letter = key_row_drive(row, command)) {
        change_to_drive(letter);
        return;
    }
    if (!check_current_directory() || !row_allowed(flags))
        return;
    if (build_key_command(row) == -1)
        last_error = ERR_USER_BREAK;
    if (last_error != ERR_NONE) {
        show_error_box(BoxAfterwards::CLOSED);
        finish_row_run(flags);
        return;
    }
    enter_child_screen(row_child_background(flags));
    set_restore_name(nullptr, nullptr, cursor_index, 1);
    run_tool_command("", input_buffer, "", NO_FILE, "", "");
    pause_for_key(flags);
    finish_row_run(flags);
}

void continue_marked_run() {
    if (show_position != 0)
        show_pictures();
    else if (play_position != 0)
        play_marked();
}
