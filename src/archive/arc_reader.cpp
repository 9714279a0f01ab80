// ARC and PAK archives, listed flat. A header:
//
//   OFFSET  SIZE  MEANING
//   0       1     1Ah, the header mark
//   1       1     method; 0 ends the archive
//   2       13    name, NUL-terminated
//   15      4     packed size P
//   19      2     MS-DOS date
//   21      2     MS-DOS time
//   23      2     CRC
//   25      4     original size
//   29      P     packed data
#include "archive/member_readers.h"

#include "dialogs/messages.h"

#include <algorithm>

namespace {

constexpr uint8_t HEADER_MARK = 0x1A;
constexpr uint8_t END_OF_ARCHIVE = 0;
constexpr int HEADER_SIZE = 29;

// One header and its packed data; false when the archive ends here.
bool read_arc_member(ArchiveStream& archive) {
    uint8_t mark = 0;
    if (!archive.read_u8(mark) || mark != HEADER_MARK) {
        last_error = ERR_DRIVE_OR_PATH;
        return false;
    }
    uint8_t method = 0;
    if (!archive.read_u8(method) || method == END_OF_ARCHIVE)
        return false;
    uint8_t header[HEADER_SIZE - 2];
    if (!archive.read_exact(header, sizeof header))
        return false;
    ArchiveMember member;
    constexpr size_t NAME_SIZE = 13;
    const char* name = reinterpret_cast<const char*>(header);
    member.path.assign(name, std::find(name, name + NAME_SIZE - 1, '\0'));
    const uint32_t packed = load_u32(header + 13);
    member.date = load_u16(header + 17);
    member.time = load_u16(header + 19);
    member.size = load_u32(header + 23);
    list_flat_member(member);
    return archive.skip(packed);
}

}  // namespace

void read_arc_members(ArchiveStream& archive) {
    while (!listing_full() && read_arc_member(archive)) {
    }
}
