// Archive browsing: the members of an LHA, PAK, ZIP, ARJ or ZOO archive in the file list, one
// directory level at a time, with a key loop of its own and four commands (Delete, Extract,
// Type, MAG display) that run the archiver's templates on the members. Writes the file
// table, archive_dir, archive_browsing, the cursor and the marks; the drive table and the
// drive rows are given back when the mode ends, and the real directory is read again.
#pragma once

#include "console/drive_table.h"

// The drive table as it was when the mode began.
extern DriveTable& drive_table_save;

// The whole mode on the archive under the cursor, until ESC, Q or f·5 (or a level that
// cannot be read); then the cursor returns to the archive's row. Refused with the double
// beep while files are marked or for a file that has no contents reader.
void browse_archive();

enum BrowseRedraw : int {
    REDRAW_NOTHING = 0,
    REDRAW_FULL = 1,    // screen cleared and framed, then as REDRAW_LIST
    REDRAW_LIST = 2,    // marks cleared (unless kept once), status, page and cursor bar
    REDRAW_PAGE = 3,    // page and cursor bar only
};
// The screen of the mode: REDRAW_FULL frames it with the archiver banner on the header's
// rule; every mode but REDRAW_NOTHING ends with the bank-4 labels.
void archive_browse_redraw(int mode);

// Which level reread_archive_level lists.
enum class LevelToList {
    ONE_UP,          // the level above archive_dir
    THIS_OR_ABOVE,   // archive_dir; when it is empty or unreadable, its error is shown and
                     // the level above it is listed instead
};
// Lists the level `level` says of the browsed archive with archiver row `a`. True when a
// level is listed; false when the mode is to end, with last_error the error still to show
// (ERR_NONE when the level above failed with the error just shown).
bool reread_archive_level(int a, LevelToList level);

// The commands of the mode, on the marked members or else the cursor row.
void view_member();
void delete_members();
void extract_members();
void show_mag_from_archive();
