// The file a stop removes: a copy's temporary file on a host directory, by its host path, for
// the handlers of the signals that end the program, and the critical section that holds those
// signals back while such a file is made and noted. Writes only that path and the signal mask.
#include "platform/dos/files_internal.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

char host_path[PATH_MAX];
volatile sig_atomic_t marked = 0;   // host_path holds the file

}  // namespace

void set_file_removed_at_stop(const char* path) {
    marked = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    // An image's entries are left alone: a signal handler cannot change a volume safely.
    Resolved r;
    if (!path || is_image_drive(drive_of_path(path)) || resolve_existing(path, r) != DOS_OK ||
        r.host_path.size() >= sizeof host_path)
        return;
    std::memcpy(host_path, r.host_path.c_str(), r.host_path.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    marked = 1;
}

namespace {

sigset_t stop_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

}  // namespace

void dos_begin_critical_section() {
    const sigset_t set = stop_signals();
    sigprocmask(SIG_BLOCK, &set, nullptr);
}

void dos_end_critical_section() {
    const sigset_t set = stop_signals();
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void remove_file_at_stop() {
    if (marked)
        unlink(host_path);
}
