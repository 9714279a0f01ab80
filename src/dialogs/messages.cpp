// Error codes and the message box, the status message, the yes/no question, and the centred
// boxes that menus and lists are drawn in.
#include "dialogs/messages.h"

#include "config/config_block.h"
#include "console/drive_table.h"
#include "console/keyboard.h"
#include "console/refresh.h"
#include "console/screen_rows.h"
#include "console/text_buffers.h"
#include "console/text_screen.h"
#include "dialogs/dialog_state.h"
#include "dialogs/line_input.h"
#include "dialogs/list_view.h"

#include <cstring>

const char ERROR_MESSAGES[ERROR_CODE_COUNT][23] = {
    "Write protected",
    "Unit not Exist",
    "Drive not Ready",
    "Invalid Command",
    "Data CRC Error",
    "Bad Drive Request",
    "Seek Error",
    "No such Media",
    "Sector not found",
    "Out of Paper",
    "Write Fault",
    "Read Failure",
    "Some Error Occurs",
    "Drive or Path Error",
    "Abnormal Attribute",
    "Disk Full",
    "User Break",
    "Insuffient Memory",
    "File Open Error",
    "Same File Name Exits",
    "Verify Fault",
    "No Media or Media Err",
    "Clear Mark File",
    "Non empty Subdirectory",
    "Format Error",
    "Probably Fail",
    "TAB <==> SPACE Fails",
    "Too many directories",
    "No Archived Files",
    "First Mark File",
    "Bat Disk or Disk Drive",
};

int16_t& last_error = dialog_state.last_error;
int16_t& box_left = dialog_state.box_left;
int16_t& box_top = dialog_state.box_top;

namespace {


constexpr int SCREEN_WIDTH = 80;
constexpr int PLAIN_COLOUR = 7;
constexpr int QUESTION_SIZE = 102;

const char YES_SUFFIX[] = "  OK (y/n) ? Y";
const char NO_SUFFIX[] = "  OK (y/n) ? N";
constexpr int SUFFIX_LENGTH = int(sizeof YES_SUFFIX - 1);

// `text` (nothing when null) after the text of `buffer` as far as it fits in `capacity`
// bytes, a double-byte character whole or not at all; the new length.
int append_cut(char* buffer, size_t capacity, const char* text) {
    if (text != nullptr)
        append_text(buffer, capacity, text);
    return int(std::strlen(buffer));
}

// First and last screen row a box of that height covers.
int box_top_row(int height) {
    return (line_count + 4) / 2 - height / 2 - 1;
}

}  // namespace

void collect_critical_error() {
    last_error = take_guard_error();
    remove_error_guard();
}

bool break_key_pressed() {
    int bank = 0;
    return read_command_key(bank) == CHAR_ESC || stop_key_down();
}

void poll_user_break() {
    if (break_key_pressed())
        last_error = ERR_USER_BREAK;
}

void double_beep() {
    beep();
    wait_frames(4);
    beep();
}

void open_box(int width, int height) {
    const int top = box_top_row(height);
    const int bottom = top + height + 1;
    const int left = 40 - width / 2;
    const int right = left + width;

    const int cells = width < 0 ? 0 : width > SCREEN_WIDTH ? SCREEN_WIDTH : width;
    for (int y = top; y <= bottom; ++y)
        put_blanks(left, y, cells, PLAIN_COLOUR);

    draw_box(left - 1, top, right, bottom, config.color_dialog_frame);
    set_cursor_visible(1);
    box_left = int16_t(left);
    box_top = int16_t(top + 1);
}

void close_box(int height) {
    set_cursor_visible(0);
    const int top = box_top_row(height);
    const int bottom = top + height + 1;
    for (int y = top; y <= bottom; ++y)
        clear_list_row(y);
    if (list_view.redraw_rows != nullptr)
        list_view.redraw_rows(top, bottom);
}

void show_error_box(BoxAfterwards afterwards) {
    if (last_error == ERR_NONE)
        return;
    open_box(30, 2);
    const char* message = last_error >= 0 && last_error < ERROR_CODE_COUNT ? ERROR_MESSAGES[last_error] : "";
    put_text(box_left + 5, box_top, config.color_dialog_text, message);
    double_beep();
    put_text(box_left + 5, box_top + 1, config.color_dialog_text, "Hit Any Key ! ");
    move_cursor(box_left + 20, box_top + 1);
    pause_frames(5);
    wait_for_command_key();
    if (afterwards == BoxAfterwards::CLOSED)
        close_box(2);
    else
        set_cursor_visible(0);
    // Whatever the guard caught meanwhile is dropped with the error shown.
    install_error_guard();
    collect_critical_error();
    last_error = ERR_NONE;
}

void show_status_message(const char* text, const char* tail, StatusShowing showing) {
    clear_message_line();
    char line[STATUS_LINE_CELLS + 1];
    line[0] = '\0';
    append_cut(line, sizeof line, text);
    const int length = append_cut(line, sizeof line, tail);
    put_text(STATUS_LINE_COLUMN, message_row, PLAIN_COLOUR, line);
    if (showing.cursor_after)
        move_cursor(STATUS_LINE_COLUMN + length, message_row);
    for (int i = 0; i < showing.beeps; ++i) {
        beep();
        wait_frames(3);
    }
    if (showing.pause != 0)
        pause_frames(showing.pause);
    if (showing.clear_after)
        clear_message_line();
}

int ask_yes_no(const char* title, const char* file_name, const char* part1, const char* part2, const char* part3,
               const char* part4, int default_yes) {
    clear_message_line();

    // The question is cut before the answer part, which always stays whole.
    char question[QUESTION_SIZE];
    constexpr size_t body_capacity = QUESTION_SIZE - SUFFIX_LENGTH;
    question[0] = '\0';
    append_cut(question, body_capacity, title);
    append_cut(question, body_capacity, " ");
    if (file_name != nullptr) {
        append_cut(question, body_capacity, file_name);
        append_cut(question, body_capacity, " ");
    }
    append_cut(question, body_capacity, part1);
    append_cut(question, body_capacity, part2);
    append_cut(question, body_capacity, part3);
    append_cut(question, body_capacity, part4);
    const int length = append_cut(question, sizeof question, default_yes == 1 ? YES_SUFFIX : NO_SUFFIX);

    put_text(STATUS_LINE_COLUMN, message_row, PLAIN_COLOUR, question);
    // A question longer than the line goes on into the next row, as the text does.
    const int answer_cell = STATUS_LINE_COLUMN + length - 1;
    move_cursor(answer_cell % SCREEN_WIDTH, message_row + answer_cell / SCREEN_WIDTH);
    set_cursor_visible(1);

    flush_keyboard();
    const KeyCode key = wait_for_command_key();
    set_cursor_visible(0);
    clear_message_line();

    if (key == 'Y' || key == 'y' || (key == CHAR_RETURN && default_yes == 1))
        return 1;
    beep();
    return 0;
}

void draw_menu_hints(int column, int row) {
    put_text(column, row, config.color_dialog_title, "Use Cursor Key to Change");
    put_text(column, row + 1, config.color_dialog_title, "Ret to Go, ESC to Abort");
}

int run_choice_menu(const char* const* items, int count, int column, int first_row, int selected, MenuEnds ends) {
    if (count <= 0)
        return -1;
    if (selected < 0 || selected >= count)
        selected = 0;
    for (int i = 0; i < count; ++i)
        put_text(column, first_row + i, i == selected ? config.color_dialog_choice : config.color_dialog_text, items[i]);

    for (;;) {
        const KeyCode key = wait_for_command_key();
        if (key == CHAR_RETURN)
            return selected;
        if (key == CHAR_ESC)
            return -1;
        int next = selected;
        const bool wrap = ends == MenuEnds::WRAP;
        if (key == KEY_UP)
            next = selected > 0 ? selected - 1 : wrap ? count - 1 : 0;
        else if (key == KEY_DOWN)
            next = selected < count - 1 ? selected + 1 : wrap ? 0 : count - 1;
        if (next == selected)
            continue;
        put_text(column, first_row + selected, config.color_dialog_text, items[selected]);
        put_text(column, first_row + next, config.color_dialog_choice, items[next]);
        selected = next;
    }
}
