// The history file: the answers typed at the prompts and the five saved directories, read at
// start-up and written at quit.
#pragma once

#include "platform/host_files.h"

// The history file's host path; "" when there is none (no program path and no home).
extern char (&history_path)[HOST_PATH_MAX];

// Sets history_path for the program file `program` (a host path): its name without the
// extension (from the last "." of the last component) and "HIST.DAT", in the user's state
// directory; beside the program only where such a file of the user's own is there already
// (a portable copy). "" when neither can be had.
void history_path_from_program(const char* program);
// Reads history_path into line_history and directory_slots. A missing file changes nothing;
// a short one fills what it holds. Every string is terminated afterwards.
void load_history();
// Writes line_history and directory_slots to history_path, a file for the user alone (mode
// 0600); a failure is silently skipped.
void save_history();
