// Every mutable global of the archive layer in one record, so that all of it is saved and given
// back by one copy. The names the code uses are references into it, declared in the headers of
// their modules (the private ones in their .cpp); the fields give the start-up values.
#pragma once

#include "archive/archive_listing.h"
#include "browser/file_table.h"
#include "console/drive_table.h"

#include <cstdint>

// The names listed since row 0 was placed, by hash, for the duplicate test: a slot holds
// row + 1, 0 is free. Twice as many slots as rows keeps the probes short.
constexpr uint32_t NAME_SLOTS = 2048;
static_assert(NAME_SLOTS >= 2 * ARCHIVE_LISTING_ROWS);

struct ArchiveState {
    // archive_listing.h, and the whole names, hash slots and row count of the last listing
    char archive_dir[ARCHIVE_DIR_SIZE] = "";
    char member_names[ARCHIVE_LISTING_ROWS][MEMBER_PATH_SIZE] = {};
    uint16_t name_slots[NAME_SLOTS] = {};
    bool name_slots_used = false;
    int rows_listed = 0;

    // archive_browsing.h, and the browsed archive's archiver row and the marks kept over one
    // redraw
    DriveTable drive_table_save = {};
    int browsed_archiver = -1;
    bool keep_marks_once = false;
};

inline constinit ArchiveState archive_state;
