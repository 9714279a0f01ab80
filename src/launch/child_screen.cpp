// The pause after a child program: the user reads its output, then presses a key.
#include "launch/child_screen.h"

#include "console/keyboard.h"
#include "console/text_screen.h"
#include "platform/dos/console.h"

namespace {

void console_print(const char* text) {
    for (const char* p = text; *p != 0; ++p)
        dos_character_output(uint8_t(*p));
}

}  // namespace

void wait_any_key() {
    beep();
    console_print("Hit Any Key ! ");
    pause_frames(4);
    // One key without echo; the console read never waits longer than a retrace.
    while (dos_direct_console_input() == 0) {
    }
    console_print("\r\n");
}
