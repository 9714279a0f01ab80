// The answer buffer of the prompts on the message line.
#include "dialogs/line_input.h"

char input_buffer[INPUT_BUFFER_SIZE];
