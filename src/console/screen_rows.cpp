// The screen's rows for the line count in use. Writes line_count's derived rows and the
// blanked cells only.
#include "console/screen_rows.h"

#include "console/console_layer_state.h"
#include "console/text_screen.h"

int16_t& line_count = console_layer_state.line_count;
int16_t& list_bottom_rule = console_layer_state.list_bottom_rule;
int16_t& rows_per_column = console_layer_state.rows_per_column;
int16_t& message_row = console_layer_state.message_row;
int16_t& label_row = console_layer_state.label_row;

namespace {

constexpr ColourNumber BLANK_COLOUR = 7;

}  // namespace

void compute_rows() {
    list_bottom_rule = int16_t(line_count - 3);
    rows_per_column = int16_t(line_count - 8);
    message_row = int16_t(line_count - 2);
    label_row = int16_t(line_count - 1);
}

void clear_list_row(int y) { put_blanks(0, y, 79, BLANK_COLOUR); }

void clear_list_area() {
    for (int line = 0; line < rows_per_column; ++line)
        clear_list_row(LIST_FIRST_ROW + line);
}

void clear_message_line() { put_blanks(0, message_row, 80, BLANK_COLOUR); }

void clear_label_row() { put_blanks(0, label_row, 80, BLANK_COLOUR); }

void clear_right_edge() {
    for (int line = 0; line < rows_per_column; ++line)
        put_blanks(66, LIST_FIRST_ROW + line, 13, BLANK_COLOUR);
}
