// Handing the console to a child program (or back to the user at quit) and taking it back.
#pragma once

#include "config/row_flags.h"

// The graphics background a child gets: reset as child_color says, or reset always.
enum class ChildBackground { AS_CONFIGURED, RESET };
// RESET for a table row with ROW_CHILD_COLORS.
ChildBackground row_child_background(RowFlags flags);
// Gives the console back to the user's settings, with the background `background` says.
void enter_child_screen(ChildBackground background);
// Takes the console for the program and recomputes the list layout for its line count; first,
// while child_output_unread is set, a new line and wait_any_key.
void leave_child_screen();
