// The members of an archive as rows of the file table, read by QUEN itself, one directory
// level at a time for the archives that hold paths (LHA, ZIP, ARJ), flat for ARC/PAK and ZOO.
// Writes rows 0-1019 of file_table (never the spare row), entry_count and last_error.
#pragma once

#include "browser/file_table.h"
#include "platform/dos/file_attributes.h"

#include <cstdint>

// The attribute bytes of the listed rows: a member file, a directory inside the archive.
constexpr uint8_t ATTR_MEMBER_FILE = DOS_ATTR_ARCHIVE;
constexpr uint8_t ATTR_MEMBER_DIR = DOS_ATTR_DIRECTORY;
constexpr int ARCHIVE_DIR_SIZE = 66;
// A member's path inside its archive as the readers keep it: 79 characters and NUL.
constexpr int MEMBER_PATH_SIZE = 80;
// The most rows a listing fills: the file table's first block.
constexpr int ARCHIVE_LISTING_ROWS = FILE_TABLE_FIRST_ROWS;

// The directory inside the archive being shown, from its root; "" at the root. Its
// separator is the archive's own: "\" for LHA, "/" for ZIP and ARJ.
extern char (&archive_dir)[ARCHIVE_DIR_SIZE];

// Lists the archive `archive_path` (a DOS path) with the reader of archiver row `row` (2
// LHA, 3 PAK, 4 PKZIP, 5 ARJ, 6 ZOO; any other row lists nothing): the members and
// subdirectories of the level archive_dir go to rows 0, 1, 2 ... in archive order, at most
// 1020. entry_count = the rows listed. last_error: ERR_DRIVE_OR_PATH when the file cannot
// be opened or an ARC header mark is wrong (the members before it stay listed);
// ERR_NO_ARCHIVED_FILES when nothing is listed and nothing else went wrong. A damaged
// archive otherwise ends its listing where the damage begins.
void read_archive_listing(const char* archive_path, int row);

// Whether the member `path` shows at the level archive_dir, as row `row`: 1 when the row was
// filled (a file, ATTR_MEMBER_FILE, or a subdirectory of the level, ATTR_MEMBER_DIR, with
// its name and ext split 8.3) and counts; 0 when the member lies elsewhere, names the shown
// directory itself, or its subdirectory already has a row in this listing. `separator` is
// the archive's path separator.
int place_member(const char* path, int row, char separator);

// The whole name that row `row` of the last listing stands for, before its 8.3 cut
// ("LONGDIRECTORY" for the row LONGDIRE): what archive_dir is extended with when the row is
// entered, and how a command names the member. Valid until the next listing.
const char* member_name(int row);
