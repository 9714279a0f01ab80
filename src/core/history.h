// The history file: the answers typed at the prompts and the five saved directories, read at
// start-up and written at quit.
#pragma once

#include "platform/host_files.h"

// The history file's host path; "" when the program's own path is unknown (no history).
extern char (&history_path)[HOST_PATH_MAX];

// Sets history_path for the program file `program` (a host path): its name without the
// extension (from the last "." of the last component) and "HIST.DAT", beside the program,
// or in the state directory when the program's directory is not writable.
void history_path_from_program(const char* program);
// Reads history_path into line_history and directory_slots. A missing file changes nothing;
// a short one fills what it holds. Every string is terminated afterwards.
void load_history();
// Writes line_history and directory_slots to history_path; a failure is silently skipped.
void save_history();
