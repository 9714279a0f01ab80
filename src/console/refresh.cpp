// The loop state shared by every command.
#include "console/refresh.h"

int16_t refresh_level = 0;
int16_t saved_cursor = 0;
