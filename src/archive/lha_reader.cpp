// LHA and LArc archives, header levels 0, 1 and 2: every member a header (below) and its
// packed data.
//
// An extended header: size E (its own 3 bytes of type and next size included), type, E - 3
// bytes, the next size. Type 1 is the file name, type 2 the directory with FFh between
// components. An archive ends with a zero byte or at the end of the file.
#include "archive/member_readers.h"

#include "dialogs/messages.h"
#include "platform/dos/clock.h"

#include <algorithm>
#include <string>

namespace {

//   OFFSET SIZE MEANING (a header)
constexpr size_t HEADER_SIZE = 0;         // 1  level 0/1: H, from offset 2 to the packed data
                                          //    (level 1: to the first extended header)
                                          // 2  level 2: the whole header's size
//   1      1    level 0/1: checksum
constexpr size_t METHOD = 2;              // 5  "-l??-": "-lh5-", "-lhd-" for a directory ...
constexpr size_t PACKED_SIZE = 7;         // 4  P (level 1: extended headers included)
constexpr size_t ORIGINAL_SIZE = 11;      // 4
constexpr size_t TIME_STAMP = 15;         // 4  level 0/1: MS-DOS time, date; level 2: Unix time
constexpr size_t ATTRIBUTE = 19;          // 1  MS-DOS attribute (level 2: reserved)
constexpr size_t LEVEL = 20;              // 1  L
constexpr size_t COMMON_PART = 21;        // the fields every level has
//   level 0: 21 name length n, 22 name (path with "\"), then the CRC and optional bytes
//   level 1: 21 n, 22 name, CRC, OS id, then the size of the first extended header
//   level 2: 21 CRC (2), 23 OS id, then:
constexpr size_t LEVEL_2_EXTENDED = 24;   // 2  level 2: size of the first extended header
constexpr size_t LEVEL_2_PART = 26;

constexpr int LEVEL_0_FIXED = 20;    // H - n - 20: what follows the name in a level-0 header
constexpr int LEVEL_1_FIXED = 22;    // the same in level 1, less the first extended size
constexpr int EXTENDED_FIXED = 3;    // type and next size
constexpr uint8_t EXT_FILE_NAME = 1;
constexpr uint8_t EXT_DIRECTORY = 2;
constexpr char LHA_SEPARATOR = '\\';
constexpr uint8_t DIRECTORY_MARK = 0xFF;

bool is_lha_method(const uint8_t* method) {
    return method[0] == '-' && method[1] == 'l' && method[4] == '-';
}

struct LhaNames {
    std::string file;
    std::string directory;
};

// Reads the extended headers from the first size E on. Level 1 counts them in the packed size
// `packed`. False when one is cut off or its size leaves no room for its own fields.
bool read_extended_headers(ArchiveStream& archive, uint16_t size, int level, uint32_t& packed, LhaNames& names) {
    while (size != 0) {
        if (size < EXTENDED_FIXED || (level == 1 && size > packed))
            return false;
        if (level == 1)
            packed -= size;
        uint8_t type = 0;
        if (!archive.read_u8(type))
            return false;
        const uint32_t data = size - EXTENDED_FIXED;
        if (type == EXT_FILE_NAME) {
            if (!archive.read_text(data, names.file))
                return false;
        } else if (type == EXT_DIRECTORY) {
            if (!archive.read_text(data, names.directory))
                return false;
            std::replace(names.directory.begin(), names.directory.end(), char(DIRECTORY_MARK), LHA_SEPARATOR);
        } else if (!archive.skip(data)) {
            return false;
        }
        if (!archive.read_u16(size))
            return false;
    }
    return true;
}

// The member path: the directory and the name with one "\" between them; the directory
// alone for a header that names no file (a directory's own entry).
void join_path(const LhaNames& names, std::string& path) {
    path = names.directory;
    if (names.file.empty())
        return;
    if (!path.empty() && path.back() != LHA_SEPARATOR)
        path += LHA_SEPARATOR;
    path += names.file;
}

// One header and its packed data; false when the archive ends here.
bool read_lha_member(ArchiveStream& archive) {
    const uint32_t header_start = archive.position();
    uint8_t header[LEVEL_2_PART];
    if (!archive.read_exact(header, COMMON_PART) || !is_lha_method(header + METHOD))
        return false;
    const uint8_t header_size = header[HEADER_SIZE];
    uint32_t packed = load_u32(header + PACKED_SIZE);
    ArchiveMember member;
    member.size = load_u32(header + ORIGINAL_SIZE);
    member.attributes = member_attributes_of_dos(header[ATTRIBUTE]);
    const int level = header[LEVEL];
    if (level > 2)
        return false;
    const uint32_t stamp = load_u32(header + TIME_STAMP);
    if (level == 2) {
        dos_date_time_of_unix_time(stamp, member.date, member.time);
    } else {
        member.time = uint16_t(stamp);
        member.date = uint16_t(stamp >> 16);
    }

    LhaNames names;
    uint16_t extended = 0;
    if (level < 2) {
        uint8_t name_length = 0;
        if (!archive.read_u8(name_length) || !archive.read_text(name_length, names.file))
            return false;
        const int rest = header_size - name_length - (level == 0 ? LEVEL_0_FIXED : LEVEL_1_FIXED);
        if (rest < 0 || !archive.skip(uint32_t(rest)))
            return false;
        if (level == 1 && !archive.read_u16(extended))
            return false;
    } else {
        if (!archive.read_exact(header + COMMON_PART, LEVEL_2_PART - COMMON_PART))
            return false;
        extended = load_u16(header + LEVEL_2_EXTENDED);
    }
    if (!read_extended_headers(archive, extended, level, packed, names))
        return false;
    if (level == 2) {
        // The whole header's size: a header may end with a padding byte.
        const uint32_t header_end = header_start + load_u16(header + HEADER_SIZE);
        if (header_end < archive.position() || !archive.skip(header_end - archive.position()))
            return false;
    }
    join_path(names, member.path);
    list_member(member, LHA_SEPARATOR);
    return last_error == ERR_NONE && archive.skip(packed);
}

}  // namespace

void read_lha_members(ArchiveStream& archive) {
    while (!listing_full() && last_error == ERR_NONE && read_lha_member(archive)) {
    }
}
