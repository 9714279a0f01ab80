// ZOO archives as zoo 2.10 writes them. The archive header:
//
//   OFFSET  SIZE  MEANING
//   0       20    "ZOO 2.10 Archive.", 1Ah, zero bytes
//   20      4     tag FDC4A7DCh
//   24      4     position of the first entry S (42), 28 its negation (4)
//   32      2     version needed: major, minor (2.1 where a member is packed)
//   34      1     header type 1
//   35      4     comment position, 39 comment size (2), 41 versioning flags (1)
//
// An entry (type 2), each followed by the leader "@)#(" and a zero byte, then its data:
//
//   0       4     tag
//   4       1     type 2, 5 method (0 stored, 2 the -lh5- coding, ended by a block of no codes)
//   6       4     position of the next entry (0: this is the end entry)
//   10      4     position of the data
//   14      2     MS-DOS date, 16 MS-DOS time (2)
//   18      2     CRC-16 of the data
//   20      4     original size, 24 packed size (4)
//   28      2     version needed (1.0 stored, 2.1 packed)
//   30      1     deleted flag, 31 structure (1)
//   32      4     comment position, 36 comment size (2)
//   38      13    short (8.3) name, NUL-terminated
//   51      2     size V of the variable part
//   53      1     time zone (127: unknown), 54 CRC-16 of the entry's 56 + V bytes, this 0
//   56      V     long-name size L, directory size D, the long name (NUL-terminated, where
//                 the short one is not the name), the directory ("/" between components,
//                 NUL-terminated), system (0), Unix permissions (3)
//
// The end entry is the tag, type 2 and zero bytes up to 56.
#pragma once

#include "lzh_format.h"

#include <cstdint>
#include <string>
#include <vector>

// The archive header, version 2.1 when `any_packed`, else 2.0.
std::vector<uint8_t> zoo_archive_header(bool any_packed);

// The live entries of a ZOO archive (deleted ones are left out), walked along their next
// positions, each checked against its CRC and the end of the file. False, with the
// reason, for a damaged archive or one that carries comments (they would not survive).
bool read_zoo_members(ReadAt read_at, void* context, uint64_t archive_size, std::vector<StoredMember>& members,
                      std::string& reason);

// The entry and leader of `member` written at `at` (its data follows them), or empty with
// the reason. Its length depends only on the path.
std::vector<uint8_t> zoo_entry(const NewMember& member, uint64_t at, std::string& reason);

// An existing entry's bytes moved to `at`, its data `data_size` bytes after its leader:
// its positions and CRC made anew, the leader appended.
std::vector<uint8_t> moved_zoo_entry(std::vector<uint8_t> entry, uint64_t at, uint64_t data_size);

std::vector<uint8_t> zoo_end_entry();
