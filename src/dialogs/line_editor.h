// The one-line editor of the message line: Shift-JIS text with double-byte characters kept
// whole, insert and overwrite mode, HOME/CLR and HELP to the start and end of the text, the
// cursor row's name on SHIFT+HOME/CLR, the directory tree on TAB at a path prompt, and the
// history of the last twenty answers. Control characters never become text.
#pragma once

constexpr int HISTORY_ENTRIES = 20;
constexpr int HISTORY_ENTRY_SIZE = 30;   // 29 characters and NUL

// Most recently used first; the 600 bytes are the history file's image.
extern char (&line_history)[HISTORY_ENTRIES][HISTORY_ENTRY_SIZE];

// 0 a single-byte character, 1 the first and 2 the second byte of a double-byte character;
// 0 at or after the end. A lead byte right before the NUL counts as a single byte.
int char_class_at(const char* text, int i);

// TAB in the line editor: a directory picked from the tree into the line, or a beep.
enum class TreePicking { OFF, ON };
// How edit_line edits: the tree on TAB, the cursor's first byte (pulled into the text), and
// the history (UP and DOWN pick from it; a non-empty answer goes into it).
struct LineEditing {
    TreePicking tree = TreePicking::OFF;
    int start_pos = 0;
    bool use_history = false;
};

// Edits `buffer` (its content is the starting text; max_length + 1 bytes at least) with
// `prompt` at (column, row) and the field right after it. Returns the answer's length, or
// -1 for ESC with the buffer emptied.
int edit_line(int column, int row, const char* prompt, char* buffer, int max_length, LineEditing editing);

// `text` put into `buffer` at `pos`, pushing the rest on (insert) or over the characters
// there (overwrite); the result is cut to max_length bytes, never inside a double-byte
// character.
void insert_text(char* buffer, int pos, const char* text, int overwrite, int max_length);
// Deletes the character the byte at `pos` belongs to. Returns how many bytes the cursor
// moves back: backward 1, 1 or 2, forward 0, 0 or 1 (single, first byte, second byte).
int delete_char(char* buffer, int pos, int forward);

// `text` (cut to 29 bytes, or 28 not to split a character) becomes entry 0; an equal entry
// is taken out first, else the oldest falls off.
void add_to_history(const char* text);
// The history list in a box; the entry under the highlight is shown in the field at
// (column, row), which holds old_length cells now. Returns the entry chosen, or -1 for ESC.
int pick_from_history(int column, int row, int old_length, int overwrite);
