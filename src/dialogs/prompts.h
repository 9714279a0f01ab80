// The two prompts that ask for a line on the message line, through the line editor with
// history, into input_buffer.
#pragma once

#include "dialogs/line_editor.h"

constexpr int PROMPT_ANSWER_MAX = 72;

// Prompt: title, a blank (when title is not empty), file_name and a blank (unless it is
// null), then the three pieces. input_buffer starts empty. Returns the answer's length, or -1 for ESC.
int prompt_input_line(const char* title, const char* file_name, const char* piece1, const char* piece2, const char* piece3,
                      TreePicking tree);
// Prompt: title and a blank. The user edits what input_buffer holds, starting at
// cursor_column. Returns the answer's length, or -1 for ESC.
int prompt_edit_line(const char* title, int cursor_column);
