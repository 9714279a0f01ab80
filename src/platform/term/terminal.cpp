// Terminal modes and signals. Owns the saved termios and the entered flag; writes only to
// the terminal's file descriptors.
#include "platform/term/terminal.h"

#include "platform/dos/files.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr char ENTER_SEQUENCE[] =
    "\x1b[?1049h"   // alternate screen
    "\x1b[?2004h"   // bracketed paste
    "\x1b[?25l"     // cursor hidden until the first frame says otherwise
    "\x1b[H\x1b[2J";
constexpr char KITTY_PUSH[] = "\x1b[>15u";   // disambiguate, event types, alternates, all keys
constexpr char MODIFY_OTHER_KEYS_ON[] = "\x1b[>4;1m";
constexpr char LEAVE_SEQUENCE[] =
    "\x1b[<u"       // pop our keyboard flags (ignored where never pushed)
    "\x1b[>4m"      // modifyOtherKeys back to the default
    "\x1b[?2004l"
    "\x1b[0m\x1b[0 q\x1b[?25h"
    "\x1b[?1049l";

const int in_fd = STDIN_FILENO;
const int out_fd = STDOUT_FILENO;
struct termios saved_termios;
bool have_saved_termios = false;
// 0 not entered, ENTERED_SCREEN the program's screen, ENTERED_PLAIN raw keys on the plain
// terminal (while the console belongs to the user between child programs).
constexpr sig_atomic_t ENTERED_SCREEN = 1;
constexpr sig_atomic_t ENTERED_PLAIN = 2;
volatile sig_atomic_t entered = 0;
volatile sig_atomic_t mode_before_stop = 0;
volatile sig_atomic_t repaint_requested = 0;
bool kitty_pushed = false;

void write_all(const char* bytes, size_t count) {
    while (count > 0) {
        const ssize_t n = ::write(out_fd, bytes, count);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        bytes += n;
        count -= size_t(n);
    }
}

void set_raw_mode() {
    struct termios raw = saved_termios;
    raw.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~tcflag_t(OPOST);
    raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(in_fd, TCSANOW, &raw);
}

void restore_default_and_raise(int signal_number) {
    terminal_leave();
    std::signal(signal_number, SIG_DFL);
    raise(signal_number);
}

void on_stop(int) {
    const int saved_errno = errno;
    mode_before_stop = entered;
    terminal_leave();
    std::signal(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);
    errno = saved_errno;
}

void on_continue(int) {
    const int saved_errno = errno;
    std::signal(SIGTSTP, on_stop);
    // Only what was there before the stop: a child program may own the terminal now.
    if (mode_before_stop == ENTERED_SCREEN)
        terminal_enter();
    else if (mode_before_stop == ENTERED_PLAIN)
        terminal_enter_plain();
    repaint_requested = 1;
    errno = saved_errno;
}

void on_resize(int) { repaint_requested = 1; }

void on_fatal(int signal_number) { restore_default_and_raise(signal_number); }

// SIGINT, SIGTERM, SIGHUP: a copy under way leaves no temporary file.
void on_termination(int signal_number) {
    remove_file_at_stop();
    restore_default_and_raise(signal_number);
}

}  // namespace

bool terminal_open(std::string& error) {
    if (!isatty(in_fd) || !isatty(out_fd)) {
        error = "quen: standard input and output must be a terminal (use --headless for scripts)";
        return false;
    }
    if (tcgetattr(in_fd, &saved_termios) != 0) {
        error = std::string("quen: cannot read the terminal settings: ") + std::strerror(errno);
        return false;
    }
    have_saved_termios = true;
    return true;
}

TerminalFeatures terminal_probe(InputDecoder& decoder, std::vector<DecodedEvent>& early) {
    TerminalFeatures features;
    const char* term = std::getenv("TERM");
    const char* colorterm = std::getenv("COLORTERM");
    features.linux_console = term && std::strcmp(term, "linux") == 0;
    features.truecolor = colorterm && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0);
    decoder.set_linux_console(features.linux_console);
    // Kitty flags, synchronized output, then primary device attributes, which every
    // terminal answers: its reply ends the wait.
    terminal_write("\x1b[?u\x1b[?2026$p\x1b[c");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    bool answered = false;
    while (!answered && std::chrono::steady_clock::now() < deadline) {
        const std::string bytes = terminal_read(0.05);
        const double now = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
        decoder.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), now);
        for (const DecodedEvent& e : decoder.take_events()) {
            if (e.kind == DecodedKind::KittyFlagsReply)
                features.kitty_keyboard = true;
            else if (e.kind == DecodedKind::SyncOutputReply)
                features.synchronized_output = e.value == 1 || e.value == 2;
            else if (e.kind == DecodedKind::DeviceAttributes)
                answered = true;
            else
                early.push_back(e);
        }
    }
    if (features.kitty_keyboard && !kitty_pushed) {
        write_all("\x1b[>4m", 5);
        write_all(KITTY_PUSH, sizeof KITTY_PUSH - 1);
        kitty_pushed = true;
    }
    return features;
}

void terminal_enter() {
    if (entered == ENTERED_SCREEN || !have_saved_termios)
        return;
    terminal_leave();
    set_raw_mode();
    write_all(ENTER_SEQUENCE, sizeof ENTER_SEQUENCE - 1);
    if (kitty_pushed)
        write_all(KITTY_PUSH, sizeof KITTY_PUSH - 1);
    else
        write_all(MODIFY_OTHER_KEYS_ON, sizeof MODIFY_OTHER_KEYS_ON - 1);
    entered = ENTERED_SCREEN;
}

void terminal_enter_plain() {
    if (entered == ENTERED_PLAIN || !have_saved_termios)
        return;
    terminal_leave();
    set_raw_mode();
    entered = ENTERED_PLAIN;
}

void terminal_leave() {
    if (!entered)
        return;
    if (entered == ENTERED_SCREEN)
        write_all(LEAVE_SEQUENCE, sizeof LEAVE_SEQUENCE - 1);
    entered = 0;
    tcsetattr(in_fd, TCSADRAIN, &saved_termios);
}

bool terminal_entered() { return entered != 0; }

void install_termination_handlers() {
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        std::signal(s, on_termination);
    std::signal(SIGXFSZ, SIG_IGN);
}

void terminal_install_signal_handlers() {
    std::signal(SIGTSTP, on_stop);
    std::signal(SIGCONT, on_continue);
    std::signal(SIGWINCH, on_resize);
    install_termination_handlers();
    for (int s : {SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(s, on_fatal);
    std::atexit(terminal_leave);
}

void terminal_suspend() {
    // As the terminal's suspend key does in cooked mode: the whole process group stops, so the
    // shell that started it gets the terminal back. The handlers leave and take the terminal.
    kill(0, SIGTSTP);
    // A process group no shell is left to continue is not stopped: take the terminal back.
    if (!entered)
        on_continue(SIGCONT);
}

bool terminal_take_repaint_request() {
    if (!repaint_requested)
        return false;
    repaint_requested = 0;
    return true;
}

void terminal_write(const std::string& bytes) { write_all(bytes.data(), bytes.size()); }

void terminal_size(int& columns, int& rows) {
    struct winsize size {};
    if (ioctl(out_fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        columns = size.ws_col;
        rows = size.ws_row;
    } else {
        columns = 80;
        rows = 25;
    }
}

std::string terminal_read(double seconds) {
    struct pollfd p = {in_fd, POLLIN, 0};
    const int timeout_ms = seconds <= 0 ? 0 : int(seconds * 1000.0 + 0.999);
    std::string bytes;
    if (poll(&p, 1, timeout_ms) <= 0)
        return bytes;
    char buffer[512];
    const ssize_t n = ::read(in_fd, buffer, sizeof buffer);
    if (n > 0)
        bytes.assign(buffer, size_t(n));
    else if (n == 0 || (p.revents & (POLLHUP | POLLERR)))
        raise(SIGHUP);   // the terminal is gone: end as a hang-up does
    return bytes;
}

int terminal_linux_shift_state() {
    char argument = 6;   // TIOCLINUX subcode 6: shift state
    if (ioctl(in_fd, TIOCLINUX, &argument) != 0)
        return -1;
    return uint8_t(argument);
}
