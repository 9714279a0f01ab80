// Quit. Ends the process on yes.
#include "core/quit.h"

#include "console/keyboard.h"
#include "console/text_buffers.h"
#include "core/main_loop.h"
#include "dialogs/messages.h"
#include "launch/child_screen.h"
#include "platform/dos/console.h"
#include "platform/dos/files.h"


void quit_program() {
    const bool in_place = key_bank != 0;
    const char* title = in_place ? "Quit Quen in This Directory" : "Quit Quen";
    if (!ask_yes_no(title, -1, "", "", "", "", 1, 0)) {
        flush_keyboard();
        return;
    }
    enter_child_screen(1);
    if (!in_place) {
        dos_select_drive(start_drive[0] - 'A');
        if (start_dir[0] != 0) {
            char path[80];
            copy_text(path, start_drive);
            append_text(path, start_dir);
            dos_change_directory(path);
        }
    }
    flush_keyboard();
    dos_terminate(0);
}
