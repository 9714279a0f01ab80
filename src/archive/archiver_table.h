// The archiver table: the current archiver and the program names derived from its rows.
#pragma once

constexpr int ARCHIVER_NAME_SIZE = 21;   // longest freeze or unpack template and NUL

// freeze_cmd (which = 0) or unpack_cmd (which = 1) of the row, cut at its first blank
// ("LHA", "PKZIP"). The text lives until the next call.
const char* archiver_program_name(int row, int which);
// up != 0: the next row (12 wraps to 0); else the previous (0 wraps to 12). Asks for the
// archiver banner to be redrawn and beeps.
void cycle_archiver(int up);
// " [[ ARCHIVER = NAME ]] " in the header box, the name padded to a fixed width.
void draw_archiver_banner();
