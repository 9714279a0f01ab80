// The command interpreter: a DOS command line run as a host shell command (/bin/sh -c) in the
// host directory of the current DOS directory.
//
// Before it runs, the DOS paths in the line become host paths: drive paths ("A:\WORK\X.TXT",
// "A:X.TXT"), paths with a backslash ("SUB\X.TXT", "..\X"), DOS wild cards ("*.TXT") and
// bare words that name an entry of the current directory by its 8.3 name or alias, between
// blanks or glued to a shell operator. Each of them is single-quoted for the shell.
// Everything else is kept as typed, so pipes, redirections and quotes work as the shell reads
// them. Shift-JIS text becomes UTF-8.
#pragma once

#include "platform/dos/files.h"

#include <string>

constexpr DosError DOS_ERR_BAD_FORMAT = 11;   // the line has text with no UTF-8 form

// `text` (Shift-JIS) written into `quoted` so that, in a command line, the program gets it as
// one argument with exactly its characters: in double quotes, with \ before $ ` " and \.
// False, with `quoted` empty, when it does not fit `size` bytes.
bool quote_argument(const char* text, char* quoted, size_t size);

// The host text `utf8` (a host name) as text of a DOS line: each character in Shift-JIS where
// it has a form that converts back to it, every other one as HOST_BYTES_MARK, its bytes in
// hex and HOST_BYTES_MARK, which the interpreter turns back into those very bytes. So a name
// reaches a program exactly, whatever characters it holds.
constexpr char HOST_BYTES_MARK = 0x1F;
std::string dos_spelling_of_host_text(const std::string& utf8);

// The host form of `dos_line`; runs nothing.
DosError host_command_line(const char* dos_line, std::string& host_line);

// Runs `dos_line` and waits for it. On the terminal the child has the terminal; headless,
// its input is empty and its output goes to the child log (standard error without one).
// DOS_OK once the child has run, whatever its exit status. A terminating signal that comes
// meanwhile (SIGTERM, SIGHUP, SIGINT, SIGQUIT) ends the child and then this program.
DosError dos_run_command(const char* dos_line);

// How the child of the last dos_run_command ended, as MS-DOS's "get return code" says it: a
// normal end with its exit code (127: the shell found no such program, 126: it could not run
// it), or an end by signal `code`, which the shell reports for a command as 128 + the number.
enum class ChildEnd : uint8_t { Normal, Signal };
struct DosReturnCode {
    ChildEnd end = ChildEnd::Normal;
    int code = 0;
};
DosReturnCode dos_get_return_code();
