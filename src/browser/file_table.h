// The file table: the drive rows followed by the entries of the current directory, one
// fixed block of 24-byte rows.
#pragma once

#include <cstddef>
#include <cstdint>

// One row, packed to 24 bytes:
//
//   OFFSET  SIZE  MEANING
//   0       9     name: base name, up to 8 characters and NUL; "." and ".." whole here;
//                 a drive row holds the letter, ":" and NUL
//   9       4     ext: extension without the dot, up to 3 characters and NUL; empty for
//                 drive rows and for "." and ".."
//   13      1     attr: MS-DOS attribute byte, or ATTR_DRIVE_ENTRY / ATTR_PARENT_ENTRY /
//                 ATTR_SELF_ENTRY
//   14      4     size: bytes; for the current drive's row its free bytes
//   18      2     time: MS-DOS packed time (hour << 11 | minute << 5 | second / 2)
//   20      2     date: MS-DOS packed date ((year - 1980) << 9 | month << 5 | day)
//   22      2     mark: -1 not marked, else the order number of the mark (0, 1, 2 ...)
//
// The multi-byte fields are unaligned: use them as members only, never through a pointer
// or reference.
struct __attribute__((packed)) FileEntry {
    char name[9];
    char ext[4];
    uint8_t attr;
    uint32_t size;
    uint16_t time;
    uint16_t date;
    int16_t mark;
};

static_assert(sizeof(FileEntry) == 24);
static_assert(offsetof(FileEntry, name) == 0);
static_assert(offsetof(FileEntry, ext) == 9);
static_assert(offsetof(FileEntry, attr) == 13);
static_assert(offsetof(FileEntry, size) == 14);
static_assert(offsetof(FileEntry, time) == 18);
static_assert(offsetof(FileEntry, date) == 20);
static_assert(offsetof(FileEntry, mark) == 22);

constexpr int FILE_NAME_SIZE = int(sizeof(FileEntry::name));
constexpr int FILE_EXT_SIZE = int(sizeof(FileEntry::ext));

constexpr int FILE_TABLE_CAPACITY = 1020;
using FileTable = FileEntry[FILE_TABLE_CAPACITY];

// Pseudo attributes of the rows that are not directory entries.
constexpr uint8_t ATTR_DRIVE_ENTRY = 0x40;
constexpr uint8_t ATTR_PARENT_ENTRY = 0x41;   // ".."
constexpr uint8_t ATTR_SELF_ENTRY = 0x42;     // "."
