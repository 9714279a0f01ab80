// Handing the console to a child program (or back to the user at quit) and taking it back,
// and the pause that lets the user read what a child program left on the screen.
#pragma once

// Beep, "Hit Any Key ! " on the console, then one key (discarded) and a new line.
void wait_any_key();

// Gives the console back to the user's settings. force_child_colors != 0 resets the
// graphics background whatever child_color says.
void enter_child_screen(int force_child_colors);
// Takes the console for the program and recomputes the list layout for its line count.
void leave_child_screen();
