// The drive map: which drive letters exist and what backs each (a host directory, or, later,
// a disk-image file). Built once at start-up from --drive X=PATH options, else from
// QUEN_DRIVES ("A=/path:B=/other"), else A: = the host root and B: = the home directory.
#pragma once

#include <string>
#include <vector>

struct DriveMapping {
    int drive;          // 0 = A
    std::string root;   // absolute host path, no trailing slash except for "/"
};

// False with a message in `error` when an entry is malformed, names a letter twice, or a
// path that is not a directory.
bool build_drive_map(const std::vector<std::string>& options, const char* environment, const char* home,
                     std::string& error);
const std::vector<DriveMapping>& drive_map();
// A drive of its own for `host_directory` (absolute), rooted there: the first letter that no
// mapping uses. False when every letter is taken.
bool map_directory_drive(const std::string& host_directory, int& drive);
// The mapping of drive `drive` (0 = A), or null.
const DriveMapping* drive_mapping(int drive);
// The drive whose root holds the longest part of the absolute host path `host_path`, and the
// host path relative to that root ("" for the root itself). False when no root holds it.
bool drive_for_host_path(const std::string& host_path, int& drive, std::string& relative);
