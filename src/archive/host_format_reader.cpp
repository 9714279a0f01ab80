// The reader of the host formats (tar, plain or compressed; 7z; ISO 9660; cpio; RAR; CAB; a
// single compressed file): their members as rows, through the host's archive library. Writes
// rows through list_member, and last_error.
#include "archive/member_readers.h"

#include "dialogs/messages.h"
#include "platform/host_archives.h"
#include "platform/text_encoding.h"

#include <cstring>

namespace {

constexpr char HOST_SEPARATOR = '/';

// Lists one member: its path as stored, UTF-8 where it is (else the bytes of some other code
// page, taken as Shift-JIS), a directory with the separator after it, "./" in front dropped;
// the root itself (".", as an ISO image lists it) is no member.
bool list_host_member(const HostArchiveMember& host_member, void*) {
    const char* path = host_member.path;
    while (path[0] == '.' && path[1] == HOST_SEPARATOR)
        path += 2;
    if (path[0] == 0 || std::strcmp(path, ".") == 0)
        return true;
    ArchiveMember member;
    member.path = path;
    member.code = is_utf8(path, member.path.size()) ? NameCode::UTF8 : NameCode::SHIFT_JIS;
    if (host_member.directory && member.path.back() != HOST_SEPARATOR)
        member.path += HOST_SEPARATOR;
    member.size = host_member.size;
    member.date = host_member.date;
    member.time = host_member.time;
    member.attributes = member_attributes_of_unix_mode(host_member.mode);
    list_member(member, HOST_SEPARATOR);
    return !listing_full();
}

}  // namespace

void read_host_format_members(const char* archive_path) {
    bool damaged = false;
    if (!read_host_archive(archive_path, list_host_member, nullptr, damaged))
        last_error = ERR_DRIVE_OR_PATH;
}
