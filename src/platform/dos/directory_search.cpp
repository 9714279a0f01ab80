// Directory searches (find first and next, functions 4Eh and 4Fh) over the 8.3 views of host
// directories and the directories of disk images, and the transfer area they fill. Writes the
// searches and the transfer area alone; never changes an entry.
#include "platform/dos/files_internal.h"

#include "platform/drives/dos_attributes.h"
#include "platform/text_encoding.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <sys/stat.h>

namespace {

constexpr int SEARCH_LIMIT = 64;
// A search of every name in a view of at least this many entries still to come looks at them a
// run at a time, side by side (HostDirectory::entry_statuses), instead of one by one; the first
// run is of that many, each next one twice the last, up to STATUS_RUN_MOST (a search given up
// early holds little).
constexpr size_t STATUSES_AHEAD_FROM = 2048;
constexpr size_t STATUS_RUN_MOST = 8192;
constexpr uint32_t SEARCH_MAGIC = 0x51534552;   // marks a transfer area we filled
// A filled area's private part: the magic, the search's id, the entry's 64-bit size, whether
// its host name begins with a dot, then whether the bits kept with the host file are left out.
constexpr size_t FOUND_SIZE_OFFSET = 8;
constexpr size_t FOUND_DOT_NAME_OFFSET = FOUND_SIZE_OFFSET + sizeof(uint64_t);
constexpr size_t FOUND_STORED_BITS_OFFSET = FOUND_DOT_NAME_OFFSET + 1;
static_assert(FOUND_STORED_BITS_OFFSET < sizeof(FindData::reserved));

// What a search reports of one entry.
struct Found {
    std::string name;
    uint8_t attribute = 0;
    uint16_t date = 0;
    uint16_t time = 0;
    uint64_t size = 0;
    bool dot_name = false;   // a host name with a leading dot
    bool stored_bits_left = false;   // `attribute` lacks the bits kept with the host file
};

struct Search {
    uint32_t id = 0;
    char pattern[11];
    bool any_name = false;   // the pattern is all wild cards
    uint8_t attributes = 0;
    StoredBits stored_bits = StoredBits::READ;
    size_t next = 0;   // host: 0 ".", 1 "..", then the entries; image: index into found
    // A host directory, whose entries are looked at one by one as the search comes to them: those
    // of the view it began with, held as it was then, or the one entry a name without wild cards
    // stands for.
    std::string host_directory;
    std::shared_ptr<const ShortNameTable> view;
    size_t next_entry = 0;
    // The statuses of the view's entries from ahead_from on, taken ahead.
    size_t ahead_from = 0;
    std::vector<EntryStatus> ahead;
    std::optional<ShortName> named;
    bool root = false;
    // An image's directory, whose matching entries were all taken at the first call.
    bool on_image = false;
    std::vector<Found> found;
};

std::vector<Search> searches;
uint32_t next_search_id = 1;
// The directory of the search stepped last, held open so that its entries are read relative to
// it; let go when that search ends or another is stepped.
std::optional<HostDirectory> held_directory;
uint32_t held_for_search = 0;
FindData default_transfer_area;
FindData* transfer_area = &default_transfer_area;

// The 11-byte FCB form of a name or pattern: "*" fills the rest of its part with '?'.
void fcb_form(const std::string& name, char out[11]) {
    std::memset(out, ' ', 11);
    size_t dot = std::string::npos;
    for (size_t i = 0; i < name.size(); ++i) {
        if (is_shift_jis_lead_byte(uint8_t(name[i])) && i + 1 < name.size()) {
            ++i;
            continue;
        }
        if (name[i] == '.')
            dot = i;
    }
    const std::string base = name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    auto fill = [](const std::string& part, char* field, size_t width) {
        for (size_t i = 0; i < part.size() && i < width; ++i) {
            if (part[i] == '*') {
                std::memset(field + i, '?', width - i);
                return;
            }
            field[i] = char(std::toupper(uint8_t(part[i])));
        }
    };
    fill(base, out, 8);
    fill(ext, out + 8, 3);
}

// True when the pattern can match one entry only, the one of its own 8.3 name in any case:
// an ASCII short name without wild cards.
bool names_one_entry(const std::string& pattern) {
    for (const char c : pattern)
        if (uint8_t(c) >= 0x80 || c == '*' || c == '?')
            return false;
    return is_valid_short_name(pattern);
}

bool fcb_match(const char pattern[11], const std::string& name) {
    char form[11];
    fcb_form(name, form);
    for (int i = 0; i < 11; ++i)
        if (pattern[i] != '?' && pattern[i] != form[i])
            return false;
    return true;
}

Search* search_of(const FindData* area) {
    uint32_t magic, id;
    std::memcpy(&magic, area->reserved, 4);
    std::memcpy(&id, area->reserved + 4, 4);
    if (magic != SEARCH_MAGIC)
        return nullptr;
    for (Search& s : searches)
        if (s.id == id)
            return &s;
    return nullptr;
}

bool entry_wanted(uint8_t entry_attributes, uint8_t mask) {
    const uint8_t special = entry_attributes & (DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM | DOS_ATTR_DIRECTORY);
    return (special & ~mask) == 0;
}

void fill_area(FindData* area, const Search& s, const Found& found) {
    std::memcpy(area->reserved, &SEARCH_MAGIC, 4);
    std::memcpy(area->reserved + 4, &s.id, 4);
    area->attribute = found.attribute;
    area->date = found.date;
    area->time = found.time;
    area->size = found.size > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(found.size);
    std::memcpy(area->reserved + FOUND_SIZE_OFFSET, &found.size, sizeof found.size);
    area->reserved[FOUND_DOT_NAME_OFFSET] = found.dot_name ? 1 : 0;
    area->reserved[FOUND_STORED_BITS_OFFSET] = found.stored_bits_left ? 1 : 0;
    std::memset(area->name, 0, sizeof area->name);
    std::memcpy(area->name, found.name.data(), std::min(found.name.size(), sizeof area->name - 1));
}

// What a search reports of a host entry `name` of status `status`.
Found host_found(const std::string& name, uint8_t attributes, const EntryStatus& status) {
    Found found;
    found.name = name;
    found.attribute = attributes;
    dos_date_time_of(status.modified, found.date, found.time);
    found.size = S_ISDIR(status.mode) ? 0 : uint64_t(status.size);
    return found;
}

const HostDirectory& directory_of(const Search& s) {
    if (!held_directory || held_for_search != s.id) {
        held_directory.emplace(s.host_directory);
        held_for_search = s.id;
    }
    return *held_directory;
}

void let_go_of_directory(const Search& s) {
    if (held_for_search == s.id)
        held_directory.reset();
}

// The status of the entry `entry` the search has just taken, with its attribute byte where
// `with_attributes` (the same at every step of a search).
EntryStatus status_of_taken(Search& s, const HostDirectory& directory, const ShortName& entry, bool with_attributes) {
    if (!s.view)
        return directory.entry_status(entry.host.c_str(), with_attributes);
    const size_t index = s.next_entry - 1;
    if (index < s.ahead_from || index - s.ahead_from >= s.ahead.size()) {
        const size_t left = s.view->size() - index;
        if (!s.any_name || left < STATUSES_AHEAD_FROM)
            return directory.entry_status(entry.host.c_str(), with_attributes);
        const size_t count = std::min(left, std::clamp(2 * s.ahead.size(), STATUSES_AHEAD_FROM, STATUS_RUN_MOST));
        std::vector<std::string_view> names(count);
        for (size_t i = 0; i < count; ++i)
            names[i] = s.view->host_name(index + i);
        s.ahead.resize(count);
        directory.entry_statuses(names.data(), count, with_attributes, s.ahead.data());
        s.ahead_from = index;
    }
    return s.ahead[index - s.ahead_from];
}

// The next entry of the search's host directory into `entry`; false after the last.
bool take_next_entry(Search& s, ShortName& entry) {
    if (s.view) {
        if (s.next_entry == s.view->size())
            return false;
        entry = s.view->entry(s.next_entry++);
        return true;
    }
    if (!s.named)
        return false;
    entry = std::move(*s.named);
    s.named.reset();
    return true;
}

DosError search_step(Search& s) {
    FindData* area = transfer_area;
    if (s.on_image) {
        if (s.next >= s.found.size())
            return DOS_ERR_NO_MORE_FILES;
        fill_area(area, s, s.found[s.next++]);
        return DOS_OK;
    }
    const HostDirectory& directory = directory_of(s);
    ShortName entry;
    while (true) {
        if (s.next < 2) {
            const size_t which = s.next++;
            if (s.root || !(s.attributes & DOS_ATTR_DIRECTORY))
                continue;
            const std::string name = which == 0 ? "." : "..";
            if (!fcb_match(s.pattern, name))
                continue;
            const EntryStatus status = directory.status();
            if (!status.found)
                continue;
            fill_area(area, s, host_found(name, DOS_ATTR_DIRECTORY, status));
            return DOS_OK;
        }
        if (!take_next_entry(s, entry)) {
            let_go_of_directory(s);
            return DOS_ERR_NO_MORE_FILES;
        }
        if (!s.any_name && !fcb_match(s.pattern, entry.dos))
            continue;
        const bool read_stored = s.stored_bits == StoredBits::READ && directory.may_store_attributes();
        const EntryStatus status = status_of_taken(s, directory, entry, read_stored);
        if (!status.found)
            continue;
        const uint8_t attributes = read_stored ? status.attributes : dos_attributes_of(status.mode, false, 0);
        if (!entry_wanted(attributes, s.attributes))
            continue;
        Found found = host_found(entry.dos, attributes, status);
        found.dot_name = entry.host[0] == '.';
        found.stored_bits_left = !read_stored && directory.may_store_attributes();
        fill_area(area, s, found);
        return DOS_OK;
    }
}

// Starts the search `s` (its directory and entries filled in) for the name or pattern `last`.
DosError start_search(Search s, const std::string& last, uint8_t attributes) {
    s.id = next_search_id++;
    fcb_form(last.empty() ? "*.*" : last, s.pattern);
    s.any_name = std::all_of(std::begin(s.pattern), std::end(s.pattern), [](char c) { return c == '?'; });
    s.attributes = attributes;
    // Which entries are found must not hang on bits left unread.
    constexpr uint8_t STORED_SPECIAL_BITS = DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM;
    if ((attributes & STORED_SPECIAL_BITS) != STORED_SPECIAL_BITS)
        s.stored_bits = StoredBits::READ;
    if (searches.size() >= SEARCH_LIMIT) {
        let_go_of_directory(searches.front());
        searches.erase(searches.begin());
    }
    searches.push_back(std::move(s));
    const DosError result = search_step(searches.back());
    return result == DOS_ERR_NO_MORE_FILES ? DOS_ERR_FILE_NOT_FOUND : result;
}

// Which entries of an image's directory a search with `pattern` and `attributes` reports: the
// volume label alone for 08h, with the rest when 08h is among more bits; directories, hidden
// and system files only when asked for.
bool image_entry_wanted(const FatDirEntry& e, const char pattern[11], uint8_t attributes) {
    const bool wanted = (e.attribute() & DOS_ATTR_VOLUME) ? (attributes & DOS_ATTR_VOLUME) != 0
                                                           : attributes != DOS_ATTR_VOLUME && entry_wanted(e.attribute(), attributes);
    return wanted && fcb_match(pattern, text_of_fat_name(e.name()));
}

}  // namespace

void dos_set_transfer_area(FindData* area) { transfer_area = area ? area : &default_transfer_area; }
FindData* dos_get_transfer_area() { return transfer_area; }

DosError host_find_first(const char* pattern, uint8_t attributes, StoredBits stored_bits) {
    Resolved r;
    const DosError e = resolve(pattern, true, r);
    if (e != DOS_OK)
        return e;
    if (attributes == DOS_ATTR_VOLUME)
        return DOS_ERR_NO_MORE_FILES;   // host directories have no volume label
    Search s;
    s.host_directory = r.host_directory;
    s.root = r.dos_directory.empty();
    s.stored_bits = stored_bits;
    if (names_one_entry(r.last)) {
        // Looked up, not searched for: a command naming one file in a big directory does not
        // walk all of it.
        s.named = r.directory_view->find(r.last);
    } else {
        s.view = r.directory_view;
    }
    return start_search(std::move(s), r.last, attributes);
}

DosError image_find_first(const char* pattern, uint8_t attributes) {
    ImageResolved r;
    if (const DosError e = resolve_on_image(pattern, true, r); e != DOS_OK)
        return e;
    std::vector<FatEntry> entries;
    if (const FatStatus st = r.volume->list(r.directory, entries); st != FatStatus::OK)
        return image_error(st, r.drive);
    Search s;
    s.on_image = true;
    fcb_form(r.last.empty() ? "*.*" : r.last, s.pattern);
    for (const FatEntry& entry : entries) {
        const FatDirEntry& e = entry.raw;
        if (!image_entry_wanted(e, s.pattern, attributes))
            continue;
        const bool directory = (e.attribute() & DOS_ATTR_DIRECTORY) != 0;
        s.found.push_back({text_of_fat_name(e.name()), e.attribute(), e.date(), e.time(), directory ? 0 : e.size()});
    }
    return start_search(std::move(s), r.last, attributes);
}

uint64_t dos_found_size(const FindData& area) {
    uint32_t magic;
    std::memcpy(&magic, area.reserved, 4);
    if (area.size != 0xFFFFFFFFu || magic != SEARCH_MAGIC)
        return area.size;
    uint64_t size;
    std::memcpy(&size, area.reserved + FOUND_SIZE_OFFSET, sizeof size);
    return size;
}

bool dos_found_dot_name(const FindData& area) {
    uint32_t magic;
    std::memcpy(&magic, area.reserved, 4);
    return magic == SEARCH_MAGIC && area.reserved[FOUND_DOT_NAME_OFFSET] != 0;
}

bool dos_found_stored_bits_left(const FindData& area) {
    uint32_t magic;
    std::memcpy(&magic, area.reserved, 4);
    return magic == SEARCH_MAGIC && area.reserved[FOUND_STORED_BITS_OFFSET] != 0;
}

DosError dos_find_next() {
    Search* s = search_of(transfer_area);
    if (!s)
        return DOS_ERR_NO_MORE_FILES;
    // A search in use becomes the newest, so that the limit drops searches left behind (the
    // inner ones of a walk) and never the outer one a walk comes back to; a finished one goes.
    std::rotate(searches.begin() + (s - searches.data()), searches.begin() + (s - searches.data()) + 1,
                searches.end());
    const DosError result = search_step(searches.back());
    if (result == DOS_ERR_NO_MORE_FILES)
        searches.pop_back();
    return result;
}

void reset_searches() {
    searches.clear();
    held_directory.reset();
    transfer_area = &default_transfer_area;
}
