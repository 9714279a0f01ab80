// The megabyte of real-mode memory, with graphics memory banked by drawing page.
// Writes the memory image only; the display state it consults lives in display.cpp.
#include "platform/pc98/memory.h"

#include "platform/pc98/display.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t MEMORY_SIZE = 0x100000;
constexpr uint32_t GRAPHICS_PAGE_SIZE = 0x20000 + 0x8000;  // A800-BFFF and E000-E7FF

std::vector<uint8_t>& memory_image() {
    static std::vector<uint8_t> image(MEMORY_SIZE, 0);
    return image;
}

// Two drawing pages of graphics memory of the normal display: the three planes at
// A8000-BFFFF and the fourth plane at E0000-E7FFF (reached in analog mode).
uint8_t graphics_pages[2][GRAPHICS_PAGE_SIZE];
uint32_t graphics_nonzero_bytes = 0;

uint32_t linear(uint16_t segment, uint16_t offset) {
    return ((uint32_t(segment) << 4) + offset) & (MEMORY_SIZE - 1);
}

// Where a linear address of graphics memory lands in the page buffers, or null.
uint8_t* graphics_byte(uint32_t address) {
    const int page = graphics_drawing_page() & 1;
    if (address >= 0xA8000 && address < 0xC0000)
        return &graphics_pages[page][address - 0xA8000];
    if (!display_high_resolution() && graphics_analog_mode() && address >= 0xE0000 && address < 0xE8000)
        return &graphics_pages[page][0x18000 + address - 0xE0000];
    return nullptr;
}

}  // namespace

uint8_t mem_read_byte(uint16_t segment, uint16_t offset) {
    const uint32_t address = linear(segment, offset);
    if (const uint8_t* g = graphics_byte(address))
        return *g;
    return memory_image()[address];
}

void mem_write_byte(uint16_t segment, uint16_t offset, uint8_t value) {
    const uint32_t address = linear(segment, offset);
    if (uint8_t* g = graphics_byte(address)) {
        graphics_nonzero_bytes += (value != 0) - (*g != 0);
        *g = value;
        return;
    }
    memory_image()[address] = value;
}

uint16_t mem_read_word(uint16_t segment, uint16_t offset) {
    return uint16_t(mem_read_byte(segment, offset) | mem_read_byte(segment, uint16_t(offset + 1)) << 8);
}

void mem_write_word(uint16_t segment, uint16_t offset, uint16_t value) {
    mem_write_byte(segment, offset, uint8_t(value));
    mem_write_byte(segment, uint16_t(offset + 1), uint8_t(value >> 8));
}

const uint8_t* text_code_plane_bytes() {
    const uint16_t segment = display_high_resolution() ? TEXT_SEGMENT_HIGH_RESOLUTION : TEXT_SEGMENT_NORMAL;
    return &memory_image()[uint32_t(segment) << 4];
}

const uint8_t* text_attribute_plane_bytes() {
    return text_code_plane_bytes() + TEXT_ATTRIBUTE_PLANE_OFFSET;
}

bool graphics_planes_clear() {
    if (!display_high_resolution())
        return graphics_nonzero_bytes == 0;
    const uint8_t* high = &memory_image()[0xC0000];
    for (uint32_t i = 0; i < 0x20000; ++i)
        if (high[i] != 0)
            return false;
    return true;
}

void reset_memory() {
    std::fill(memory_image().begin(), memory_image().end(), uint8_t(0));
    std::memset(graphics_pages, 0, sizeof graphics_pages);
    graphics_nonzero_bytes = 0;
}
