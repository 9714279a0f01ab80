// The loop state shared by every command.
#include "console/refresh.h"

#include "console/console_layer_state.h"

int16_t& refresh_level = console_layer_state.refresh_level;
int32_t& saved_cursor = console_layer_state.saved_cursor;
