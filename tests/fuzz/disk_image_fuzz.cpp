// Fuzzes the disk-image parsers. The input is an image file (FDI, HDI, NHD, D88 or raw, by the
// extension byte 0 picks); an image that opens is read through in full, written, and one of
// its tracks formatted, and must then open again: a file the image code wrote is never one
// it refuses. Opening must refuse, never crash on, anything else.
//
// Input: byte 0 picks the extension, byte 1 the track to format and the fill byte; the rest is
// the file.
#include "platform/drives/disk_image.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* EXTENSIONS[] = {".fdi", ".hdi", ".nhd", ".d88", ".hdm"};
constexpr uint32_t MAX_SECTORS_READ = 4096;

const std::string& scratch_directory() {
    static const std::string directory = [] {
        char pattern[] = "/tmp/quen-image-fuzz-XXXXXX";
        if (!mkdtemp(pattern))
            std::abort();
        return std::string(pattern);
    }();
    return directory;
}

void exercise(DiskImage& image, uint8_t choice) {
    const DiskGeometry g = image.geometry();
    std::vector<uint8_t> sector(size_t(128) << 7);
    const uint32_t count = std::min(image.logical_sector_count(), MAX_SECTORS_READ);
    for (uint32_t s = 0; s < count; ++s)
        image.read_logical(s, 1, sector.data());
    if (count > 0 && image.read_logical(0, 1, sector.data()) == IMAGE_OK)
        image.write_logical(0, 1, sector.data());
    if (image.is_hard_disk() || g.sectors_per_track == 0 || g.cylinders == 0)
        return;
    const uint16_t cylinder = uint16_t(choice % g.cylinders);
    const uint8_t head = uint8_t(choice >> 7) % g.heads;
    std::vector<SectorId> ids;
    for (int r = 1; r <= g.sectors_per_track; ++r)
        ids.push_back({uint8_t(cylinder), head, uint8_t(r), g.size_code});
    image.format_track(cylinder, head, ids.data(), int(ids.size()), choice);
    for (const SectorId& id : ids)
        image.read_sector(cylinder, head, id, sector.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const std::string path = scratch_directory() + "/image" + EXTENSIONS[data[0] % std::size(EXTENSIONS)];
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    std::fwrite(data + 2, 1, size - 2, file);
    std::fclose(file);
    std::string error;
    std::unique_ptr<DiskImage> image = DiskImage::open(path, error);
    if (!image) {
        if (error.empty())
            std::abort();   // every refusal says why
        return 0;
    }
    exercise(*image, data[1]);
    image.reset();
    if (!DiskImage::open(path, error)) {
        std::fprintf(stderr, "an image refused after its own writes: %s\n", error.c_str());
        std::abort();
    }
    return 0;
}
