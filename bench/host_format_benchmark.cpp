// The whole program on a tar.gz of 100,000 members against GNU tar: `quen --headless`
// starting on the archive, entering it (SHIFT+RETURN) and printing its first screen, with
// every member listed, and `tar -tzf` of the same archive, in the same run, the sides taking
// turns at going first. The figures are each side's median time and QUEN's over tar's (goal:
// at most 1.0). Not a test: run with `make bench`.
#include "host_runs.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int MEMBERS = 100000;

std::string temp_root;
std::string quen_copy;
std::string archive;

void make_archive() {
    const std::string tree = temp_root + "/tree";
    const std::string make = "mkdir -p '" + tree + "' && cd '" + tree + "' && seq -f 'member%06g.txt' 1 " +
                             std::to_string(MEMBERS) + " | xargs touch && tar -czf '" + archive + "' . && cd / && rm -rf '" +
                             tree + "'";
    if (std::system(make.c_str()) != 0) {
        std::fprintf(stderr, "the archive of %d members cannot be made\n", MEMBERS);
        std::exit(1);
    }
}

void BM_TarGzListing(benchmark::State& state) {
    const auto succeeded = [](const std::vector<std::string>& words) { return run_program(words, true).succeeded; };
    const std::vector<double> medians = median_seconds(
        state,
        {[&] { return succeeded({quen_copy, "--headless", "--drive", "A=" + temp_root, "--keys", "S-RET SCREEN", archive}); },
         [&] { return succeeded({"tar", "-tzf", archive}); }},
        [] {});
    state.counters["quen_ms"] = medians[0] * 1000;
    state.counters["tar_ms"] = medians[1] * 1000;
    state.counters["ratio_to_tar"] = medians[0] / medians[1];
}
BENCHMARK(BM_TarGzListing)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return run_benchmarks_with_program(argc, argv, QUEN_BINARY, temp_root, quen_copy, [] {
        archive = temp_root + "/members.tar.gz";
        make_archive();
    });
}
