// The copy engine against the host's cp on a temporary drive A:: one large file without and
// with verify, and many small files copied one by one. Each figure is a ratio, cp's median time
// over QUEN's, measured in the same run on the same files, the two taking turns at going first.
// As root the page cache is dropped before every timed copy (both sides start cold); otherwise
// the sources are read once before every timed copy (both sides start warm), as also when
// QUEN_BENCH_WARM is set. Not a test: run with `make bench`.
#include "fileops/copy_engine.h"
#include "host_runs.h"
#include "support/temp_drive.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint64_t LARGE_SIZE = 256ull << 20;
constexpr int SMALL_COUNT = 10000;
// Host names; QUEN creates its files in lower case, so cp's copy gets the same name.
constexpr const char* LARGE_NAME = "big.dat";
constexpr const char* LARGE_COPY = "bigcopy.dat";

TempDrive* drive = nullptr;
bool cold = false;   // the page cache is dropped before each timed copy

std::string small_name(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%05d.DAT", i);
    return name;
}

// Bytes that do not compress or repeat, so that no side gets a shortcut.
void fill_random(std::vector<char>& block, uint64_t& state) {
    for (size_t i = 0; i + 8 <= block.size(); i += 8) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        for (size_t k = 0; k < 8; ++k)
            block[i + k] = char(state >> (8 * k));
    }
}

void make_files() {
    uint64_t state = 0x9E3779B97F4A7C15ull;
    std::vector<char> block(1 << 20);
    std::ofstream large(drive->host(LARGE_NAME), std::ios::binary);
    for (uint64_t done = 0; done < LARGE_SIZE; done += block.size()) {
        fill_random(block, state);
        large.write(block.data(), std::streamsize(block.size()));
    }
    large.close();
    drive->make_directory("src");
    for (int i = 0; i < SMALL_COUNT; ++i) {
        std::vector<char> contents(1024 + size_t(i) * 7919 % 3073);
        fill_random(contents, state);
        std::ofstream out(drive->host("src/" + small_name(i)), std::ios::binary);
        out.write(contents.data(), std::streamsize(contents.size()));
    }
}

bool drop_page_cache() {
    sync();
    std::ofstream control("/proc/sys/vm/drop_caches");
    control << "3\n";
    control.flush();
    return bool(control);
}

void read_through(const std::string& host_path) {
    static std::vector<char> block(1 << 20);
    std::ifstream in(host_path, std::ios::binary);
    while (in.read(block.data(), std::streamsize(block.size())) || in.gcount() > 0) {
    }
}

// The state before a timed copy: no target, the sources cold or warm.
void prepare(const std::string& target, const std::vector<std::string>& sources) {
    std::filesystem::remove_all(drive->host(target));
    if (cold) {
        drop_page_cache();
        return;
    }
    sync();
    for (const std::string& s : sources)
        read_through(drive->host(s));
}

std::vector<std::string> small_sources() {
    std::vector<std::string> sources;
    for (int i = 0; i < SMALL_COUNT; ++i)
        sources.push_back("src/" + small_name(i));
    return sources;
}

// One iteration: QUEN's copy_file and `cp`.
void BM_CopyLargeFile(benchmark::State& state) {
    const uint8_t verify = uint8_t(state.range(0));
    const std::vector<std::string> sources{LARGE_NAME};
    const char* const source = "A:\\BIG.DAT";
    const char* const target = "A:\\BIGCOPY.DAT";
    const std::vector<std::function<bool()>> copies = {
        [&] { return copy_file(source, target, {.verify = verify}) == ERR_NONE; },
        [&] { return run_program({"cp", drive->host(LARGE_NAME), drive->host(LARGE_COPY)}).succeeded; },
    };
    const std::vector<double> medians = median_seconds(state, copies, [&] { prepare(LARGE_COPY, sources); });
    std::filesystem::remove_all(drive->host(LARGE_COPY));
    state.counters["quen_s"] = medians[0];
    state.counters["cp_s"] = medians[1];
    state.counters["ratio_to_cp"] = medians[1] / medians[0];
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(LARGE_SIZE));
}
BENCHMARK(BM_CopyLargeFile)->ArgName("verify")->Arg(0)->Arg(1)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// One iteration: the small files copied one by one into a new directory, `cp -R` and `cp -a`
// of the directory.
void BM_CopySmallFiles(benchmark::State& state) {
    const std::vector<std::string> sources = small_sources();
    std::vector<std::string> from, to;
    for (int i = 0; i < SMALL_COUNT; ++i) {
        from.push_back("A:\\SRC\\" + small_name(i));
        to.push_back("A:\\DST\\" + small_name(i));
    }
    const std::vector<std::function<bool()>> copies = {
        [&] {
            drive->make_directory("dst");
            for (int i = 0; i < SMALL_COUNT; ++i)
                if (copy_file(from[size_t(i)].c_str(), to[size_t(i)].c_str(), {}) != ERR_NONE)
                    return false;
            return true;
        },
        [&] { return run_program({"cp", "-R", drive->host("src"), drive->host("dst")}).succeeded; },
        [&] { return run_program({"cp", "-a", drive->host("src"), drive->host("dst")}).succeeded; },
    };
    const std::vector<double> medians = median_seconds(state, copies, [&] { prepare("dst", sources); });
    std::filesystem::remove_all(drive->host("dst"));
    state.counters["quen_s"] = medians[0];
    state.counters["cp_s"] = medians[1];
    state.counters["cp_a_s"] = medians[2];
    state.counters["ratio_to_cp"] = medians[1] / medians[0];
    state.counters["ratio_to_cp_a"] = medians[2] / medians[0];
    state.counters["files"] = SMALL_COUNT;
}
BENCHMARK(BM_CopySmallFiles)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TempDrive temp;
    drive = &temp;
    make_files();
    const char* warm = std::getenv("QUEN_BENCH_WARM");
    cold = !(warm && *warm) && geteuid() == 0 && drop_page_cache();
    benchmark::AddCustomContext("page_cache", cold ? "dropped before each copy" : "warm");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    drive = nullptr;
    return 0;
}
