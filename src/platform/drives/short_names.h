// The 8.3 view of a host directory: which DOS name each host name shows as, how a DOS name
// typed by the program finds its host name, and the host name of a new file.
//
// A host name that is a valid 8.3 name in CP932 shows upper-cased. Any other name gets a
// stable alias "BASE~N.EXT" numbered in sorted order of the host names. Names are CP932
// (Shift-JIS) on the DOS side and UTF-8 (or raw bytes) on the host side.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct ShortName {
    std::string host;   // the host's spelling, as readdir gave it
    std::string dos;    // "NAME.EXT" or "NAME", Shift-JIS, upper-case, at most 12 bytes
    bool operator==(const ShortName&) const = default;
};

// The 8.3 view of one directory, kept up to date as host names come and go. A change that
// cannot renumber the aliases (a plain 8.3 name nobody else shows as, or one without '~' that no
// other host name wanted) changes only its own entry; any other builds the view again, so the
// view always equals one built afresh from the same names.
class ShortNameTable {
public:
    ShortNameTable() = default;
    explicit ShortNameTable(const std::vector<std::string>& host_names);

    // The entry a DOS name (Shift-JIS, any case; an alias or a shown name) stands for.
    std::optional<ShortName> find(const std::string& dos_name) const;
    // The DOS name `host_name` shows as; null when the directory has no such entry or the
    // entry has no DOS name (aliases run out after millions of names on one base).
    const std::string* dos_name_of(const std::string& host_name) const;
    bool contains(const std::string& host_name) const { return dos_of_host_.count(host_name) != 0; }
    void add(const std::string& host_name);
    void remove(const std::string& host_name);
    // Every entry, sorted by host name (byte order); "." and ".." are not part of it.
    std::vector<ShortName> entries() const;

private:
    void build();

    std::map<std::string, std::string> dos_of_host_;            // "" for an entry without a DOS name
    std::unordered_map<std::string, std::string> host_of_dos_;
    std::unordered_set<std::string> lost_plain_names_;          // plain names another host name holds
};

// The view of a directory of `host_names`, sorted by host name.
std::vector<ShortName> build_short_names(const std::vector<std::string>& host_names);

// The host spelling for a new file or directory named `dos_name`: lower case, UTF-8.
// False when the name cannot be a host name (empty, "." or "..", a '/' or NUL in it).
bool host_name_for_new(const std::string& dos_name, std::string& host_name);

// True when `dos_name` (Shift-JIS) is a valid 8.3 name: 1-8 name characters, optionally a
// dot and 1-3 extension characters, none of them a character MS-DOS refuses.
bool is_valid_short_name(const std::string& dos_name);
