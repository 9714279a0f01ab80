// The megabyte of real-mode memory, with graphics memory banked by drawing page.
// Writes the memory image only; the display state it consults lives in display.cpp.
#include "platform/pc98/memory.h"

#include "platform/pc98/display.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t MEMORY_SIZE = 0x100000;
constexpr uint32_t GRAPHICS_PAGE_SIZE = 0x20000 + 0x8000;  // A800-BFFF and E000-E7FF
constexpr uint32_t HIGH_RESOLUTION_PLANES = 0xC0000;       // C000-DFFF
constexpr uint32_t HIGH_RESOLUTION_PLANES_SIZE = 0x20000;

// The store: the megabyte, then the two drawing pages of graphics memory of the normal
// display (the three planes at A8000-BFFFF and the fourth plane at E0000-E7FFF, reached in
// analog mode). It is zero until written, and the host gives static storage its memory only
// as pages are first written: each page keeps a mark once written, and a zero written to an
// unmarked page (a clear, a reset) leaves it unmarked and untouched.
constexpr uint32_t STORE_PAGE = 0x1000;
constexpr uint32_t GRAPHICS_STORE = MEMORY_SIZE;
constexpr uint32_t STORE_SIZE = MEMORY_SIZE + 2 * GRAPHICS_PAGE_SIZE;
static_assert(GRAPHICS_PAGE_SIZE % STORE_PAGE == 0);

alignas(STORE_PAGE) uint8_t store[STORE_SIZE];
bool page_written[STORE_SIZE / STORE_PAGE];
uint32_t graphics_nonzero_bytes = 0;

uint32_t linear(uint16_t segment, uint16_t offset) {
    return ((uint32_t(segment) << 4) + offset) & (MEMORY_SIZE - 1);
}

// Where a linear address lands in the store: graphics memory in its drawing page.
uint32_t store_offset(uint32_t address) {
    if (address < 0xA8000)   // the text screen and the work areas: the most used, never banked
        return address;
    const uint32_t page = GRAPHICS_STORE + uint32_t(graphics_drawing_page() & 1) * GRAPHICS_PAGE_SIZE;
    if (address >= 0xA8000 && address < 0xC0000)
        return page + address - 0xA8000;
    if (!display_high_resolution() && graphics_analog_mode() && address >= 0xE0000 && address < 0xE8000)
        return page + 0x18000 + address - 0xE0000;
    return address;
}

// Fills `count` bytes of the store from `at` on, all within one store page.
void fill_store(uint32_t at, uint32_t count, uint8_t value) {
    bool& written = page_written[at / STORE_PAGE];
    if (!written && value == 0)
        return;
    uint8_t* bytes = store + at;
    if (at >= GRAPHICS_STORE) {
        const auto zeros = uint32_t(written ? std::count(bytes, bytes + count, uint8_t(0)) : count);
        graphics_nonzero_bytes -= count - zeros;
        graphics_nonzero_bytes += value != 0 ? count : 0;
    }
    written = true;
    std::memset(bytes, value, count);
}

bool store_zero(uint32_t at, uint32_t count) {
    for (uint32_t page = at; page < at + count; page += STORE_PAGE)
        if (page_written[page / STORE_PAGE] &&
            std::any_of(store + page, store + page + STORE_PAGE, [](uint8_t b) { return b != 0; }))
            return false;
    return true;
}

}  // namespace

uint8_t mem_read_byte(uint16_t segment, uint16_t offset) {
    return store[store_offset(linear(segment, offset))];
}

void mem_write_byte(uint16_t segment, uint16_t offset, uint8_t value) {
    fill_store(store_offset(linear(segment, offset)), 1, value);
}

uint16_t mem_read_word(uint16_t segment, uint16_t offset) {
    return uint16_t(mem_read_byte(segment, offset) | mem_read_byte(segment, uint16_t(offset + 1)) << 8);
}

void mem_write_word(uint16_t segment, uint16_t offset, uint16_t value) {
    mem_write_byte(segment, offset, uint8_t(value));
    mem_write_byte(segment, uint16_t(offset + 1), uint8_t(value >> 8));
}

void mem_fill_bytes(uint16_t segment, uint16_t offset, uint32_t count, uint8_t value) {
    count = std::min(count, 0x10000u);
    while (count > 0) {
        // One run ends at a store page (every banking boundary is one), the end of the
        // segment or the end of the megabyte.
        const uint32_t address = linear(segment, offset);
        const uint32_t run = std::min({count, STORE_PAGE - address % STORE_PAGE, 0x10000u - offset});
        fill_store(store_offset(address), run, value);
        offset = uint16_t(offset + run);
        count -= run;
    }
}

const uint8_t* text_code_plane_bytes() {
    const uint16_t segment = display_high_resolution() ? TEXT_SEGMENT_HIGH_RESOLUTION : TEXT_SEGMENT_NORMAL;
    return store + (uint32_t(segment) << 4);
}

const uint8_t* text_attribute_plane_bytes() {
    return text_code_plane_bytes() + TEXT_ATTRIBUTE_PLANE_OFFSET;
}

bool graphics_planes_clear() {
    if (!display_high_resolution())
        return graphics_nonzero_bytes == 0;
    return store_zero(HIGH_RESOLUTION_PLANES, HIGH_RESOLUTION_PLANES_SIZE);
}

void reset_memory() {
    for (uint32_t page = 0; page < STORE_SIZE / STORE_PAGE; ++page) {
        if (page_written[page])
            std::memset(store + page * STORE_PAGE, 0, STORE_PAGE);
        page_written[page] = false;
    }
    graphics_nonzero_bytes = 0;
}
