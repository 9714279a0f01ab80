// Moving through the tree from the list: opening the cursor row, entering a directory or a
// drive, the parent directory and the root.
#pragma once

// The cursor row is entered rather than opened: a directory, a drive, "." or "..".
bool cursor_row_is_container();
// RETURN on the cursor row: a directory, drive or parent row is entered; a file is run,
// edited, viewed, shown or played by its extension, else viewed as text.
void open_entry();
// The cursor row entered: ".." goes to the parent, a drive row to that drive's current
// directory, a directory row into it. Shows the error, if any, and beeps.
void enter_entry();
// BS: the parent directory, the cursor on the directory left.
void go_up();
// current_dir one level up, the directory left named for the cursor; nothing at the root or
// after an error. ERR_DRIVE_OR_PATH when MS-DOS refuses the change.
void go_to_parent();
// "\": the root of the current drive.
void change_to_root();
