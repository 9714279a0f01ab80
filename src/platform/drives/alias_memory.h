// The DOS names host directories gave out, kept from run to run in the file "aliases" of the
// state directory, so that an alias names the same file in every run while that file exists
// (a command line recalled from the history reaches the file it named). Kept for each
// directory: every entry whose DOS name is not its host name itself (its aliases, and the
// names it shows in capitals), as the last run left them; an entry whose file has gone is
// dropped when its directory is next kept. The most recently kept directories are written,
// up to REMEMBERED_DIRECTORY_LIMIT.
#pragma once

#include "platform/drives/short_names.h"

#include <cstddef>
#include <string>

constexpr size_t REMEMBERED_DIRECTORY_LIMIT = 1024;

// The DOS names the directory `host_directory` gave out when last kept (an empty table when
// none), for its first listing in this run. The file is read at the first call.
ShortNameTable remembered_view(const std::string& host_directory);
// Keeps the DOS names `view` gives out for `host_directory`, in memory.
void remember_view(const std::string& host_directory, const ShortNameTable& view);
// Writes what is kept to the state directory (renamed into place); false when it cannot.
bool save_remembered_views();
// Forgets everything kept, and reads the file again at the next remembered_view (tests).
void forget_remembered_views();
