// Quitting: the question, the console given back, and the place the user is left in.
#pragma once

// ESC and Q: asks "Quit Quen" (" in This Directory" with a modifier held); on yes ends the
// program with exit code 0, on no returns.
void quit_program();
