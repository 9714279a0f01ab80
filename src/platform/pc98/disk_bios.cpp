#include "platform/pc98/disk_bios.h"

namespace {
constexpr uint8_t STATUS_NOT_READY = 0x60;
}

uint8_t disk_bios_sense(uint8_t ah, uint8_t al, bool& failed) {
    (void)ah;
    (void)al;
    failed = true;
    return STATUS_NOT_READY;
}
