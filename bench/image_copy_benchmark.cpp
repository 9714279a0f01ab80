// The copy engine into and out of a disk image against mcopy: 200 files of 1-4 KB copied one by
// one with copy_file from a host directory (A:) into a directory of a 1.25 MB floppy image
// (B:), and back out into a new host directory, beside one mcopy of the same files each way,
// in the same run, the two taking turns at going first. The image starts fresh before every
// timed copy in. A ratio is mcopy's median time over QUEN's: 1.0 is as fast as mcopy, higher
// is better. Not a test: run with `make bench`.
#include "fileops/copy_engine.h"
#include "host_runs.h"
#include "platform/dos/files.h"
#include "support/temp_drive.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int FILE_COUNT = 200;
const char* const MKFS = "mkfs.fat -F 12 -S 1024 -s 1 -f 2 -r 192 -R 1 -M 0xFE -g 2/8 -D 0 -C ";

TempDrive* drive = nullptr;
std::string pristine;   // the bytes of a fresh image holding the empty directory \D

std::string file_name(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%03d.DAT", i);
    return name;
}

void make_files() {
    uint64_t state = 0x9E3779B97F4A7C15ull;
    drive->make_directory("src");
    for (int i = 0; i < FILE_COUNT; ++i) {
        std::string contents(1024 + size_t(i) * 7919 % 3073, '\0');
        for (char& c : contents) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            c = char(state);
        }
        drive->write_file("src/" + file_name(i), contents);
    }
    const std::string image = drive->host("disk.hdm");
    const std::string command = std::string(MKFS) + "'" + image + "' 1232 >/dev/null && MTOOLS_SKIP_CHECK=1 mmd -i '" +
                                image + "' ::/D";
    if (std::system(command.c_str()) != 0)
        std::exit(1);
    pristine = drive->read_file("disk.hdm");
}

// The image as mkfs.fat left it, mapped as B: beside the host directory as A:.
void fresh_image() {
    drive->write_file("disk.hdm", pristine);
    map_drives_for_test({"A=" + drive->root(), "B=" + drive->host("disk.hdm")});
}

std::vector<std::string> host_sources() {
    std::vector<std::string> sources;
    for (int i = 0; i < FILE_COUNT; ++i)
        sources.push_back(drive->host("src/" + file_name(i)));
    return sources;
}

bool mcopy(const std::vector<std::string>& arguments) {
    std::vector<std::string> words{"mcopy", "-i", drive->host("disk.hdm")};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return run_program(words).succeeded;
}

void BM_CopyIntoImage(benchmark::State& state) {
    std::vector<std::string> from;
    for (int i = 0; i < FILE_COUNT; ++i)
        from.push_back("A:\\SRC\\" + file_name(i));
    std::vector<std::string> mcopy_arguments = host_sources();
    mcopy_arguments.push_back("::/D/");
    const std::vector<std::function<bool()>> copies = {
        [&] {
            for (const std::string& source : from)
                if (copy_file(source.c_str(), "B:\\D\\", {}) != ERR_NONE)
                    return false;
            return true;
        },
        [&] { return mcopy(mcopy_arguments); },
    };
    const std::vector<double> medians = median_seconds(state, copies, fresh_image);
    state.counters["quen_s"] = medians[0];
    state.counters["mcopy_s"] = medians[1];
    state.counters["ratio_to_mcopy"] = medians[1] / medians[0];
    state.counters["files"] = FILE_COUNT;
}
BENCHMARK(BM_CopyIntoImage)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CopyOutOfImage(benchmark::State& state) {
    fresh_image();
    std::vector<std::string> arguments = host_sources();
    arguments.push_back("::/D/");
    if (!mcopy(arguments))
        state.SkipWithError("the image could not be filled");
    const std::string filled = drive->read_file("disk.hdm");
    std::vector<std::string> from;
    for (int i = 0; i < FILE_COUNT; ++i)
        from.push_back("B:\\D\\" + file_name(i));
    const std::vector<std::function<bool()>> copies = {
        [&] {
            drive->make_directory("out");
            for (const std::string& source : from)
                if (copy_file(source.c_str(), "A:\\OUT\\", {}) != ERR_NONE)
                    return false;
            return true;
        },
        [&] {
            drive->make_directory("out");
            return mcopy({"::/D/*", drive->host("out") + "/"});
        },
    };
    const std::vector<double> medians = median_seconds(state, copies, [&] {
        std::filesystem::remove_all(drive->host("out"));
        drive->write_file("disk.hdm", filled);
        map_drives_for_test({"A=" + drive->root(), "B=" + drive->host("disk.hdm")});
    });
    state.counters["quen_s"] = medians[0];
    state.counters["mcopy_s"] = medians[1];
    state.counters["ratio_to_mcopy"] = medians[1] / medians[0];
    state.counters["files"] = FILE_COUNT;
}
BENCHMARK(BM_CopyOutOfImage)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    setenv("MTOOLS_SKIP_CHECK", "1", 1);
    TempDrive temp;
    drive = &temp;
    make_files();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    drive = nullptr;
    return 0;
}
