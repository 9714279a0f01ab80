// A FAT12 or FAT16 file system on the logical sectors of a disk: the boot sector's figures, the
// allocation table, directories and their 32-byte entries, and the clusters of files. The
// table and the directory sectors once read stay in memory; every change is written through
// to the sectors at once, in an order that a crash may interrupt anywhere without leaving an
// entry that leads to what is not there: what an entry is to lead to is written before it
// (the data, then every copy of the table, then the entry), and an entry goes before what it
// led to is freed. Writes nothing but the volume's sectors.
#pragma once

#include "platform/dos/file_attributes.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// ---- the sectors beneath ----

// DEVICE_OK, else the critical-error code (0-12) of the failure. The codes start at 0
// (write-protected), so success is FFh, as wherever critical-error codes are answered:
// compare with DEVICE_OK, never with 0.
using DeviceResult = uint8_t;
constexpr DeviceResult DEVICE_OK = 0xFF;
constexpr DeviceResult DEVICE_WRITE_PROTECTED = 0;
constexpr DeviceResult DEVICE_NOT_READY = 2;
constexpr DeviceResult DEVICE_DATA_ERROR = 4;   // a CRC error
constexpr DeviceResult DEVICE_UNKNOWN_MEDIA = 7;
constexpr DeviceResult DEVICE_SECTOR_NOT_FOUND = 8;
constexpr DeviceResult DEVICE_WRITE_FAULT = 10;
constexpr DeviceResult DEVICE_READ_FAULT = 11;
constexpr DeviceResult DEVICE_GENERAL_FAILURE = 12;

// The logical sectors a volume lives on, numbered from 0.
class VolumeSectors {
public:
    virtual ~VolumeSectors() = default;
    virtual uint16_t sector_size() const = 0;
    virtual uint32_t sector_count() const = 0;
    virtual DeviceResult read(uint32_t first, uint32_t count, uint8_t* data) = 0;
    virtual DeviceResult write(uint32_t first, uint32_t count, const uint8_t* data) = 0;
};

// ---- the boot sector ----

// The figures of the boot sector (FatGeometry has them and what follows from them).
//   OFFSET SIZE MEANING
constexpr size_t BOOT_BYTES_PER_SECTOR = 0x0B;     // 2
constexpr size_t BOOT_SECTORS_PER_CLUSTER = 0x0D;  // 1
constexpr size_t BOOT_RESERVED_SECTORS = 0x0E;     // 2  the boot sector among them: the first table follows
constexpr size_t BOOT_TABLE_COPIES = 0x10;         // 1
constexpr size_t BOOT_ROOT_ENTRIES = 0x11;         // 2  the root directory follows the last table
constexpr size_t BOOT_SMALL_SECTOR_COUNT = 0x13;   // 2  sectors of the volume (0: BOOT_SECTOR_COUNT)
constexpr size_t BOOT_MEDIA = 0x15;                // 1  media descriptor
constexpr size_t BOOT_SECTORS_PER_TABLE = 0x16;    // 2
constexpr size_t BOOT_SECTOR_COUNT = 0x20;         // 4  sectors of the volume, where 13h is 0
struct FatGeometry {
    uint16_t bytes_per_sector = 0;
    uint8_t sectors_per_cluster = 0;
    uint16_t reserved_sectors = 0;
    uint8_t fat_count = 0;
    uint16_t root_entries = 0;
    uint32_t total_sectors = 0;
    uint8_t media = 0;
    uint16_t sectors_per_fat = 0;
    uint32_t first_root_sector = 0;
    uint32_t root_sectors = 0;
    uint32_t first_data_sector = 0;
    uint32_t cluster_count = 0;   // data clusters, numbered 2 to cluster_count + 1
    bool fat16 = false;           // 16-bit table entries; 12-bit below 4,085 clusters

    uint32_t highest_cluster() const { return cluster_count + 1; }
    uint32_t cluster_bytes() const { return uint32_t(bytes_per_sector) * sectors_per_cluster; }
};

// The geometry the boot sector `boot` gives, checked: false when it describes no FAT12 or
// FAT16 volume that lies within `sector_count` sectors of `sector_size` bytes.
bool parse_boot_sector(const uint8_t* boot, uint16_t sector_size, uint32_t sector_count, FatGeometry& geometry);

// ---- directory entries ----

// One 32-byte directory entry.
//   OFFSET SIZE MEANING
constexpr size_t DIR_NAME = 0x00;            // 8  blank-padded; first byte 00h: the directory ends
                                             //    here, E5h: a free entry, 05h: the name begins
                                             //    with the byte E5h
constexpr size_t DIR_EXTENSION = 0x08;       // 3  blank-padded
constexpr size_t DIR_ATTRIBUTE = 0x0B;       // 1  0Fh: a piece of a long name (below)
//   0Ch    10   kept as found
constexpr size_t DIR_TIME = 0x16;            // 2
constexpr size_t DIR_DATE = 0x18;            // 2
constexpr size_t DIR_FIRST_CLUSTER = 0x1A;   // 2  0: none
constexpr size_t DIR_FILE_SIZE = 0x1C;       // 4  in bytes (0 for a directory)
// A piece of a long name, written by other systems in the entries just before the one it
// names; the bytes not named here hold the name's characters.
constexpr size_t PIECE_NUMBER = 0x00;        // 1  40h marks the last
constexpr size_t PIECE_CHECKSUM = 0x0D;      // 1  of the 11 name bytes of the entry it names
struct FatDirEntry {
    uint8_t bytes[32] = {};

    uint8_t* name() { return bytes; }
    const uint8_t* name() const { return bytes; }
    uint8_t attribute() const { return bytes[DIR_ATTRIBUTE]; }
    void set_attribute(uint8_t a) { bytes[DIR_ATTRIBUTE] = a; }
    uint16_t time() const;
    uint16_t date() const;
    uint16_t first_cluster() const;
    uint32_t size() const;
    void set_time(uint16_t date, uint16_t time);
    void set_first_cluster(uint16_t cluster);
    void set_size(uint32_t size);
};
static_assert(sizeof(FatDirEntry) == 32);

// The attribute of a piece of a long name (the other bits: file_attributes.h).
constexpr uint8_t FAT_ATTR_LONG_NAME = 0x0F;

// A name in its 11-byte form: 8 bytes of name and 3 of extension, blank-padded.
using FatName = std::array<uint8_t, 11>;

// The 11-byte form of a DOS name ("NAME.EXT", Shift-JIS), its single-byte letters upper-cased;
// false when it is no valid 8.3 name.
bool fat_name_of(const std::string& dos_name, FatName& name);
// The pieces of a long name `name` for the entry of the 11 name bytes `short_name`, in
// directory order (the last piece first); false when `name` can be no long name (empty,
// longer than 255 units, a character no long name holds, or a trailing blank or dot).
bool long_name_pieces_of(const std::u16string& name, const uint8_t* short_name, std::vector<FatDirEntry>& pieces);
// The text of a name as the directory holds it ("NAME.EXT", "NAME"; blanks at the end of
// either part dropped), also of a volume label.
std::string text_of_fat_name(const uint8_t* name);

// Where an entry lies: the sector and the offset of its 32 bytes.
struct EntryPlace {
    uint32_t sector = 0;
    uint16_t offset = 0;
    bool operator==(const EntryPlace&) const = default;
};

// An entry found in a directory.
struct FatEntry {
    FatDirEntry raw;
    EntryPlace place;
    std::vector<EntryPlace> long_name;   // the pieces of its long name, in directory order
    uint16_t directory = 0;              // first cluster of the directory that holds it; 0 root
};

// A move of an entry to another place, in another directory or over another entry of its own:
// the entry goes to its new place first (its long name and all), then a moved directory's ".."
// leads to its new parent, then the old entry goes. In between both lead to the same clusters.
struct EntryMove {
    uint16_t from_directory = 0;
    EntryPlace from;
    uint16_t to_directory = 0;
    EntryPlace to;
    uint32_t pieces = 0;          // of the long name at the new place
    uint16_t first_cluster = 0;   // of the moved file or directory (0: an empty file)
};

enum class FatStatus : uint8_t {
    OK,
    NOT_FOUND,        // no such entry
    PATH_NOT_FOUND,   // a directory on the way is missing, or is a file
    DISK_FULL,        // no free cluster
    DIRECTORY_FULL,   // the root directory has no free entry
    DAMAGED,          // the table or a directory contradicts the volume's figures
    DEVICE,           // a sector could not be read or written: device_error() tells why
};

// When the table is written after a file got new clusters.
enum class TableWrite : uint8_t {
    NOW,          // at once: an entry leads to the file
    WITH_ENTRY,   // when the file gets its entry (no entry leads to it yet): write_table() first
};

// An open file's place in its clusters: the file's first cluster and size, and the cluster
// that holds byte `cursor_index` x the cluster size, so that reading on needs no walk from
// the start.
struct FatFile {
    uint16_t first_cluster = 0;
    uint32_t size = 0;
    uint32_t cursor_index = 0;
    uint16_t cursor_cluster = 0;   // 0: not known
};

class FatVolume {
public:
    // The volume on `sectors`, which must outlive it; nothing is read before mount().
    explicit FatVolume(VolumeSectors& sectors) : sectors_(sectors) {}
    FatVolume(const FatVolume&) = delete;
    FatVolume& operator=(const FatVolume&) = delete;

    // Reads the boot sector and the table: DAMAGED for a boot sector that describes no
    // FAT12/16 volume on these sectors. Every call below needs a mounted volume.
    FatStatus mount();

    const FatGeometry& geometry() const { return geometry_; }
    // The critical-error code of the last DEVICE failure.
    DeviceResult device_error() const { return device_error_; }
    uint32_t free_clusters() const { return free_clusters_; }

    // ---- directories; 0 is the root, any other number the first cluster of one ----
    // Every entry in use, in order: "." and "..", files, directories and labels, but no piece
    // of a long name.
    FatStatus list(uint16_t directory, std::vector<FatEntry>& entries);
    // The file or directory (never a label) whose name is `name`.
    FatStatus find(uint16_t directory, const FatName& name, FatEntry& entry);
    // The first volume label of the root.
    FatStatus find_label(FatEntry& entry);
    // The directory `path` (11-byte names from the root) leads to: PATH_NOT_FOUND when a
    // component is missing or no directory.
    FatStatus walk(const std::vector<FatName>& path, uint16_t& directory);
    // A free entry of `directory`, which grows by a cluster when it has none (DISK_FULL, or
    // DIRECTORY_FULL for the root); it stays free until written.
    FatStatus make_room(uint16_t directory, EntryPlace& place);
    // `count` free entries one after another in `directory`, which grows by clusters of empty
    // entries where it has no such run (DISK_FULL, or DIRECTORY_FULL for the root); they stay
    // free until written.
    FatStatus make_room(uint16_t directory, uint32_t count, std::vector<EntryPlace>& places);
    // Puts `raw` into a free entry of `directory`, as make_room finds one.
    FatStatus add_entry(uint16_t directory, const FatDirEntry& raw, FatEntry& made);
    // The same with the pieces `pieces` of its long name (in directory order) in the entries
    // right before it. The sector of the entry is written first: a stop part way leaves at
    // most a long name cut short before a sound entry.
    FatStatus add_entry(uint16_t directory, const FatDirEntry& raw, const std::vector<FatDirEntry>& pieces, FatEntry& made);
    // The same into the free entries `room` of `directory` that make_room gave (the entry in
    // the last, the pieces before it).
    FatStatus put_entry(uint16_t directory, const std::vector<EntryPlace>& room, const FatDirEntry& raw,
                        const std::vector<FatDirEntry>& pieces, FatEntry& made);
    // The 32 bytes of each piece of the entry's long name.
    FatStatus long_name_pieces(const FatEntry& entry, std::vector<FatDirEntry>& pieces);
    // The entry's long name (empty when it has none, or its pieces do not make one).
    FatStatus long_name(const FatEntry& entry, std::u16string& name);
    // Writes the entry's 32 bytes back to its place.
    FatStatus write_entry(const FatEntry& entry);
    // Marks the pieces of the entry's long name free, then the entry (its clusters stay).
    FatStatus remove_entry(const FatEntry& entry);
    // Marks the pieces of the entry's long name free: its name is to change.
    FatStatus remove_long_name(FatEntry& entry);
    // A free cluster taken as a chain of its own, in the table in memory alone (DISK_FULL when
    // there is none): for make_directory.
    FatStatus take_cluster(uint16_t& cluster);
    // A new directory `name` in `parent` in the cluster `cluster` (take_cluster): the cluster
    // with "." and "..", then the table, then its entry in the parent, with the pieces
    // `long_name` of a long name before it.
    FatStatus make_directory(uint16_t parent, const FatName& name, const std::vector<FatDirEntry>& long_name,
                             uint16_t cluster, uint16_t date, uint16_t time, FatEntry& made);
    // Moves `entry` into the free entries `room` of `directory` (make_room) as `moved`, with
    // the pieces `pieces` of a long name before it, in the order of EntryMove.
    FatStatus move_entry(const FatEntry& entry, uint16_t directory, const std::vector<EntryPlace>& room,
                         const FatDirEntry& moved, const std::vector<FatDirEntry>& pieces);
    // Ends the move `move` that stopped part way: where both of its entries still lead to its
    // clusters, the old one goes when the new one is whole (a moved directory's ".." leading
    // to its new parent), else the new one goes. A move done or not begun stays as it is.
    FatStatus finish_move(const EntryMove& move);
    // True when the directory holds nothing but "." and "..".
    FatStatus is_empty(uint16_t directory, bool& empty);
    // Removes the entry, then frees its clusters.
    FatStatus remove_with_clusters(const FatEntry& entry);

    // ---- clusters ----
    // The clusters of the chain from `first` (none for 0): DAMAGED when it leads outside the
    // volume, to a free or bad cluster, or round in a circle.
    FatStatus chain(uint16_t first, std::vector<uint16_t>& clusters);
    // OK when the chain from `first` holds the `size` bytes of a file: DAMAGED where chain()
    // finds it damaged, or when it ends before the size does.
    FatStatus check_file_chain(uint16_t first, uint32_t size);
    // Frees the chain from `first` in the table and writes the table.
    FatStatus free_chain(uint16_t first);
    // Frees each chain of `heads` that is in use while no entry of any directory and no other
    // cluster leads to it: what a change that stopped part way left of chains it was making or
    // freeing. `freed` counts the chains freed.
    FatStatus free_lost_chains(const std::vector<uint16_t>& heads, uint32_t& freed);

    // ---- files ----
    // Up to `count` bytes from `position`, never past the file's size.
    FatStatus read_file(FatFile& file, uint32_t position, uint32_t count, uint8_t* data, uint32_t& done);
    // Writes `count` bytes at `position` (bytes between the end and `position` become zeros,
    // also when `count` is 0): new clusters, the data, then the table as `table` says. `done`
    // is what was stored: fewer than `count` only when the volume is full (DISK_FULL). The
    // file's size and first cluster change in `file`; its entry is the caller's to write.
    FatStatus write_file(FatFile& file, uint32_t position, uint32_t count, const uint8_t* data, uint32_t& done,
                         TableWrite table);
    // Frees the clusters the file no longer needs at `file.size`, and writes the table: after
    // the entry with the new size was written.
    FatStatus cut_file(FatFile& file);

    // Writes the sectors of the table changed since it was last written, to every copy.
    FatStatus write_table();

    // ---- sectors ----
    FatStatus read_sectors(uint32_t first, uint32_t count, uint8_t* data);
    FatStatus write_sectors(uint32_t first, uint32_t count, const uint8_t* data);

private:
    FatStatus load_table();
    uint16_t table_entry(uint32_t cluster) const;
    void set_table_entry(uint32_t cluster, uint16_t value);
    FatStatus next_cluster(uint16_t cluster, uint16_t& next, bool& end) const;
    FatStatus allocate(uint16_t after, uint16_t& cluster);
    // After a failed change: the table as the volume holds it again; answers `failure`.
    FatStatus undo_table(FatStatus failure);
    uint32_t first_sector_of(uint16_t cluster) const;
    // The sectors of `directory`, kept until the table changes: `sectors` is good until then.
    FatStatus directory_sectors(uint16_t directory, const std::vector<uint32_t>*& sectors);
    FatStatus cached_sector(uint32_t sector, const uint8_t*& bytes);
    FatStatus mark_free(const std::vector<EntryPlace>& places);
    // Points the ".." of the directory of first cluster `directory` to `parent`.
    FatStatus set_parent(uint16_t directory, uint16_t parent);
    // The entry at `place` of `directory`, if one in use lies there.
    FatStatus entry_at_place(uint16_t directory, EntryPlace place, FatEntry& entry, bool& found);
    FatStatus seek_cluster(FatFile& file, uint32_t index, uint16_t& cluster);
    // Sectors one after the other on the volume, from the one holding a file's byte.
    struct SectorRun {
        uint32_t first_sector = 0;
        uint32_t sectors = 0;
        uint32_t skip = 0;    // bytes of the first sector before the byte
        uint32_t bytes = 0;   // of the file the run holds from the byte
    };
    FatStatus run_at(FatFile& file, uint32_t at, uint32_t wanted, SectorRun& run);
    FatStatus grow_to(FatFile& file, uint32_t clusters, uint32_t& have);
    FatStatus write_span(FatFile& file, uint32_t position, uint32_t count, const uint8_t* data, uint32_t old_size);
    FatStatus device(DeviceResult result);
    struct PieceRun;
    template <typename Visit>
    FatStatus visit_entries(uint16_t directory, Visit visit);

    VolumeSectors& sectors_;
    FatGeometry geometry_;
    std::vector<uint8_t> table_;       // the first copy of the table
    std::vector<bool> table_dirty_;    // per sector of the table: changed since written
    uint32_t free_clusters_ = 0;
    uint32_t next_free_ = 2;           // where the search for a free cluster starts
    std::unordered_map<uint32_t, std::vector<uint8_t>> directory_cache_;   // sector -> bytes
    std::unordered_map<uint16_t, std::vector<uint32_t>> directory_sectors_;   // directory -> its sectors
    DeviceResult device_error_ = DEVICE_OK;
};
