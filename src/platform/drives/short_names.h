// The 8.3 view of a host directory: which DOS name each host name shows as, how a DOS name
// typed by the program finds its host name, and the host name of a new file.
//
// A host name that is a valid 8.3 name in CP932 shows upper-cased. Any other name gets a
// stable alias "BASE~N.EXT" numbered in sorted order of the host names. Names are CP932
// (Shift-JIS) on the DOS side and UTF-8 (or raw bytes) on the host side.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ShortName {
    std::string host;   // the host's spelling, as readdir gave it
    std::string dos;    // "NAME.EXT" or "NAME", Shift-JIS, upper-case, at most 12 bytes
    bool operator==(const ShortName&) const = default;
};

// The 8.3 view of one directory. Built from a listing, plain names are given out first and the
// aliases follow in sorted order of the host names. After that the names are stable: a name
// that goes frees its DOS name without renumbering the others (a program deleting the marked
// files one by one must never hit another file by an alias that moved), and a name that comes
// takes its plain name when that is free, else the lowest free alias number.
class ShortNameTable {
public:
    ShortNameTable() = default;
    explicit ShortNameTable(const std::vector<std::string>& host_names);
    // The view of a directory listed again: the host names `previous` knew keep their DOS
    // names; the new ones are given theirs as by `add`, plain names first, in sorted order.
    ShortNameTable(const std::vector<std::string>& host_names, const ShortNameTable& previous);
    // A view of just the entries `fields` gives (each entry's DOS name and host name, each
    // followed by a NUL), as a directory gave them out before: an entry whose DOS name is no
    // upper-case 8.3 name, or whose DOS or host name an earlier entry has, is left out.
    static ShortNameTable of_entries(std::string_view fields);

    // The entry a DOS name (Shift-JIS, any case; an alias or a shown name) stands for.
    std::optional<ShortName> find(const std::string& dos_name) const;
    // The entry whose host name is `long_name` (UTF-8) in any ASCII case, as VFAT finds a long
    // name: the one spelt exactly, else the only one spelt so but for case; none when two are,
    // or when the entry has no DOS name.
    std::optional<ShortName> find_long_name(const std::string& long_name) const;
    // The DOS name `host_name` shows as; none when the directory has no such entry or the
    // entry has no DOS name (aliases run out after millions of names on one base).
    std::optional<std::string> dos_name_of(const std::string& host_name) const;
    bool contains(const std::string& host_name) const;
    void add(const std::string& host_name);
    void remove(const std::string& host_name);
    // Every entry, sorted by host name (byte order); "." and ".." are not part of it.
    std::vector<ShortName> entries() const;
    // The same entries one by one, `index` from 0 to size() - 1; a DOS name "" for an entry
    // without one.
    size_t size() const { return order_.size(); }
    ShortName entry(size_t index) const;
    // The host name and the DOS name of entry `index` alone.
    std::string_view host_name(size_t index) const { return host_of(order_[index]); }
    std::string_view dos_name(size_t index) const { return dos_of(order_[index]); }
    // The same entries: host names and their DOS names.
    bool operator==(const ShortNameTable& other) const;

private:
    // An entry: its host name in names_, and its DOS name, dos_length 0 for none. 20 bytes.
    struct Entry {
        uint32_t host_at;
        uint16_t host_length;
        uint8_t dos_length;
        char dos[12];
    };
    static constexpr uint32_t NO_SLOT = UINT32_MAX;

    std::string_view host_of(uint32_t slot) const;
    std::string_view dos_of(uint32_t slot) const;
    // The first place in order_ whose host name is not below `host`.
    size_t place_of(std::string_view host) const;
    // The slot of the entry of host name `host`, or NO_SLOT.
    uint32_t slot_of_host(std::string_view host) const;
    uint32_t new_slot(std::string_view host);
    // The DOS name index: the slot that holds `dos`, or NO_SLOT; `dos`, which no entry has,
    // given to `slot`; `dos` given up.
    uint32_t slot_of_dos(std::string_view dos) const;
    void take_dos_name(std::string_view dos, uint32_t slot);
    void give_up_dos_name(std::string_view dos);
    void grow_dos_index();
    // Gives each of `slots` (new entries, in sorted order of their host names) its DOS name:
    // plain names first, then the aliases; none when none is left.
    void name_new_hosts(const std::vector<uint32_t>& slots);

    std::string names_;                 // the host names, one after another
    std::vector<Entry> slots_;          // the entries as they came; a removed one stays unused
    std::vector<uint32_t> order_;       // the slots in use, by host name
    // Open addressing by the DOS names' hash: slot + 1, 0 for a free place; at most half full.
    std::vector<uint32_t> dos_index_;
    size_t dos_names_ = 0;
};

// The next NUL-terminated field of `text` (entries' fields as ShortNameTable::of_entries takes
// them) from `at` on, `at` moved past its NUL; false at the end or without its NUL.
bool next_field(std::string_view text, size_t& at, std::string_view& field);

// The host spelling for a new file or directory named `dos_name`: lower case, UTF-8.
// False when the name cannot be a host name (empty, "." or "..", a '/' or NUL in it).
bool host_name_for_new(const std::string& dos_name, std::string& host_name);

// The host name of a new file or directory whose name was typed as `typed` (Shift-JIS), UTF-8:
// an 8.3 name as typed, case and all ("Readme.md"), but in lower case when it has no small
// letter ("README.MD" is "readme.md", as the DOS side shows every name in capitals); any name
// in double quotes exactly as it stands between them ("my long report.txt", "NEWS"). False
// when it is neither, or names nothing a file may be called: empty, "." or "..", a control
// character, '/', '\', '*', '?' or '"' in the name.
bool host_name_as_typed(const std::string& typed, std::string& host_name);
// True when host_name_as_typed writes `typed` with the very spelling typed: quoted, or with a
// small letter in it.
bool gives_its_spelling(const std::string& typed);

// True when `dos_name` is `host_name` itself, upper-cased, and no alias of it.
bool shows_as_itself(const std::string& host_name, const std::string& dos_name);

// True when `dos_name` (Shift-JIS) is a valid 8.3 name: 1-8 name characters, optionally a
// dot and 1-3 extension characters, none of them a character MS-DOS refuses.
bool is_valid_short_name(const std::string& dos_name);
