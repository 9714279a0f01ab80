#include "fuzz/archive_harness.h"

#include "archive/archive_listing.h"
#include "browser/file_table.h"
#include "console/text_buffers.h"
#include "dialogs/messages.h"
#include "support/temp_drive.h"

#include <string>

void fuzz_archive_listing(int row, const uint8_t* data, size_t size) {
    static TempDrive drive;
    drive.write_file("FUZZ", std::string(reinterpret_cast<const char*>(data), size));
    archive_dir.clear();
    last_error = ERR_NONE;
    read_archive_listing("A:\\FUZZ", row);
    for (int i = 0; i < entry_count; ++i) {
        if (file_table[i].attr == ATTR_MEMBER_DIR) {
            archive_dir = member_stored_name(i);
            last_error = ERR_NONE;
            read_archive_listing("A:\\FUZZ", row);
            break;
        }
    }
}
