// The flag word of every viewer, player, extension-command and key-command row. Only the low
// byte is used.
#pragma once

#include <cstdint>

using RowFlags = uint16_t;

constexpr RowFlags ROW_PAUSE = 0x01;         // resident run: new line and wait for a key;
                                             // hand-off: mode 3 instead of 2
constexpr RowFlags ROW_LOADER = 0x02;        // handed to the loader when one is present
constexpr RowFlags ROW_FILE_ARG = 0x04;      // the file name is passed to the command
constexpr RowFlags ROW_STRIP_EXT = 0x08;     // ... without its extension (with ROW_FILE_ARG)
constexpr RowFlags ROW_CHILD_COLORS = 0x10;  // child colours always set for the run
constexpr RowFlags ROW_RELOAD = 0x20;        // directory re-read afterwards
constexpr RowFlags ROW_ANY_DISPLAY = 0x40;   // may run on a high-resolution display
constexpr RowFlags ROW_EDIT_FIRST = 0x80;    // command line edited before it runs (key rows)
