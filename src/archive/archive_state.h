// Every mutable global of the archive layer in one record, so that all of it is saved and given
// back by one copy. The names the code uses are references into it, declared in the headers of
// their modules (the private ones in their .cpp); the fields give the start-up values.
#pragma once

#include "archive/archive_listing.h"
#include "browser/file_table.h"
#include "console/drive_table.h"

#include <cstdint>
#include <vector>

// The names of one listed row, kept in the listing's text, and the member it stands for.
struct ListedNames {
    uint32_t stored;   // offset of the name as the archive stores it, NUL-terminated
    uint32_t shown;    // offset of its Shift-JIS form, NUL-terminated
    uint32_t member;   // the member's number, NO_MEMBER_NUMBER for a subdirectory row
    NameCode code;
};

struct ArchiveState {
    // archive_listing.h, and the names of the rows of the last listing: their text one after
    // another, where each row's lie, the rows by the hash of their stored name (a slot holds
    // row + 1, 0 is free; at most half of them used) and the members the readers have met
    ArchivePath archive_dir;
    std::vector<char> listed_text;
    std::vector<ListedNames> listed;
    std::vector<uint32_t> name_slots;
    uint32_t members_read = 0;
    bool table_full = false;

    // archive_browsing.h, and the browsed archive's archiver row and the marks kept over one
    // redraw
    DriveTable drive_table_save = {};
    int browsed_archiver = -1;
    bool keep_marks_once = false;
};

inline constinit ArchiveState archive_state;
