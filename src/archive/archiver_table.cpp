// Current archiver and program names. Writes config.current_archiver.
#include "archive/archiver_table.h"

#include "config/config_block.h"
#include "console/refresh.h"
#include "console/text_buffers.h"
#include "console/text_screen.h"

#include <cstring>

namespace {
char name_buffer[ARCHIVER_NAME_SIZE];
}  // namespace

const char* archiver_program_name(int row, int which) {
    name_buffer[0] = 0;
    if (row < 0 || row >= ARCHIVER_ROWS)
        return name_buffer;
    const ArchiverEntry& entry = config.archivers[row];
    const char* source = which == 0 ? entry.freeze_cmd : entry.unpack_cmd;
    const int size = which == 0 ? int(sizeof entry.freeze_cmd) : int(sizeof entry.unpack_cmd);
    int i = 0;
    while (i < size && i + 1 < ARCHIVER_NAME_SIZE && source[i] != 0 && source[i] != ' ') {
        name_buffer[i] = source[i];
        ++i;
    }
    name_buffer[i] = 0;
    return name_buffer;
}

void cycle_archiver(int up) {
    int row = config.current_archiver;
    if (up)
        row = row >= ARCHIVER_ROWS - 1 ? 0 : row + 1;
    else
        row = row <= 0 ? ARCHIVER_ROWS - 1 : row - 1;
    config.current_archiver = int16_t(row);
    refresh_level = REFRESH_BANNER;
    beep();
}

void draw_archiver_banner() {
    char text[48];
    copy_text(text, " [[ ARCHIVER = ");
    append_text(text, archiver_program_name(config.current_archiver, 0));
    while (std::strlen(text) < 24)
        append_text(text, " ");
    append_text(text, "]] ");
    put_text(3, 4, config.color_title, text);
}
