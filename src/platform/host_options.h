// The host's command-line settings, read by the platform (drive map, child log, the
// directory file at quit) and by the frontends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct HostOptions {
    bool headless = false;
    bool print_attributes = false;
    int lines = 0;                     // --lines: 20, 25 or 31; 0 when not given
    std::vector<std::string> drives;   // "X=PATH", in the order given
    std::string child_log;
    std::string choosedir;
    std::string start_argument;
    uint64_t write_rate = 0;           // --write-rate: bytes a second host files take; 0 unlimited
};

HostOptions& host_options();
