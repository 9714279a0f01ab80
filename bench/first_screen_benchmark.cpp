// The first screen in a real terminal: `quen DIR` and `nnn DIR` on a directory of 100,000
// empty files, each started in a pseudo-terminal of 80x25 and timed from its start until its
// first full screen has arrived (the screen's mark seen, and then nothing more for a while),
// then quit with its keys. The two take turns at going first after one untimed round; the
// figures are each side's median time, QUEN's over nnn's (at most 1.0 is the goal) and each
// side's peak resident set. Not a test: run with `make bench`.
#include "host_runs.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int ENTRIES = 100000;
constexpr int QUIET_MILLISECONDS = 150;   // no output this long after the mark: the screen is whole
constexpr int GIVE_UP_MILLISECONDS = 60000;
// What a terminal answers to the primary device attributes request (ESC [ c).
constexpr char DEVICE_ATTRIBUTES_REQUEST[] = "\x1b[c";
constexpr char DEVICE_ATTRIBUTES_REPLY[] = "\x1b[?62;22c";

std::string temp_root;
std::string quen_copy;

std::string directory() { return temp_root + "/files"; }

void make_directory() {
    std::filesystem::create_directory(directory());
    for (int i = 0; i < ENTRIES; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "F%06d.TXT", int(int64_t(i) * 7919 % ENTRIES));
        const int fd = open((directory() + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0 || close(fd) != 0) {
            std::perror(name);
            std::exit(1);
        }
    }
}

struct ScreenRun {
    bool succeeded = false;
    double seconds = 0;       // from the start to the last byte of the first screen
    long peak_rss_kb = 0;
};

using Clock = std::chrono::steady_clock;

double seconds_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Starts `words` on the slave side of a new pseudo-terminal of 80x25; its master side in `master`.
pid_t start_in_terminal(const std::vector<std::string>& words, int& master) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return -1;
    const std::string slave_name = ptsname(master);
    std::vector<char*> argv;
    for (const std::string& w : words)
        argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    setsid();
    const int slave = open(slave_name.c_str(), O_RDWR);   // becomes the controlling terminal
    const struct winsize size = {25, 80, 0, 0};
    if (slave < 0 || ioctl(slave, TIOCSWINSZ, &size) != 0)
        _exit(127);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    dup2(slave, STDERR_FILENO);
    close(master);
    close(slave);
    execvp(argv[0], argv.data());
    _exit(127);
}

// Reads what the program writes until `until` says to stop or `wait_ms` pass without output;
// answers the device attributes request as a terminal does. The time of the last byte read in
// `last_output`.
void read_terminal(int master, std::string& output, int wait_ms, Clock::time_point& last_output,
                   bool (*until)(const std::string&, const std::string&), const std::string& mark) {
    const Clock::time_point give_up = Clock::now() + std::chrono::milliseconds(GIVE_UP_MILLISECONDS);
    size_t answered_up_to = 0;
    while (Clock::now() < give_up && !(until && until(output, mark))) {
        struct pollfd p = {master, POLLIN, 0};
        if (poll(&p, 1, wait_ms) <= 0)
            return;
        char buffer[65536];
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0)
            return;   // the program is gone
        last_output = Clock::now();
        output.append(buffer, size_t(n));
        for (size_t at; (at = output.find(DEVICE_ATTRIBUTES_REQUEST, answered_up_to)) != std::string::npos;) {
            answered_up_to = at + 1;
            if (write(master, DEVICE_ATTRIBUTES_REPLY, sizeof DEVICE_ATTRIBUTES_REPLY - 1) < 0)
                return;
        }
    }
}

bool shows(const std::string& output, const std::string& mark) { return output.find(mark) != std::string::npos; }

ScreenRun first_screen(const std::vector<std::string>& words, const std::string& mark, const std::string& quit_keys) {
    ScreenRun run;
    int master = -1;
    const Clock::time_point start = Clock::now();
    const pid_t pid = start_in_terminal(words, master);
    if (pid < 0)
        return run;
    std::string output;
    Clock::time_point last_output = start;
    read_terminal(master, output, GIVE_UP_MILLISECONDS, last_output, shows, mark);
    const bool marked = shows(output, mark);
    read_terminal(master, output, QUIET_MILLISECONDS, last_output, nullptr, mark);
    run.seconds = seconds_between(start, last_output);
    if (write(master, quit_keys.data(), quit_keys.size()) < 0)
        kill(pid, SIGKILL);
    Clock::time_point ignored;
    read_terminal(master, output, 5000, ignored, nullptr, mark);
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, WNOHANG, &usage) == 0) {
        kill(pid, SIGKILL);
        wait4(pid, &status, 0, &usage);
    }
    close(master);
    run.succeeded = marked && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peak_rss_kb = usage.ru_maxrss;
    return run;
}

void BM_FirstScreen(benchmark::State& state) {
    struct Side {
        std::vector<std::string> words;
        std::string mark;        // shown once the list is on the screen
        std::string quit_keys;
        std::vector<double> seconds;
        long peak_rss_kb = 0;
    };
    std::vector<Side> sides = {
        {{quen_copy, directory()}, "Page:", "qy", {}, 0},
        {{"nnn", directory()}, "1/" + std::to_string(ENTRIES), "q", {}, 0},
    };
    const auto run_side = [&](Side& side, bool counted) {
        const ScreenRun run = first_screen(side.words, side.mark, side.quit_keys);
        if (!run.succeeded) {
            state.SkipWithError(("no first screen from " + side.words[0]).c_str());
            return false;
        }
        if (counted) {
            side.seconds.push_back(run.seconds);
            side.peak_rss_kb = std::max(side.peak_rss_kb, run.peak_rss_kb);
        }
        return true;
    };
    for (Side& side : sides)
        if (!run_side(side, false))
            return;
    size_t iteration = 0;
    for (auto _ : state) {
        for (size_t k = 0; k < sides.size(); ++k)
            if (!run_side(sides[(iteration + k) % sides.size()], true))
                return;
        ++iteration;
        state.SetIterationTime(sides[0].seconds.back());
    }
    const double quen_seconds = median(sides[0].seconds);
    const double nnn_seconds = median(sides[1].seconds);
    state.counters["quen_ms"] = quen_seconds * 1000;
    state.counters["nnn_ms"] = nnn_seconds * 1000;
    state.counters["time_ratio_to_nnn"] = quen_seconds / nnn_seconds;
    state.counters["quen_peak_rss_kb"] = double(sides[0].peak_rss_kb);
    state.counters["nnn_peak_rss_kb"] = double(sides[1].peak_rss_kb);
}
BENCHMARK(BM_FirstScreen)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return run_benchmarks_with_program(argc, argv, QUEN_BINARY, temp_root, quen_copy, [] {
        // nnn's settings and sessions are the run's own too; it makes its own directory in
        // the settings directory, not the settings directory itself.
        setenv("HOME", temp_root.c_str(), 1);
        std::filesystem::create_directories(std::getenv("XDG_CONFIG_HOME"));
        setenv("TERM", "xterm-256color", 1);
        make_directory();
    });
}
