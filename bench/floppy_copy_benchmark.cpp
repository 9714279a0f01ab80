// The whole-floppy copy over the disk BIOS: a full 1.25 MB image (every cylinder holding data,
// so every one is read, formatted, written and read back) copied to another image on a
// temporary drive. Time per copy. Not a test: run with `make bench`.
#include "disk/floppy_copy.h"
#include "platform/pc98/keyboard.h"
#include "platform/pc98/ports.h"
#include "support/temp_drive.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

constexpr size_t IMAGE_BYTES = 77 * 2 * 8 * 1024;

// Drives A: (the full source image) and B: (the destination, a raw image or a D88 one).
void map_images(const TempDrive& drive, const std::string& destination) {
    std::string image(IMAGE_BYTES, '\0');
    std::mt19937 random(5);
    for (char& c : image)
        c = char(random());
    drive.write_file("source.hdm", image);
    map_drives_for_test({"A=" + drive.host("source.hdm"), "B=new:" + drive.host(destination)});
    keyboard_tap(SCAN_RETURN, 0);   // the last key is not ESC
    in_port(0x41);
}

void copy_to(benchmark::State& state, const char* destination) {
    TempDrive drive;
    map_images(drive, destination);
    for (auto _ : state)
        if (copy_floppy(0x90, DEVICE_2HD_144, 0x91, DEVICE_2HD_144, 0, 1) != ERR_NONE)
            state.SkipWithError("the copy failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(IMAGE_BYTES));
}

void BM_FloppyCopyToRawImage(benchmark::State& state) { copy_to(state, "copy.hdm"); }
void BM_FloppyCopyToD88Image(benchmark::State& state) { copy_to(state, "copy.d88"); }

}  // namespace

BENCHMARK(BM_FloppyCopyToRawImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloppyCopyToD88Image)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
