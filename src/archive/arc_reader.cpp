// ARC and PAK archives, listed flat: a header (below), then its P bytes of packed data, for
// every member.
#include "archive/member_readers.h"

#include "dialogs/messages.h"

#include <algorithm>

namespace {

//   OFFSET SIZE MEANING (a header)
constexpr size_t MARK = 0;                 // 1  HEADER_MARK
constexpr size_t METHOD = 1;               // 1  END_OF_ARCHIVE ends the archive
constexpr size_t NAME = 2;                 // 13 NUL-terminated
constexpr size_t PACKED_SIZE = 15;         // 4  P
constexpr size_t DATE = 19;                // 2  MS-DOS date
constexpr size_t TIME = 21;                // 2  MS-DOS time
//   23     2    CRC
constexpr size_t ORIGINAL_SIZE = 25;       // 4
constexpr size_t HEADER_SIZE = 29;
constexpr size_t NAME_SIZE = PACKED_SIZE - NAME;

constexpr uint8_t HEADER_MARK = 0x1A;
constexpr uint8_t END_OF_ARCHIVE = 0;

// One header and its packed data; false when the archive ends here.
bool read_arc_member(ArchiveStream& archive) {
    uint8_t header[HEADER_SIZE];
    if (!archive.read_u8(header[MARK]) || header[MARK] != HEADER_MARK) {
        last_error = ERR_DRIVE_OR_PATH;
        return false;
    }
    if (!archive.read_u8(header[METHOD]) || header[METHOD] == END_OF_ARCHIVE)
        return false;
    if (!archive.read_exact(header + NAME, HEADER_SIZE - NAME))
        return false;
    ArchiveMember member;
    const char* name = reinterpret_cast<const char*>(header + NAME);
    member.path.assign(name, std::find(name, name + NAME_SIZE - 1, '\0'));
    const uint32_t packed = load_u32(header + PACKED_SIZE);
    member.date = load_u16(header + DATE);
    member.time = load_u16(header + TIME);
    member.size = load_u32(header + ORIGINAL_SIZE);
    list_flat_member(member);
    return archive.skip(packed);
}

}  // namespace

void read_arc_members(ArchiveStream& archive) {
    while (!listing_full() && read_arc_member(archive)) {
    }
}
