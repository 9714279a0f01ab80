// The file engine: whole-file copy with verify and kept attributes, the creation probe,
// catenation, tab expansion and compression, and the large block of the directory tree.
// Every routine answers an ErrorCode: ERR_NONE when done. While a file's work goes on the
// screen is kept shown, a long file gets its progress figure on the message line, and ESC or
// STOP answers ERR_USER_BREAK: the copy leaves no part of itself (an existing target as it
// was), the append gives the target back as it was, the conversion leaves no target.
#pragma once

#include "dialogs/messages.h"

#include <cstdint>

// How copy_file copies; in each field only bit 0 counts.
struct CopyFlags {
    uint8_t verify = 0;            // every block read back and compared
    uint8_t keep_attributes = 0;   // the source's attributes, else archive alone
    uint8_t archive_only = 0;      // archive alone even with keep_attributes
    uint8_t target_exists = 0;     // the target is replaced, its attributes cleared first
};
// A `target` that names only a directory ("B:\DIR\", "B:") takes the copy under the host name
// of `source`: a new entry there, or with `target_exists` the namesake (dos_find_namesake)
// replaced. A source that cannot be opened answers the device error met looking for it (a
// damaged disk: ERR_GENERAL_FAILURE), else ERR_READ_FAILURE.
ErrorCode copy_file(const char* source, const char* target, CopyFlags flags);
// ERR_NONE (255) when a file of that name could be created (it stays, empty), else the MS-DOS
// error (DOS_ERR_*), which never reaches 255.
uint8_t create_probe(const char* path);
// mode 1 binary catenation, 0 text (the end-of-file mark handled).
ErrorCode append_file(const char* source, const char* target, uint8_t mode);
ErrorCode detab_file(const char* source, const char* target, uint8_t tab_width);
ErrorCode entab_file(const char* source, const char* target, uint8_t tab_width);

constexpr uint32_t LARGE_BLOCK_SIZE = 65280;
// ERR_NONE with `block` set, or ERR_NO_MEMORY.
ErrorCode alloc_large_block(void*& block);
void free_large_block(void*& block);
