// Directories deeper than a DOS path holds (more than 63 characters after "X:\"): each is
// reached through a drive of its own, made for it on the fly as SUBST makes one, its root
// that directory. The list shows it among the drive rows while it is in use and gives it back
// afterwards; walks of whole trees go down the same way and give theirs back as they return.
#pragma once

#include "platform/dos/files.h"

#include <cstddef>

// 1 when the directory `path` ("X:\DIR\SUB") would be too deep to be a current directory.
int too_deep_for_a_directory(const char* path);

// The directory `path` (a DOS path, however long) becomes current through a drive of its own,
// with its drive row. 1, or -1 with last_error set and nothing changed.
int enter_deep_directory(const char* path);
// At the root of a drive of its own: the parent of its directory, on the drive the drive was
// made on, becomes current, with the directory left as the restore name. 1 when done, 0 when
// the current place is no such root, -1 with last_error set when that parent cannot be had.
int leave_deep_directory();
// When the directory a current drive of its own stands for is gone: the place it was made
// from becomes current (further back while that is such a drive too), with the directory
// that went as the restore name; 1 then, else 0.
int leave_vanished_deep_drive();
// Gives back every drive of its own that is neither current nor one the current drive or the
// drive `also_kept` was made on (however far back), with its drive row where it has one. Returns the letters
// given back, bit 0 for A.
unsigned give_back_deep_drives(char also_kept);
// The letters of the drives of their own there are now, bit 0 for A.
unsigned deep_drive_letters();

// A walk of a whole tree at the directory `path` (a buffer of `size` bytes): where a
// subdirectory of it could be too deep for a DOS path (or for the buffer), a drive of its own
// stands for `path` and `path` becomes its root ("Y:\"), so the walk goes on down from there.
struct WalkRoot {
    char path[DOS_PATH_MAX];   // the path before it was rerooted
    int drive = -1;            // the drive of its own, or -1 when `path` was left as it was
};
void reroot_deep_walk(char* path, size_t size, WalkRoot& root);
// Undoes reroot_deep_walk: `path` is what it was, and the drive made for it is given back.
void end_deep_walk(char* path, size_t size, const WalkRoot& root);
