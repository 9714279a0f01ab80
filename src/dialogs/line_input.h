// The answer buffer of the prompts on the message line.
#pragma once

constexpr int INPUT_BUFFER_SIZE = 80;   // 72 characters typed, the rest for what is added

// The text typed at the last prompt; its first byte is also read as the destination drive.
extern char (&input_buffer)[INPUT_BUFFER_SIZE];
