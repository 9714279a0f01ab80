// Start-up: the drive table, the key sets, the screen, the history and the start place, up to
// the first repaint of the main loop.
#pragma once

extern char (&start_drive)[3];   // "X:" of the place the program started in
extern char (&start_dir)[65];    // its directory on a hard disk, "" on a floppy disk

// Start-up up to the first repaint: drive table and rows, key sets, screen, current
// directory and its disk, the start place and `argument` (the start directory or file, ""
// for none; one that does not check ends the program with exit code 1). Leaves
// refresh_level set for the first refresh_screen().
void start_up(const char* argument);
