// The option menu: ten settings of the configuration block switched for the current run.
#pragma once

#include <cstdint>

constexpr int OPTION_ROWS = 10;
constexpr int OPTION_BOX_WIDTH = 28;
constexpr int OPTION_BOX_HEIGHT = 13;
constexpr int OPTION_TAB_ROW = 9;
constexpr int OPTION_TAB_MIN = 1;
constexpr int OPTION_TAB_MAX = 16;

// SHIFT+A. Runs the dialog to RETURN or ESC. RETURN takes the menu's values; a changed mark
// symbol asks for a list redraw, a changed directory side re-sorts and asks for one, and a
// changed background switch applies or resets the background colour.
void option_menu();

// The setting of menu row `row` (0-9), read from and written into the configuration block.
int16_t option_value(int row);
void set_option_value(int row, int16_t value);
