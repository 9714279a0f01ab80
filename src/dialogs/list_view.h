// What the dialogs need of the file list they are drawn over. The browser and the file
// operations connect it at start-up, so the dialogs never reach up into them; until then a
// closed box leaves its rows blank, SHIFT+HOME/CLR at a prompt inserts nothing and TAB
// picks nothing.
#pragma once

struct ListView {
    // The table row under the cursor bar.
    int (*cursor_row)();
    // That row's name (8 characters and NUL) and extension (3 and NUL).
    void (*cursor_name)(char name[9], char ext[4]);
    // The list rows that lie on screen rows top..bottom, then the cursor bar on saved_cursor.
    void (*redraw_rows)(int top, int bottom);
    // The directory tree on `drive`: the path chosen, "" when none was.
    const char* (*pick_directory)(char drive);
};

extern ListView& list_view;
