// Little-endian fields of on-disk records (image headers, boot sectors, directory entries):
// the one way the platform reads and writes multi-byte fields from bytes.
#pragma once

#include <cstdint>

inline uint16_t load_le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t load_le32(const uint8_t* p) { return uint32_t(load_le16(p)) | uint32_t(load_le16(p + 2)) << 16; }

inline void store_le16(uint8_t* p, uint16_t value) {
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
}
inline void store_le32(uint8_t* p, uint32_t value) {
    store_le16(p, uint16_t(value));
    store_le16(p + 2, uint16_t(value >> 16));
}
