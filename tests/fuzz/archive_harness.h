// The body of the contents readers' fuzz targets: any bytes as an archive of one archiver row.
#pragma once

#include <cstddef>
#include <cstdint>

// Lists `data` as an archive of archiver row `row` at its root and, when the root shows a
// directory, one level down.
void fuzz_archive_listing(int row, const uint8_t* data, size_t size);
