// The file list screen: the header box with disk and mark status, the list in pages of
// columns, the message line and the function-key label row.
#pragma once

#include "console/keyboard.h"
#include "console/screen_rows.h"

#include <cstdint>

// compute_layout
extern int16_t& columns_per_page;   // 2 full, 6 brief
extern int16_t& column_width;       // 37 full, 11 brief
extern int16_t& column_gap;         // 3 full, 2 brief
extern int16_t& items_per_page;
extern int32_t& current_page;
extern int32_t& last_page;

void compute_layout();

// Screen column and row of table row `row` on its page.
void row_position(int row, int& x, int& y);
// The row's kind colour (drive/"."/"..", hidden or system or a host name with a leading dot,
// read-only or label, directory, file). Every drawing of a row asks it first: the row's stored
// bits are read here (read_stored_bits).
int row_color(int row);

void draw_frame();
void draw_disk_status();
void draw_mark_status();
void draw_mask_name();
// The page that holds row `row`, drawn afresh.
void draw_page(int row);
void draw_row(int row, int highlighted);
// How draw_cursor draws its row: as the cursor bar, the page turned to the row when it is on
// another; as the cursor bar only when the row is on the page shown; or plain again, only
// when it is on the page shown.
enum class CursorBar { TURN_TO_PAGE, ON_PAGE_ONLY, REMOVED };
void draw_cursor(int row, CursorBar bar);
void draw_file_line(int row);
void draw_page_numbers();
void draw_label_row(KeyBank bank, int mask);
void highlight_label(KeyBank bank, int k);
void draw_mark_column(int row);
void redraw_mark_columns();

// While the list waits for a key: the whole name that row `row` stands for, `long_name`
// (Shift-JIS; a host name, an archive member's stored name), on the message line when it is
// not the row's 8.3 name; else the one shown before goes. The message line is written only
// while it is blank or still holds that earlier name, so the message of a command stays.
void show_long_name(int row, const char* long_name);
// The same with the host name of the cursor row of the current directory.
void show_cursor_host_name();
// The host names held for show_cursor_host_name are looked up again (the directory was read).
void forget_host_names();

// Lets the dialogs redraw the list under a closed box and read the cursor row's name.
void connect_list_view();
