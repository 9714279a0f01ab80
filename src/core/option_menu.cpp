// The option menu. Works on a private copy of the ten values; RETURN writes them back.
#include "core/option_menu.h"

#include "browser/cursor_marks.h"
#include "browser/sorting.h"
#include "config/config_block.h"
#include "console/background.h"
#include "console/fields.h"
#include "console/keyboard.h"
#include "console/refresh.h"
#include "console/text_screen.h"
#include "dialogs/messages.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {


constexpr int BACK_COLOR_ROW = 3;
constexpr int SORT_DIR_ROW = 6;
constexpr int MARK_SYMBOL_ROW = 8;
constexpr int LABEL_COLUMN = 2;
constexpr int ON_COLUMN = 20;
constexpr int OFF_COLUMN = 25;
constexpr int FIRST_ROW = 3;

const char* const LABELS[OPTION_ROWS] = {
    "Verify Copy", "Preserve Attrib", "Stepwise Asking", "Back Color", "Child Color",
    "MIEL -L", "Sort Dir Last", "Debug Flag", "File Mark Symbol", "Detab, Entab Size",
};

bool row_on(int row, int16_t value) {
    if (row == SORT_DIR_ROW)
        return value == -1;
    return value != 0;
}

// The cursor sits on the choice in force; the tab size always on its number.
bool cursor_on_left(int row, int16_t value) {
    if (row == OPTION_TAB_ROW)
        return false;
    if (row == SORT_DIR_ROW)
        return value == -1;
    return value == 1;
}

void draw_row_value(int row, int16_t value) {
    const int x = box_left, y = box_top + FIRST_ROW + row;
    if (row == OPTION_TAB_ROW) {
        put_number(uint32_t(value < 0 ? 0 : value), 2, x + OFF_COLUMN, y, config.color_dialog_choice);
        return;
    }
    const bool on = row_on(row, value);
    const ColourNumber on_colour = on ? config.color_dialog_choice : config.color_dialog_text;
    const ColourNumber off_colour = on ? config.color_dialog_text : config.color_dialog_choice;
    put_text(x + ON_COLUMN, y, on_colour, row == MARK_SYMBOL_ROW ? "*" : "YES");
    put_text(x + OFF_COLUMN, y, off_colour, row == MARK_SYMBOL_ROW ? "Num" : "NO");
}

int16_t left_value(int row, int16_t value) {
    if (row == SORT_DIR_ROW)
        return -1;
    if (row == OPTION_TAB_ROW)
        return int16_t(value > OPTION_TAB_MIN ? value - 1 : OPTION_TAB_MIN);
    return 1;
}

int16_t right_value(int row, int16_t value) {
    if (row == SORT_DIR_ROW)
        return 1;
    if (row == OPTION_TAB_ROW)
        return int16_t(value < OPTION_TAB_MAX ? value + 1 : OPTION_TAB_MAX);
    return 0;
}

// Edits `values` in place; true for RETURN, false for ESC.
bool run_menu(int16_t* values) {
    int row = 0;
    for (;;) {
        const int column = cursor_on_left(row, values[row]) ? ON_COLUMN : OFF_COLUMN;
        move_cursor(box_left + column, box_top + FIRST_ROW + row);
        const KeyCode key = wait_for_command_key();
        if (key == CHAR_RETURN)
            return true;
        if (key == CHAR_ESC)
            return false;
        if (key == KEY_DOWN) {
            row = row < OPTION_ROWS - 1 ? row + 1 : 0;
        } else if (key == KEY_UP) {
            row = row > 0 ? row - 1 : OPTION_ROWS - 1;
        } else if (key == KEY_LEFT || key == KEY_RIGHT) {
            values[row] = key == KEY_LEFT ? left_value(row, values[row]) : right_value(row, values[row]);
            draw_row_value(row, values[row]);
        }
    }
}

}  // namespace

void option_menu() {
    int16_t values[OPTION_ROWS];
    for (int row = 0; row < OPTION_ROWS; ++row)
        values[row] = option_value(row);

    saved_cursor = cursor_index;
    open_box(OPTION_BOX_WIDTH, OPTION_BOX_HEIGHT);
    draw_menu_hints(box_left + LABEL_COLUMN, box_top);
    for (int row = 0; row < OPTION_ROWS; ++row) {
        put_text(box_left + LABEL_COLUMN, box_top + FIRST_ROW + row, config.color_dialog_title, LABELS[row]);
        draw_row_value(row, values[row]);
    }
    const bool accepted = run_menu(values);
    close_box(OPTION_BOX_HEIGHT);
    if (!accepted)
        return;

    // Settings that only take effect the next time they are used.
    constexpr int PLAIN_ROWS[] = {0, 1, 2, 4, 5, 7, OPTION_TAB_ROW};
    for (int row : PLAIN_ROWS)
        set_option_value(row, values[row]);

    if (config.file_mark_symbol != values[MARK_SYMBOL_ROW]) {
        config.file_mark_symbol = values[MARK_SYMBOL_ROW];
        refresh_level = REFRESH_LAYOUT;
    }
    if (config.sort_dir_last != values[SORT_DIR_ROW]) {
        config.sort_dir_last = values[SORT_DIR_ROW];
        sort_table(sort_order);
        refresh_level = REFRESH_LAYOUT;
    }
    if (config.back_color != values[BACK_COLOR_ROW]) {
        config.back_color = values[BACK_COLOR_ROW];
        if (config.back_color != 0)
            set_background(config.back_color, config.back_palette_a, config.back_palette_b);
        else
            set_background(BACKGROUND_RESET, config.back_palette_a, config.back_palette_b);
    }
}

namespace {

// Where each row's word lives in the block, in menu order.
constexpr size_t OPTION_FIELDS[OPTION_ROWS] = {
    offsetof(ConfigBlock, verify_copy),    offsetof(ConfigBlock, preserve_attrib),
    offsetof(ConfigBlock, stepwise_asking), offsetof(ConfigBlock, back_color),
    offsetof(ConfigBlock, child_color),    offsetof(ConfigBlock, viewer_list_option),
    offsetof(ConfigBlock, sort_dir_last),  offsetof(ConfigBlock, debug_flag),
    offsetof(ConfigBlock, file_mark_symbol), offsetof(ConfigBlock, tab_size),
};

unsigned char* option_word(int row) {
    return reinterpret_cast<unsigned char*>(&config) + OPTION_FIELDS[row < 0 || row >= OPTION_ROWS ? OPTION_TAB_ROW : row];
}

}  // namespace

int16_t option_value(int row) {
    int16_t value;
    std::memcpy(&value, option_word(row), sizeof value);
    return value;
}

void set_option_value(int row, int16_t value) {
    std::memcpy(option_word(row), &value, sizeof value);
}
