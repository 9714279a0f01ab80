// The attribute or time-stamp change of the marked rows (or the cursor row): one dialog
// edits either the Read Only, Hidden, System and Archive bits or the date and time of the
// first marked row, and the result is applied to every marked row.
#pragma once

#include <cstdint>

enum AttributeDialogMode : int {
    ATTR_MODE_CANCELLED = 0,
    ATTR_MODE_ATTRIBUTES = 1,
    ATTR_MODE_DATE_TIME = 2,
};

// The four bits the dialog edits, in its row order.
constexpr int ATTR_DIALOG_ROWS = 4;
extern const uint8_t ATTR_DIALOG_BITS[ATTR_DIALOG_ROWS];   // read-only, hidden, system, archive

// Key `a`: refused with a double beep on a drive, "." or ".." row when nothing is marked.
// Plain files through MS-DOS, directories and "." / ".." through update_dir_entry.
void attribute_command();

// date_text "YY-MM-DD" and time_text "HH:MM:SS" (hour's leading zero a blank), buffers of
// DATE_TEXT_SIZE / TIME_TEXT_SIZE bytes, and the attribute word, all edited in place.
// Returns the mode: ATTR_MODE_CANCELLED after ESC.
int attribute_dialog(char* date_text, char* time_text, uint16_t& attribute);

// The packed MS-DOS date and time of the dialog's texts: two-character numbers, leading
// blanks allowed, masked but not range-checked; years 80-99 are 1980-1999, 00-79 2000-2079.
uint16_t date_of_text(const char* date_text);
uint16_t time_of_text(const char* time_text);
