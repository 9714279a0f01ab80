// Any bytes through the ZIP reader.
#include "archive/archiver_table.h"
#include "fuzz/archive_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_archive_listing(ARCHIVER_PKZIP, data, size);
    return 0;
}
