// Port decoding. Writes display registers (display.h) and the write log; a look at the
// retrace status lets the frontend show the screen.
#include "platform/pc98/ports.h"

#include "platform/frontend.h"
#include "platform/pc98/display.h"
#include "platform/pc98/keyboard.h"
#include "platform/pc98/retrace.h"

namespace {

constexpr uint8_t GDC_CSRFORM = 0x4B;
constexpr uint8_t GDC_STATUS_RETRACE = 0x20;
constexpr uint8_t GDC_STATUS_FIFO_EMPTY = 0x04;
constexpr uint8_t DISPLAY_KIND_NORMAL = 0x08;
constexpr size_t LOG_LIMIT = 1u << 20;   // keeps a long terminal session from growing the log

std::vector<PortWrite> write_log;
uint8_t text_gdc_command = 0;
int text_gdc_parameter_index = 0;
uint8_t csrform_parameters[3] = {};

void text_gdc_parameter(uint8_t value) {
    if (text_gdc_command != GDC_CSRFORM || text_gdc_parameter_index >= 3)
        return;
    csrform_parameters[text_gdc_parameter_index++] = value;
    if (text_gdc_parameter_index < 3)
        return;
    // P1: bit 7 cursor shown, bits 0-4 lines per row - 1.
    // P2: bits 0-4 top scan line, bit 5 blink off. P3: bits 3-7 bottom scan line.
    CursorForm form;
    form.shown = (csrform_parameters[0] & 0x80) != 0;
    form.top_line = csrform_parameters[1] & 0x1F;
    form.blinking = (csrform_parameters[1] & 0x20) == 0;
    form.bottom_line = uint8_t(csrform_parameters[2] >> 3);
    display_set_cursor_form(form);
}

}  // namespace

void out_port(uint16_t port, uint8_t value) {
    if (write_log.size() < LOG_LIMIT)
        write_log.push_back({port, value});
    switch (port) {
    case 0x62:
        text_gdc_command = value;
        text_gdc_parameter_index = 0;
        break;
    case 0x60: text_gdc_parameter(value); break;
    case 0x6A:
        if (value == 0x00 || value == 0x01)
            display_set_analog_mode(value == 0x01);
        break;
    case 0xA4: display_set_display_page(value); break;
    case 0xA6: display_set_drawing_page(value); break;
    case 0xA8: display_select_palette_number(value); break;
    case 0xAA: display_set_palette_gun(0, value); break;
    case 0xAC: display_set_palette_gun(1, value); break;
    case 0xAE: display_set_palette_gun(2, value); break;
    default: break;   // 0x5F (wait), 0x68 (mode flip-flop), 0xA2 (graphics GDC command) have no visible effect
    }
}

uint8_t in_port(uint16_t port) {
    switch (port) {
    case 0x41:
        keyboard_service(KeyboardService::DataPort);
        return keyboard_last_scan_code();
    case 0x60:
        // A program that waits for the retrace has its screen shown meanwhile.
        frontend().present();
        return uint8_t(GDC_STATUS_FIFO_EMPTY | (retrace_status() ? GDC_STATUS_RETRACE : 0));
    case 0x65: return display_high_resolution() ? 0x00 : DISPLAY_KIND_NORMAL;
    default: return 0xFF;
    }
}

const std::vector<PortWrite>& port_write_log() { return write_log; }
void clear_port_write_log() { write_log.clear(); }

void reset_ports() {
    write_log.clear();
    text_gdc_command = 0;
    text_gdc_parameter_index = 0;
}
