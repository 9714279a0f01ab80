#include "platform/dos/interrupts.h"

#include "platform/pc98/memory.h"

bool stop_key_ignored() {
    return mem_read_word(0, STOP_VECTOR_OFFSET) == DO_NOTHING_HANDLER_OFFSET &&
           mem_read_word(0, STOP_VECTOR_OFFSET + 2) == DO_NOTHING_HANDLER_SEGMENT;
}
