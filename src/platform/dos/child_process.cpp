// Child processes: fork and exec in a group of their own, the terminal's foreground handed
// over and taken back, stops and signals passed on. Changes this process's signal mask and the
// terminal's foreground group only while a child runs.
//
// The signals the wait reacts to (SIGCHLD and the ones passed on) stay blocked from before the
// fork to the end and are taken with sigtimedwait, so none is lost between a check and the
// wait. SIGTTOU stays blocked as well: taking the terminal back from the background is allowed
// then.
#include "platform/dos/child_process.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int PASSED_ON[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr long POLL_NS = 20'000'000;   // how often the grace period looks for the group's end

// SIGCHLD and the signals to pass on; a signal this program ignores is none of them (and the
// child inherits that).
sigset_t wait_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGCHLD);
    for (int s : PASSED_ON) {
        struct sigaction now {};
        if (sigaction(s, nullptr, &now) == 0 && now.sa_handler != SIG_IGN)
            sigaddset(&set, s);
    }
    return set;
}

// Waits up to `ns` nanoseconds for one of `set`; the signal, or 0.
int next_signal(const sigset_t& set, long ns) {
    struct timespec timeout = {ns / 1'000'000'000, ns % 1'000'000'000};
    const int s = sigtimedwait(&set, nullptr, &timeout);
    return s < 0 ? 0 : s;
}

// Waits for one of `set`, however long it takes.
int next_signal(const sigset_t& set) {
    int s = -1;
    while ((s = sigwaitinfo(&set, nullptr)) < 0 && errno == EINTR) {
    }
    return s < 0 ? 0 : s;
}

// Signals whose handling here is none of the child's business: what this program catches
// goes back to the default before they are unblocked (what it ignores stays ignored).
constexpr int RESET_IN_CHILD[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT, SIGWINCH, SIGCHLD};

[[noreturn]] void exec_child(const ChildProgram& program, const sigset_t& saved_mask) {
    for (int s : RESET_IN_CHILD) {
        struct sigaction now {};
        if (sigaction(s, nullptr, &now) == 0 && now.sa_handler != SIG_IGN)
            signal(s, SIG_DFL);
    }
    signal(SIGXFSZ, SIG_DFL);   // ignored by this program, not by its children
    setpgid(0, 0);
    if (program.terminal)
        tcsetpgrp(STDIN_FILENO, getpid());   // SIGTTOU is still blocked here
    if (program.input >= 0)
        dup2(program.input, STDIN_FILENO);
    if (program.output >= 0)
        dup2(program.output, STDOUT_FILENO);
    if (program.error >= 0)
        dup2(program.error, STDERR_FILENO);
    sigprocmask(SIG_SETMASK, &saved_mask, nullptr);
    if (chdir(program.directory) == 0)
        execve(program.path, program.arguments, program.environment);
    _exit(127);
}

class Child {
public:
    Child(pid_t pid, bool terminal, const sigset_t& wait_set) : pid_(pid), terminal_(terminal), wait_set_(wait_set) {
        setpgid(pid_, pid_);   // as in the child: whichever runs first
        give_terminal();
    }

    // Reaps the child if it has ended or stopped; true once it has ended.
    bool reap(int flags) {
        if (ended_)
            return true;
        int status = 0;
        const pid_t r = waitpid(pid_, &status, flags | (terminal_ && !ending_ ? WUNTRACED : 0));
        if (r == pid_ && WIFSTOPPED(status)) {
            stop_with_child();
            return false;
        }
        if (r == pid_) {
            ended_ = true;
            status_.signalled = WIFSIGNALED(status);
            status_.code = status_.signalled ? WTERMSIG(status) : WEXITSTATUS(status);
        } else if (r < 0 && errno == ECHILD) {
            ended_ = true;   // reaped elsewhere: nothing is known of how it ended
        }
        return ended_;
    }

    // The signal passed on to the child's group; after the grace period what is left of the
    // group is killed.
    void end_with(int signal_number) {
        ending_ = true;
        kill(-pid_, signal_number);
        kill(-pid_, SIGCONT);   // a stopped process takes the signal only when running
        struct timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long long deadline = ms_of(now) + CHILD_GRACE_MS;
        for (;;) {
            reap(WNOHANG);
            if (ended_ && kill(-pid_, 0) != 0)
                return;   // the child and everything in its group are gone
            clock_gettime(CLOCK_MONOTONIC, &now);
            if (ms_of(now) >= deadline)
                break;
            next_signal(wait_set_, POLL_NS);
        }
        kill(-pid_, SIGKILL);
        while (!reap(0)) {
        }
    }

    void take_terminal_back() const {
        if (terminal_)
            tcsetpgrp(STDIN_FILENO, getpgrp());
    }

    const ChildStatus& status() const { return status_; }

private:
    static long long ms_of(const struct timespec& t) { return t.tv_sec * 1000LL + t.tv_nsec / 1'000'000; }

    void give_terminal() const {
        if (terminal_)
            tcsetpgrp(STDIN_FILENO, pid_);
    }

    // The child stopped (its stop key): this program stops as well, so that the shell that
    // started it has the terminal; when continued in the foreground, the child gets the
    // terminal again with its own modes, and goes on.
    void stop_with_child() const {
        struct termios child_modes {};
        const bool have_modes = tcgetattr(STDIN_FILENO, &child_modes) == 0;
        take_terminal_back();
        raise(SIGTSTP);
        if (tcgetpgrp(STDIN_FILENO) == getpgrp()) {
            if (have_modes)
                tcsetattr(STDIN_FILENO, TCSADRAIN, &child_modes);
            give_terminal();
        }
        kill(-pid_, SIGCONT);
    }

    pid_t pid_;
    bool terminal_;
    sigset_t wait_set_;
    bool ended_ = false;
    bool ending_ = false;   // a stop no longer stops this program
    ChildStatus status_;
};

}  // namespace

ChildStatus run_child(const ChildProgram& program) {
    // The terminal is handed over only when it is this program's to hand.
    const bool terminal = program.terminal && isatty(STDIN_FILENO) && tcgetpgrp(STDIN_FILENO) == getpgrp();
    const sigset_t wait_set = wait_signals();
    sigset_t blocked = wait_set;
    sigaddset(&blocked, SIGTTOU);
    sigset_t saved_mask;
    sigprocmask(SIG_BLOCK, &blocked, &saved_mask);

    ChildProgram run = program;
    run.terminal = terminal;
    const pid_t pid = fork();
    if (pid == 0)
        exec_child(run, saved_mask);
    if (pid < 0) {
        sigprocmask(SIG_SETMASK, &saved_mask, nullptr);
        return ChildStatus{};
    }

    Child child(pid, terminal, wait_set);
    int ending_signal = 0;
    while (!child.reap(WNOHANG)) {
        const int s = next_signal(wait_set);
        if (s != 0 && s != SIGCHLD) {
            ending_signal = s;
            child.end_with(s);
        }
    }
    // The command is over when its program is: what it left running in its group (a tool
    // whose shell was killed) is ended, so that nothing acts on behind the caller's back.
    if (ending_signal == 0 && kill(-pid, 0) == 0)
        child.end_with(SIGTERM);
    child.take_terminal_back();
    sigprocmask(SIG_SETMASK, &saved_mask, nullptr);
    ChildStatus status = child.status();
    status.started = true;
    status.passed_on = ending_signal;
    return status;
}
