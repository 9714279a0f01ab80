// Quit. Ends the process on yes.
#include "core/quit.h"

#include "browser/deep_directories.h"
#include "console/keyboard.h"
#include "console/text_buffers.h"
#include "core/directory_slots.h"
#include "core/history.h"
#include "core/main_loop.h"
#include "core/start_up.h"
#include "dialogs/messages.h"
#include "launch/child_screen.h"
#include "platform/dos/console.h"
#include "platform/dos/files.h"
#include "platform/host_files.h"
#include "platform/host_options.h"

#include <cstring>

namespace {

// --choosedir: the host path of the directory the user is left in, for a shell that
// changes to it afterwards.
void write_chosen_directory() {
    const char* file = host_options().choosedir.c_str();
    if (file[0] == 0)
        return;
    char path[80] = "A:\\";
    path[0] = char('A' + dos_get_current_drive());
    char directory[64];
    if (dos_get_current_directory(0, directory) != DOS_OK)
        return;
    append_text(path, directory);
    char host_path[HOST_PATH_MAX];
    if (host_path_for_dos_path(path, host_path, sizeof host_path))
        host_write_file(file, host_path, std::strlen(host_path));
}

}  // namespace

void quit_program() {
    const bool in_place = key_bank != KEY_BANK_NONE;
    const char* title = in_place ? "Quit Quen in This Directory" : "Quit Quen";
    if (!ask_yes_no(title, nullptr, "", "", "", "", 1)) {
        flush_keyboard();
        return;
    }
    enter_child_screen(ChildBackground::RESET);
    if (!in_place) {
        dos_select_drive(start_drive[0] - 'A');
        if (start_dir[0] != 0) {
            char path[80];
            copy_text(path, start_drive);
            append_text(path, start_dir);
            dos_change_directory(path);
        }
    }
    write_chosen_directory();
    // A drive of its own is gone in the next run: no saved directory may name it.
    forget_directory_slots_on(deep_drive_letters());
    keep_aliases_for_next_run();   // the history's command lines name files by them
    save_history();
    flush_keyboard();
    dos_terminate(0);
}
