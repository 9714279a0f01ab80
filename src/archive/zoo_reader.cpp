// ZOO archives, listed flat and walked by file position: every entry is taken to follow the
// previous one's packed data. After the 42-byte archive header, an entry:
//
//   OFFSET  SIZE  MEANING
//   0       4     tag DCh A7h C4h FDh
//   4       1     entry type, 5 method
//   6       4     position of the next entry (0 with the data position: the end entry)
//   10      4     position of the packed data
//   14      2     MS-DOS date
//   16      2     MS-DOS time
//   18      2     CRC
//   20      4     original size
//   24      4     packed size P
//   28      2     version needed
//   30      1     deleted flag
//   31      1     structure
//   32      4     comment position, 36 comment size (2)
//   38      13    short name, NUL-terminated
//   51      2     size V of the variable part
//   53      1     time zone, 54 entry CRC (2)
//   56      V     variable part (long name, directory ...)
//   56 + V  5     "@)#(" and NUL, then the P bytes of packed data
//
// The end entry is the 56 bytes of a type-2 entry with no variable part.
#include "archive/member_readers.h"

#include "console/fields.h"

#include <cstring>

namespace {

constexpr uint32_t ARCHIVE_HEADER_SIZE = 42;
constexpr uint32_t END_ENTRY_SIZE = 56;
constexpr uint32_t LOOK_AHEAD = 31;          // up to the deleted flag
constexpr uint32_t ENTRY_FIXED = 61;         // the entry's bytes besides V and P
constexpr int64_t LEAST_ENTRY = 16;          // less than this left ends the walk
constexpr int NAME_SIZE = 13;

// One entry, from its first byte on; `remaining` counts what is left of the file. False when
// the walk ends here.
bool read_zoo_entry(ArchiveStream& archive, int64_t& remaining) {
    const uint8_t* ahead = archive.peek(LOOK_AHEAD);
    if (ahead == nullptr)
        return false;
    static constexpr uint8_t NO_NEXT[6] = {};
    if (std::memcmp(ahead + 6, NO_NEXT, sizeof NO_NEXT) == 0) {
        remaining -= END_ENTRY_SIZE;
        return archive.skip(END_ENTRY_SIZE);
    }
    const bool deleted = ahead[30] != 0;
    uint8_t entry[53];
    if (!archive.read_exact(entry, sizeof entry))
        return false;
    const uint32_t packed = load_u32(entry + 24);
    const uint16_t variable = load_u16(entry + 51);
    if (!deleted) {
        ArchiveMember member;
        member.date = load_u16(entry + 14);
        member.time = load_u16(entry + 16);
        member.size = load_u32(entry + 20);
        char name[NAME_SIZE];
        std::memcpy(name, entry + 38, NAME_SIZE);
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
