// The loop state every command shares: the repaint it asks of the main loop before the next
// key, and the cursor row that boxes and menus redraw when they close. The main loop reads
// and resets refresh_level; commands only raise it.
#pragma once

#include <cstdint>

// The repaint before the next key; each level also does the steps of the higher ones.
enum RefreshLevel : int16_t {
    REFRESH_NONE = 0,
    REFRESH_CURSOR_HOME = 1,   // cursor to its home row
    REFRESH_MARKS = 2,         // marks cleared
    REFRESH_READ = 3,          // directory read again
    REFRESH_LAYOUT = 4,        // layout, sort, frame and status
    REFRESH_PAGE = 5,          // page and cursor bar
    REFRESH_BANNER = 6,        // archiver banner
};
extern int16_t& refresh_level;
// The table row of the cursor bar while a box or menu is open over the list.
extern int32_t& saved_cursor;
