// Every mutable global of the disk utilities in one record, so that all of it is saved and
// given back by one copy. The names the code uses are references into it, declared in the
// headers of their modules; the fields give the start-up values.
#pragma once

#include <cstdint>

struct DiskState {
    // floppy_copy.h
    int16_t last_floppy_format = 0;
    bool floppy_destination_incomplete = false;
};

inline constinit DiskState disk_state;
