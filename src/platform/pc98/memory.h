// The real-mode memory of the virtual PC-98: one megabyte addressed as segment:offset. Text
// VRAM (A000/E000), the graphics planes (A800, B000, B800, E000; C000, D000 on the
// high-resolution display), the interrupt table and the BIOS and MS-DOS work areas all live
// here. Graphics memory is banked by the drawing page (port 0xA6).
#pragma once

#include <cstdint>

uint8_t mem_read_byte(uint16_t segment, uint16_t offset);
void mem_write_byte(uint16_t segment, uint16_t offset, uint8_t value);
// Little-endian words, as the hardware stores them; a word may straddle any address.
uint16_t mem_read_word(uint16_t segment, uint16_t offset);
void mem_write_word(uint16_t segment, uint16_t offset, uint16_t value);
// `count` bytes (at most 64 KB) from segment:offset on set to `value`, the offset wrapping
// within the segment as byte by byte; as fast as the host sets memory.
void mem_fill_bytes(uint16_t segment, uint16_t offset, uint32_t count, uint8_t value);

// Addresses the system and the platform agree on.
constexpr uint16_t TEXT_SEGMENT_NORMAL = 0xA000;
constexpr uint16_t TEXT_SEGMENT_HIGH_RESOLUTION = 0xE000;
constexpr uint16_t TEXT_ATTRIBUTE_PLANE_OFFSET = 0x2000;
constexpr int TEXT_PLANE_WORDS = 4096;

// Platform side: the planes of the text screen in use, and the state of graphics memory.
const uint8_t* text_code_plane_bytes();        // 8 KB, the active display kind's segment
const uint8_t* text_attribute_plane_bytes();   // 8 KB
// True while the graphics planes the display shows (both pages of the normal display's,
// or the high-resolution display's) are all zero.
bool graphics_planes_clear();
// Back to power-on contents (tests).
void reset_memory();
