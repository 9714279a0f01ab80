// The five saved directories (vf·1 to vf·5 and the digit keys).
#pragma once

//   OFFSET SIZE MEANING
//   0      3    drive "X:", empty for an unused slot
//   3      65   directory from the root
struct DirectorySlot {
    char drive[3];
    char dir[65];
};
static_assert(sizeof(DirectorySlot) == 68);

constexpr int DIRECTORY_SLOT_COUNT = 5;
extern DirectorySlot (&directory_slots)[DIRECTORY_SLOT_COUNT];
