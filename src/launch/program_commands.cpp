// Execute, edit, view, grep and the DOS command. Writes input_buffer and refresh_level; the
// programs run through run_tool_command.
#include "launch/program_commands.h"

#include "browser/cursor_marks.h"
#include "browser/file_table.h"
#include "config/config_block.h"
#include "config/row_flags.h"
#include "console/keyboard.h"
#include "console/refresh.h"
#include "console/text_buffers.h"
#include "dialogs/line_input.h"
#include "dialogs/messages.h"
#include "dialogs/prompts.h"
#include "launch/child_screen.h"
#include "launch/tool_command.h"
#include "platform/dos/command_interpreter.h"
#include "platform/dos/console.h"
#include "platform/dos/file_attributes.h"

#include <cstring>

namespace {

constexpr const char* LIST_VIEWER = "miel -L";
constexpr int PROGRESS_LINE_SIZE = 80;

void console_print(const char* text) {
    for (const char* p = text; *p != 0; ++p)
        dos_character_output(uint8_t(*p));
}

void print_new_line() { console_print("\r\n"); }

// "Searching " + word + " from " + NAME.EXT, cut to the line.
void print_search_progress(const char* word, int row) {
    char line[PROGRESS_LINE_SIZE];
    copy_text(line, "Searching ");
    append_text(line, word);
    append_text(line, " from ");
    char name[PATH_BUFFER_SIZE] = "";
    append_entry_name(name, sizeof name, ENTRY_NAME_ALONE, row);
    append_text(line, name);
    console_print(line);
    print_new_line();
}

}  // namespace

void execute_cursor() {
    if (marked_count != 0 || (file_table[cursor_index].attr & DOS_ATTR_VOLUME)) {
        double_beep();
        return;
    }
    execute_line(has_executable_extension(cursor_index) ? TypedPart::ARGUMENTS : TypedPart::PROGRAM);
}

void execute_line(TypedPart typed) {
    char name[PATH_BUFFER_SIZE] = "";
    append_entry_name(name, sizeof name, ENTRY_NAME_ALONE, cursor_index);
    int cursor_column;
    if (typed == TypedPart::PROGRAM) {
        copy_text(input_buffer, " ");
        append_text(input_buffer, name);
        cursor_column = 0;
    } else {
        copy_text(input_buffer, name);
        append_text(input_buffer, " ");
        cursor_column = int(std::strlen(input_buffer));
    }
    if (prompt_edit_line("[Execute]", cursor_column) < 0)
        return;
    if (!ask_yes_no("[Execute]", nullptr, input_buffer, "", "", "", 1))
        return;
    enter_child_screen(ChildBackground::AS_CONFIGURED);
    set_restore_name(nullptr, nullptr, cursor_index, 1);
    run_tool_command("", "", "", NO_FILE, " ", input_buffer);
    wait_any_key();
    leave_child_screen();
    refresh_level = REFRESH_MARKS;
}

void edit_file() {
    const int row = cursor_index;
    const uint8_t attr = file_table[row].attr;
    if (attr != 0 && attr != DOS_ATTR_ARCHIVE) {
        double_beep();
        return;
    }
    pause_frames(1);
    enter_child_screen(ChildBackground::AS_CONFIGURED);
    run_tool_command(config.editor_command, "", "", row, "", "");
    leave_child_screen();
    finish_on_row(row);
}

void view_text(LzhListing lzh_listing) {
    const int row = cursor_index;
    const char* program = config.viewer_command;
    if (lzh_listing == LzhListing::ON && std::strcmp(file_table[row].ext, "LZH") == 0) {
        if (config.viewer_list_option)
            program = LIST_VIEWER;
    } else if (!is_plain_file(row)) {
        double_beep();
        return;
    }
    enter_child_screen(ChildBackground::AS_CONFIGURED);
    run_tool_command(program, "", "", row, "", "");
    leave_child_screen();
    finish_on_row(row);
}

void grep_files() {
    if (marked_count == 0 && !is_plain_file(cursor_index)) {
        double_beep();
        return;
    }
    mark_cursor_if_none();
    if (prompt_input_line("Input Search Word >", nullptr, "", "", "", TreePicking::OFF) >= 0) {
        // Room for "-- ", every character escaped, the two quotes and the NUL. A word that
        // begins with "-" is still the word searched for, never an option.
        char quoted_word[3 + 2 * INPUT_BUFFER_SIZE + 2];
        const size_t options_end = input_buffer[0] == '-' ? 3 : 0;
        std::memcpy(quoted_word, "-- ", options_end);
        quote_argument(input_buffer, quoted_word + options_end, sizeof quoted_word - options_end);
        char word[INPUT_BUFFER_SIZE];
        copy_text(word, input_buffer);
        enter_child_screen(ChildBackground::AS_CONFIGURED);
        for (int row = first_marked_row(); row >= 0; row = next_marked_row(file_table[row].mark)) {
            print_search_progress(word, row);
            run_tool_command(config.grep_command, quoted_word, "", row, "", "");
            wait_any_key();
            print_new_line();
        }
        leave_child_screen();
        refresh_level = REFRESH_LAYOUT;
    }
    unmark_cursor_if_none();
}

void run_typed_command(int bank) {
    (void)bank;   // no resident loader to hand the line to
    if (prompt_input_line("[Dos Command] >", nullptr, "", "", "", TreePicking::OFF) < 0)
        return;
    const int row = cursor_index;
    set_restore_name(nullptr, nullptr, row, 1);
    enter_child_screen(ChildBackground::AS_CONFIGURED);
    run_tool_command(input_buffer, "", "", NO_FILE, "", "");
    pause_for_key(ROW_PAUSE);
    leave_child_screen();
    finish_on_row(row);
}
