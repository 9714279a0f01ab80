// MS-DOS attributes and time stamps of host files, and the attribute bits kept with them.
//   read-only: a file without its owner write bit; system, archive and hidden are stored in the user.DOSATTRIB extended attribute as
//   "0x%x" and a NUL (forms without the NUL and Samba's binary blobs are read too); a file
//   without a stored value has archive on. A leading dot in a host name sets no bit: the list
//   shows such a file in the hidden colour (dos_found_dot_name), and no command refuses it.
#pragma once

#include "platform/dos/file_attributes.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

// Parses a user.DOSATTRIB value; false when it is none of the known forms.
bool parse_dos_attrib_xattr(const std::string& value, uint8_t& attributes);
// The value written: "0x%x" and a NUL.
std::string format_dos_attrib_xattr(uint8_t attributes);

// The attribute byte of a host entry: its mode and the stored bits (or `has_stored` false when
// there is no extended attribute).
uint8_t dos_attributes_of(mode_t mode, bool has_stored, uint8_t stored);
// The mode to give a file when its read-only bit is set or cleared (directories: unchanged).
mode_t mode_for_read_only(mode_t mode, bool read_only);

// The attribute byte of the host entry `host_path`, whose status is `st`, with the bits its
// extended attribute keeps.
uint8_t attributes_of(const std::string& host_path, const struct stat& st);
// The same for the file open as `fd`, of host mode `mode`.
uint8_t attributes_of_open(int fd, mode_t mode);
// What a listing takes of an entry's status.
struct EntryStatus {
    bool found = false;   // false: the entry could not be looked at (gone, or out of reach)
    uint8_t attributes = 0;   // as attributes_of gives them, where asked for
    mode_t mode = 0;
    off_t size = 0;
    std::time_t modified = 0;
};

// A host directory held open so that its entries are read relative to it, without a walk of
// the whole path for each; where it cannot be opened, they are read by their paths.
class HostDirectory {
public:
    explicit HostDirectory(std::string path);
    ~HostDirectory();
    HostDirectory(const HostDirectory&) = delete;
    HostDirectory& operator=(const HostDirectory&) = delete;

    const std::string& path() const { return path_; }
    // The status of the directory itself.
    EntryStatus status() const;
    // The status of the entry `name`: of what a link leads to, else of the link itself; with
    // `with_attributes`, its attribute byte with the bits its extended attribute keeps too.
    EntryStatus entry_status(const char* name, bool with_attributes) const;
    // The statuses of `count` entries at once, as entry_status gives them: in a big run they are
    // looked at by a few threads side by side, the host's lookup of each being most of the time.
    void entry_statuses(const std::string_view* names, size_t count, bool with_attributes, EntryStatus* statuses) const;
    // False where the file system keeps no extended attributes: no entry has stored bits.
    bool may_store_attributes() const;

private:
    enum class Stored : uint8_t { UNKNOWN, POSSIBLE, NEVER };
    std::string path_;
    int fd_ = -1;
    mutable Stored stored_ = Stored::UNKNOWN;
};

// Stores the hidden, system and archive bits of `attributes` with the host entry `host_path`,
// or with the open file `fd`; a file system without extended attributes keeps only what its
// modes and names say.
void store_attributes(const std::string& host_path, uint8_t attributes);
void store_attributes(int fd, uint8_t attributes);

// Packed DOS date and time of a host time (local time; seconds rounded down to even; times
// before 1980-01-01 and after 2107-12-31 23:59:58 clamped).
void dos_date_time_of(std::time_t t, uint16_t& date, uint16_t& time);
// The host time of a packed DOS date and time (local time).
std::time_t host_time_of(uint16_t date, uint16_t time);
// The times for utimensat and futimens that give a file the packed DOS date and time as its
// modification time and leave its access time.
void modification_times_of(uint16_t date, uint16_t time, struct timespec times[2]);
