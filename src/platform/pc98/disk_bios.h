// The disk BIOS (INT 1Bh). Floppy drives come with disk-image drives; until one is attached
// every unit answers "not ready".
#pragma once

#include <cstdint>

// SENSE (AH = 04h/84h/C4h and the like) for unit `al`: returns the result AH; `failed` is
// the carry flag.
uint8_t disk_bios_sense(uint8_t ah, uint8_t al, bool& failed);
