#include "core/directory_slots.h"

#include "core/core_state.h"

DirectorySlot (&directory_slots)[DIRECTORY_SLOT_COUNT] = core_state.directory_slots;
