#include "platform/pc98/memory.h"

#include "platform/machine.h"
#include "platform/pc98/display.h"
#include "platform/pc98/ports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

void power_on(bool high_resolution = false) {
    MachineSettings settings;
    settings.clock = ClockMode::Virtual;
    settings.high_resolution = high_resolution;
    machine_power_on(settings);
}

void set_drawing_page(int page) { out_port(0xA6, uint8_t(page)); }
void set_analog_mode(bool on) { out_port(0x6A, on ? 0x01 : 0x00); }

// What the program reads where the fills below reach and around it: plain memory in digital
// mode, graphics memory of each drawing page in analog mode; and whether the planes shown
// are clear.
struct Seen {
    std::vector<uint8_t> bytes;
    bool planes_clear = false;
    bool operator==(const Seen&) const = default;
};

uint8_t read_linear(uint32_t address) {
    return mem_read_byte(uint16_t(address >> 4 & 0xF000), uint16_t(address & 0xFFFF));
}

Seen seen() {
    Seen s;
    const int page = graphics_drawing_page();
    const bool analog = graphics_analog_mode();
    set_analog_mode(false);
    for (uint32_t from : {0x00000u, 0x9F000u, 0xFF000u}) {
        const uint32_t to = from == 0 ? 0x11000u : from == 0x9F000u ? 0xF0000u : 0x100000u;
        for (uint32_t address = from; address < to; ++address)
            s.bytes.push_back(read_linear(address));
    }
    set_analog_mode(true);
    for (int p = 0; p < 2; ++p) {
        set_drawing_page(p);
        for (uint32_t address = 0xA8000; address < 0xC0000; ++address)
            s.bytes.push_back(read_linear(address));
        for (uint32_t address = 0xE0000; address < 0xE8000; ++address)
            s.bytes.push_back(read_linear(address));
    }
    set_drawing_page(page);
    set_analog_mode(analog);
    s.planes_clear = graphics_planes_clear();
    return s;
}

// Bytes already set around the places the fills reach, on both drawing pages.
void dirty() {
    for (int page = 0; page < 2; ++page) {
        set_drawing_page(page);
        set_analog_mode(true);
        for (int segment : {0x0000, 0x9FFF, 0xA000, 0xA7FF, 0xA800, 0xB800, 0xBFFF, 0xC000, 0xDFFF, 0xE000, 0xE7FF, 0xFFFF})
            for (int offset : {0x0000, 0x0001, 0x0FFF, 0x1000, 0x7FFF, 0xFFFF})
                mem_write_byte(uint16_t(segment), uint16_t(offset), uint8_t(0x40 + page));
        set_analog_mode(false);
    }
}

TEST(MemoryTest, AFillIsTheByteWritesItStandsFor) {
    struct Case {
        const char* name;
        bool high_resolution;
        int drawing_page;
        bool analog;
        uint16_t segment, offset;
        uint32_t count;
        uint8_t value;
    };
    const Case cases[] = {
        {"a plane cleared, page 0", false, 0, false, 0xB000, 0, 0x10000, 0},
        {"a plane cleared, page 1", false, 1, false, 0xA800, 0, 0x8000, 0},
        {"a plane filled", false, 1, false, 0xB800, 0x0123, 0x5000, 0x22},
        {"the fourth plane in analog mode", false, 1, true, 0xE000, 0, 0x8000, 0x88},
        {"E000 in digital mode is plain memory", false, 0, false, 0xE000, 0x10, 0x9000, 0x33},
        {"across the start of graphics memory", false, 1, false, 0xA000, 0x7F00, 0x300, 0x11},
        {"across the end of graphics memory", false, 0, true, 0xBFF0, 0x0080, 0x200, 0x44},
        {"the offset wraps within the segment", false, 1, false, 0xB800, 0xFF00, 0x10000, 0x55},
        {"the offset wraps off a page boundary", false, 0, false, 0xA7F8, 0xFFC0, 0x100, 0x21},
        {"the megabyte wraps", false, 0, false, 0xFFFF, 0x0008, 0x40, 0x66},
        {"zeros over written and unwritten memory", false, 0, true, 0x0000, 0x0800, 0x10000, 0},
        {"the high-resolution planes cleared", true, 0, false, 0xC000, 0, 0x10000, 0},
        {"the high-resolution planes filled", true, 0, false, 0xD000, 0xFFF0, 0x20, 0x77},
        {"nothing", false, 0, false, 0xB000, 0x100, 0, 0x99},
        {"no more than a segment", false, 0, false, 0xB000, 0x100, 0x20000, 0x12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto prepare = [&] {
            power_on(c.high_resolution);
            dirty();
            set_drawing_page(c.drawing_page);
            set_analog_mode(c.analog);
        };
        prepare();
        mem_fill_bytes(c.segment, c.offset, c.count, c.value);
        const Seen filled = seen();
        prepare();
        for (uint32_t i = 0; i < std::min(c.count, 0x10000u); ++i)
            mem_write_byte(c.segment, uint16_t(c.offset + i), c.value);
        EXPECT_TRUE(filled == seen());
    }
}

TEST(MemoryTest, ThePlanesAreClearOnlyWithEveryByteZero) {
    power_on();
    EXPECT_TRUE(graphics_planes_clear());
    set_drawing_page(1);
    mem_fill_bytes(0xB000, 0xFFF8, 0x10, 0x01);   // the segment's last bytes and, wrapping, its first
    EXPECT_FALSE(graphics_planes_clear());
    mem_fill_bytes(0xB000, 0xFFF8, 8, 0);
    EXPECT_FALSE(graphics_planes_clear());
    mem_write_byte(0xB000, 0x0007, 0);
    mem_fill_bytes(0xB000, 0, 7, 0);
    EXPECT_TRUE(graphics_planes_clear());

    power_on(true);
    mem_fill_bytes(0xDFFF, 0x000F, 1, 0x80);
    EXPECT_FALSE(graphics_planes_clear());
    mem_fill_bytes(0xC000, 0, 0x10000, 0);
    EXPECT_FALSE(graphics_planes_clear());
    mem_fill_bytes(0xD000, 0, 0x10000, 0);
    EXPECT_TRUE(graphics_planes_clear());
}

TEST(MemoryTest, PowerOnClearsWhatWasWritten) {
    power_on();
    const Seen fresh = seen();
    dirty();
    mem_fill_bytes(0x2000, 0x1234, 0x8000, 0xAB);
    power_on();
    EXPECT_TRUE(fresh == seen());
}

}  // namespace
