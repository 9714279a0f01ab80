// ZOO archives, listed flat and walked by file position: every entry (below) is taken to
// follow the previous one's packed data. The entries follow the 42-byte archive header.
//
// The end entry is the 56 bytes of a type-2 entry with no variable part.
#include "archive/member_readers.h"

#include "console/fields.h"

#include <cstring>

namespace {

//   OFFSET SIZE MEANING (an entry)
//   0      4    tag DCh A7h C4h FDh
//   4      1    entry type;  5 (1) method
constexpr size_t NEXT_ENTRY = 6;             // 4  position of the next entry (0 with the data
                                             //    position: the end entry)
//   10     4    position of the packed data
constexpr size_t DATE = 14;                  // 2  MS-DOS date
constexpr size_t TIME = 16;                  // 2  MS-DOS time
//   18     2    CRC
constexpr size_t ORIGINAL_SIZE = 20;         // 4
constexpr size_t PACKED_SIZE = 24;           // 4  P
//   28     2    version needed
constexpr size_t DELETED = 30;               // 1  not 0: deleted
//   31     1    structure
//   32     4    comment position;  36 (2) comment size
constexpr size_t SHORT_NAME = 38;            // 13 NUL-terminated
constexpr size_t VARIABLE_SIZE = 51;         // 2  V
constexpr size_t ENTRY_READ = 53;            // the fields read
//   53     1    time zone;  54 (2) entry CRC
constexpr size_t VARIABLE_PART = 56;         // V  long name, directory ...
//   56 + V 5    LEADER_SIZE: "@)#(" and NUL, then the P bytes of packed data
constexpr uint32_t LEADER_SIZE = 5;

constexpr uint32_t ARCHIVE_HEADER_SIZE = 42;
constexpr uint32_t END_ENTRY_SIZE = VARIABLE_PART;
constexpr uint32_t LOOK_AHEAD = DELETED + 1;
constexpr uint32_t ENTRY_FIXED = VARIABLE_PART + LEADER_SIZE;   // the entry's bytes besides V and P
constexpr int64_t LEAST_ENTRY = 16;          // less than this left ends the walk
constexpr size_t NAME_SIZE = VARIABLE_SIZE - SHORT_NAME;

// One entry, from its first byte on; `remaining` counts what is left of the file. False when
// the walk ends here.
bool read_zoo_entry(ArchiveStream& archive, int64_t& remaining) {
    const uint8_t* ahead = archive.peek(LOOK_AHEAD);
    if (ahead == nullptr)
        return false;
    static constexpr uint8_t NO_NEXT[6] = {};
    if (std::memcmp(ahead + NEXT_ENTRY, NO_NEXT, sizeof NO_NEXT) == 0) {
        remaining -= END_ENTRY_SIZE;
        return archive.skip(END_ENTRY_SIZE);
    }
    const bool deleted = ahead[DELETED] != 0;
    uint8_t entry[ENTRY_READ];
    if (!archive.read_exact(entry, sizeof entry))
        return false;
    const uint32_t packed = load_u32(entry + PACKED_SIZE);
    const uint16_t variable = load_u16(entry + VARIABLE_SIZE);
    if (!deleted) {
        ArchiveMember member;
        member.date = load_u16(entry + DATE);
        member.time = load_u16(entry + TIME);
        member.size = load_u32(entry + ORIGINAL_SIZE);
        char name[NAME_SIZE];
        std::memcpy(name, entry + SHORT_NAME, NAME_SIZE);
        name[NAME_SIZE - 1] = 0;
        upcase_ascii(name);
        member.path = name;
        list_flat_member(member);
    }
    remaining -= int64_t(ENTRY_FIXED) + variable + packed;
    return archive.skip(uint64_t(ENTRY_FIXED - sizeof entry) + variable + packed);
}

}  // namespace

void read_zoo_members(ArchiveStream& archive) {
    int64_t remaining = int64_t(archive.size()) - ARCHIVE_HEADER_SIZE;
    if (!archive.skip(ARCHIVE_HEADER_SIZE))
        return;
    while (remaining > LEAST_ENTRY && !listing_full() && read_zoo_entry(archive, remaining)) {
    }
}
