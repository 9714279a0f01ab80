// Interrupt-table stand-ins: the far address of a handler that only returns from the
// interrupt, for vectors the system wants to silence (the STOP key, interrupt 06h).
#pragma once

#include <cstdint>

constexpr uint16_t STOP_VECTOR_OFFSET = 0x0018;   // 0000:0018, interrupt 06h

// Far address of the do-nothing handler, as the two words of a vector: offset, segment.
constexpr uint16_t DO_NOTHING_HANDLER_OFFSET = 0xFFF0;
constexpr uint16_t DO_NOTHING_HANDLER_SEGMENT = 0xFD80;

// The STOP vector MS-DOS installs at power-on (its break handler).
constexpr uint16_t DOS_STOP_HANDLER_OFFSET = 0x0A40;
constexpr uint16_t DOS_STOP_HANDLER_SEGMENT = 0x0060;

// True when the STOP vector points at the do-nothing handler (STOP is ignored).
bool stop_key_ignored();
