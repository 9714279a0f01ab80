// The whole program on a ZIP of 100,000 members: `quen --headless` starting on the archive,
// entering it (SHIFT+RETURN) and printing its first screen, with every member listed, against
// `unzip -l` of the same archive, the sides taking turns at going first (goal: at most 1.0 of
// unzip -l); and Type of one member through the real adapter and tool, as the time a run that
// types it takes over a run that only enters the archive (goal: at most 0.3 s). Not a test:
// run with `make bench`.
#include "host_runs.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int MEMBERS = 100000;
constexpr int ROWS_A_PAGE = 34;   // two columns of 17 rows on the 25-line screen

std::string temp_root;
std::string quen_copy;
std::string archive;

void make_archive() {
    const std::string make = "python3 - '" + archive + "' " + std::to_string(MEMBERS) + R"( <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    for i in range(int(sys.argv[2])):
        z.writestr("M%06d.TXT" % i, "member %d\n" % i)
PY)";
    if (std::system(make.c_str()) != 0) {
        std::fprintf(stderr, "the archive of %d members cannot be made\n", MEMBERS);
        std::exit(1);
    }
}

std::vector<std::string> quen_run(const char* keys) {
    return {quen_copy, "--headless", "--drive", "A=" + temp_root, "--child-log", "/dev/null", "--keys", keys, archive};
}

// The first screen of the archive shows the last page number of all its members.
bool lists_every_member() {
    const std::string pages = std::to_string((MEMBERS + ROWS_A_PAGE - 1) / ROWS_A_PAGE);
    const std::string check = "'" + quen_copy + "' --headless --drive 'A=" + temp_root + "' --keys 'S-RET SCREEN' '" +
                              archive + "' | grep -q 'Page: *1 / " + pages + " '";
    return std::system(check.c_str()) == 0;
}

bool succeeded(const std::vector<std::string>& words) { return run_program(words, true).succeeded; }

void BM_BigZipListing(benchmark::State& state) {
    if (!lists_every_member()) {
        state.SkipWithError("the first screen does not count every member");
        return;
    }
    const std::vector<double> medians = median_seconds(
        state, {[] { return succeeded(quen_run("S-RET SCREEN")); }, [] { return succeeded({"unzip", "-l", archive}); }},
        [] {});
    state.counters["quen_ms"] = medians[0] * 1000;
    state.counters["unzip_ms"] = medians[1] * 1000;
    state.counters["ratio_to_unzip"] = medians[0] / medians[1];
}
BENCHMARK(BM_BigZipListing)->Iterations(21)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BigZipTypeOneMember(benchmark::State& state) {
    const std::vector<double> medians = median_seconds(
        state, {[] { return succeeded(quen_run("S-RET T SPC")); }, [] { return succeeded(quen_run("S-RET")); }}, [] {});
    state.counters["with_type_ms"] = medians[0] * 1000;
    state.counters["listing_ms"] = medians[1] * 1000;
    state.counters["type_ms"] = (medians[0] - medians[1]) * 1000;
}
BENCHMARK(BM_BigZipTypeOneMember)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return run_benchmarks_with_program(argc, argv, QUEN_BINARY, temp_root, quen_copy, [] {
        // The adapters go with the copy, as an installation has them beside the program.
        const std::filesystem::path adapters = std::filesystem::path(QUEN_BINARY).parent_path() / "adapters";
        std::filesystem::copy(adapters, temp_root + "/adapters", std::filesystem::copy_options::recursive);
        archive = temp_root + "/BIG.ZIP";
        make_archive();
    });
}
