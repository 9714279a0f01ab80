#include "host_runs.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The seconds of each side, run in turn from `iteration` on, in the order given.
std::vector<double> seconds_in_turn(size_t iteration, const std::vector<std::function<bool()>>& sides,
                                    const std::function<void()>& prepare_one) {
    std::vector<double> seconds(sides.size());
    for (size_t k = 0; k < sides.size(); ++k) {
        const size_t which = (iteration + k) % sides.size();
        prepare_one();
        seconds[which] = seconds_of(sides[which]);
    }
    return seconds;
}

}  // namespace

// A forked child, not a spawned one: a child that shares its parent's memory until it starts
// the program (vfork, posix_spawn) counts the parent's peak in its own, a forked one only the
// pages it was given, far fewer than any program's own.
ProgramRun run_program(const std::vector<std::string>& words, bool discard_output) {
    std::vector<char*> argv;
    for (const std::string& w : words)
        argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return {};
    if (pid == 0) {
        if (discard_output) {
            const int null = open("/dev/null", O_WRONLY);
            if (null < 0 || dup2(null, STDOUT_FILENO) < 0)
                _exit(127);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return {};
    const auto seconds = [](const struct timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0, usage.ru_maxrss,
            seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

double seconds_of(const std::function<bool()>& work) {
    const auto start = std::chrono::steady_clock::now();
    const bool done = work();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (!done) {
        std::fprintf(stderr, "a measured run failed\n");
        std::exit(1);
    }
    return elapsed.count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::vector<double> median_seconds(benchmark::State& state, const std::vector<std::function<bool()>>& sides,
                                   const std::function<void()>& prepare_one) {
    seconds_in_turn(0, sides, prepare_one);
    std::vector<std::vector<double>> runs(sides.size());
    size_t iteration = 0;
    for (auto _ : state) {
        const std::vector<double> seconds = seconds_in_turn(iteration++, sides, prepare_one);
        for (size_t k = 0; k < sides.size(); ++k)
            runs[k].push_back(seconds[k]);
        state.SetIterationTime(seconds[0]);
    }
    std::vector<double> medians;
    for (const std::vector<double>& run : runs)
        medians.push_back(median(run));
    return medians;
}

int run_benchmarks_with_program(int argc, char** argv, const char* program, std::string& directory,
                                std::string& copy, const std::function<void()>& prepare) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    char pattern[] = "/tmp/quen-bench-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    directory = pattern;
    // The program's history and settings are the run's own, never the user's.
    setenv("XDG_STATE_HOME", (directory + "/state").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (directory + "/config").c_str(), 1);
    copy = directory + "/quen";
    std::filesystem::copy_file(program, copy);
    prepare();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(directory);
    return 0;
}
