// MS-DOS file, directory and drive services (INT 21h) at function level, over the drive map:
// host directories seen through the 8.3 view, and the FAT file systems of disk images. Every call answers DOS_OK or an MS-DOS error
// number. Paths are Shift-JIS DOS paths ("A:\DIR\FILE.TXT", "FILE.TXT", "..\X").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

using DosError = uint16_t;
constexpr DosError DOS_OK = 0;
constexpr DosError DOS_ERR_INVALID_FUNCTION = 1;
constexpr DosError DOS_ERR_FILE_NOT_FOUND = 2;
constexpr DosError DOS_ERR_PATH_NOT_FOUND = 3;
constexpr DosError DOS_ERR_TOO_MANY_OPEN_FILES = 4;
constexpr DosError DOS_ERR_ACCESS_DENIED = 5;
constexpr DosError DOS_ERR_INVALID_HANDLE = 6;
constexpr DosError DOS_ERR_INSUFFICIENT_MEMORY = 8;
constexpr DosError DOS_ERR_INVALID_BLOCK = 9;
constexpr DosError DOS_ERR_INVALID_DRIVE = 15;
constexpr DosError DOS_ERR_CURRENT_DIRECTORY = 16;
constexpr DosError DOS_ERR_NOT_SAME_DEVICE = 17;
constexpr DosError DOS_ERR_NO_MORE_FILES = 18;
constexpr DosError DOS_ERR_FILE_EXISTS = 80;
constexpr DosError DOS_ERR_FAIL_ON_CRITICAL = 83;   // the critical-error handler chose to fail

constexpr size_t DOS_PATH_MAX = 128;   // longest path a call accepts, NUL included
constexpr size_t DOS_NAME_SIZE = 13;   // "NAME.EXT" and NUL
// The longest directory path a drive keeps, after "X:\" (the 64 bytes of function 47h, NUL
// included): a deeper directory cannot be made or made current.
constexpr size_t DOS_DIRECTORY_PATH_MAX = 63;

// ---- drives and directories ----
// Function 19h: the current drive, 0 = A.
int dos_get_current_drive();
// Function 0Eh: selects drive `drive` (0 = A) when it exists; returns the number of drive
// letters (at least 5, as MS-DOS reports LASTDRIVE).
int dos_select_drive(int drive);
// Function 47h: the current directory of `drive` (0 = default, 1 = A) without drive and
// leading backslash, at most 64 bytes with the NUL.
DosError dos_get_current_directory(int drive, char directory[64]);
// Function 3Bh. 5 for a host directory the user may not read or enter.
DosError dos_change_directory(const char* path);
// No MS-DOS function: a number that changes whenever the names in the directory `path`
// ("A:\DIR") change, by this program or another one. Two equal answers mean the same names;
// 0 while the directory cannot be had.
uint64_t dos_directory_version(const char* path);

// ---- substitute drives (function 71AAh) ----
// A drive letter of its own for the existing host directory that `path` names, however deep
// its DOS path is (a directory deeper than DOS_DIRECTORY_PATH_MAX cannot be current on its own
// drive): the first letter no drive has, in `drive` (0 = A), its root that directory and its
// current directory the root. 3 when `path` names no directory (or the root), 5 on an image
// drive, 15 when every letter is taken.
DosError dos_create_subst(const char* path, int& drive);
// Gives substitute drive `drive` back; 15 when it is none or the current drive.
DosError dos_terminate_subst(int drive);
// The DOS path ("A:\DIR\SUB", as the drive it was made on shows it) that substitute drive
// `drive` stands for; 15 when it is none.
DosError dos_query_subst(int drive, char (&path)[DOS_PATH_MAX]);

// ---- directory search ----
// The disk transfer area of a search: 43 bytes.
//   OFFSET SIZE MEANING
//   0      21   search state, private to the services
//   21     1    attribute
//   22     2    time (packed)
//   24     2    date (packed)
//   26     4    size
//   30     13   name "NAME.EXT" and NUL
struct __attribute__((packed)) FindData {
    uint8_t reserved[21];
    uint8_t attribute;
    uint16_t time;
    uint16_t date;
    uint32_t size;
    char name[13];
};
static_assert(sizeof(FindData) == 43);

// Functions 1Ah and 2Fh: the transfer area that find first and find next fill.
void dos_set_transfer_area(FindData* area);
FindData* dos_get_transfer_area();
// Whether a search reads the bits a host file keeps beside its mode (hidden, system, archive)
// with each entry, or leaves them to dos_get_attributes of the entries that are needed. They
// are left only by a search whose mask finds hidden and system entries alike (what it finds
// does not hang on them); an entry whose bits were left answers dos_found_stored_bits_left,
// its attribute saying what its mode says, with archive on for a file.
enum class StoredBits { READ, LEFT_UNREAD };
// Function 4Eh: the first entry matching `pattern` ("DIR\*.TXT") with the attribute mask
// (hidden, system and directory entries only when asked; the volume label alone with 08h).
DosError dos_find_first(const char* pattern, uint8_t attributes, StoredBits stored_bits = StoredBits::READ);
// Function 4Fh: the next entry of the search held in the transfer area.
DosError dos_find_next();
// The host's size of the entry a search put in `area`: its size field, or where that stops
// at 0xFFFFFFFF (4 GB - 1 and more), the true size the search kept in the area's private
// part. An area no search filled answers its size field.
uint64_t dos_found_size(const FindData& area);
// Whether the host name of the entry a search put in `area` begins with a dot (a file the
// host's own listings leave out, shown in the hidden colour; no attribute bit of it).
bool dos_found_dot_name(const FindData& area);
// Whether the search that put the entry in `area` left its stored bits unread (StoredBits).
bool dos_found_stored_bits_left(const FindData& area);

// ---- handles ----
constexpr uint8_t DOS_OPEN_READ = 0;
constexpr uint8_t DOS_OPEN_WRITE = 1;
constexpr uint8_t DOS_OPEN_READ_WRITE = 2;
constexpr int DOS_HANDLE_LIMIT = 40;   // open at once, besides the five standard handles

// Function 3Dh. Never waits: a pipe opens at once, with or without its other end.
DosError dos_open(const char* path, uint8_t mode, uint16_t& handle);
DosError dos_create(const char* path, uint8_t attributes, uint16_t& handle); // 3Ch
// Function 5Bh: like 3Ch, but never touches an existing file: a name that exists (in the 8.3
// view or on the host) answers 80.
DosError dos_create_new(const char* path, uint8_t attributes, uint16_t& handle);
// A new file in `directory` ("A:\DIR\" or "A:"; "" for the current one) that has no name
// yet, open for reading and writing, with the attributes `attributes` as 4301h would set them.
// It is gone when closed unless dos_name_unnamed named it first, so no one ever sees it half
// written. 1 where the host cannot make such files; 3 when the directory is missing.
DosError dos_create_unnamed(const char* directory, uint8_t attributes, uint16_t& handle);
// Gives the unnamed file behind `handle` the name `path`, which must be new (else 80), on the
// file's drive (else 17); 3 for a missing directory or a name that cannot be a file's.
DosError dos_name_unnamed(uint16_t handle, const char* path);
// Gives the unnamed file behind `handle` the host name of the file open as `source` (of any
// drive, opened by dos_open) in `directory`, on the file's drive (else 17), as dos_rename_after
// names an entry: never replaces, 80 when the directory holds a namesake of `source`.
DosError dos_name_unnamed_after(uint16_t handle, const char* directory, uint16_t source);
// Function 3Fh: `done` is below `count` only at the end of the file (a pipe: when its writers
// are gone); reads the host answers short, as /proc files and pipes do, are read on.
DosError dos_read(uint16_t handle, void* buffer, uint16_t count, uint16_t& done);
// Function 40h. Zeros written from the end of a file on are left as a hole there.
DosError dos_write(uint16_t handle, const void* buffer, uint16_t count, uint16_t& done);
// Copies up to `count` bytes from the position of `source` to the position of `target`, both
// moving on, as dos_read of `source` and dos_write of what it read would, but inside the host
// where it can (the bytes need not pass through the program). `read`: bytes taken from the
// source, fewer than `count` only at its end; `written`: bytes the target stored, fewer than
// `read` when its disk is full. A failure answers as the read or the write would have, with
// `source_failed` telling which of the two it was. Where the target is written at its end, the
// source's holes stay holes. Host I/O fault injection counts a read and a write per call;
// write corruption does not apply.
DosError dos_copy_between(uint16_t source, uint16_t target, uint32_t count, uint32_t& read, uint32_t& written,
                          bool& source_failed);
// Function 42h: where the offset of a seek counts from (AL).
enum SeekMode : uint8_t {
    SEEK_FROM_START = 0,     // the offset is unsigned: up to 4 GB - 1
    SEEK_FROM_CURRENT = 1,
    SEEK_FROM_END = 2,
};
// Function 42h: 1 for a mode that is none of these or a position before the start. A position
// past 4 GB - 1 answers 0xFFFFFFFF.
DosError dos_seek(uint16_t handle, SeekMode whence, int32_t offset, uint32_t& position);
// Function 42h as the host has it: 64-bit offsets and positions, for files of any size.
DosError dos_seek_wide(uint16_t handle, SeekMode whence, int64_t offset, uint64_t& position);
// The length of the open file, as a seek to its end would answer, without moving its
// position: 0 for what has no length (a pipe).
DosError dos_get_file_length(uint16_t handle, uint64_t& length);
DosError dos_close(uint16_t handle);  // 3Eh
// Function 57h.
DosError dos_get_file_time(uint16_t handle, uint16_t& date, uint16_t& time);
DosError dos_set_file_time(uint16_t handle, uint16_t date, uint16_t time);

// ---- names ----
DosError dos_get_attributes(const char* path, uint16_t& attributes);  // 4300h
// The attributes of the file open as `handle`, as dos_get_attributes gives them (its read-only
// bit as it was opened); 6 for a host file not opened by dos_open.
DosError dos_get_handle_attributes(uint16_t handle, uint16_t& attributes);
DosError dos_set_attributes(const char* path, uint16_t attributes);   // 4301h
DosError dos_delete(const char* path);                                 // 41h
DosError dos_rename(const char* old_path, const char* new_path);       // 56h
// Rename replacing an existing target in one step (a host rename(2)): `new_path` is either
// the old file, left as it was, or the moved file, never missing. The moved file takes the
// replaced file's host name (its spelling is kept), owner and permission bits (the owner write
// bit still follows its own read-only attribute). A symbolic link as target: the file it
// names is replaced, or the link itself when that file lies on another file system. Hard
// links of the replaced file keep the old contents. Both on one drive (else 17); 5 when the
// target is a directory or read-only, or `old_path` is a directory; 1 when the drive cannot
// replace in one step.
DosError dos_rename_replace(const char* old_path, const char* new_path);
// Copies keep the host name of their source: the namesake of an entry `source` (of any drive)
// in a directory is the directory's entry of the same host name, else, when `source` shows under
// its own 8.3 name (no alias), the directory's entry of that name.
// The 8.3 name of the namesake of `source` in `directory` ("B:\DIR" or "B:\DIR\"): 2 when the
// directory has none; 5 when it has one that the 8.3 view gives no name.
DosError dos_find_namesake(const char* source, const char* directory, char (&name)[DOS_NAME_SIZE]);
// Renames the file or directory `path` within its directory to the host name of `source`; it
// then shows under its own alias there. Never replaces: 80 when the directory holds a namesake
// of `source`.
DosError dos_rename_after(const char* path, const char* source);
DosError dos_make_directory(const char* path);                         // 39h
// Function 39h with the host name of `source`: 5 when `directory` holds a namesake of it, 3
// when the directory is missing or the new directory's DOS path would be longer than
// DOS_DIRECTORY_PATH_MAX.
DosError dos_make_directory_after(const char* directory, const char* source);
// Function 3Ah. A symbolic link to a directory is removed itself, whatever the directory holds.
DosError dos_remove_directory(const char* path);
// Function 60h: the full form of `path` ("X:\DIR\NAME"): its drive, its directories from the
// root with "." and ".." applied, each component that is there as its 8.3 name, and from the
// first one that is not there on, the rest as given (a new name keeps what was typed); upper
// case on an image drive. 15 for a drive that does not exist, 3 when it does not fit `size`.
DosError dos_true_name(const char* path, char* full, size_t size);
// The date and time of a file or directory by name (a directory cannot be opened as a
// handle). "X:\" or "X:\DIR\." name the directory itself (on an image drive its "." entry;
// the root there has none: 3).
DosError dos_set_path_time(const char* path, uint16_t date, uint16_t time);

// ---- where entries lie on the host ----
// A directory's place on its host file system: two paths lead to one directory exactly when
// their identities are equal, whatever symbolic links or mounts lie on the way.
struct DirectoryIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool operator==(const DirectoryIdentity&) const = default;
};
// The identity of the directory `path` names ("X:\", "X:\DIR" or "X:\DIR\"); 3 when it names
// no directory.
DosError dos_directory_identity(const char* path, DirectoryIdentity& identity);
// Whether the entry `path` names is itself a symbolic link (to a file, a directory or nothing);
// 2 when there is no such entry.
DosError dos_is_symbolic_link(const char* path, bool& link);
// Puts into the directory `directory` a symbolic link under the host name of the link `source`,
// holding what that one holds (a relative link stays relative, whatever it leads to). A
// namesake there (see dos_find_namesake) that is a link is replaced in one step and keeps its
// host name; 80 when the namesake is anything else, 5 when `source` is no link or the target's
// file system keeps no links, 3 when the directory is missing.
DosError dos_copy_symbolic_link(const char* source, const char* directory);

// ---- drives ----
// The host form of function 36h: 32-bit cluster counts, the file system's block size as
// the cluster (bytes_per_sector x sectors_per_cluster).
struct DiskFreeSpace {
    uint16_t sectors_per_cluster;
    uint16_t bytes_per_sector;
    uint32_t free_clusters;
    uint32_t total_clusters;
};
// Function 36h (drive 0 = default). A host drive answers for the file system that holds its
// current directory, which need not be the one of its root (a mount below it).
DosError dos_get_disk_free_space(int drive, DiskFreeSpace& space);
// Function 7303h: the same figures for the file system that holds `path` ("X:" for the
// drive's current directory, "X:\DIR", a file), or its nearest existing parent where the
// path does not exist yet.
DosError dos_get_free_space_of_path(const char* path, DiskFreeSpace& space);
// Function 4409h: DX bit 12 set for a remote drive. Fails with 15 for a drive that does not exist.
DosError dos_ioctl_is_remote(int drive, uint16_t& dx);
// Function 4400h: DX bit 7 set when the handle is a device rather than a file (on the host,
// anything but a regular file: a pipe, a socket, a terminal); for a file, bits 0-5 its drive
// (0 = A).
constexpr uint16_t DOS_DEVICE_INFO_DEVICE = 0x0080;
DosError dos_ioctl_device_info(uint16_t handle, uint16_t& dx);
// Function 4408h: AX 0 removable, 1 fixed.
DosError dos_ioctl_is_removable(int drive, uint16_t& ax);
// Function 0Dh: what is buffered of every disk is written out and forgotten, so that a disk
// changed behind MS-DOS (through the disk BIOS) is read afresh. A floppy image a disk copy
// was making takes its name when whole, or goes (settle_new_floppy_images).
void dos_disk_reset();

// ---- memory ----
// Functions 48h and 49h. `block` receives memory of paragraphs x 16 bytes, not cleared; on error 8,
// `largest` holds the largest block that could be had.
DosError dos_allocate_memory(uint16_t paragraphs, void*& block, uint16_t& largest);
DosError dos_free_memory(void* block);
// The paragraphs all blocks together may hold (a host setting; tests lower it).
void set_dos_memory_limit(uint32_t paragraphs);

// ---- critical errors ----
// Interrupt 24h: called with the device-level error code 0-12 (0 write protect, 2 drive not
// ready, 10 write fault, 11 read fault, 12 general failure) and the drive (0 = A); returns
// the action: 0 ignore, 3 fail. The call that met the error then fails with its MS-DOS error.
using CriticalErrorHandler = uint8_t (*)(uint8_t error_code, uint8_t drive);
CriticalErrorHandler dos_get_critical_error_vector();
void dos_set_critical_error_vector(CriticalErrorHandler handler);

// Makes the drive and DOS directory that show the host directory `host_directory` (an
// absolute path) current; the first drive's root when no drive holds it.
void dos_start_in_host_directory(const std::string& host_directory);

// Makes drives of their own (substitute drives, each standing for a directory of the one
// before) until the host directory `host_directory` (absolute) has a DOS path, however deep it
// lies below a drive's root; false when a letter cannot be had. A directory on no drive, or
// one whose DOS path fits, needs none.
bool dos_reach_host_directory(const std::string& host_directory);

// Lists the directories again when next used (after a child program, which may have changed
// any directory); the names that stayed keep their 8.3 aliases.
void forget_directory_views();
// Keeps the 8.3 names the host directories gave out in this run for the next one (the file
// "aliases" of the state directory), so that an alias names the same file in every run while
// that file exists; a file's entry is dropped once it has gone. False when they cannot be
// written.
bool keep_aliases_for_next_run();

// Fault injection for tests: the `after_calls`-th host read or write from now (1 = the next
// one) fails with `error` (an errno value such as EIO or ENOSPC). 0 turns it off.
void inject_host_io_failure(int error, int after_calls);
// The `after_calls`-th host write from now (1 = the next one) stores its data with the first
// byte inverted and reports success, as a medium that does not keep what it was given. 0 off.
void inject_host_write_corruption(int after_calls);
// Every host read of a file from now (the handles' and the copies') gives at most `bytes`
// bytes, as a pipe or a /proc file may. 0 off.
void inject_short_reads(size_t bytes);
// Drive `drive` (0 = A) lets its files grow by `bytes` more bytes from now (writes within a
// file's present length are free): a write beyond that stores what fits and reports the
// short count, as on a full disk, and the drive's free space shows no more than what is
// left. DRIVE_WRITE_UNLIMITED lifts the cap; reset_files lifts all.
constexpr uint64_t DRIVE_WRITE_UNLIMITED = UINT64_MAX;
void set_drive_write_limit(int drive, uint64_t bytes);

// The DOS path ("A:\\DIR\\FILE.TXT") that shows an existing host file or directory; false
// when it does not exist, lies on no drive, or is deeper than a DOS path can say.
bool dos_path_for_host_path(const std::string& host_path, std::string& dos_path);
// True when the text typed at a path prompt is a host path: it begins with "/" or "~/", or is
// "~" (the home directory).
bool is_typed_host_path(const char* typed);
// The DOS path that names the host path `typed` (Shift-JIS, as is_typed_host_path tells): what
// is there on the drive whose root holds the most of it, or where none does (or its DOS path
// would be too deep), on a drive of its own made for the directory; the part still to be made
// follows as typed, a name that is no 8.3 name in double quotes. False when HOME is not set
// for a "~", a file lies on the way, or the result does not fit `size`.
bool dos_path_for_typed_host_path(const char* typed, char* dos_path, size_t size);
// The other way: the host path of the existing directory or file that the DOS path (absolute
// or relative to the current drive and directory) names, NUL-terminated in `host_path`. False,
// with `host_path` empty, when there is none or it does not fit in `size` bytes.
bool host_path_for_dos_path(const char* dos_path, char* host_path, size_t size);

// The host name of the existing entry `dos_path` (a file or directory of a host drive), in
// Shift-JIS for the screen: a character with no CP932 form as "?", cut to `size` - 1 bytes.
// False, with `name` empty, when there is none (an entry of an image, a root, a missing entry).
bool dos_host_name(const char* dos_path, char* name, size_t size);

// Host files take writes at `bytes_per_second` from now, as on a slow disk: each write lets the
// time its bytes take pass (pass_time of the retrace clock) once they are stored. 0 lifts it.
void inject_host_write_rate(uint64_t bytes_per_second);
// dos_create_unnamed answers 1 from now, as where the host cannot make such files; false lifts it.
void inject_no_unnamed_files(bool on);
// Disk images keep the next `writes` sector writes and drop every one after them, each reported
// done, as the disk of a machine that stopped there would be left. A negative count lifts it.
void inject_image_write_stop(int writes);

// ---- the file a stop removes ----
// A copy's temporary file: the file `path` (just made by this program) is removed when SIGINT,
// SIGTERM or SIGHUP end the program, until a null path forgets it. One file at a time; a file
// on an image drive stays (a copy writes it there without a name until it is complete).
void set_file_removed_at_stop(const char* path);
// Removes that file, for the handlers of those signals (async-signal-safe).
void remove_file_at_stop();
// A critical section (INT 2Ah 80h/81h): a stop that comes between begin and end waits for the
// end, so that making a file and naming it for removal happen as one step. Not nested.
void dos_begin_critical_section();
void dos_end_critical_section();

// Back to power-on state: all handles closed, searches forgotten, drive A current.
void reset_files();
