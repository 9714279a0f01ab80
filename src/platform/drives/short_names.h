// The 8.3 view of a host directory: which DOS name each host name shows as, how a DOS name
// typed by the program finds its host name, and the host name of a new file.
//
// A host name that is a valid 8.3 name in CP932 shows upper-cased. Any other name gets a
// stable alias "BASE~N.EXT" numbered in sorted order of the host names. Names are CP932
// (Shift-JIS) on the DOS side and UTF-8 (or raw bytes) on the host side.
#pragma once

#include <string>
#include <vector>

struct ShortName {
    std::string host;   // the host's spelling, as readdir gave it
    std::string dos;    // "NAME.EXT" or "NAME", Shift-JIS, upper-case, at most 12 bytes
    bool operator==(const ShortName&) const = default;
};

// The view of one directory; the result is sorted by host name (byte order). "." and ".."
// are not part of it.
std::vector<ShortName> build_short_names(std::vector<std::string> host_names);

// Index of the entry a DOS name (Shift-JIS, any case; an alias or a shown name) stands for,
// or -1.
int find_short_name(const std::vector<ShortName>& view, const std::string& dos_name);

// The host spelling for a new file or directory named `dos_name`: lower case, UTF-8.
// False when the name cannot be a host name (empty, "." or "..", a '/' or NUL in it).
bool host_name_for_new(const std::string& dos_name, std::string& host_name);

// True when `dos_name` (Shift-JIS) is a valid 8.3 name: 1-8 name characters, optionally a
// dot and 1-3 extension characters, none of them a character MS-DOS refuses.
bool is_valid_short_name(const std::string& dos_name);
