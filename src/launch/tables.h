// The viewer, player, extension-command and key-command rows of the configuration: finding a
// row by a file's extension, running a row, and the picture show and play list that run a
// viewer or player over the marked files in mark order.
#pragma once

#include <cstdint>

// The first used row whose extension equals `ext` character for character, or -1.
int find_viewer_row(const char* ext);
int find_player_row(const char* ext);
int find_ext_command_row(const char* ext);

// The viewer (player) row of the file's extension run on row file_index; none: double beep.
void show_picture(int file_index);
void play_music(int file_index);
// The marked files one by one in mark order, or the cursor row when none is marked.
void show_pictures();
void play_marked();
// Extension-command row `row` run on the cursor row.
void run_ext_command(int row);

// GRPH key row 0-35: a drive row changes the drive, a command row runs its command line.
void run_key_command(int row);
// input_buffer = the row's command line, edited first under ROW_EDIT_FIRST. 0, or -1 when
// the edit was left with ESC.
int build_key_command(int row);

// The next step of a show or play list under way (refresh level 4).
void continue_marked_run();
