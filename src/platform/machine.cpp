// Power-on state of the virtual PC-98 and MS-DOS.
#include "platform/machine.h"

#include "platform/dos/console.h"
#include "platform/dos/files.h"
#include "platform/dos/interrupts.h"
#include "platform/dos/key_definitions.h"
#include "platform/dos/system.h"
#include "platform/pc98/crt_bios.h"
#include "platform/pc98/disk_bios.h"
#include "platform/pc98/display.h"
#include "platform/pc98/keyboard.h"
#include "platform/pc98/memory.h"
#include "platform/pc98/ports.h"

namespace {

constexpr uint16_t GRAPHICS_BOARD_BYTE = 0x054C;   // bit 2: 16-colour board present

}  // namespace

void machine_power_on(const MachineSettings& settings) {
    reset_memory();
    set_display_high_resolution(settings.high_resolution);
    reset_display();
    reset_ports();
    clear_crt_bios_call_log();
    reset_keyboard();
    reset_key_definitions();
    set_clock_mode(settings.clock);
    mem_write_byte(0, GRAPHICS_BOARD_BYTE, settings.sixteen_colour_board ? 0x04 : 0x00);
    mem_write_word(0, STOP_VECTOR_OFFSET, DOS_STOP_HANDLER_OFFSET);
    mem_write_word(0, STOP_VECTOR_OFFSET + 2, DOS_STOP_HANDLER_SEGMENT);
    write_drive_lists();
    set_disk_bios_observer(nullptr);
    reset_files();
    reset_console();
    set_console_text_lines(settings.text_lines);
    dos_print_string("\x1a$");
}
