// What the benchmarks that measure against host programs share: running a program, turns
// between the sides, medians.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

struct ProgramRun {
    bool succeeded = false;   // exited with 0
    long peak_rss_kb = 0;     // the peak resident set of the program (its rusage)
    double cpu_seconds = 0;   // user and system time of the program
};

// Runs a program with its arguments (looked up in PATH) and waits for it; with
// `discard_output` its standard output goes to /dev/null.
ProgramRun run_program(const std::vector<std::string>& words, bool discard_output = false);

// Seconds of wall-clock time that `work` takes; exits the benchmark when it fails.
double seconds_of(const std::function<bool()>& work);

double median(std::vector<double> values);

// Times `sides` (QUEN's first) once per iteration, after one untimed round, each iteration
// from the same start (`prepare_one` before each side) and in an order that turns with the
// iteration, so that no side always comes first. The iteration time is QUEN's; the result is
// each side's median, which one slow read of a shared disk cannot move.
std::vector<double> median_seconds(benchmark::State& state, const std::vector<std::function<bool()>>& sides,
                                   const std::function<void()>& prepare_one);

// The main of a benchmark that runs the program: a temporary directory /tmp/quen-bench-XXXXXX
// (`directory`) with a copy of `program` in it (`copy`, so that its history file lands there
// too), then `prepare` and the benchmarks; the directory is removed at the end.
int run_benchmarks_with_program(int argc, char** argv, const char* program, std::string& directory,
                                std::string& copy, const std::function<void()>& prepare);
