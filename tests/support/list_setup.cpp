#include "support/list_setup.h"

#include "browser/cursor_marks.h"
#include "browser/file_table.h"
#include "browser/list_screen.h"
#include "config/config_block.h"
#include "console/drive_table.h"
#include "console/keyboard.h"
#include "core/main_loop.h"
#include "dialogs/messages.h"

#include <cstring>

void prepare_list_on_drive_a() {
    build_program_key_set();
    load_key_set(program_key_set);
    drive_count = int16_t(build_drive_table(drive_table));
    entry_count = 0;
    build_drive_rows(0);
    std::strcpy(current_drive, "A:");
    std::strcpy(current_dir, "\\");
    mask_type = 0;
    config.detail_view = 1;
    line_count = 25;
    compute_rows();
    last_error = ERR_NONE;
    refresh_level = REFRESH_NONE;
}
