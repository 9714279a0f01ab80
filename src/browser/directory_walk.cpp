// The directories a walk is inside.
#include "browser/directory_walk.h"

#include <cassert>

bool enter_directory(DirectoryWalk& walk, const char* path) {
    DirectoryIdentity identity;
    if (walk.depth >= WALK_MAX_DEPTH || dos_directory_identity(path, identity) != DOS_OK)
        return false;
    for (int level = 0; level < walk.depth; ++level)
        if (walk.inside[level] == identity)
            return false;
    walk.inside[walk.depth++] = identity;
    return true;
}

void leave_directory(DirectoryWalk& walk) {
    assert(walk.depth > 0);
    --walk.depth;
}
