#include "support/list_setup.h"

#include "browser/cursor_marks.h"
#include "browser/file_table.h"
#include "browser/list_screen.h"
#include "config/config_block.h"
#include "console/drive_table.h"
#include "console/keyboard.h"
#include "core/main_loop.h"
#include "dialogs/messages.h"
#include "fileops/directory_tree.h"
#include "platform/dos/files.h"

#include <gtest/gtest.h>

#include <cstring>

void prepare_list_on_drive_a() {
    connect_list_view();
    connect_tree_picker();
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

void clear_file_table() {
    for (int row = 0; row < file_table.capacity(); ++row)
        file_table[row] = FileEntry{};
    file_table[FILE_TABLE_SPARE_ROW] = FileEntry{};
}

int row_of(const char* name, const char* ext) {
    for (int row = 0; row < entry_count; ++row)
        if (std::strcmp(file_table[row].name, name) == 0 && std::strcmp(file_table[row].ext, ext) == 0)
            return row;
    return -1;
}

std::pair<uint16_t, uint16_t> dos_stamp(const char* dos_path) {
    FindData found{};
    FindData* caller = dos_get_transfer_area();
    dos_set_transfer_area(&found);
    EXPECT_EQ(dos_find_first(dos_path, 0x07), DOS_OK) << dos_path;
    dos_set_transfer_area(caller);
    const uint16_t date = found.date;   // packed fields are copied out, not bound
    const uint16_t time = found.time;
    return {date, time};
}
