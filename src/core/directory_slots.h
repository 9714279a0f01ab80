// The five saved directories (vf·1 to vf·5 and the digit keys): the slots, and the commands
// that save the current directory into one and go to one.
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

// Whether saving a slot says so: "Current Directory is Saved." on the message line and a beep.
enum class SlotSaving { SILENT, ANNOUNCED };
// Slot k (0-4) = the current drive and directory.
void save_directory_slot(int k, SlotSaving saving);
// The drive and directory of slot k made current and read; an unused slot double-beeps, a
// place that no longer checks shows ERR_DRIVE_OR_PATH and stays where it is.
void go_to_directory_slot(int k);
// The slots on the drives of `letters` (bit 0 for A) are emptied: those drives are gone.
void forget_directory_slots_on(unsigned letters);
