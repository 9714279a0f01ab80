// Handing the console to a child program (or back to the user at quit) and taking it back.
#pragma once

// Gives the console back to the user's settings. force_child_colors != 0 resets the
// graphics background whatever child_color says.
void enter_child_screen(int force_child_colors);
// Takes the console for the program and recomputes the list layout for its line count; first,
// while child_output_unread is set, a new line and wait_any_key.
void leave_child_screen();
