// The answer buffer of the prompts on the message line.
#include "dialogs/line_input.h"

#include "dialogs/dialog_state.h"

char (&input_buffer)[INPUT_BUFFER_SIZE] = dialog_state.input_buffer;
