// The user's own QUEN.CNF, $XDG_CONFIG_HOME/quen/QUEN.CNF (default ~/.config/quen/QUEN.CNF):
// read at start-up with the installer's reader, and its values stand in memory in place of
// those the program file holds, for that run. The program file is never written.
#pragma once

#include "config/config_text.h"
#include "platform/host_files.h"

enum UserSettings : int {
    USER_SETTINGS_NONE = 0,   // there is no such file (or no home to look in)
    USER_SETTINGS_APPLIED,    // its values are in config
    USER_SETTINGS_REFUSED,    // it cannot be read or used; config is as it was
};

// Reads the user's QUEN.CNF into config when it is there and usable. `path` receives its
// host path ("" without a home), `report` where a refused file stopped.
UserSettings apply_user_settings(char (&path)[HOST_PATH_MAX], ConfigTextReport& report);
