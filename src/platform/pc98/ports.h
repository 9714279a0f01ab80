// I/O ports of the virtual PC-98 that the system uses: 0x41 (keyboard data: last scan code),
// 0x5F (I/O wait), 0x60/0x62 (text GDC: status and CSRFORM), 0x65 (display kind), 0x68 (mode
// flip-flop), 0x6A (mode flip-flop 2), 0xA2-0xAE (graphics GDC, pages, analog palette).
// Every write is kept in a log that tests read.
#pragma once

#include <cstdint>
#include <vector>

void out_port(uint16_t port, uint8_t value);
uint8_t in_port(uint16_t port);

struct PortWrite {
    uint16_t port;
    uint8_t value;
    bool operator==(const PortWrite&) const = default;
};
const std::vector<PortWrite>& port_write_log();
void clear_port_write_log();

void reset_ports();
