// The file list screen: the header box with disk and mark status, the list in pages of
// columns, the message line and the function-key label row.
#pragma once

#include <cstdint>

// Text lines in use (20, 25 or 31), set by the screen set-up.
extern int16_t line_count;
// compute_rows
extern int16_t list_bottom_rule;   // n - 3
extern int16_t rows_per_column;    // n - 8: list rows 5 .. n - 4
extern int16_t message_row;        // n - 2
extern int16_t label_row;          // n - 1
// compute_layout
extern int16_t columns_per_page;   // 2 full, 6 brief
extern int16_t column_width;       // 37 full, 11 brief
extern int16_t column_gap;         // 3 full, 2 brief
extern int16_t items_per_page;
extern int16_t current_page;
extern int16_t last_page;

constexpr int LIST_FIRST_ROW = 5;

void compute_rows();
void compute_layout();

// Screen column and row of table row `row` on its page.
void row_position(int row, int& x, int& y);
// The row's kind colour (drive/"."/"..", hidden or system, read-only or label, directory, file).
int row_color(int row);

void draw_frame();
void draw_disk_status();
void draw_mark_status();
void draw_mask_name();
void draw_page(int row, int force);
void draw_row(int row, int highlighted);
void draw_cursor(int row, int change_page, int highlighted);
void draw_file_line(int row);
void draw_page_numbers();
void draw_archiver_banner();
void draw_label_row(int bank, int mask);
void highlight_label(int bank, int k);
void draw_mark_column(int row);
void redraw_mark_columns();
void clear_list_row(int y);
void clear_list_area();
void clear_message_line();
void clear_right_edge();
