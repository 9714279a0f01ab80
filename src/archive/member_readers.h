// What the five contents readers share: the member they have read, how it becomes a row,
// and the readers themselves. Only archive_listing.cpp calls the readers.
#pragma once

#include "archive/archive_listing.h"
#include "archive/archive_stream.h"

#include <cstdint>
#include <string>

// One member as its header gives it.
struct ArchiveMember {
    std::string path;                       // whole, as stored
    NameCode code = NameCode::SHIFT_JIS;    // how the path is written
    uint64_t size = 0;                      // uncompressed bytes
    uint16_t time = 0;                      // MS-DOS packed time and date
    uint16_t date = 0;
    uint8_t attributes = 0;                 // read-only, hidden and system bits of the member
};

// True once the table can take no more rows (its limit, or the memory).
bool listing_full();
// Places the member at the next row (place_member) and gives the row its size, time, date
// and attributes; the next member takes the next row only when this one counts. Every
// member is numbered, listed or not.
void list_member(const ArchiveMember& member, char separator);
// A member of an archive without levels: its name (path) split into the next row, a file.
void list_flat_member(const ArchiveMember& member);

// The member attribute bits of an MS-DOS attribute byte, and of a Unix file mode (read-only
// when no one may write).
uint8_t member_attributes_of_dos(uint8_t dos_attributes);
uint8_t member_attributes_of_unix_mode(uint32_t mode);

// The readers: from the start of the open archive, while the table takes rows and last_error
// is ERR_NONE.
void read_lha_members(ArchiveStream& archive);
void read_arc_members(ArchiveStream& archive);
void read_zip_members(ArchiveStream& archive);
void read_arj_members(ArchiveStream& archive);
void read_zoo_members(ArchiveStream& archive);
// The host formats, by the archive's DOS path; ERR_DRIVE_OR_PATH when it is none of them.
void read_host_format_members(const char* archive_path);
