#include "core/directory_slots.h"

DirectorySlot directory_slots[DIRECTORY_SLOT_COUNT];
