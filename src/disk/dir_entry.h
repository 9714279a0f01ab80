// The direct change of one directory entry: a name, an attribute and time stamp, or the time
// stamp of a directory or volume label. Host-directory drives do it with host calls; disk
// images in the sectors themselves.
#pragma once

#include "dialogs/messages.h"

#include <cstdint>

enum DirentOperation : int {
    DIRENT_LABEL_RENAME = 0,
    DIRENT_LABEL_TIME = 1,
    DIRENT_SELF_TIME = 2,
    DIRENT_RENAME = 3,
    DIRENT_ATTR_TIME = 4,
};

// drive "X:"; directory from the root with or without a leading backslash; name and
// new_name as "NAME.EXT". ERR_NONE, ERR_NO_MEMORY, ERR_READ_FAILURE, ERR_DRIVE_OR_PATH or
// ERR_WRITE_FAULT. Host directories have no volume label: the label codes answer
// ERR_DRIVE_OR_PATH.
ErrorCode update_dir_entry(int operation, const char* drive, const char* directory, const char* name,
                           const char* new_name, uint16_t date, uint16_t time, uint8_t attribute);
