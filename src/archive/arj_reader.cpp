// ARJ archives: a header (below) for the archive, which lists nothing, then one for every
// member.
#include "archive/member_readers.h"

#include "dialogs/messages.h"
#include "platform/dos/clock.h"

#include <algorithm>
#include <string>

namespace {

//   OFFSET SIZE MEANING (every header)
//   0      2    ID_LOW ID_HIGH, the header id
//   2      2    basic header size B, from offset 4 to the comment's NUL; 0 ends the archive
constexpr size_t FIRST_HEADER = 4;    // 1  first header size F, from offset 4 to the name
//   5      1    version;  6 (1) version needed
constexpr size_t HOST = 7;            // 1  host system: 0 MS-DOS, HOST_UNIX ...
//   8      1    flags;  9 (1) method
constexpr size_t FILE_TYPE = 10;      // 1  TYPE_DIRECTORY ...
//   11     1    reserved
constexpr size_t TIME_STAMP = 12;     // 4  MS-DOS time and date; from a Unix host, a Unix time
constexpr size_t PACKED_SIZE = 16;    // 4  D
constexpr size_t ORIGINAL_SIZE = 20;  // 4
//   24     4    CRC
//   28     2    where the name starts in the path
constexpr size_t ACCESS_MODE = 30;    // 2  MS-DOS attributes; from a Unix host, the Unix mode
//   32     2    host data
//   4 + F       name with "/" between directories, NUL; comment, NUL
//   4 + B       header CRC (4); extended headers: size (2), 0 ends them, else that many
//               bytes and their CRC (4); then the D bytes of packed data
constexpr size_t HEADER_HELD = 36;    // a header's bytes held: every field read, and room to spare
// F of a member's header, which reaches at least to the end of the original size.
constexpr uint32_t LEAST_FIRST_HEADER = ORIGINAL_SIZE + 4 - FIRST_HEADER;

constexpr uint8_t ID_LOW = 0x60;
constexpr uint8_t ID_HIGH = 0xEA;
constexpr char ARJ_SEPARATOR = '/';
constexpr uint32_t CRC_SIZE = 4;
constexpr uint8_t HOST_UNIX = 2;
constexpr uint8_t TYPE_DIRECTORY = 3;

// The header CRC and the extended headers after a basic header.
bool skip_header_trailer(ArchiveStream& archive) {
    uint16_t size = 0;
    if (!archive.skip(CRC_SIZE) || !archive.read_u16(size))
        return false;
    while (size != 0)
        if (!archive.skip(uint32_t(size) + CRC_SIZE) || !archive.read_u16(size))
            return false;
    return true;
}

// The NUL-terminated name at the start of the `room` bytes after the first header into
// `path`; `used` = its bytes with the NUL. False when no NUL lies within `room`.
bool read_name(ArchiveStream& archive, uint32_t room, std::string& path, uint32_t& used) {
    used = 0;
    while (used < room) {
        uint8_t byte = 0;
        if (!archive.read_u8(byte))
            return false;
        ++used;
        if (byte == 0)
            return true;
        path += char(byte);
    }
    return false;
}

// One file header and its packed data; false when the archive ends here.
bool read_arj_member(ArchiveStream& archive, uint16_t basic_size, uint8_t first_size) {
    if (first_size < LEAST_FIRST_HEADER || first_size > basic_size)
        return false;
    // The fields after F, up to the name or as many as are held (those not in the header
    // stay zero).
    uint8_t header[HEADER_HELD] = {};
    const uint32_t read = std::min<uint32_t>(first_size, HEADER_HELD - FIRST_HEADER) - 1;
    if (!archive.read_exact(header + FIRST_HEADER + 1, read) || !archive.skip(first_size - 1 - read))
        return false;
    ArchiveMember member;
    const bool unix_host = header[HOST] == HOST_UNIX;
    const uint32_t stamp = load_u32(header + TIME_STAMP);
    if (unix_host) {
        dos_date_time_of_unix_time(stamp, member.date, member.time);
    } else {
        member.time = uint16_t(stamp);
        member.date = uint16_t(stamp >> 16);
    }
    const uint32_t packed = load_u32(header + PACKED_SIZE);
    member.size = load_u32(header + ORIGINAL_SIZE);
    const uint16_t mode = load_u16(header + ACCESS_MODE);   // zero when the header is too short to hold it
    member.attributes = unix_host ? member_attributes_of_unix_mode(mode) : member_attributes_of_dos(uint8_t(mode));
    uint32_t name_bytes = 0;
    if (!read_name(archive, basic_size - first_size, member.path, name_bytes))
        return false;
    // A directory's own entry names it without a separator behind it.
    if (header[FILE_TYPE] == TYPE_DIRECTORY && !member.path.empty())
        member.path += ARJ_SEPARATOR;
    if (!archive.skip(basic_size - first_size - name_bytes) || !skip_header_trailer(archive))
        return false;
    list_member(member, ARJ_SEPARATOR);
    return last_error == ERR_NONE && archive.skip(packed);
}

}  // namespace

void read_arj_members(ArchiveStream& archive) {
    bool main_header = true;
    while (!listing_full() && last_error == ERR_NONE) {
        uint8_t id[2];
        uint16_t basic_size = 0;
        uint8_t first_size = 0;
        if (!archive.read_exact(id, 2) || id[0] != ID_LOW || id[1] != ID_HIGH || !archive.read_u16(basic_size) ||
            basic_size == 0 || !archive.read_u8(first_size))
            return;
        if (main_header) {
            main_header = false;
            if (!archive.skip(basic_size - 1u) || !skip_header_trailer(archive))
                return;
        } else if (!read_arj_member(archive, basic_size, first_size)) {
            return;
        }
    }
}
