// Every mutable global of the launch layer in one record, so that all of it is saved and given
// back by one copy. The names the code uses are references into it, declared in the headers
// of their modules; the fields give the start-up values.
#pragma once

#include "launch/tool_command.h"

struct LaunchState {
    // tool_command.h
    char command_line[COMMAND_LINE_SIZE] = {};
    char file_argument[FILE_ARGUMENT_SIZE] = {};
};

inline constinit LaunchState launch_state;
