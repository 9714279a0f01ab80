// Every mutable global of the core in one record, so that all of it is saved and given back by
// one copy. The names the code uses are references into it, declared in the headers of their
// modules (the private ones in their .cpp); the fields give the start-up values.
#pragma once

#include "console/keyboard.h"
#include "core/directory_slots.h"
#include "platform/host_files.h"

#include <cstdint>

struct CoreState {
    // main_loop.h, start_up.h, the GRPH pop-up of the key tables and the mark clearing of the
    // main loop
    KeyBank key_bank = KEY_BANK_NONE;
    int16_t handoff_mode = 0;
    char start_drive[3] = "A:";
    char start_dir[65] = "";
    bool grph_popup_open = false;
    bool suppress_mark_clearing = false;
    int16_t waits_before_directory_check = 0;   // idle waits before the next look for changes

    // history.h
    char history_path[HOST_PATH_MAX] = "";

    // directory_slots.h
    DirectorySlot directory_slots[DIRECTORY_SLOT_COUNT] = {};
};

inline constinit CoreState core_state;
