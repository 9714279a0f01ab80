// The copy engine against the host's cp on a temporary drive A:: one large file without and
// with verify, and many small files copied one by one. Each figure is a ratio, cp's time over
// QUEN's, measured in the same run on the same files, taking turns at going first. As root the page cache is dropped before
// every timed copy (both sides start cold); otherwise the sources are read once before every
// timed copy (both sides start warm), as also when QUEN_BENCH_WARM is set. Not a test: run
// with `make bench`.
#include "fileops/copy_engine.h"
#include "support/temp_drive.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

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

// Runs a program with its arguments and waits for it; false unless it exits with 0.
bool run(const std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (const std::string& w : words)
        argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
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

template <typename Copy>
double seconds_of(Copy copy) {
    const auto start = std::chrono::steady_clock::now();
    const bool done = copy();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (!done) {
        std::fprintf(stderr, "copy failed\n");
        std::exit(1);
    }
    return elapsed.count();
}

std::vector<std::string> small_sources() {
    std::vector<std::string> sources;
    for (int i = 0; i < SMALL_COUNT; ++i)
        sources.push_back("src/" + small_name(i));
    return sources;
}

void set_ratio(benchmark::State& state, const char* name, double cp_total, double quen_total) {
    state.counters[name] = cp_total / quen_total;
}

// Runs each copy from the same start (`prepare` before each), in an order that turns with
// `iteration`, so that no side always comes first after the other's files went; the seconds of
// each, in the order given.
std::vector<double> seconds_in_turn(size_t iteration, const std::vector<std::function<bool()>>& copies,
                                    const std::function<void()>& prepare_one) {
    std::vector<double> seconds(copies.size());
    for (size_t k = 0; k < copies.size(); ++k) {
        const size_t which = (iteration + k) % copies.size();
        prepare_one();
        seconds[which] = seconds_of(copies[which]);
    }
    return seconds;
}

// One iteration: QUEN's copy_file and `cp`; the time is QUEN's.
void BM_CopyLargeFile(benchmark::State& state) {
    const uint8_t verify = uint8_t(state.range(0));
    const std::vector<std::string> sources{LARGE_NAME};
    const char* const source = "A:\\BIG.DAT";
    const char* const target = "A:\\BIGCOPY.DAT";
    const std::vector<std::function<bool()>> copies = {
        [&] { return copy_file(source, target, verify, 0, 0, 0) == ERR_NONE; },
        [&] { return run({"cp", drive->host(LARGE_NAME), drive->host(LARGE_COPY)}); },
    };
    double quen_total = 0, cp_total = 0;
    size_t iteration = 0;
    for (auto _ : state) {
        const std::vector<double> seconds = seconds_in_turn(iteration++, copies, [&] { prepare(LARGE_COPY, sources); });
        quen_total += seconds[0];
        cp_total += seconds[1];
        state.SetIterationTime(seconds[0]);
    }
    std::filesystem::remove_all(drive->host(LARGE_COPY));
    state.counters["cp_s"] = cp_total / double(state.iterations());
    set_ratio(state, "ratio_to_cp", cp_total, quen_total);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(LARGE_SIZE));
}
BENCHMARK(BM_CopyLargeFile)->ArgName("verify")->Arg(0)->Arg(1)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);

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
                if (copy_file(from[size_t(i)].c_str(), to[size_t(i)].c_str(), 0, 0, 0, 0) != ERR_NONE)
                    return false;
            return true;
        },
        [&] { return run({"cp", "-R", drive->host("src"), drive->host("dst")}); },
        [&] { return run({"cp", "-a", drive->host("src"), drive->host("dst")}); },
    };
    double quen_total = 0, cp_total = 0, cp_a_total = 0;
    size_t iteration = 0;
    for (auto _ : state) {
        const std::vector<double> seconds = seconds_in_turn(iteration++, copies, [&] { prepare("dst", sources); });
        quen_total += seconds[0];
        cp_total += seconds[1];
        cp_a_total += seconds[2];
        state.SetIterationTime(seconds[0]);
    }
    std::filesystem::remove_all(drive->host("dst"));
    const double n = double(state.iterations());
    state.counters["cp_s"] = cp_total / n;
    state.counters["cp_a_s"] = cp_a_total / n;
    set_ratio(state, "ratio_to_cp", cp_total, quen_total);
    set_ratio(state, "ratio_to_cp_a", cp_a_total, quen_total);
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
    // The first copy after the files were made runs markedly slower, whoever makes it (the file
    // system is still settling): one untimed copy goes first.
    if (!run({"cp", drive->host(LARGE_NAME), drive->host(LARGE_COPY)}))
        return 1;
    std::filesystem::remove(drive->host(LARGE_COPY));
    sync();
    const char* warm = std::getenv("QUEN_BENCH_WARM");
    cold = !(warm && *warm) && geteuid() == 0 && drop_page_cache();
    benchmark::AddCustomContext("page_cache", cold ? "dropped before each copy" : "warm");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    drive = nullptr;
    return 0;
}
