// ZIP archives. Names, sizes, dates and attributes come from the central directory, which the
// end record leads to (a self-extracting program in front of the archive is allowed for);
// only an archive without a usable central directory is walked by its local headers.
//
//   end record (22 bytes, then its comment)
//     0 "PK" 05 06   4 disk (2)   6 directory's disk (2)   8 entries here (2)
//     10 entries (2)   12 directory size (4)   16 directory offset (4)   20 comment length (2)
//   Zip64 locator (20 bytes, right before the end record)
//     0 "PK" 06 07   4 disk (4)   8 offset of the Zip64 end record (8)   16 disks (4)
//   Zip64 end record (56 bytes, then extensible data)
//     0 "PK" 06 06   4 record size (8)   12 made by (2)   14 needed (2)   16 disk (4)
//     20 directory's disk (4)   24 entries here (8)   32 entries (8)   40 directory size (8)
//     48 directory offset (8)
//   central header (46 bytes, then name, extra fields, comment)
//     0 "PK" 01 02   4 made by (2; host system in the high byte, 3 = Unix)   6 needed (2)
//     8 flags (2; bit 3 sizes in a data descriptor, bit 11 UTF-8 name)   10 method (2)
//     12 MS-DOS time (2)   14 date (2)   16 CRC (4)   20 packed size (4)
//     24 original size (4)   28 name length (2)   30 extra length (2)   32 comment length (2)
//     34 disk (2)   36 internal attributes (2)   38 external attributes (4: MS-DOS byte
//     low, Unix mode high)   42 local header offset (4)
//   local header (30 bytes, then name and extra fields, then the packed data)
//     0 "PK" 03 04   4 needed (2)   6 flags (2)   8 method (2)   10 time (2)   12 date (2)
//     14 CRC (4)   18 packed size (4)   22 original size (4)   26 name length (2)
//     28 extra length (2)
//   extra field: id (2), size (2), data; id 1 (Zip64) holds, in this order and only for the
//   header fields that are FFFFFFFFh, the original size (8) and the packed size (8); id
//   7075h (Unicode Path) holds a version (1), the CRC-32 of the header's name (4) and the
//   name in UTF-8.
//
// Names are UTF-8 when flag bit 11 says so, when a Unicode Path field whose CRC matches the
// header's name gives one, or when a Unix host wrote them (it sets no flag) and they are
// UTF-8 with bytes from 80h on; those are shown in Shift-JIS. Any other name (MS-DOS and
// Windows hosts write their code page) is taken as its bytes are. Names are read whole.
#include "archive/member_readers.h"

#include "dialogs/messages.h"
#include "platform/text_encoding.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr char ZIP_SEPARATOR = '/';
constexpr uint32_t END_RECORD_SIZE = 22;
constexpr uint32_t LONGEST_COMMENT = 0xFFFF;
constexpr uint32_t ZIP64_LOCATOR_SIZE = 20;
constexpr uint32_t ZIP64_END_RECORD_SIZE = 56;
constexpr uint32_t CENTRAL_HEADER_SIZE = 46;
constexpr uint32_t LOCAL_HEADER_SIZE = 30;
constexpr uint32_t SIZE_IN_ZIP64 = 0xFFFFFFFF;
constexpr uint16_t ZIP64_FIELD = 0x0001;
constexpr uint16_t UNICODE_PATH_FIELD = 0x7075;
constexpr uint8_t UNICODE_PATH_VERSION = 1;
constexpr uint32_t UNICODE_PATH_HEAD = 5;   // version and CRC
constexpr uint16_t FLAG_DATA_DESCRIPTOR = 0x0008;
constexpr uint16_t FLAG_UTF8_NAME = 0x0800;
constexpr uint8_t HOST_UNIX = 3;
constexpr int HOST_UNKNOWN = -1;   // a local header names no host
constexpr uint32_t PREFIX_SKIP = 126;   // with the 2 bytes read: a 128-byte header

// The end of the file, where the end record and its comment lie.
uint8_t tail[END_RECORD_SIZE + LONGEST_COMMENT];

bool is_signature(const uint8_t* p, uint8_t a, uint8_t b) {
    return p[0] == 'P' && p[1] == 'K' && p[2] == a && p[3] == b;
}

// The offset of the end record: the last "PK" 05 06 whose comment reaches exactly to the end
// of the file.
bool find_end_record(ArchiveStream& archive, uint32_t& at) {
    const uint32_t size = archive.size();
    if (size < END_RECORD_SIZE)
        return false;
    // Most archives have no comment.
    if (archive.seek_to(size - END_RECORD_SIZE) && archive.read_exact(tail, END_RECORD_SIZE) &&
        is_signature(tail, 5, 6) && load_u16(tail + 20) == 0) {
        at = size - END_RECORD_SIZE;
        return true;
    }
    const uint32_t window = std::min<uint32_t>(size, sizeof tail);
    if (!archive.seek_to(size - window) || !archive.read_exact(tail, window))
        return false;
    for (uint32_t p = window - END_RECORD_SIZE + 1; p-- > 0;) {
        if (is_signature(tail + p, 5, 6) && p + END_RECORD_SIZE + load_u16(tail + p + 20) == window) {
            at = size - window + p;
            return true;
        }
    }
    return false;
}

struct CentralDirectory {
    uint64_t start = 0;
    uint64_t entries = 0;
};

// Whether a central header (or, for an empty directory, nothing) begins at `offset`.
bool directory_starts_at(ArchiveStream& archive, uint64_t offset, uint64_t entries) {
    if (entries == 0)
        return true;
    uint8_t signature[4];
    return archive.seek_to(offset) && archive.read_exact(signature, 4) && is_signature(signature, 1, 2);
}

// The Zip64 end record before the locator at `locator`: its entry count, directory size and
// offset, and where it lies; false without one.
bool read_zip64_end(ArchiveStream& archive, uint32_t locator, uint64_t& record, uint64_t& entries,
                    uint64_t& size, uint64_t& offset) {
    uint8_t bytes[ZIP64_END_RECORD_SIZE];
    if (locator < ZIP64_END_RECORD_SIZE || !archive.seek_to(locator) || !archive.read_exact(bytes, ZIP64_LOCATOR_SIZE) ||
        !is_signature(bytes, 6, 7))
        return false;
    // Where the record should lie before the locator, or where the locator says it lies.
    const uint64_t places[2] = {locator - ZIP64_END_RECORD_SIZE, load_u64(bytes + 8)};
    for (uint64_t place : places) {
        if (archive.seek_to(place) && archive.read_exact(bytes, ZIP64_END_RECORD_SIZE) && is_signature(bytes, 6, 6)) {
            record = place;
            entries = load_u64(bytes + 32);
            size = load_u64(bytes + 40);
            offset = load_u64(bytes + 48);
            return true;
        }
    }
    return false;
}

// The central directory: just before the end records when a program in front of the archive
// moved everything, else where the end record says.
bool find_central_directory(ArchiveStream& archive, CentralDirectory& directory) {
    uint32_t end = 0;
    if (!find_end_record(archive, end) || !archive.seek_to(end))
        return false;
    uint8_t record[END_RECORD_SIZE];
    if (!archive.read_exact(record, END_RECORD_SIZE))
        return false;
    uint64_t records_start = end;
    uint64_t entries = load_u16(record + 10);
    uint64_t size = load_u32(record + 12);
    uint64_t offset = load_u32(record + 16);
    if (end >= ZIP64_LOCATOR_SIZE)
        read_zip64_end(archive, end - ZIP64_LOCATOR_SIZE, records_start, entries, size, offset);
    if (size <= records_start && directory_starts_at(archive, records_start - size, entries)) {
        directory = {records_start - size, entries};
        return true;
    }
    if (directory_starts_at(archive, offset, entries)) {
        directory = {offset, entries};
        return true;
    }
    return false;
}

// A member's name as its header gives it, and the UTF-8 name of a Unicode Path field.
struct MemberName {
    std::string header;   // the name field
    std::string unicode;
    uint32_t unicode_crc = 0;
    bool has_unicode = false;   // a whole field of the version known
};

uint32_t crc32_of(const char* bytes, size_t length) {
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < length; ++i) {
        crc ^= uint8_t(bytes[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// The `field` bytes of a Unicode Path field into `name`; false when the archive ends within
// them.
bool read_unicode_path(ArchiveStream& archive, uint32_t field, MemberName& name) {
    if (field < UNICODE_PATH_HEAD)
        return archive.skip(field);
    uint8_t head[UNICODE_PATH_HEAD];
    if (!archive.read_exact(head, sizeof head) || !archive.read_text(field - UNICODE_PATH_HEAD, name.unicode))
        return false;
    name.unicode_crc = load_u32(head + 1);
    name.has_unicode = head[0] == UNICODE_PATH_VERSION;
    return true;
}

// The `length` bytes of extra fields. From a Zip64 field, `size` and `packed` take the values
// of the header fields that were FFFFFFFFh; a Unicode Path field goes into `name`. False when
// the archive ends within them.
bool read_extra_fields(ArchiveStream& archive, uint32_t length, uint64_t& size, uint64_t& packed, MemberName& name) {
    const bool size_here = size == SIZE_IN_ZIP64;
    const bool packed_here = packed == SIZE_IN_ZIP64;
    while (length >= 4) {
        uint8_t head[4];
        if (!archive.read_exact(head, 4))
            return false;
        length -= 4;
        const uint32_t field = std::min<uint32_t>(load_u16(head + 2), length);
        if (load_u16(head) == ZIP64_FIELD) {
            uint8_t values[16] = {};
            const uint32_t taken = std::min<uint32_t>(field, sizeof values);
            if (!archive.read_exact(values, taken) || !archive.skip(field - taken))
                return false;
            uint32_t next = 0;
            if (size_here && next + 8 <= taken) {
                size = load_u64(values + next);
                next += 8;
            }
            if (packed_here && next + 8 <= taken)
                packed = load_u64(values + next);
        } else if (load_u16(head) == UNICODE_PATH_FIELD) {
            if (!read_unicode_path(archive, field, name))
                return false;
        } else if (!archive.skip(field)) {
            return false;
        }
        length -= field;
    }
    return archive.skip(length);
}

bool has_high_bytes(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return uint8_t(c) >= 0x80; });
}

// The member's path as stored, and how it is written (see the head of the file); `host` is
// the high byte of the made-by field, HOST_UNKNOWN for a local header.
void take_member_name(MemberName& name, uint16_t flags, int host, ArchiveMember& member) {
    member.code = NameCode::UTF8;
    if ((flags & FLAG_UTF8_NAME) != 0)
        member.path = std::move(name.header);
    else if (name.has_unicode && crc32_of(name.header.data(), name.header.size()) == name.unicode_crc)
        member.path = std::move(name.unicode);
    else if (host == HOST_UNIX && has_high_bytes(name.header) && is_utf8(name.header.data(), name.header.size()))
        member.path = std::move(name.header);
    else {
        member.path = std::move(name.header);
        member.code = NameCode::SHIFT_JIS;
    }
}

// The fields that local and central headers share, from the flags on (local offset 6,
// central offset 8): flags (2), method (2), time (2), date (2), CRC (4), packed size (4),
// original size (4), name length (2), extra length (2).
struct SharedFields {
    uint16_t flags;
    uint64_t packed;
    uint16_t name_length;
    uint16_t extra_length;
};

SharedFields take_shared_fields(const uint8_t* fields, ArchiveMember& member) {
    member.time = load_u16(fields + 4);
    member.date = load_u16(fields + 6);
    member.size = load_u32(fields + 16);
    return {load_u16(fields), load_u32(fields + 12), load_u16(fields + 20), load_u16(fields + 22)};
}

// The name and the extra fields after a header of `host` (HOST_UNKNOWN: a local header).
bool read_name_and_extra(ArchiveStream& archive, SharedFields& fields, int host, ArchiveMember& member) {
    MemberName name;
    if (!archive.read_text(fields.name_length, name.header) ||
        !read_extra_fields(archive, fields.extra_length, member.size, fields.packed, name))
        return false;
    take_member_name(name, fields.flags, host, member);
    return true;
}

// One central header; false when the directory ends here.
bool read_central_member(ArchiveStream& archive) {
    uint8_t header[CENTRAL_HEADER_SIZE];
    if (!archive.read_exact(header, sizeof header) || !is_signature(header, 1, 2))
        return false;
    ArchiveMember member;
    SharedFields fields = take_shared_fields(header + 8, member);
    const uint32_t external = load_u32(header + 38);
    if (header[5] == HOST_UNIX && (external >> 16) != 0)
        member.attributes = member_attributes_of_unix_mode(external >> 16);
    else
        member.attributes = member_attributes_of_dos(uint8_t(external));
    if (!read_name_and_extra(archive, fields, header[5], member) || !archive.skip(load_u16(header + 32)))
        return false;
    list_member(member, ZIP_SEPARATOR);
    return true;
}

void read_central_directory(ArchiveStream& archive, const CentralDirectory& directory) {
    if (!archive.seek_to(directory.start))
        return;
    for (uint64_t i = 0; i < directory.entries && !listing_full() && last_error == ERR_NONE; ++i)
        if (!read_central_member(archive))
            return;
}

// One local header and its packed data; false when the walk ends here. A member whose sizes
// follow its data (flag bit 3) cannot be passed over and ends the walk.
bool read_local_member(ArchiveStream& archive, bool& prefix_skipped) {
    uint8_t mark[2];
    if (!archive.read_exact(mark, 2))
        return false;
    if (mark[0] != 'P' || mark[1] != 'K') {
        if (prefix_skipped)
            return false;
        prefix_skipped = true;
        return archive.skip(PREFIX_SKIP);
    }
    uint8_t header[LOCAL_HEADER_SIZE];
    header[0] = 'P';
    header[1] = 'K';
    if (!archive.read_exact(header + 2, 2) || is_signature(header, 1, 2) || is_signature(header, 5, 6))
        return false;
    if (!archive.read_exact(header + 4, LOCAL_HEADER_SIZE - 4) || header[4] == 0)
        return false;
    ArchiveMember member;
    SharedFields fields = take_shared_fields(header + 6, member);
    if ((fields.flags & FLAG_DATA_DESCRIPTOR) != 0 && fields.packed == 0)
        return false;
    if (!read_name_and_extra(archive, fields, HOST_UNKNOWN, member))
        return false;
    list_member(member, ZIP_SEPARATOR);
    return archive.skip(fields.packed);
}

void walk_local_headers(ArchiveStream& archive) {
    if (!archive.seek_to(0))
        return;
    bool prefix_skipped = false;
    while (!listing_full() && last_error == ERR_NONE && read_local_member(archive, prefix_skipped)) {
    }
}

}  // namespace

void read_zip_members(ArchiveStream& archive) {
    CentralDirectory directory;
    if (find_central_directory(archive, directory))
        read_central_directory(archive, directory);
    else
        walk_local_headers(archive);
}
