// LZH member headers, levels 0, 1 and 2, as MS-DOS LHA writes them:
//
//   OFFSET  SIZE  MEANING
//   0       1     level 0/1: header size H, from offset 2 to the packed data (level 1: to
//                 the end of the first extended-header size); level 2: with offset 1, the
//                 whole header's size
//   1       1     level 0/1: sum of the header's bytes from offset 2, modulo 256
//   2       5     method "-lh0-" (stored), "-lh5-", "-lhd-" (a directory) ...
//   7       4     packed size (level 1: the extended headers included)
//   11      4     original size
//   15      4     level 0/1: MS-DOS time (low word) and date; level 2: Unix time
//   19      1     MS-DOS attribute
//   20      1     level
//   level 0: 21 name length n, 22 the path with "\", 22+n CRC-16 of the data, then
//            (only where H would be 1Fh) 24+n OS id
//   level 1: 21 n, 22 the file name, 22+n CRC-16, 24+n OS id, 25+n first extended size
//            (a name too long for it, or one that makes H 1Fh, goes in an extended header:
//            n is 0)
//   level 2: 21 CRC-16, 23 OS id, 24 first extended size
//
// An extended header: size E (its own type and the next size included), type (0 the
// header's CRC-16, level 2; 1 the file name; 2 the directory, FFh after each component;
// 40h the MS-DOS attribute), E - 3 bytes, the next size; 0 ends the chain. The archive
// ends with a zero byte (or at the end of the file). A level-2 header whose size would end
// in a zero byte gets one byte of padding.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The largest size (and, in ZOO, position) the 32-bit fields hold.
constexpr uint32_t MAX_SIZE = 0xFFFFFFFFu;

// CRC-16 (polynomial A001h, reflected, from 0) of the data and of headers.
uint16_t crc16_update(uint16_t crc, const uint8_t* data, size_t size);

// A member of an existing archive: where its header and packed data lie, and its path as
// stored (Shift-JIS bytes, "/" between the components). An LZH member's bytes run from
// `start` to `end`; a ZOO entry has `entry_size` bytes at `start`, its data `end - data_start`
// bytes at `data_start`.
struct StoredMember {
    uint64_t start = 0;
    uint64_t end = 0;
    uint64_t entry_size = 0;
    uint64_t data_start = 0;
    bool packed = false;
    std::string path;
};

// Reads `size` bytes at `offset` of the archive; false when they are not all there.
using ReadAt = bool (*)(void* context, uint64_t offset, void* data, size_t size);

// The members of an archive of `archive_size` bytes, each header checked against its own
// sizes, checksum and the end of the file. False, with the reason, for a damaged archive.
bool read_members(ReadAt read_at, void* context, uint64_t archive_size, std::vector<StoredMember>& members,
                  std::string& reason);

// A member to write: its path (Shift-JIS bytes, "/" between components) and its figures.
struct NewMember {
    std::string path;
    char method[6] = "-lh0-";
    uint32_t packed = 0;
    uint32_t original = 0;
    uint32_t stamp = 0;    // MS-DOS date << 16 | time for levels 0 and 1, else Unix time
    uint8_t attributes = 0x20;
    uint16_t permissions = 0644;   // the host's, for ZOO
    uint16_t crc = 0;
};

// The header of `member` at `level`, or empty with the reason when the path does not fit.
// Its length depends only on the path and the level, so a header written before the data
// can be written again in place once the data's figures are known.
std::vector<uint8_t> member_header(const NewMember& member, int level, std::string& reason);

// A lead byte of CP932, the first of a double-byte character: 81h-9Fh and E0h-FCh. Wider
// than the lead bytes of QUEN's own text (to EFh): the names in an archive come from any
// CP932 system, whose user-defined and extension rows (F0h-FCh) take 5Ch ("\") as a second
// byte, which must never be taken for a separator.
bool is_cp932_lead_byte(uint8_t c);

// The key under which two paths name the same member: "\" and FFh as "/" (never inside a
// double-byte character), and with Case::ANY ASCII letters in lower case.
enum class Case { KEPT, ANY };
std::string member_key(const std::string& path, Case letters = Case::ANY);
