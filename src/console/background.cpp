// Graphics background and palette. Writes the graphics ports, the graphics planes and the
// analog palette; keeps nothing between calls.
#include "console/background.h"

#include "console/text_screen.h"
#include "platform/pc98/crt_bios.h"
#include "platform/pc98/memory.h"
#include "platform/pc98/ports.h"

namespace {

constexpr uint16_t PORT_IO_WAIT = 0x5F;
constexpr uint16_t PORT_MODE_FLIP_FLOP_2 = 0x6A;
constexpr uint16_t PORT_GRAPHICS_GDC_COMMAND = 0xA2;
constexpr uint16_t PORT_DISPLAY_PAGE = 0xA4;
constexpr uint16_t PORT_DRAWING_PAGE = 0xA6;
constexpr uint16_t PORT_PALETTE_NUMBER = 0xA8;
constexpr uint16_t PORT_PALETTE_GREEN = 0xAA;
constexpr uint16_t PORT_PALETTE_RED = 0xAC;
constexpr uint16_t PORT_PALETTE_BLUE = 0xAE;
constexpr uint8_t GDC_START = 0x6B;
constexpr uint8_t DISPLAY_AREA_640X400_COLOUR = 0xC0;
constexpr uint16_t GRAPHICS_BOARD_BYTE = 0x054C;
constexpr uint8_t SIXTEEN_COLOUR_BOARD = 0x04;

struct Rgb {
    uint8_t green, red, blue;
};

constexpr Rgb NORMAL_PALETTE[16] = {
    {0, 0, 0}, {0, 0, 15}, {0, 15, 0}, {0, 15, 15}, {15, 0, 0}, {15, 0, 15}, {15, 15, 0},
    {15, 15, 15}, {7, 7, 7}, {0, 0, 10}, {0, 10, 0}, {0, 10, 10}, {10, 0, 0}, {10, 0, 10},
    {10, 10, 0}, {10, 10, 10},
};
constexpr Rgb HIGH_RESOLUTION_PALETTE[16] = {
    {0, 0, 0}, {0, 0, 10}, {0, 10, 0}, {0, 10, 10}, {10, 0, 0}, {10, 0, 10}, {10, 10, 0},
    {10, 10, 10}, {7, 7, 7}, {0, 0, 15}, {0, 15, 0}, {0, 15, 15}, {15, 0, 0}, {15, 0, 15},
    {15, 15, 0}, {15, 15, 15},
};

void write_port(uint16_t port, uint8_t value) {
    out_port(port, value);
    out_port(PORT_IO_WAIT, 0);
}

void set_palette(int number, uint8_t green, uint8_t red, uint8_t blue) {
    write_port(PORT_PALETTE_NUMBER, uint8_t(number));
    write_port(PORT_PALETTE_GREEN, green);
    write_port(PORT_PALETTE_RED, red);
    write_port(PORT_PALETTE_BLUE, blue);
}

void set_palette(int number, const PaletteTriple& triple) {
    set_palette(number, uint8_t(triple.green), uint8_t(triple.red), uint8_t(triple.blue));
}

void clear_planes(bool sixteen_colours) {
    mem_fill_bytes(0xA800, 0, 0x8000, 0);
    mem_fill_bytes(0xB000, 0, 0x10000, 0);
    if (sixteen_colours) {
        write_port(PORT_MODE_FLIP_FLOP_2, 0x01);
        mem_fill_bytes(0xE000, 0, 0x8000, 0);
        write_port(PORT_MODE_FLIP_FLOP_2, 0x00);
    }
}

void show_graphics() {
    crt_bios_graphics_area(DISPLAY_AREA_640X400_COLOUR);
    crt_bios_graphics_on();
}

// Every fourth pixel lit on every other line, from A800:0000 on drawing page 0.
void draw_dot_pattern() {
    write_port(PORT_DRAWING_PAGE, 0x00);
    constexpr uint8_t LINE_FILL[4] = {0x88, 0x00, 0x22, 0x00};
    uint16_t offset = 0;
    for (int group = 0; group < 100; ++group)
        for (uint8_t fill : LINE_FILL) {
            mem_fill_bytes(0xA800, offset, 80, fill);
            offset += 80;
        }
}

void reset_normal_graphics(bool sixteen_colours) {
    write_port(PORT_MODE_FLIP_FLOP_2, 0x01);
    if (sixteen_colours) {
        for (int n = 0; n < 16; ++n)
            set_palette(n, NORMAL_PALETTE[n].green, NORMAL_PALETTE[n].red, NORMAL_PALETTE[n].blue);
    } else {
        for (int n = 8; n < 16; ++n)
            set_palette(n, NORMAL_PALETTE[n - 8].green, NORMAL_PALETTE[n - 8].red, NORMAL_PALETTE[n - 8].blue);
    }
    write_port(PORT_MODE_FLIP_FLOP_2, 0x00);
    constexpr uint8_t BLACK_DIGITAL_PALETTE[4] = {0, 0, 0, 0};
    crt_bios_set_digital_palette(BLACK_DIGITAL_PALETTE);
    write_port(PORT_DRAWING_PAGE, 0x01);
    clear_planes(sixteen_colours);
    write_port(PORT_DRAWING_PAGE, 0x00);
    clear_planes(sixteen_colours);
    write_port(PORT_DISPLAY_PAGE, 0x00);
    write_port(PORT_DRAWING_PAGE, 0x00);
    show_graphics();
}

void set_normal_background(int mode, const PaletteTriple& palette) {
    const bool sixteen_colours = mem_read_byte(0, GRAPHICS_BOARD_BYTE) & SIXTEEN_COLOUR_BOARD;
    reset_normal_graphics(sixteen_colours);
    if (mode == BACKGROUND_RESET)
        return;
    if (sixteen_colours) {
        write_port(PORT_MODE_FLIP_FLOP_2, 0x01);
        set_palette(0, palette);
        write_port(PORT_GRAPHICS_GDC_COMMAND, GDC_START);
        write_port(PORT_DISPLAY_PAGE, 0x00);
        write_port(PORT_DRAWING_PAGE, 0x00);
    } else {
        draw_dot_pattern();
    }
    show_graphics();
}

void set_high_resolution_background(int mode, const PaletteTriple& palette) {
    write_port(PORT_DISPLAY_PAGE, 0x00);
    mem_fill_bytes(0xC000, 0, 0x10000, 0);
    mem_fill_bytes(0xD000, 0, 0x10000, 0);
    for (int n = 0; n < 16; ++n)
        set_palette(n, HIGH_RESOLUTION_PALETTE[n].green, HIGH_RESOLUTION_PALETTE[n].red,
                    HIGH_RESOLUTION_PALETTE[n].blue);
    if (mode == BACKGROUND_RESET)
        return;
    set_palette(0, palette);
    draw_dot_pattern();
    show_graphics();
}

}  // namespace

void set_background(int mode, const PaletteTriple& palette_a, const PaletteTriple& palette_b) {
    if (mode == BACKGROUND_OFF)
        return;
    if (display_is_high_resolution())
        set_high_resolution_background(mode, palette_b);
    else
        set_normal_background(mode, palette_a);
}
