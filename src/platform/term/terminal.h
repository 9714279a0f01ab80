// The real terminal: raw mode, the alternate screen, the keyboard protocol pushed on it, and
// one idempotent leave/enter pair that gives it back exactly as it was. Used for child
// programs, SIGTSTP/SIGCONT, a normal exit, SIGINT/SIGTERM/SIGHUP and crash signals.
#pragma once

#include "platform/term/input_decoder.h"

#include <string>
#include <vector>

struct TerminalFeatures {
    bool kitty_keyboard = false;        // answered CSI ? u
    bool synchronized_output = false;   // DECRQM 2026 answered 1 or 2
    bool truecolor = false;             // COLORTERM
    bool linux_console = false;         // TERM=linux
};

// Opens the controlling terminal (stdin/stdout must be a terminal). False with a message
// in `error` otherwise.
bool terminal_open(std::string& error);
// Queries the terminal's features; key events that arrive meanwhile are kept in `early`.
TerminalFeatures terminal_probe(InputDecoder& decoder, std::vector<DecodedEvent>& early);
// Raw mode, alternate screen, keyboard protocol. Does nothing when already entered.
void terminal_enter();
// Raw keys on the plain terminal (no alternate screen, no keyboard protocol), for the
// console while it belongs to the user: text written then stays on the terminal.
void terminal_enter_plain();
// Everything back as it was before terminal_enter. Async-signal-safe; does nothing when
// not entered.
void terminal_leave();
// True in either mode.
bool terminal_entered();

// Installs the signal handlers (stop/continue, termination, crashes, resize).
void terminal_install_signal_handlers();
// The part of them every frontend needs: SIGINT, SIGTERM and SIGHUP remove a copy's temporary
// file (remove_file_at_stop) and end the program as they would by default; SIGXFSZ is ignored,
// so that a write past the file-size limit stops short, as on a full disk.
void install_termination_handlers();
// Stops the program (and its process group) as the terminal's suspend key does, the terminal
// given back meanwhile; returns once continued, the terminal taken again.
void terminal_suspend();
// True once after each SIGWINCH or SIGCONT: the screen must be repainted whole.
bool terminal_take_repaint_request();

void terminal_write(const std::string& bytes);
// Columns and rows of the terminal.
void terminal_size(int& columns, int& rows);
// Waits up to `seconds` for input; returns the bytes read (empty on time-out).
std::string terminal_read(double seconds);
// Linux console only: the shift state (bit 0 shift, 2 ctrl, 3 alt), or -1.
int terminal_linux_shift_state();
