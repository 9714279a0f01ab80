// The steps that the archive commands and archive browsing share: the archive name or
// destination asked on the message line, the screen made ready for an archiver's output, and
// the pause that lets it be read.
#pragma once

#include "archive/archiver_table.h"
#include "browser/file_table.h"

constexpr int ARCHIVE_PROMPT_SIZE = 80;

// The prompt text of `kind` (archive_prompt_text) last asked with; the confirmations take
// their title from it.
extern char archive_prompt[ARCHIVE_PROMPT_SIZE];

// ASKED: "By PROGRAM " and the prompt of `kind` on the message line; the answer in
// input_buffer, made absolute and checked. CURRENT_PATH: input_buffer = the current path, no
// question. 1, or -1 for ESC or a failed check (which has set last_error).
int ask_archive_path(PathPrompt ask, const char* program, ArchivePrompt kind);
// archive_prompt cut just after its "]": "[Freeze File]", "Make [Self Extract]".
const char* archive_prompt_title();
// The console handed to the archivers (enter_child_screen): a cleared screen and label row
// for them to write on, their output on the terminal. leave_child_screen takes it back.
void prepare_child_output();
// Whether input_buffer names the destination the archivers wrote to.
enum class ArchiveDestination { NOT_TYPED, TYPED };
// The cursor kept on its file, the refresh chosen by the destination, the "Hit Any Key ! "
// pause under the archivers' output, and the console taken back.
void finish_archive_command(ArchiveDestination destination);
