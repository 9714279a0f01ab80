// The archiver conditions dialog. Works on copies of the four condition words; RETURN writes
// them back into config and patches the templates.
#include "archive/archiver_conditions.h"

#include "archive/archiver_table.h"
#include "browser/cursor_marks.h"
#include "config/config_block.h"
#include "console/fields.h"
#include "console/keyboard.h"
#include "console/refresh.h"
#include "console/text_screen.h"
#include "dialogs/messages.h"

#include <algorithm>
#include <cstdint>

namespace {


constexpr int ROW_RESTORE_BY_MAJ = 0;
constexpr int ROW_HIGH_SPEED_PKZIP = 1;
constexpr int ROW_LHA_LEVEL = 2;
constexpr int ROW_ISH_VOLUME = 3;
constexpr int ROWS = 4;
constexpr int FIRST_ROW = 5;
constexpr int LABEL_COLUMN = 4;
constexpr int YES_COLUMN = 25;
constexpr int NO_COLUMN = 30;
constexpr int NUMBER_COLUMN = 28;
constexpr int NUMBER_WIDTH = 4;

constexpr int16_t LEVEL_MIN = -1;
constexpr int16_t LEVEL_MAX = 2;
constexpr int16_t VOLUME_MIN = 100;
constexpr int16_t VOLUME_MAX = 4000;
constexpr int16_t VOLUME_STEP = 100;

const char* const LABELS[ROWS] = {"Restore by MAJ", "High Speed PKZIP", "Header Level of LHA", "Multi Vol of ISH"};

bool is_yes_no_row(int row) { return row == ROW_RESTORE_BY_MAJ || row == ROW_HIGH_SPEED_PKZIP; }

void draw_value(int row, int16_t value) {
    const int y = box_top + FIRST_ROW + row;
    if (is_yes_no_row(row)) {
        const bool yes = value != 0;
        put_text(box_left + YES_COLUMN, y, yes ? config.color_dialog_choice : config.color_dialog_text, "YES");
        put_text(box_left + NO_COLUMN, y, yes ? config.color_dialog_text : config.color_dialog_choice, "NO");
    } else {
        put_signed(value, NUMBER_WIDTH, box_left + NUMBER_COLUMN, y, config.color_dialog_choice);
    }
}

void draw_dialog(const int16_t* values) {
    const ColourNumber title = config.color_dialog_title;
    put_text(box_left + 2, box_top, title, "Archiver Condition Change");
    put_text(box_left + 2, box_top + 1, title, "Level -1 means LHARC compatible");
    put_text(box_left + 4, box_top + 2, title, "Use Cursor Key to Change");
    put_text(box_left + 4, box_top + 3, title, "Ret to Go, ESC to Abort");
    for (int row = 0; row < ROWS; ++row) {
        put_text(box_left + LABEL_COLUMN, box_top + FIRST_ROW + row, title, LABELS[row]);
        draw_value(row, values[row]);
    }
}

int cursor_column(int row, int16_t value) {
    if (!is_yes_no_row(row))
        return NUMBER_COLUMN;
    return value != 0 ? YES_COLUMN : NO_COLUMN;
}

// LEFT (step -1) or RIGHT (step +1) on a row: YES or NO, or the number within its range.
int16_t stepped_value(int row, int16_t value, int step) {
    if (is_yes_no_row(row))
        return int16_t(step < 0 ? 1 : 0);
    if (row == ROW_LHA_LEVEL)
        return int16_t(std::clamp(value + step, int(LEVEL_MIN), int(LEVEL_MAX)));
    return int16_t(std::clamp(value + step * VOLUME_STEP, int(VOLUME_MIN), int(VOLUME_MAX)));
}

// Edits `values` in place; true for RETURN, false for ESC.
bool run_dialog(int16_t* values) {
    int row = 0;
    for (;;) {
        move_cursor(box_left + cursor_column(row, values[row]), box_top + FIRST_ROW + row);
        const KeyCode key = wait_for_command_key();
        flush_keyboard();
        if (key == CHAR_RETURN)
            return true;
        if (key == CHAR_ESC)
            return false;
        if (key == KEY_UP) {
            row = std::max(row - 1, 0);
        } else if (key == KEY_DOWN) {
            row = std::min(row + 1, ROWS - 1);
        } else if (key == KEY_LEFT || key == KEY_RIGHT) {
            values[row] = stepped_value(row, values[row], key == KEY_LEFT ? -1 : 1);
            draw_value(row, values[row]);
        }
    }
}

}  // namespace

void archiver_conditions_menu() {
    int16_t values[ROWS] = {config.restore_by_maj, config.high_speed_pkzip, config.lha_header_level,
                            config.ish_volume_size};
    saved_cursor = cursor_index;
    open_box(CONDITIONS_BOX_WIDTH, CONDITIONS_BOX_HEIGHT);
    draw_dialog(values);
    const bool accepted = run_dialog(values);
    close_box(CONDITIONS_BOX_HEIGHT);
    if (!accepted)
        return;
    config.restore_by_maj = values[ROW_RESTORE_BY_MAJ];
    config.high_speed_pkzip = values[ROW_HIGH_SPEED_PKZIP];
    config.lha_header_level = values[ROW_LHA_LEVEL];
    config.ish_volume_size = values[ROW_ISH_VOLUME];
    apply_archiver_conditions();
}
