// Host files outside the drive map: the program's own file, the user's state and configuration
// directories, and whole files read and written by host path. Paths are host byte strings (UTF-8), NUL-terminated.
#pragma once

#include <cstddef>

constexpr size_t HOST_PATH_MAX = 4096;   // PATH_MAX, NUL included

// Reads at most `size` bytes of `path` into `buffer`; `done` receives the count. False when
// the file cannot be opened or read, or is no regular file (nothing is then promised about
// `buffer`).
bool host_read_file(const char* path, void* buffer, size_t size, size_t& done);
// Creates or truncates `path` and writes `size` bytes of `data`. False on any failure.
bool host_write_file(const char* path, const void* data, size_t size);
// As host_write_file, for a file that is the user's alone: mode 0600, also when it was there.
bool host_write_private_file(const char* path, const void* data, size_t size);
// True when `path` is a plain file of the user's own that the user may write.
bool host_own_file(const char* path);
// True when there is a file, a directory or anything else at `path`.
bool host_file_exists(const char* path);

// The real path of the running program (/proc/self/exe). False, with `path` empty, when
// unknown or longer than `size` - 1.
bool program_path(char* path, size_t size);
// $XDG_STATE_HOME/quen, or ~/.local/state/quen, created (with its parents, mode 0700) when
// missing. False, with `path` empty, when it has no home or cannot be created.
bool state_directory(char* path, size_t size);
// $XDG_CONFIG_HOME/quen, or ~/.config/quen, whether it exists or not (it is never created).
// False, with `path` empty, when it has no home.
bool config_directory(char* path, size_t size);
