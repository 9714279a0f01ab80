// The whole program in an archive against the host's listers: `quen --headless` starting on a
// ZIP, LZH or ARJ archive of 1,000 members, entering it (SHIFT+RETURN) and printing its
// screen, and `lsar` of the same archive, and its own tool's listing (`unzip -l`, `arj l`),
// in the same run, the sides taking turns at going first. The figures are each side's median
// time and QUEN's time over each other side's (goals: at most 1.0 of unzip -l, at most 0.5 of
// lsar). Not a test: run with `make bench`.
#include "host_runs.h"
#include "member_archives.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

std::string temp_root;
std::string quen_copy;

// The archive's own tool's listing, where the format has one that is no Java program.
struct Lister {
    const char* counter;               // "unzip_ms"
    std::vector<std::string> command;  // the archive's path goes after these
};

const Lister OWN_LISTERS[MEMBER_ARCHIVE_COUNT] = {
    {"unzip_ms", {"unzip", "-l"}},
    {"", {}},
    {"arj_ms", {"arj", "l"}},
};

void BM_HeadlessArchive(benchmark::State& state) {
    const MemberArchive& archive = MEMBER_ARCHIVES[state.range(0)];
    const Lister& own = OWN_LISTERS[state.range(0)];
    const std::string path = temp_root + "/" + archive.name;
    const auto succeeded = [](const std::vector<std::string>& words) { return run_program(words, true).succeeded; };
    std::vector<std::function<bool()>> sides = {
        [&] { return succeeded({quen_copy, "--headless", "--drive", "A=" + temp_root, "--keys", "S-RET SCREEN", path}); },
        [&] { return succeeded({"lsar", path}); },
    };
    if (!own.command.empty()) {
        std::vector<std::string> words = own.command;
        words.push_back(path);
        sides.push_back([words, &succeeded] { return succeeded(words); });
    }
    const std::vector<double> medians = median_seconds(state, sides, [] {});
    state.SetLabel(archive.name);
    state.counters["quen_ms"] = medians[0] * 1000;
    state.counters["lsar_ms"] = medians[1] * 1000;
    state.counters["ratio_to_lsar"] = medians[0] / medians[1];
    if (medians.size() > 2) {
        state.counters[own.counter] = medians[2] * 1000;
        state.counters[std::string("ratio_to_") + own.command[0]] = medians[0] / medians[2];
    }
}
BENCHMARK(BM_HeadlessArchive)
    ->DenseRange(0, MEMBER_ARCHIVE_COUNT - 1)
    ->Iterations(41)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return run_benchmarks_with_program(argc, argv, QUEN_BINARY, temp_root, quen_copy, [] {
        make_member_archives(temp_root);
    });
}
