// What the files of the MS-DOS file services share: the host errors as MS-DOS errors, the
// handle table, DOS paths found on the host, the fault injection, and the parts of the
// power-on reset. Private to src/platform/dos; everyone else uses files.h.
#pragma once

#include "platform/dos/files.h"
#include "platform/drives/short_names.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// ---- errors (critical_errors.cpp) ----

// The MS-DOS error of a failed host call on drive `drive`; `writing` for calls that change
// the disk (a read-only file system is then a write-protected disk). A write-protected disk
// and EIO reach the critical-error handler first.
DosError error_of(int error, int drive, bool writing);
// "Drive not Ready" through the critical-error handler, for a drive with no disk or whose
// disk these services cannot read.
DosError drive_not_ready(int drive);

// ---- handles (file_handles.cpp) ----

struct OpenFile {
    int fd = -1;
    int drive = 0;
    bool unnamed = false;   // made by dos_create_unnamed and not named yet
};

// The open file behind `handle`; null when the handle is not open.
OpenFile* open_file(uint16_t handle);
void close_all_handles();

// ---- paths (path_resolution.cpp) ----

// DOS path components joined with backslashes.
std::string join_dos(const std::vector<std::string>& parts);

// A DOS path taken apart and found on the host.
struct Resolved {
    int drive = 0;
    std::vector<std::string> dos_directory;   // components from the root, as shown
    std::string host_directory;               // host path of that directory
    std::string last;                         // the last component as given ("" for none)
    std::string host_path;                    // host path of `last` when it exists
    std::string shown_last;                   // `last` as the 8.3 view shows it
    bool exists = false;
    std::shared_ptr<const ShortNameTable> directory_view;   // of `host_directory`, when `want_last`
};

// Resolves `path`. With `want_last` the final component names an entry (which may not
// exist); otherwise the whole path is a directory. Errors: 15 bad drive, 3 a directory on
// the way missing.
DosError resolve(const char* path, bool want_last, Resolved& r);
// Resolves a path that must name an existing entry.
DosError resolve_existing(const char* path, Resolved& r);
// The host path a new entry named by `r` (which does not exist) gets: false when its last
// component cannot be a DOS name or a host name.
bool new_host_path(const Resolved& r, std::string& host_path);
// Where an entry of any drive lands in a directory under its own host name: the directory's
// entry of that host name, else, when the entry shows under its own 8.3 name (no alias), the
// directory's entry of that name.
struct Namesake {
    Resolved directory;       // the directory, with its view
    std::string host_name;    // the host name of the entry that lands
    bool exists = false;      // the directory holds such an entry ...
    std::string dos_name;     // ... shown under this name ("" when it has none)
};
// Finds in `n.directory` the namesake of the existing entry `source`: the errors of resolving it.
DosError find_namesake(const char* source, Namesake& n);
// The same in the directory `directory` (into `n.directory`, with its view): also the errors of
// resolving that.
DosError find_namesake(const char* source, const char* directory, Namesake& n);
// True when the host directory `host_path` is the current directory of some drive.
bool is_current_directory_of_a_drive(const std::string& host_path);
// The first drive current, every drive at its root.
void reset_current_directories();

// ---- searches (directory_search.cpp) ----

// No searches, the default transfer area.
void reset_searches();

// ---- memory (memory_blocks.cpp) ----

// Every block given back; the limit of 640 KB.
void reset_memory_blocks();

// ---- fault injection (fault_injection.cpp) ----

// True when this host read or write is the one chosen to fail; sets errno.
bool injected_failure();
// True when this host write is the one chosen to store corrupted data.
bool injected_corruption();
// The bytes drive `drive` still lets its files grow by; DRIVE_WRITE_UNLIMITED without a cap.
uint64_t drive_write_room(int drive);
// The bytes of a `count`-byte write at `position` of a file of `size` bytes that drive
// `drive` still accepts: what lies within the file's length, and what its cap leaves of the rest.
uint32_t accepted_by_drive(int drive, uint64_t position, uint64_t size, uint32_t count);
// Charges the growth of a file from `size` to `end` bytes to its drive's cap.
void charge_drive(int drive, uint64_t size, uint64_t end);
// True while dos_create_unnamed is to answer as where the host has no unnamed files.
bool injected_no_unnamed_files();
// No failures, no corruption, no caps.
void reset_fault_injection();
