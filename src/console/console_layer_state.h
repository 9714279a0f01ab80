// Every mutable global of the console layer in one record, so that all of it is saved and
// given back by one copy. The names the code uses are references into it, declared in the
// headers of their modules (the private ones in their .cpp); the fields give the start-up
// values. (ConsoleState is the MS-DOS console's own record, in platform/dos/console.h.)
#pragma once

#include "console/drive_table.h"
#include "console/keyboard.h"
#include "platform/dos/files.h"
#include "platform/pc98/memory.h"

#include <cstdint>

struct ConsoleLayerState {
    // text_screen.h
    uint16_t text_segment = TEXT_SEGMENT_NORMAL;
    bool high_resolution = false;
    bool text_segment_chosen = false;

    // screen_rows.h: the rows of 25 lines
    int16_t line_count = 25;
    int16_t list_bottom_rule = 22;
    int16_t rows_per_column = 17;
    int16_t message_row = 23;
    int16_t label_row = 24;

    // keyboard.h, and the user's STOP vector while the program has taken break handling
    FunctionKeySet user_key_set = {};
    FunctionKeySet program_key_set = {};
    uint8_t user_break_state = 0;
    uint8_t saved_stop_vector[4] = {};
    bool stop_vector_saved = false;
    bool child_output_unread = false;

    // drive_table.h, and the critical-error guard
    DriveTable drive_table = {};
    uint8_t guard_error = NO_GUARD_ERROR;
    CriticalErrorHandler saved_critical_vector = nullptr;

    // fields.h: the time the clock shows
    uint8_t last_clock_hour = 0;
    uint8_t last_clock_minute = 0;
    uint8_t last_clock_second = 0;

    // refresh.h
    int16_t refresh_level = 0;
    int32_t saved_cursor = 0;
};

inline constinit ConsoleLayerState console_layer_state;
