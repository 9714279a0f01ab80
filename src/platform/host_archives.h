// The archives of today's hosts, read through the host's archive library: tar, plain or
// compressed (gzip, bzip2, xz, zstd, lzip, compress), 7z, ISO 9660 images (with their Joliet
// and Rock Ridge names), cpio (portable and SVR4), RAR (4 and 5), CAB, and a single compressed
// file. The file is read through the MS-DOS handle services, so it may lie on any drive.
#pragma once

#include <cstdint>

// What a file holds, by its content.
enum class HostArchiveKind : uint8_t {
    NONE,              // none of these
    ARCHIVE,           // members with paths (tar, 7z, ISO 9660, cpio, RAR, CAB)
    COMPRESSED_FILE,   // one compressed file: its only member is what it decompresses to
};

// Whether the file (a DOS path) is one of these, by its content; NONE when it cannot be
// opened, and for a disk image (a FAT volume, or a disk image's header), which stays one.
HostArchiveKind host_archive_kind(const char* dos_path);

// One member as the archive gives it.
struct HostArchiveMember {
    const char* path;     // UTF-8 (or the archive's own bytes), valid until the next call
    uint64_t size;
    uint16_t date;        // MS-DOS packed date and time, local time
    uint16_t time;
    uint32_t mode;        // Unix permission bits
    bool directory;
};

// Calls `visit` for each member in archive order until it answers false; false when the file
// cannot be opened or is no archive of these kinds. `damaged` tells whether the walk ended in
// damage. The member of a compressed file is named after the file, its compression suffix
// cut ("notes.txt" for notes.txt.gz); its size is what it decompresses to.
using HostArchiveVisitor = bool (*)(const HostArchiveMember& member, void* context);
bool read_host_archive(const char* dos_path, HostArchiveVisitor visit, void* context, bool& damaged);
