// Cursor movement, marks and masks. Owns the cursor, the marks and the mask state; the
// drawing is the list screen's, the reading of the directory the file table's.
#pragma once

#include <cstdint>

extern int32_t& cursor_index;
extern int32_t& marked_count;
extern int32_t& mark_sequence;       // order number of the next mark
extern uint64_t& marked_bytes;       // allocation sizes of the marked rows
extern int32_t& saved_marked_count;
extern int16_t& mask_type;           // 0-8 the bank-0 masks, 9 the wild-card mask
extern char (&wild_name)[9];
extern char (&wild_ext)[4];
// Mark numbers the picture show (play list) of marked files has started; 0 when none runs.
// While one runs, sorting leaves the marks on their table positions.
extern int32_t& show_position;
extern int32_t& play_position;

void cursor_up();
void cursor_down();
void cursor_right();
void cursor_left();
void next_page();
void previous_page();
// The row the cursor goes home to: ".." in a subdirectory, the current drive's row at the root.
int home_row();

void toggle_mark();
void toggle_mark_and_redraw();
void toggle_mark_and_step();
// Every mark cleared, nothing drawn.
void clear_marks();
// The key: every mark cleared, or every file marked where none was; the marks redrawn.
void clear_or_mark_all();
void invert_marks();
// read_directory, the marks staying on their files (by name) wherever the files now stand;
// marked_count and marked_bytes follow, the order numbers stay.
void read_directory_keeping_marks();
void mark_cursor_if_none();
void unmark_cursor_if_none();
// The marked row with the lowest mark above `after` (-1 for the first), or -1. Marks keep
// their gaps after unmarking, so mark order is found by value, not by counting.
int next_marked_row(int after);
int first_marked_row();

void set_mask(int k);
// Asks for the wild-card mask NAME.EXT (a dot, at most 12 characters) until one is given
// or ESC; the answer becomes wild_name and wild_ext and mask 9.
void input_wild_mask();
// 1 when the current mask lists the plain file of row `row`.
int mask_accepts(int row);

// 1 while a picture show or play list of marked files is under way.
int marked_run_in_progress();
