// Running outside programs: the command line composed from a program, argument pieces and a
// file name of the file table, the debug display of it, and the helpers that viewer, player,
// extension-command and key-command rows share.
#pragma once

#include "config/row_flags.h"

constexpr int COMMAND_LINE_SIZE = 130;
constexpr int COMMAND_TAIL_MAX = 125;    // characters of a line that can be run
constexpr int FILE_ARGUMENT_SIZE = 80;
constexpr int NO_FILE = -1;

extern char (&command_line)[COMMAND_LINE_SIZE];
extern char (&file_argument)[FILE_ARGUMENT_SIZE];

// command_line = program + " " + head_a + head_b + " " + the file name + tail_a + tail_b. The
// file name is that of row file_index (none for NO_FILE); with nothing marked and the cursor
// on a drive row, the drive row's, unless file_index is the spare row. False, with
// command_line empty, for a line longer than COMMAND_TAIL_MAX.
bool compose_tool_command(const char* program, const char* head_a, const char* head_b, int file_index,
                          const char* tail_a, const char* tail_b);
// The composed line run through the command interpreter while the program waits; a line that
// does not fit is refused with the double beep. A program that is not found, cannot run or
// ends by a signal keeps its messages on the screen (child_output_unread), whatever pause the
// caller has.
void run_tool_command(const char* program, const char* head_a, const char* head_b, int file_index,
                      const char* tail_a, const char* tail_b);

// With ROW_PAUSE: a new line and wait_any_key.
void pause_for_key(RowFlags flags);
// False, after the double beep, for a row that may not run on a high-resolution display.
bool row_allowed(RowFlags flags);
// The console to the child, the cursor's way back to row file_index, and file_argument
// from ROW_FILE_ARG and ROW_STRIP_EXT.
void prepare_row_run(RowFlags flags, int file_index);
// The console back; the directory re-read with ROW_RELOAD or marks, else a repaint only.
void finish_row_run(RowFlags flags);

// The row's extension is COM or EXE.
bool is_com_or_exe(int row);
// The row's extension is one of the configured executable extensions.
bool has_executable_extension(int row);
