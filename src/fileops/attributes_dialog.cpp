// The attribute or time-stamp change: the dialog and the loop over the marked rows.
#include "fileops/attributes_dialog.h"

#include "browser/cursor_marks.h"
#include "browser/file_table.h"
#include "config/config_block.h"
#include "console/drive_table.h"
#include "console/fields.h"
#include "console/keyboard.h"
#include "console/text_screen.h"
#include "dialogs/messages.h"
#include "disk/dir_entry.h"
#include "platform/dos/file_attributes.h"
#include "platform/dos/files.h"

const uint8_t ATTR_DIALOG_BITS[ATTR_DIALOG_ROWS] = {
    DOS_ATTR_READ_ONLY, DOS_ATTR_HIDDEN, DOS_ATTR_SYSTEM, DOS_ATTR_ARCHIVE,
};

namespace {


constexpr int BOX_WIDTH = 34;
constexpr int BOX_HEIGHT = 14;

// Columns and rows from the box's inner corner.
constexpr int MODE_ROW = 4;
constexpr int ATTRIBUTE_COLUMN = 5;
constexpr int DATE_TIME_COLUMN = 20;
constexpr int FIRST_BIT_ROW = 6;
constexpr int YES_COLUMN = 20;
constexpr int NO_COLUMN = 26;
constexpr int DATE_ROW = 12;
constexpr int TIME_ROW = 13;
constexpr int OLD_COLUMN = 14;
constexpr int NEW_COLUMN = 24;
constexpr int TEXT_CELLS = 8;   // YY-MM-DD, HH:MM:SS

const char* const BIT_LABELS[ATTR_DIALOG_ROWS] = {"Read Only", "Hidden", "System", "Archive"};

bool is_separator(int index) { return index == 2 || index == 5; }

// Two characters as a number; blanks count as nothing.
int two_digits(const char* text) {
    int value = 0;
    for (int i = 0; i < 2; ++i)
        if (text[i] >= '0' && text[i] <= '9')
            value = value * 10 + (text[i] - '0');
    return value;
}

void draw_bit_row(int row, uint16_t attribute) {
    const int x = box_left, y = box_top + FIRST_BIT_ROW + row;
    const bool set = (attribute & ATTR_DIALOG_BITS[row]) != 0;
    put_text(x + YES_COLUMN, y, set ? config.color_dialog_choice : config.color_dialog_text, "YES");
    put_text(x + NO_COLUMN, y, set ? config.color_dialog_text : config.color_dialog_choice, "NO");
}

void draw_mode_words(int mode) {
    const int x = box_left, y = box_top + MODE_ROW;
    const bool attributes = mode == ATTR_MODE_ATTRIBUTES;
    put_text(x + ATTRIBUTE_COLUMN, y, attributes ? config.color_dialog_choice : config.color_dialog_text, "Attribute");
    put_text(x + DATE_TIME_COLUMN, y, attributes ? config.color_dialog_text : config.color_dialog_choice, "Date Time");
}

void draw_new_texts(const char* date_text, const char* time_text) {
    put_field(box_left + NEW_COLUMN, box_top + DATE_ROW, config.color_dialog_text, date_text, TEXT_CELLS);
    put_field(box_left + NEW_COLUMN, box_top + TIME_ROW, config.color_dialog_text, time_text, TEXT_CELLS);
}

void draw_dialog(const char* date_text, const char* time_text, uint16_t attribute) {
    const int x = box_left, y = box_top;
    put_text(x + 2, y, config.color_dialog_title, "Attribute or Time Stamp Change");
    draw_menu_hints(x + 5, y + 1);
    draw_mode_words(ATTR_MODE_ATTRIBUTES);
    for (int row = 0; row < ATTR_DIALOG_ROWS; ++row) {
        put_text(x + 5, y + FIRST_BIT_ROW + row, config.color_dialog_title, BIT_LABELS[row]);
        draw_bit_row(row, attribute);
    }
    put_text(x + 16, y + 11, config.color_dialog_title, "Old       New");
    put_text(x + 5, y + DATE_ROW, config.color_dialog_title, "Date");
    put_text(x + 5, y + TIME_ROW, config.color_dialog_title, "Time");
    put_field(x + OLD_COLUMN, y + DATE_ROW, config.color_dialog_title, date_text, TEXT_CELLS);
    put_field(x + OLD_COLUMN, y + TIME_ROW, config.color_dialog_title, time_text, TEXT_CELLS);
    draw_new_texts(date_text, time_text);
}

// RETURN with the highlighted mode, or ESC.
int choose_mode() {
    int mode = ATTR_MODE_ATTRIBUTES;
    for (;;) {
        move_cursor(box_left + (mode == ATTR_MODE_ATTRIBUTES ? ATTRIBUTE_COLUMN : DATE_TIME_COLUMN), box_top + MODE_ROW);
        const KeyCode key = wait_for_command_key();
        if (key == CHAR_RETURN)
            return mode;
        if (key == CHAR_ESC)
            return ATTR_MODE_CANCELLED;
        const int next = key == KEY_RIGHT ? ATTR_MODE_DATE_TIME : key == KEY_LEFT ? ATTR_MODE_ATTRIBUTES : mode;
        if (next != mode) {
            mode = next;
            draw_mode_words(mode);
        }
    }
}

int edit_attributes(uint16_t& attribute) {
    int row = 0;
    for (;;) {
        const bool set = (attribute & ATTR_DIALOG_BITS[row]) != 0;
        move_cursor(box_left + (set ? YES_COLUMN : NO_COLUMN), box_top + FIRST_BIT_ROW + row);
        const KeyCode key = wait_for_command_key();
        if (key == CHAR_RETURN)
            return ATTR_MODE_ATTRIBUTES;
        if (key == CHAR_ESC)
            return ATTR_MODE_CANCELLED;
        if (key == KEY_UP && row > 0) {
            --row;
        } else if (key == KEY_DOWN && row < ATTR_DIALOG_ROWS - 1) {
            ++row;
        } else if (key == KEY_LEFT || key == CHAR_BS) {
            attribute = uint16_t(attribute | ATTR_DIALOG_BITS[row]);
            draw_bit_row(row, attribute);
        } else if (key == KEY_RIGHT) {
            attribute = uint16_t(attribute & ~ATTR_DIALOG_BITS[row]);
            draw_bit_row(row, attribute);
        }
    }
}

// index: 0-7 within the text; steps never land on a separator.
int step_left(int index) {
    if (index == 0)
        return 0;
    --index;
    return is_separator(index) ? index - 1 : index;
}

int step_right(int index) {
    if (index == TEXT_CELLS - 1)
        return index;
    ++index;
    return is_separator(index) ? index + 1 : index;
}

int edit_date_time(char* date_text, char* time_text) {
    bool on_time = false;
    int index = 0;
    for (;;) {
        move_cursor(box_left + NEW_COLUMN + index, box_top + (on_time ? TIME_ROW : DATE_ROW));
        const KeyCode key = wait_for_command_key();
        if (key == CHAR_RETURN)
            return ATTR_MODE_DATE_TIME;
        if (key == CHAR_ESC)
            return ATTR_MODE_CANCELLED;
        if (key == KEY_UP || key == KEY_DOWN) {
            on_time = key == KEY_DOWN;
            index = 0;
        } else if (key == KEY_LEFT || key == CHAR_BS) {
            index = step_left(index);
        } else if (key == KEY_RIGHT) {
            index = step_right(index);
        } else if ((key >= '0' && key <= '9') || key == ' ') {
            char c = char(key);
            const bool hour_tens = on_time && index == 0;
            if (c == ' ' && !hour_tens)
                continue;
            if (hour_tens && c == '0')
                c = ' ';
            if (on_time && index == TEXT_CELLS - 1 && c != ' ' && (c - '0') % 2 == 1)
                --c;
            (on_time ? time_text : date_text)[index] = c;
            if (!on_time && index == TEXT_CELLS - 1) {
                on_time = true;
                index = 0;
            } else {
                index = step_right(index);
            }
            draw_new_texts(date_text, time_text);
        }
    }
}

// current_dir\NAME.EXT of the row.
void row_path(int row, char* path, size_t size) {
    current_path(path);
    append_entry_name(path, size, ENTRY_NAME_IN_DIRECTORY, row);
}

// One marked row, under the guard; the entry update's failure becomes last_error.
void apply_to_row(int row, int mode, uint16_t date, uint16_t time, uint16_t attribute) {
    const FileEntry& e = file_table[row];
    const uint8_t own_attr = e.attr;
    const uint16_t row_date = e.date, row_time = e.time;
    const uint8_t new_attr = mode == ATTR_MODE_ATTRIBUTES
                                 ? uint8_t((own_attr & ~DOS_ATTR_FILE_BITS) | (attribute & DOS_ATTR_FILE_BITS))
                                 : own_attr;
    if (mode == ATTR_MODE_ATTRIBUTES) {
        date = row_date;
        time = row_time;
    }

    int operation = -1;
    if (own_attr & ATTR_PSEUDO_ENTRY)
        operation = DIRENT_SELF_TIME;
    else if (own_attr & DOS_ATTR_VOLUME)
        operation = DIRENT_LABEL_TIME;
    else if (own_attr & DOS_ATTR_DIRECTORY)
        operation = DIRENT_ATTR_TIME;

    ErrorCode result = ERR_NONE;
    install_error_guard();
    if (operation >= 0) {
        char name[ROW_NAME_TEXT_SIZE];
        row_name_text(row, name);
        result = update_dir_entry(operation, current_drive, current_dir, name, "", date, time, new_attr);
    } else {
        char path[PATH_BUFFER_SIZE];
        row_path(row, path, sizeof path);
        if (mode == ATTR_MODE_ATTRIBUTES) {
            dos_set_attributes(path, new_attr);
        } else {
            uint16_t handle = 0;
            if (dos_open(path, DOS_OPEN_READ, handle) == DOS_OK) {
                dos_set_file_time(handle, date, time);
                dos_close(handle);
            }
        }
    }
    collect_critical_error();
    if (result != ERR_NONE)
        last_error = result;
}

}  // namespace

uint16_t date_of_text(const char* date_text) {
    const int year = two_digits(date_text), month = two_digits(date_text + 3), day = two_digits(date_text + 6);
    return uint16_t((year + 20) % 100 * 512 + (month & 15) * 32 + (day & 31));
}

uint16_t time_of_text(const char* time_text) {
    const int hour = two_digits(time_text), minute = two_digits(time_text + 3), second = two_digits(time_text + 6);
    return uint16_t(hour * 2048 + (minute & 63) * 32 + (second & 62) / 2);
}

int attribute_dialog(char* date_text, char* time_text, uint16_t& attribute) {
    open_box(BOX_WIDTH, BOX_HEIGHT);
    draw_dialog(date_text, time_text, attribute);
    int mode = choose_mode();
    if (mode == ATTR_MODE_ATTRIBUTES)
        mode = edit_attributes(attribute);
    else if (mode == ATTR_MODE_DATE_TIME)
        mode = edit_date_time(date_text, time_text);
    close_box(BOX_HEIGHT);
    return mode;
}

void attribute_command() {
    if (marked_count == 0 && (file_table[cursor_index].attr & ATTR_PSEUDO_ENTRY)) {
        double_beep();
        return;
    }
    mark_cursor_if_none();
    const int first = first_marked_row();
    if (first < 0) {
        unmark_cursor_if_none();
        return;
    }
    char date_text[DATE_TEXT_SIZE];
    char time_text[TIME_TEXT_SIZE];
    format_date(file_table[first].date, date_text);
    format_time(file_table[first].time, time_text);
    uint16_t attribute = file_table[first].attr;

    const int mode = attribute_dialog(date_text, time_text, attribute);
    if (mode == ATTR_MODE_CANCELLED) {
        beep();
    } else {
        const uint16_t date = date_of_text(date_text), time = time_of_text(time_text);
        for (int row = 0; row < entry_count && last_error == ERR_NONE; ++row)
            if (file_table[row].mark >= 0 && file_table[row].attr != ATTR_DRIVE_ENTRY)
                apply_to_row(row, mode, date, time, attribute);
        finish_on_row(cursor_index);
    }
    unmark_cursor_if_none();
    show_error_box(BoxAfterwards::CLOSED);
}
