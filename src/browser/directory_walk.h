// The directories a walk of a tree is inside, from where it began down to where it is: a walk
// never enters one of them again, so a symbolic link or a mount that leads back up cannot send
// it round until its paths grow too long. Each walk keeps its own record; nothing else is written.
#pragma once

#include "platform/dos/files.h"

constexpr int WALK_MAX_DEPTH = 64;   // more levels than a DOS path of DOS_PATH_MAX bytes holds

struct DirectoryWalk {
    DirectoryIdentity inside[WALK_MAX_DEPTH];
    int depth = 0;
};

// Enters the directory `path` (a DOS path, with or without its trailing backslash): false, and
// nothing entered, when the walk is inside it already, it cannot be found on the host, or the
// walk is as deep as it can go. Device errors reach the critical-error guard of the caller.
bool enter_directory(DirectoryWalk& walk, const char* path);
// Leaves the directory entered last.
void leave_directory(DirectoryWalk& walk);
