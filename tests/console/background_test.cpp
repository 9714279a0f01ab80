#include "console/background.h"

#include "platform/machine.h"
#include "platform/pc98/crt_bios.h"
#include "platform/pc98/display.h"
#include "platform/pc98/memory.h"
#include "platform/pc98/ports.h"
#include "platform/screen.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Gun {
    int green, red, blue;
};

constexpr Gun NORMAL_PALETTE[16] = {
    {0, 0, 0}, {0, 0, 15}, {0, 15, 0}, {0, 15, 15}, {15, 0, 0}, {15, 0, 15}, {15, 15, 0},
    {15, 15, 15}, {7, 7, 7}, {0, 0, 10}, {0, 10, 0}, {0, 10, 10}, {10, 0, 0}, {10, 0, 10},
    {10, 10, 0}, {10, 10, 10},
};
constexpr Gun HIGH_RESOLUTION_PALETTE[16] = {
    {0, 0, 0}, {0, 0, 10}, {0, 10, 0}, {0, 10, 10}, {10, 0, 0}, {10, 0, 10}, {10, 10, 0},
    {10, 10, 10}, {7, 7, 7}, {0, 0, 15}, {0, 15, 0}, {0, 15, 15}, {15, 0, 0}, {15, 0, 15},
    {15, 15, 0}, {15, 15, 15},
};

constexpr PaletteTriple DARK_BLUE = {0, 0, 5};
constexpr PaletteTriple DARK_RED = {0, 6, 0};

void expect_palette(int number, Gun gun) {
    const AnalogColour c = analog_palette(number);
    EXPECT_EQ(c.green, gun.green) << "palette " << number;
    EXPECT_EQ(c.red, gun.red) << "palette " << number;
    EXPECT_EQ(c.blue, gun.blue) << "palette " << number;
}

void set_palette_by_ports(int number, uint8_t green, uint8_t red, uint8_t blue) {
    out_port(0xA8, uint8_t(number));
    out_port(0xAA, green);
    out_port(0xAC, red);
    out_port(0xAE, blue);
}

// Dirt in every plane the reset must clear, on both drawing pages.
void dirty_normal_planes() {
    for (int page = 0; page < 2; ++page) {
        out_port(0xA6, uint8_t(page));
        mem_write_byte(0xA800, 0x0000, 0x55);
        mem_write_byte(0xB000, 0xFFFF, 0x55);
        mem_write_byte(0xB800, 0x1234, 0x55);
        out_port(0x6A, 0x01);
        mem_write_byte(0xE000, 0x7FFF, 0x55);
        out_port(0x6A, 0x00);
    }
    out_port(0xA6, 0);
}

int crt_bios_calls() {
    int count = 0;
    crt_bios_call_log(count);
    return count;
}

// Every port write of the background code is followed by one I/O-wait write.
void expect_io_wait_after_each_write() {
    const std::vector<PortWrite>& log = port_write_log();
    for (size_t i = 0; i < log.size(); i += 2) {
        ASSERT_NE(log[i].port, 0x5F) << "write " << i;
        ASSERT_LT(i + 1, log.size());
        ASSERT_EQ(log[i + 1].port, 0x5F) << "after write " << i << " to port 0x" << std::hex << log[i].port;
    }
}

bool port_written(uint16_t port, uint8_t value) {
    for (const PortWrite& w : port_write_log())
        if (w.port == port && w.value == value)
            return true;
    return false;
}

class BackgroundTest : public ::testing::Test {
protected:
    void SetUp() override { power_on(); }

    static void power_on(bool high_resolution = false, bool sixteen_colours = true) {
        MachineSettings settings;
        settings.clock = ClockMode::Virtual;
        settings.high_resolution = high_resolution;
        settings.sixteen_colour_board = sixteen_colours;
        machine_power_on(settings);
    }
};

TEST_F(BackgroundTest, OffTouchesNothing) {
    for (bool high_resolution : {false, true}) {
        SCOPED_TRACE(high_resolution);
        power_on(high_resolution);
        dirty_normal_planes();
        mem_write_byte(0xC000, 0, 0x55);
        set_palette_by_ports(0, 1, 2, 3);
        clear_port_write_log();
        clear_crt_bios_call_log();
        set_background(BACKGROUND_OFF, DARK_BLUE, DARK_RED);
        EXPECT_TRUE(port_write_log().empty());
        EXPECT_EQ(crt_bios_calls(), 0);
        EXPECT_EQ(mem_read_byte(0xA800, 0), 0x55);
        EXPECT_EQ(mem_read_byte(0xC000, 0), 0x55);
        EXPECT_FALSE(graphics_shown());
        expect_palette(0, {1, 2, 3});
    }
}

TEST_F(BackgroundTest, ResetLoadsDefaultPaletteAndClearsPlanes) {
    dirty_normal_planes();
    mem_write_word(0xA000, 0, 0x0041);   // text VRAM is not graphics memory
    set_palette_by_ports(0, 9, 9, 9);
    clear_port_write_log();
    set_background(BACKGROUND_RESET, DARK_BLUE, DARK_RED);
    for (int n = 0; n < 16; ++n)
        expect_palette(n, NORMAL_PALETTE[n]);
    EXPECT_TRUE(graphics_planes_clear());
    EXPECT_TRUE(graphics_shown());
    EXPECT_FALSE(graphics_analog_mode());
    EXPECT_EQ(graphics_display_page(), 0);
    EXPECT_EQ(graphics_drawing_page(), 0);
    EXPECT_EQ(mem_read_word(0xA000, 0), 0x0041);
    const uint8_t black[4] = {0, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(digital_palette(), digital_palette() + 4),
              std::vector<uint8_t>(black, black + 4));
    EXPECT_FALSE(port_written(0xA2, 0x6B));
    expect_io_wait_after_each_write();
    const ScreenSnapshot screen = capture_screen();
    EXPECT_TRUE(screen.background_shown);
    EXPECT_EQ(screen.background, (RgbColour{0, 0, 0}));
}

TEST_F(BackgroundTest, OnWithSixteenColoursShowsTheTriple) {
    struct Case {
        const char* name;
        int mode;
        PaletteTriple palette;
        Gun expected;
        RgbColour shown;
    };
    const Case cases[] = {
        {"dark blue", BACKGROUND_ON, DARK_BLUE, {0, 0, 5}, {0, 0, 85}},
        {"all guns", BACKGROUND_ON, {15, 8, 1}, {15, 8, 1}, {136, 255, 17}},
        {"only the low byte counts", BACKGROUND_ON, {0x0F00, 0x0102, 0xFF03}, {0, 2, 3}, {34, 0, 51}},
        {"any other mode is on", 3, DARK_BLUE, {0, 0, 5}, {0, 0, 85}},
        {"negative mode is on", -1, DARK_BLUE, {0, 0, 5}, {0, 0, 85}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        power_on();
        dirty_normal_planes();
        clear_port_write_log();
        set_background(c.mode, c.palette, DARK_RED);
        expect_palette(0, c.expected);
        for (int n = 1; n < 16; ++n)
            expect_palette(n, NORMAL_PALETTE[n]);
        EXPECT_TRUE(graphics_planes_clear());
        EXPECT_TRUE(graphics_analog_mode());   // stays on after the colour is set
        EXPECT_TRUE(port_written(0xA2, 0x6B));
        expect_io_wait_after_each_write();
        const ScreenSnapshot screen = capture_screen();
        EXPECT_TRUE(screen.background_shown);
        EXPECT_EQ(screen.background, c.shown);
    }
}

TEST_F(BackgroundTest, OnWithoutSixteenColourBoardIgnoresTheTriple) {
    mem_write_byte(0, 0x054C, 0);
    set_palette_by_ports(1, 3, 3, 3);
    clear_port_write_log();
    set_background(BACKGROUND_ON, DARK_BLUE, DARK_RED);
    // Palette numbers 0-7 are not written; 8-15 get the first eight rows.
    expect_palette(0, {0, 0, 0});
    expect_palette(1, {3, 3, 3});
    for (int n = 8; n < 16; ++n)
        expect_palette(n, NORMAL_PALETTE[n - 8]);
    for (const PortWrite& w : port_write_log()) {
        if (w.port == 0xA8) {
            EXPECT_GE(w.value, 8);
        }
    }
    EXPECT_FALSE(port_written(0xA2, 0x6B));
    expect_io_wait_after_each_write();
    // The dot pattern: lines of 88h, 00h, 22h, 00h from A800:0000.
    const uint16_t offsets[] = {0, 79, 80, 160, 239, 240, 320, 31840, 31919, 31920, 32000};
    const uint8_t values[] = {0x88, 0x88, 0x00, 0x22, 0x22, 0x00, 0x88, 0x22, 0x22, 0x00, 0x00};
    for (size_t i = 0; i < std::size(offsets); ++i)
        EXPECT_EQ(mem_read_byte(0xA800, offsets[i]), values[i]) << offsets[i];
    EXPECT_TRUE(graphics_shown());
    EXPECT_FALSE(capture_screen().background_shown);
}

TEST_F(BackgroundTest, ResetWithoutSixteenColourBoardSkipsLowPalette) {
    power_on(false, false);
    set_palette_by_ports(3, 4, 4, 4);
    set_background(BACKGROUND_RESET, DARK_BLUE, DARK_RED);
    expect_palette(3, {4, 4, 4});
    for (int n = 8; n < 16; ++n)
        expect_palette(n, NORMAL_PALETTE[n - 8]);
    EXPECT_TRUE(graphics_planes_clear());
}

TEST_F(BackgroundTest, HighResolutionUsesPaletteB) {
    power_on(true);
    mem_write_byte(0xC000, 0x0000, 0x55);
    mem_write_byte(0xD000, 0xFFFF, 0x55);
    mem_write_word(0xE000, 0, 0x0041);   // the text screen of this display
    clear_port_write_log();
    set_background(BACKGROUND_ON, DARK_BLUE, DARK_RED);
    expect_palette(0, {0, 6, 0});
    for (int n = 1; n < 16; ++n)
        expect_palette(n, HIGH_RESOLUTION_PALETTE[n]);
    EXPECT_EQ(mem_read_byte(0xC000, 0x0000), 0);
    EXPECT_EQ(mem_read_byte(0xD000, 0xFFFF), 0);
    EXPECT_EQ(mem_read_word(0xE000, 0), 0x0041);
    EXPECT_TRUE(graphics_shown());
    expect_io_wait_after_each_write();
    const ScreenSnapshot screen = capture_screen();
    EXPECT_TRUE(screen.background_shown);
    EXPECT_EQ(screen.background, (RgbColour{102, 0, 0}));
}

TEST_F(BackgroundTest, HighResolutionResetKeepsPaletteZeroBlack) {
    power_on(true);
    set_palette_by_ports(0, 5, 5, 5);
    mem_write_byte(0xC000, 0x4000, 0x55);
    set_background(BACKGROUND_RESET, DARK_BLUE, DARK_RED);
    for (int n = 0; n < 16; ++n)
        expect_palette(n, HIGH_RESOLUTION_PALETTE[n]);
    EXPECT_TRUE(graphics_planes_clear());
}

}  // namespace
