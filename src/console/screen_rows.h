// The rows of the screen for the line count in use: where the list, the message line and
// the label row lie, and the blanking of list rows and the message line.
#pragma once

#include <cstdint>

// Text lines in use (20, 25 or 31), set by the screen set-up.
extern int16_t& line_count;
// compute_rows
extern int16_t& list_bottom_rule;   // n - 3
extern int16_t& rows_per_column;    // n - 8: list rows 5 .. n - 4
extern int16_t& message_row;        // n - 2
extern int16_t& label_row;          // n - 1

constexpr int LIST_FIRST_ROW = 5;

void compute_rows();

void clear_list_row(int y);
void clear_list_area();
void clear_message_line();
void clear_label_row();
void clear_right_edge();
