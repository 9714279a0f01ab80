// The MS-DOS attribute byte of a directory entry, as the file services take and answer it:
// the bits of 4300h/4301h and of a found entry, and the search masks of 4Eh.
#pragma once

#include <cstdint>

constexpr uint8_t DOS_ATTR_READ_ONLY = 0x01;
constexpr uint8_t DOS_ATTR_HIDDEN = 0x02;
constexpr uint8_t DOS_ATTR_SYSTEM = 0x04;
constexpr uint8_t DOS_ATTR_VOLUME = 0x08;
constexpr uint8_t DOS_ATTR_DIRECTORY = 0x10;
constexpr uint8_t DOS_ATTR_ARCHIVE = 0x20;

// The bits a plain file may carry; as a search mask, every file but no directory or label.
constexpr uint8_t DOS_ATTR_FILE_BITS = DOS_ATTR_READ_ONLY | DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM | DOS_ATTR_ARCHIVE;

// Search masks: a search finds plain files and the kinds whose bits its mask holds.
constexpr uint8_t DOS_SEARCH_FILES_AND_DIRECTORIES = DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM | DOS_ATTR_DIRECTORY;
constexpr uint8_t DOS_SEARCH_ALL = 0xFF;   // volume labels too
