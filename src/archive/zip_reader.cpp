// ZIP archives. Names, sizes, dates and attributes come from the central directory, which the
// end record leads to (a self-extracting program in front of the archive is allowed for);
// only an archive without a usable central directory is walked by its local headers. The
// records' layouts are the tables below.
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

// Every record begins with "PK" and two bytes that tell which record it is.
struct Signature {
    uint8_t third, fourth;
};
constexpr size_t SIGNATURE_KIND = 2;   // the two bytes after "PK"
constexpr uint32_t SIGNATURE_SIZE = 4;
constexpr Signature END_RECORD_SIGNATURE = {5, 6};
constexpr Signature ZIP64_LOCATOR_SIGNATURE = {6, 7};
constexpr Signature ZIP64_END_RECORD_SIGNATURE = {6, 6};
constexpr Signature CENTRAL_HEADER_SIGNATURE = {1, 2};

//   OFFSET SIZE MEANING (end record, then its comment)
//   0      4    "PK" 05 06
//   4      2    disk;  6 (2) the directory's disk;  8 (2) entries on this disk
constexpr size_t END_ENTRIES = 10;              // 2  entries
constexpr size_t END_DIRECTORY_SIZE = 12;       // 4  the central directory's size
constexpr size_t END_DIRECTORY_OFFSET = 16;     // 4  the central directory's offset
constexpr size_t END_COMMENT_LENGTH = 20;       // 2
constexpr uint32_t END_RECORD_SIZE = 22;
constexpr uint32_t LONGEST_COMMENT = 0xFFFF;

//   OFFSET SIZE MEANING (Zip64 locator, right before the end record)
//   0      4    "PK" 06 07;  4 (4) disk
constexpr size_t LOCATOR_ZIP64_END = 8;         // 8  offset of the Zip64 end record
//   16     4    disks
constexpr uint32_t ZIP64_LOCATOR_SIZE = 20;

//   OFFSET SIZE MEANING (Zip64 end record, then extensible data)
//   0      4    "PK" 06 06;  4 (8) record size;  12 (2) made by;  14 (2) needed
//   16     4    disk;  20 (4) the directory's disk;  24 (8) entries on this disk
constexpr size_t ZIP64_ENTRIES = 32;            // 8  entries
constexpr size_t ZIP64_DIRECTORY_SIZE = 40;     // 8
constexpr size_t ZIP64_DIRECTORY_OFFSET = 48;   // 8
constexpr uint32_t ZIP64_END_RECORD_SIZE = 56;

//   OFFSET SIZE MEANING (central header, then name, extra fields, comment)
//   0      4    "PK" 01 02;  4 (1) made by: the version
constexpr size_t CENTRAL_HOST = 5;              // 1  made by: the host system (HOST_UNIX)
//   6      2    version needed
constexpr size_t CENTRAL_SHARED = 8;            // 24 the shared fields (below)
constexpr size_t CENTRAL_COMMENT_LENGTH = 32;   // 2
//   34     2    disk;  36 (2) internal attributes
constexpr size_t CENTRAL_EXTERNAL = 38;         // 4  MS-DOS attributes low, Unix mode high
//   42     4    local header offset
constexpr uint32_t CENTRAL_HEADER_SIZE = 46;

//   OFFSET SIZE MEANING (local header, then name and extra fields, then the packed data)
//   0      4    "PK" 03 04
constexpr size_t LOCAL_NEEDED = 4;              // 2  version needed; no low byte of 0
constexpr size_t LOCAL_SHARED = 6;              // 24 the shared fields (below)
constexpr uint32_t LOCAL_HEADER_SIZE = 30;

//   OFFSET SIZE MEANING (the fields local and central headers share, from the flags on)
constexpr size_t SHARED_FLAGS = 0;              // 2  FLAG_DATA_DESCRIPTOR, FLAG_UTF8_NAME
//   2      2    method
constexpr size_t SHARED_TIME = 4;               // 2  MS-DOS time
constexpr size_t SHARED_DATE = 6;               // 2  MS-DOS date
//   8      4    CRC
constexpr size_t SHARED_PACKED_SIZE = 12;       // 4  SIZE_IN_ZIP64: in the Zip64 field
constexpr size_t SHARED_ORIGINAL_SIZE = 16;     // 4  SIZE_IN_ZIP64: in the Zip64 field
constexpr size_t SHARED_NAME_LENGTH = 20;       // 2
constexpr size_t SHARED_EXTRA_LENGTH = 22;      // 2

//   OFFSET SIZE MEANING (extra field)
constexpr size_t FIELD_ID = 0;                  // 2  ZIP64_FIELD, UNICODE_PATH_FIELD ...
constexpr size_t FIELD_SIZE = 2;                // 2  the data's bytes, which follow
constexpr uint32_t FIELD_HEAD_SIZE = 4;
// A Zip64 field holds, in this order and only for the header fields that are
// SIZE_IN_ZIP64, the original size (8) and the packed size (8).
constexpr uint16_t ZIP64_FIELD = 0x0001;
constexpr uint32_t ZIP64_SIZE_BYTES = 8;

//   OFFSET SIZE MEANING (a Unicode Path field's data)
constexpr size_t UNICODE_VERSION = 0;           // 1  UNICODE_PATH_VERSION
constexpr size_t UNICODE_NAME_CRC = 1;          // 4  CRC-32 of the header's name field
constexpr uint32_t UNICODE_PATH_HEAD = 5;       // then the name in UTF-8
constexpr uint16_t UNICODE_PATH_FIELD = 0x7075;
constexpr uint8_t UNICODE_PATH_VERSION = 1;

constexpr char ZIP_SEPARATOR = '/';
constexpr uint32_t SIZE_IN_ZIP64 = 0xFFFFFFFF;
constexpr uint16_t FLAG_DATA_DESCRIPTOR = 0x0008;   // the sizes follow the packed data
constexpr uint16_t FLAG_UTF8_NAME = 0x0800;
constexpr uint8_t HOST_UNIX = 3;
constexpr int HOST_UNKNOWN = -1;   // a local header names no host
constexpr uint32_t PREFIX_SKIP = 126;   // with the 2 bytes read: a 128-byte header

// The end of the file, where the end record and its comment lie.
uint8_t tail[END_RECORD_SIZE + LONGEST_COMMENT];

bool is_signature(const uint8_t* p, Signature signature) {
    return p[0] == 'P' && p[1] == 'K' && p[2] == signature.third && p[3] == signature.fourth;
}

// The offset of the end record: the last "PK" 05 06 whose comment reaches exactly to the end
// of the file.
bool find_end_record(ArchiveStream& archive, uint32_t& at) {
    const uint32_t size = archive.size();
    if (size < END_RECORD_SIZE)
        return false;
    // Most archives have no comment.
    if (archive.seek_to(size - END_RECORD_SIZE) && archive.read_exact(tail, END_RECORD_SIZE) &&
        is_signature(tail, END_RECORD_SIGNATURE) && load_u16(tail + END_COMMENT_LENGTH) == 0) {
        at = size - END_RECORD_SIZE;
        return true;
    }
    const uint32_t window = std::min<uint32_t>(size, sizeof tail);
    if (!archive.seek_to(size - window) || !archive.read_exact(tail, window))
        return false;
    for (uint32_t p = window - END_RECORD_SIZE + 1; p-- > 0;) {
        if (is_signature(tail + p, END_RECORD_SIGNATURE) &&
            p + END_RECORD_SIZE + load_u16(tail + p + END_COMMENT_LENGTH) == window) {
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
    uint8_t signature[SIGNATURE_SIZE];
    return archive.seek_to(offset) && archive.read_exact(signature, SIGNATURE_SIZE) &&
           is_signature(signature, CENTRAL_HEADER_SIGNATURE);
}

// The Zip64 end record before the locator at `locator`: its entry count, directory size and
// offset, and where it lies; false without one.
bool read_zip64_end(ArchiveStream& archive, uint32_t locator, uint64_t& record, uint64_t& entries,
                    uint64_t& size, uint64_t& offset) {
    uint8_t bytes[ZIP64_END_RECORD_SIZE];
    if (locator < ZIP64_END_RECORD_SIZE || !archive.seek_to(locator) || !archive.read_exact(bytes, ZIP64_LOCATOR_SIZE) ||
        !is_signature(bytes, ZIP64_LOCATOR_SIGNATURE))
        return false;
    // Where the record should lie before the locator, or where the locator says it lies.
    const uint64_t places[2] = {locator - ZIP64_END_RECORD_SIZE, load_u64(bytes + LOCATOR_ZIP64_END)};
    for (uint64_t place : places) {
        if (archive.seek_to(place) && archive.read_exact(bytes, ZIP64_END_RECORD_SIZE) &&
            is_signature(bytes, ZIP64_END_RECORD_SIGNATURE)) {
            record = place;
            entries = load_u64(bytes + ZIP64_ENTRIES);
            size = load_u64(bytes + ZIP64_DIRECTORY_SIZE);
            offset = load_u64(bytes + ZIP64_DIRECTORY_OFFSET);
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
    uint64_t entries = load_u16(record + END_ENTRIES);
    uint64_t size = load_u32(record + END_DIRECTORY_SIZE);
    uint64_t offset = load_u32(record + END_DIRECTORY_OFFSET);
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
    name.unicode_crc = load_u32(head + UNICODE_NAME_CRC);
    name.has_unicode = head[UNICODE_VERSION] == UNICODE_PATH_VERSION;
    return true;
}

// The `length` bytes of extra fields. From a Zip64 field, `size` and `packed` take the values
// of the header fields that were FFFFFFFFh; a Unicode Path field goes into `name`. False when
// the archive ends within them.
bool read_extra_fields(ArchiveStream& archive, uint32_t length, uint64_t& size, uint64_t& packed, MemberName& name) {
    const bool size_here = size == SIZE_IN_ZIP64;
    const bool packed_here = packed == SIZE_IN_ZIP64;
    while (length >= FIELD_HEAD_SIZE) {
        uint8_t head[FIELD_HEAD_SIZE];
        if (!archive.read_exact(head, FIELD_HEAD_SIZE))
            return false;
        length -= FIELD_HEAD_SIZE;
        const uint32_t field = std::min<uint32_t>(load_u16(head + FIELD_SIZE), length);
        const uint16_t id = load_u16(head + FIELD_ID);
        if (id == ZIP64_FIELD) {
            uint8_t values[2 * ZIP64_SIZE_BYTES] = {};
            const uint32_t taken = std::min<uint32_t>(field, sizeof values);
            if (!archive.read_exact(values, taken) || !archive.skip(field - taken))
                return false;
            uint32_t next = 0;
            if (size_here && next + ZIP64_SIZE_BYTES <= taken) {
                size = load_u64(values + next);
                next += ZIP64_SIZE_BYTES;
            }
            if (packed_here && next + ZIP64_SIZE_BYTES <= taken)
                packed = load_u64(values + next);
        } else if (id == UNICODE_PATH_FIELD) {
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

// What the fields that local and central headers share give besides the time, date and size.
struct SharedFields {
    uint16_t flags;
    uint64_t packed;
    uint16_t name_length;
    uint16_t extra_length;
};

SharedFields take_shared_fields(const uint8_t* fields, ArchiveMember& member) {
    member.time = load_u16(fields + SHARED_TIME);
    member.date = load_u16(fields + SHARED_DATE);
    member.size = load_u32(fields + SHARED_ORIGINAL_SIZE);
    return {load_u16(fields + SHARED_FLAGS), load_u32(fields + SHARED_PACKED_SIZE),
            load_u16(fields + SHARED_NAME_LENGTH), load_u16(fields + SHARED_EXTRA_LENGTH)};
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
    if (!archive.read_exact(header, sizeof header) || !is_signature(header, CENTRAL_HEADER_SIGNATURE))
        return false;
    ArchiveMember member;
    SharedFields fields = take_shared_fields(header + CENTRAL_SHARED, member);
    const uint32_t external = load_u32(header + CENTRAL_EXTERNAL);
    const uint8_t host = header[CENTRAL_HOST];
    if (host == HOST_UNIX && (external >> 16) != 0)
        member.attributes = member_attributes_of_unix_mode(external >> 16);
    else
        member.attributes = member_attributes_of_dos(uint8_t(external));
    if (!read_name_and_extra(archive, fields, host, member) || !archive.skip(load_u16(header + CENTRAL_COMMENT_LENGTH)))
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
    if (!archive.read_exact(header + SIGNATURE_KIND, SIGNATURE_SIZE - SIGNATURE_KIND) ||
        is_signature(header, CENTRAL_HEADER_SIGNATURE) || is_signature(header, END_RECORD_SIGNATURE))
        return false;
    if (!archive.read_exact(header + SIGNATURE_SIZE, LOCAL_HEADER_SIZE - SIGNATURE_SIZE) || header[LOCAL_NEEDED] == 0)
        return false;
    ArchiveMember member;
    SharedFields fields = take_shared_fields(header + LOCAL_SHARED, member);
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
