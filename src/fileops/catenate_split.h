// Catenate and split: the marked files joined into one target (text or binary), or the
// cursor file cut into numbered pieces NAME.000 ... NAME.099 by line ends or by size.
#pragma once

#include <cstdint>

enum CatenateKind : int {
    CATENATE_TEXT = 0,     // the end-of-file mark between the parts is dropped
    CATENATE_BINARY = 1,
};

enum SplitKind : int {
    SPLIT_BY_LINES = 0,
    SPLIT_BY_SIZE = 1,
};

constexpr int SPLIT_MAX_PIECES = 100;      // NAME.000 - NAME.099
constexpr uint16_t SPLIT_BLOCK = 16384;    // bytes per read of the source

// Answers of check_catenate_target.
enum CatenateTarget : int {
    TARGET_NEW_FILE = 1,
    TARGET_EXISTING_FILE = 3,
    TARGET_DIRECTORY = 27,    // a directory or a root
    TARGET_BAD_PATH = 13,     // one of the marked files, or its directory is missing
    TARGET_ABNORMAL = 14,     // an existing file with an attribute other than 0 or 0x20
    TARGET_NO_ROOM = 15,      // the marked files do not fit the target drive's free space
};

// The menu command: text or binary catenation, split by lines or by size.
void catenate_split_menu();
// kind is a CatenateKind.
void catenate_files(int kind);
// kind is a SplitKind. ERR_DISK_FULL before anything is written when the target drive shows
// less free space than the file; a split that fails leaves none of its pieces.
void split_file(int kind);
// A CatenateTarget for the absolute path (drive, colon, backslash ...).
int check_catenate_target(const char* path);
// ERR_NONE when none of the hundred piece names base.000 - base.099 exists, else
// ERR_SAME_NAME_EXISTS.
uint8_t check_piece_names(const char* base);
// (date, time) becomes the file's date and time when the file at path is newer.
void newest_stamp(uint16_t& date, uint16_t& time, const char* path);
