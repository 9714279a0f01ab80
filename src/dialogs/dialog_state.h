// Every mutable global of the dialogs in one record, so that all of it is saved and given back
// by one copy. The names the code uses are references into it, declared in the headers of
// their modules; the fields give the start-up values.
#pragma once

#include "dialogs/line_editor.h"
#include "dialogs/line_input.h"
#include "dialogs/list_view.h"
#include "dialogs/messages.h"

#include <cstdint>

struct DialogState {
    // messages.h
    int16_t last_error = ERR_NONE;
    int16_t box_left = 0;
    int16_t box_top = 0;

    // line_input.h
    char input_buffer[INPUT_BUFFER_SIZE] = {};

    // line_editor.h
    char line_history[HISTORY_ENTRIES][HISTORY_ENTRY_SIZE] = {};

    // list_view.h: unconnected until start-up connects it
    ListView list_view = {};
};

inline constinit DialogState dialog_state;
