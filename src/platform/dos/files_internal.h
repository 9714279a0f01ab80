// What the files of the MS-DOS file services share: the host errors as MS-DOS errors, the
// handle table, DOS paths taken apart and found on the host or on a disk image, the two sides
// of every service (host_* for host directories, image_* for disk images; files.cpp chooses),
// the fault injection, and the parts of the power-on reset. Private to src/platform/dos;
// everyone else uses files.h.
#pragma once

#include "platform/dos/files.h"
#include "platform/drives/disk_image.h"
#include "platform/drives/fat_volume.h"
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
// The critical-error handler is called with `code` (0-12) for drive `drive`; answers 83.
DosError critical_error(uint8_t code, int drive);

// ---- what backs a drive (files.cpp) ----

// The drive `path` names: its own letter, else the current drive.
int drive_of_path(const char* path);
// True when drive `drive` is backed by a disk image: its files are served by the image_* side.
bool is_image_drive(int drive);

// What lands in a directory when an entry is copied there: the host name it keeps (an image's
// entry: its 8.3 name as a new host name is spelt) and the 8.3 name it shows under where it is.
struct LandingName {
    std::string host_name;
    std::string shown;
};

// ---- handles (file_handles.cpp) ----

// A file open on an image drive.
struct ImageFile {
    FatFile clusters;          // first cluster, size and the place last reached
    FatEntry entry;            // its directory entry (no place yet while unnamed)
    uint64_t position = 0;     // may lie past 4 GB - 1, where nothing can be written
    uint8_t access = DOS_OPEN_READ;
    bool written = false;      // the close gives it the time of day
    bool time_set = false;     // a time given by function 5701h stays
};

struct ResolvedDirectory;

struct OpenFile {
    int fd = -1;
    int drive = 0;
    bool unnamed = false;   // made by dos_create_unnamed and not named yet
    std::unique_ptr<ImageFile> image;   // a file of an image drive (fd is then -1)
    LandingName landing;    // a host file opened by dos_open: its host name and 8.3 name ...
    uint32_t mode = 0;      // ... and its host mode then
    // A host file opened for reading alone: its modification time as the handle knows it
    // (at the open, or as the handle set it), else negative: the host is asked.
    int64_t read_only_modified = -1;
    std::unique_ptr<ResolvedDirectory> home;   // an unnamed host file: where it was made
};

// The open file behind `handle`; null when the handle is not open.
OpenFile* open_file(uint16_t handle);
// A free handle for `file`: 4 when none is left (a host file is then closed).
DosError take_handle(OpenFile file, uint16_t& handle);
void close_all_handles();

// ---- paths (path_resolution.cpp) ----

// DOS path components joined with backslashes.
std::string join_dos(const std::vector<std::string>& parts);

// A DOS path taken apart: its drive (the current one when it names none), the components of
// its directory from the root ("." and ".." applied, a relative path to the drive's current
// directory) and, with `want_last`, its final component as given. 3 for a path too long, 15
// for a drive that does not exist.
struct DosPathParts {
    int drive = 0;
    std::vector<std::string> directory;
    std::string last;
};
DosError take_path_apart(const char* path, bool want_last, DosPathParts& parts);
// The current directory of drive `drive`: components joined with backslashes, "" for the root.
const std::string& current_directory_of(int drive);
void set_current_directory(int drive, const std::string& directory);
// Drive `drive` keeps no current directory any more (a substitute drive given back).
void forget_current_directory(int drive);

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
    uint64_t device = 0, inode = 0;                          // of `host_directory`; 0 when not known
};

// Resolves `path`. With `want_last` the final component names an entry (which may not
// exist); otherwise the whole path is a directory. Errors: 15 bad drive, 3 a directory on
// the way missing.
DosError resolve(const char* path, bool want_last, Resolved& r);
// Resolves the directory `path` (as resolve() without `want_last`) and gives its view.
DosError resolve_with_view(const char* path, Resolved& r);
// A directory resolved once, with the path it was resolved from taken apart.
struct ResolvedDirectory {
    DosPathParts parts;
    Resolved directory;
};
// Resolves the directory `path` as resolve() without `want_last` does, keeping the path taken
// apart.
DosError resolve_directory(const char* path, ResolvedDirectory& resolved);
// As resolve_with_view; where `path` names the directory of `earlier` and its host directory
// is still the one found then, without the walk.
DosError resolve_again_with_view(const char* path, const ResolvedDirectory& earlier, Resolved& r);
// Resolves a path that must name an existing entry.
DosError resolve_existing(const char* path, Resolved& r);
// The host path a new entry named by `r` (which does not exist) gets, its last component as
// typed (host_name_as_typed): false when that cannot be a new name.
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
// The namesake of what lands as `landing` in `n.directory`.
void find_namesake(const LandingName& landing, Namesake& n);
// The same in the directory `directory` (into `n.directory`, with its view): also the errors of
// resolving that.
DosError find_namesake(const char* source, const char* directory, Namesake& n);
// True when the host directory `host_path` is the current directory of some drive.
bool is_current_directory_of_a_drive(const std::string& host_path);
// The first drive current, every drive at its root.
void reset_current_directories();

// ---- the two sides of the services ----
// host_* serve host directories (file_handles.cpp, path_resolution.cpp, directory_search.cpp,
// directory_entries.cpp, host_copy.cpp, drive_services.cpp), image_* disk images (image_*.cpp);
// each answers as the dos_* call of the same name in files.h.

DosError host_change_directory(const char* path);
DosError image_change_directory(const char* path);
uint64_t host_directory_version(const char* path);
uint64_t image_directory_version(const char* path);
DosError host_find_first(const char* pattern, uint8_t attributes, StoredBits stored_bits);
DosError image_find_first(const char* pattern, uint8_t attributes);

DosError host_open(const char* path, uint8_t mode, uint16_t& handle);
DosError image_open(const char* path, uint8_t mode, uint16_t& handle);
DosError host_create(const char* path, uint8_t attributes, uint16_t& handle);
DosError image_create(const char* path, uint8_t attributes, uint16_t& handle);
DosError host_create_new(const char* path, uint8_t attributes, uint16_t& handle);
DosError image_create_new(const char* path, uint8_t attributes, uint16_t& handle);
DosError host_create_unnamed(const char* directory, uint8_t attributes, uint16_t& handle);
DosError image_create_unnamed(const char* directory, uint8_t attributes, uint16_t& handle);
DosError host_name_unnamed(OpenFile& file, const char* path);
DosError image_name_unnamed(OpenFile& file, const char* path);
DosError host_name_unnamed_after(OpenFile& file, const char* directory, const LandingName& source);
DosError image_name_unnamed_after(OpenFile& file, const char* directory, const LandingName& source);
DosError host_read(OpenFile& file, void* buffer, uint16_t count, uint16_t& done);
DosError image_read(OpenFile& file, void* buffer, uint16_t count, uint16_t& done);
DosError host_write(OpenFile& file, const void* buffer, uint16_t count, uint16_t& done);
DosError image_write(OpenFile& file, const void* buffer, uint16_t count, uint16_t& done);
// Both files on host directories.
DosError host_copy_between(OpenFile& source, OpenFile& target, uint32_t count, uint32_t& read, uint32_t& written,
                           bool& source_failed);
// At least one of them on an image: through a buffer, with dos_read and dos_write.
DosError copy_through_buffer(uint16_t source, uint16_t target, uint32_t count, uint32_t& read, uint32_t& written,
                             bool& source_failed);
DosError host_seek(OpenFile& file, SeekMode whence, int64_t offset, uint64_t& position);   // as dos_seek_wide
DosError host_get_file_length(OpenFile& file, uint64_t& length);   // as dos_get_file_length
DosError image_seek(OpenFile& file, SeekMode whence, int64_t offset, uint64_t& position);
DosError host_close(OpenFile& file);
DosError image_close(OpenFile& file);
DosError host_get_file_time(OpenFile& file, uint16_t& date, uint16_t& time);
DosError image_get_file_time(OpenFile& file, uint16_t& date, uint16_t& time);
DosError host_set_file_time(OpenFile& file, uint16_t date, uint16_t time);
DosError image_set_file_time(OpenFile& file, uint16_t date, uint16_t time);
DosError host_ioctl_device_info(OpenFile& file, uint16_t& dx);

DosError host_get_attributes(const char* path, uint16_t& attributes);
DosError host_get_handle_attributes(OpenFile& file, uint16_t& attributes);
DosError image_get_attributes(const char* path, uint16_t& attributes);
DosError host_set_attributes(const char* path, uint16_t attributes);
DosError image_set_attributes(const char* path, uint16_t attributes);
DosError host_delete(const char* path);
DosError image_delete(const char* path);
DosError host_rename(const char* old_path, const char* new_path);
DosError image_rename(const char* old_path, const char* new_path);
DosError host_rename_replace(const char* old_path, const char* new_path);
DosError image_rename_replace(const char* old_path, const char* new_path);
DosError host_find_namesake(const char* source, const char* directory, char (&name)[DOS_NAME_SIZE]);
DosError image_find_namesake(const char* source, const char* directory, char (&name)[DOS_NAME_SIZE]);
DosError host_rename_after(const char* path, const char* source);
DosError image_rename_after(const char* path, const char* source);
DosError host_make_directory(const char* path);
DosError image_make_directory(const char* path);
DosError host_make_directory_after(const char* directory, const char* source);
DosError image_make_directory_after(const char* directory, const char* source);
DosError host_remove_directory(const char* path);
DosError image_remove_directory(const char* path);
DosError host_set_path_time(const char* path, uint16_t date, uint16_t time);
DosError image_set_path_time(const char* path, uint16_t date, uint16_t time);
DosError host_directory_identity(const char* path, DirectoryIdentity& identity);
DosError image_directory_identity(const char* path, DirectoryIdentity& identity);
DosError host_is_symbolic_link(const char* path, bool& link);
DosError host_copy_symbolic_link(const char* source, const char* directory);
DosError host_get_disk_free_space(int drive, DiskFreeSpace& space);
DosError host_get_free_space_of_path(const char* path, DiskFreeSpace& space);
// The function 36h figures of a file system of `blocks` blocks of `block_size` bytes.
DiskFreeSpace disk_space_of_blocks(uint64_t block_size, uint64_t blocks, uint64_t free_blocks);
DosError image_get_disk_free_space(int drive, DiskFreeSpace& space);

// What lands in a directory when the entry `source` is copied there: the host name it keeps
// (an image's entry: its 8.3 name as a new host name is spelt) and the 8.3 name it shows under
// where it is. The errors of finding `source`.
DosError landing_name_of(const char* source, LandingName& landing);
// The landing of the existing host entry `r` resolved.
LandingName landing_of(const Resolved& r);
// The same for the file open as `file` (by dos_open): 6 for a host file opened otherwise.
DosError landing_name_of(const OpenFile& file, LandingName& landing);
// The landing of the entry `entry` of drive `drive`'s volume: its long name as its host name
// where it has one that can be a host name, else its 8.3 name as a new host name is spelt
// (2 when it cannot be one); the errors of reading its long name.
DosError image_landing_of_entry(int drive, FatVolume& volume, const FatEntry& entry, LandingName& landing);
DosError host_landing_name(const char* source, LandingName& landing);
DosError image_landing_name(const char* source, LandingName& landing);

// ---- disk images (image_volumes.cpp, image_paths.cpp) ----

// The file system of image drive `drive`, mounted when first used and again when its image
// file changed (which is looked at once in two seconds at most, as MS-DOS checks a floppy); null with `error` when it has none: "Drive not Ready" for an empty drive, "No
// such Media" for an image that holds no FAT file system, each through the critical-error
// handler.
FatVolume* image_volume(int drive, DosError& error);
// The MS-DOS error of a failed volume call. A failing sector or a damaged table or directory
// reaches the critical-error handler first; after a failing sector the volume is read afresh
// when next used, so nothing kept in memory outlives what the sectors hold.
DosError image_error(FatStatus status, int drive);
// Every image drive's file system is read afresh when next used.
void forget_image_volumes();
// The image behind drive `drive`, or null (a host directory, an empty drive).
DiskImage* disk_image_of(int drive);

// While it lives, a record on the host side (in the state directory) names the chains from
// `heads` of drive `drive`'s image that a change leaves for a moment with no entry leading to
// them (a new file's before its entry is written, an old one between its entry's going and
// its freeing), and the moves `moves` under way, whose chains two entries lead to for a
// moment. A program stopped there leaves the record; the next mount of that image ends those
// moves (FatVolume::finish_move), then frees those of its chains that nothing leads to, and
// the record goes.
class ChainsInFlight {
public:
    ChainsInFlight(int drive, const std::vector<uint16_t>& heads, const std::vector<EntryMove>& moves = {});
    ~ChainsInFlight();
    ChainsInFlight(const ChainsInFlight&) = delete;
    ChainsInFlight& operator=(const ChainsInFlight&) = delete;

private:
    std::string record_;   // the path of the image whose record it wrote; empty when none
};

// A DOS path found on an image drive.
struct ImageResolved {
    int drive = 0;
    FatVolume* volume = nullptr;
    std::vector<std::string> dos_directory;   // components from the root, as the disk spells them
    uint16_t directory = 0;                   // its first cluster; 0 the root
    std::string last;                         // the last component as given ("" for none)
    FatName name{};                           // `last` in its 11-byte form ...
    bool valid_name = false;                  // ... when it is a valid 8.3 name
    bool exists = false;
    FatEntry entry;                           // of `last`, when it exists
};
// Resolves `path` on its image drive, like resolve(). Errors: those of image_volume, 3 a
// directory on the way missing.
DosError resolve_on_image(const char* path, bool want_last, ImageResolved& r);
// Resolves a path that must name an existing file or directory.
DosError resolve_existing_on_image(const char* path, ImageResolved& r);
// Where an entry of any drive lands in a directory of an image: under the 8.3 name it shows
// where it is; `entry` the directory's entry of that name when it `exists`.
struct ImageLanding {
    FatName name{};
    std::vector<FatDirEntry> long_name;   // the pieces of the long name it gets, if any
    bool exists = false;
    FatEntry entry;
};
// The pieces of the long name a file of host name `host_name` gets beside its 8.3 name `name`
// on an image: none when the host name is that 8.3 name (in any case), or can be no long name.
std::vector<FatDirEntry> long_name_for(const std::string& host_name, const FatName& name);
// The landing of `source` in the directory `r` resolved: the errors of finding `source`, 5 when
// its name cannot be an image's.
DosError find_landing(const char* source, const ImageResolved& r, ImageLanding& landing);
// What lands as `names` in the directory `r` resolved: 5 when its name cannot be an image's.
DosError find_landing(const LandingName& names, const ImageResolved& r, ImageLanding& landing);
// The same in the directory `directory`, resolved into `r`.
DosError find_landing(const char* source, const char* directory, ImageResolved& r, ImageLanding& landing);
DosError find_landing(const LandingName& names, const char* directory, ImageResolved& r, ImageLanding& landing);
// The packed date and time of now, for entries made or written.
void time_stamp_now(uint16_t& date, uint16_t& time);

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
// The bytes one host read may take of the `count` asked for: fewer while reads are cut short.
size_t injected_read_size(size_t count);
// The bytes drive `drive` still lets its files grow by; DRIVE_WRITE_UNLIMITED without a cap.
uint64_t drive_write_room(int drive);
// The bytes of a `count`-byte write at `position` of a file of `size` bytes that drive
// `drive` still accepts: what lies within the file's length, and what its cap leaves of the rest.
uint32_t accepted_by_drive(int drive, uint64_t position, uint64_t size, uint32_t count);
// Charges the growth of a file from `size` to `end` bytes to its drive's cap.
void charge_drive(int drive, uint64_t size, uint64_t end);
// True while dos_create_unnamed is to answer as where the host has no unnamed files.
bool injected_no_unnamed_files();
// True when this write to a disk image is to be dropped.
bool injected_image_write_drop();
// True once the image writes stopped that way: what stops there is left as a stopped machine
// would leave it.
bool injected_image_writes_stopped();
// Lets the time pass that `bytes` just stored take at the injected write rate.
void pace_written(uint64_t bytes);
// No failures, no corruption, no caps, no write rate.
void reset_fault_injection();
