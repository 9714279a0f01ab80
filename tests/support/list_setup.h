// The list on a freshly powered-on drive A:, connected to the dialogs: the program's key definitions loaded, the drive
// rows built, the root of A: current with the *.* mask, the full listing on 25 lines, no
// error and no repaint pending; and what the tests of the list look up in it.
#pragma once

#include <cstdint>
#include <utility>

void prepare_list_on_drive_a();
// Every row of the file table, the spare row too, to zero bytes.
void clear_file_table();
// The file-table row of NAME.EXT (the table's name and extension fields), or -1.
int row_of(const char* name, const char* ext);
// The packed DOS date and time of an existing file.
std::pair<uint16_t, uint16_t> dos_stamp(const char* dos_path);
