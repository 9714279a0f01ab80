// The whole program against the host's ls: `quen --headless` listing a directory of 1,000 and
// of 100,000 files on drive A: and printing its screen, and `ls -la` of the same directory, in
// the same run, the two taking turns at going first. The figures are each side's median time
// (wall clock, and CPU time), QUEN's time over ls's (at most 1.0 is the goal) and each side's
// peak resident set; then the reading path of the large directory alone. Not a test: run with
// `make bench`.
#include "host_runs.h"
#include "platform/dos/files.h"
#include "platform/drives/drive_map.h"
#include "platform/machine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string temp_root;
std::string quen_copy;

std::string directory_of(int entries) { return temp_root + "/" + std::to_string(entries); }

// Names in a scattered order, a few extensions, sizes of a few bytes to some kilobytes (the
// files are sparse: nothing is written).
void make_directory_of(int entries) {
    static const char* const EXTS[] = {"TXT", "DOC", "C", "H", "EXE", "LZH", "BAT", ""};
    const std::string directory = directory_of(entries);
    std::filesystem::create_directory(directory);
    for (int i = 0; i < entries; ++i) {
        const int n = int(int64_t(i) * 7919 % entries);
        const char* ext = EXTS[i % 8];
        char name[24];
        std::snprintf(name, sizeof name, "F%06d%s%s", n, ext[0] ? "." : "", ext);
        const int fd = open((directory + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0 || ftruncate(fd, off_t(i) * 37 % 5000) != 0 || close(fd) != 0) {
            std::perror(name);
            std::exit(1);
        }
    }
}

// One iteration: QUEN's listing and ls's.
void BM_HeadlessListing(benchmark::State& state) {
    const int entries = int(state.range(0));
    const std::string directory = directory_of(entries);
    struct Side {
        long peak_rss_kb = 0;
        std::vector<double> cpu_seconds;
    } quen, ls;
    auto measured = [](const std::vector<std::string>& words, Side& side) {
        const ProgramRun run = run_program(words, true);
        side.peak_rss_kb = std::max(side.peak_rss_kb, run.peak_rss_kb);
        side.cpu_seconds.push_back(run.cpu_seconds);
        return run.succeeded;
    };
    const std::vector<std::function<bool()>> sides = {
        [&] { return measured({quen_copy, "--headless", "--drive", "A=" + directory, "--keys", "SCREEN", directory}, quen); },
        [&] { return measured({"ls", "-la", directory}, ls); },
    };
    const std::vector<double> medians = median_seconds(state, sides, [] {});
    state.counters["quen_ms"] = medians[0] * 1000;
    state.counters["ls_ms"] = medians[1] * 1000;
    state.counters["time_ratio_to_ls"] = medians[0] / medians[1];
    // CPU time is what a busy machine moves least.
    state.counters["quen_cpu_ms"] = median(quen.cpu_seconds) * 1000;
    state.counters["ls_cpu_ms"] = median(ls.cpu_seconds) * 1000;
    state.counters["quen_peak_rss_kb"] = double(quen.peak_rss_kb);
    state.counters["ls_peak_rss_kb"] = double(ls.peak_rss_kb);
}
BENCHMARK(BM_HeadlessListing)->ArgName("entries")->Arg(1000)->Iterations(41)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessListing)->ArgName("entries")->Arg(100000)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

// The reading path alone, in this process, against ls: the part of a listing that grows with
// the directory. One iteration lists the directory again as drive A:, its view built anew
// beside the one it had, and takes every entry's status and attributes through the MS-DOS
// search. Runs after the programs above, whose peak resident sets a process holding large
// views would raise.
void BM_ReadingPath(benchmark::State& state) {
    const int entries = int(state.range(0));
    const std::string directory = directory_of(entries);
    std::string error;
    if (!build_drive_map({"A=" + directory}, nullptr, nullptr, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    MachineSettings settings;
    settings.clock = ClockMode::Virtual;
    machine_power_on(settings);
    const std::vector<std::function<bool()>> sides = {
        [&] {
            forget_directory_views();
            FindData found;
            dos_set_transfer_area(&found);
            int count = 0;
            for (DosError e = dos_find_first("A:\\*.*", 0x16); e == DOS_OK; e = dos_find_next())
                ++count;
            return count == entries;
        },
        [&] { return run_program({"ls", "-la", directory}, true).succeeded; },
    };
    const std::vector<double> medians = median_seconds(state, sides, [] {});
    state.counters["search_ms"] = medians[0] * 1000;
    state.counters["ls_ms"] = medians[1] * 1000;
    state.counters["time_ratio_to_ls"] = medians[0] / medians[1];
}
BENCHMARK(BM_ReadingPath)->ArgName("entries")->Arg(100000)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return run_benchmarks_with_program(argc, argv, QUEN_BINARY, temp_root, quen_copy, [] {
        make_directory_of(1000);
        make_directory_of(100000);
    });
}
