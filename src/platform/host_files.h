// Host files outside the drive map: the program's own file, its state directory, and whole
// files read and written by host path. Paths are host byte strings (UTF-8), NUL-terminated.
#pragma once

#include <cstddef>

constexpr size_t HOST_PATH_MAX = 4096;   // PATH_MAX, NUL included

// Reads at most `size` bytes of `path` into `buffer`; `done` receives the count. False when
// the file cannot be opened or read (nothing is then promised about `buffer`).
bool host_read_file(const char* path, void* buffer, size_t size, size_t& done);
// Creates or truncates `path` and writes `size` bytes of `data`. False on any failure.
bool host_write_file(const char* path, const void* data, size_t size);

// The real path of the running program (/proc/self/exe). False, with `path` empty, when
// unknown or longer than `size` - 1.
bool program_path(char* path, size_t size);
// $XDG_STATE_HOME/quen, or ~/.local/state/quen, created (with its parents) when missing.
// False, with `path` empty, when it has no home or cannot be created.
bool state_directory(char* path, size_t size);
// True when new files can be made in the directory `path`.
bool host_directory_writable(const char* path);
