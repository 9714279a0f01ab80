// MS-DOS file services over host directories. Owns the handle table, the searches, each
// drive's current directory, the memory blocks and the critical-error vector.
#include "platform/dos/files.h"

#include "platform/drives/dos_attributes.h"
#include "platform/drives/drive_map.h"
#include "platform/drives/short_names.h"
#include "platform/frontend.h"
#include "platform/text_encoding.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint8_t CRITICAL_WRITE_PROTECT = 0;
constexpr uint8_t CRITICAL_WRITE_FAULT = 10;
constexpr uint8_t CRITICAL_READ_FAULT = 11;
constexpr uint16_t FIRST_FILE_HANDLE = 5;
constexpr int SEARCH_LIMIT = 64;
constexpr uint32_t SEARCH_MAGIC = 0x51534552;   // marks a transfer area we filled
constexpr const char* DOSATTRIB = "user.DOSATTRIB";
constexpr uint32_t DEFAULT_MEMORY_PARAGRAPHS = 0xA000;   // 640 KB

// ---- state ----

struct OpenFile {
    int fd = -1;
    int drive = 0;
    bool unnamed = false;   // made by dos_create_unnamed and not named yet
};

struct Search {
    uint32_t id = 0;
    std::string host_directory;
    std::vector<ShortName> view;
    bool root = false;
    char pattern[11];
    uint8_t attributes = 0;
    size_t next = 0;   // 0 ".", 1 "..", then 2 + index into view
};

int current_drive = 0;
std::map<int, std::string> current_directories;   // drive -> DOS path from the root, "" = root
OpenFile handles[DOS_HANDLE_LIMIT];
std::vector<Search> searches;
uint32_t next_search_id = 1;
FindData default_transfer_area;
FindData* transfer_area = &default_transfer_area;
uint32_t memory_limit = DEFAULT_MEMORY_PARAGRAPHS;
uint32_t memory_used = 0;
std::map<void*, uint32_t> memory_blocks;

int injected_error = 0;
int injected_countdown = 0;
int corruption_countdown = 0;
std::map<int, uint64_t> write_limits;   // drive -> bytes it still accepts

// True when this host write is the one chosen to store corrupted data.
bool injected_corruption() { return corruption_countdown > 0 && --corruption_countdown == 0; }

// The bytes of a `count`-byte write at `position` of a file of `size` bytes that drive
// `drive` still accepts: what lies within the file's length, and what its cap leaves of the rest.
uint32_t accepted_by_drive(int drive, uint64_t position, uint64_t size, uint32_t count) {
    const auto it = write_limits.find(drive);
    if (it == write_limits.end())
        return count;
    const uint64_t within = size > position ? size - position : 0;
    return uint32_t(std::min<uint64_t>(count, within + it->second));
}

// Charges the growth of a file from `size` to `end` bytes to its drive's cap.
void charge_drive(int drive, uint64_t size, uint64_t end) {
    const auto it = write_limits.find(drive);
    if (it != write_limits.end() && end > size)
        it->second -= std::min<uint64_t>(end - size, it->second);
}

// True when this host read or write is the one chosen to fail; sets errno.
bool injected_failure() {
    if (injected_countdown <= 0 || --injected_countdown > 0)
        return false;
    errno = injected_error;
    return true;
}

uint8_t default_critical_handler(uint8_t, uint8_t) { return 3; }
CriticalErrorHandler critical_handler = default_critical_handler;

// ---- errors ----

DosError critical(uint8_t code, int drive) {
    critical_handler(code, uint8_t(drive));
    return DOS_ERR_FAIL_ON_CRITICAL;
}

// The MS-DOS error of a failed host call on drive `drive`; `writing` for calls that change
// the disk (a read-only file system is then a write-protected disk).
DosError error_of(int error, int drive, bool writing) {
    switch (error) {
    case ENOENT: return DOS_ERR_FILE_NOT_FOUND;
    case ENOTDIR: return DOS_ERR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return DOS_ERR_TOO_MANY_OPEN_FILES;
    case EROFS:
        if (writing)
            critical(CRITICAL_WRITE_PROTECT, drive);
        return DOS_ERR_ACCESS_DENIED;
    case EIO: return critical(writing ? CRITICAL_WRITE_FAULT : CRITICAL_READ_FAULT, drive);
    case EXDEV: return DOS_ERR_NOT_SAME_DEVICE;
    case ENAMETOOLONG: return DOS_ERR_PATH_NOT_FOUND;
    default: return DOS_ERR_ACCESS_DENIED;
    }
}

// ---- Shift-JIS aware path text ----

// Splits a path at '\' and '/', never at the trail byte of a double-byte character.
std::vector<std::string> split_components(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (size_t i = 0; i < path.size(); ++i) {
        const uint8_t b = uint8_t(path[i]);
        if (is_shift_jis_lead_byte(b) && i + 1 < path.size()) {
            part += path[i];
            part += path[++i];
        } else if (b == '\\' || b == '/') {
            parts.push_back(part);
            part.clear();
        } else {
            part += char(b);
        }
    }
    parts.push_back(part);
    return parts;
}

std::string join_dos(const std::vector<std::string>& parts) {
    std::string s;
    for (const std::string& p : parts)
        s += (s.empty() ? "" : "\\") + p;
    return s;
}

// ---- host directories ----

std::vector<std::string> list_host_directory(const std::string& host_directory) {
    std::vector<std::string> names;
    DIR* d = opendir(host_directory.c_str());
    if (!d)
        return names;
    while (const dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
    }
    closedir(d);
    return names;
}

std::string host_join(const std::string& directory, const std::string& name) {
    return directory == "/" ? "/" + name : directory + "/" + name;
}

// The 8.3 views of recently listed directories. A view is trusted while its path leads to the
// same directory and no change of names went unseen. Where the file system reports every
// change of names to a watch (local disks), a view is trusted from the moment it is listed: a
// change the services announce updates it, any other takes the trust away. Elsewhere a view is
// trusted only while the directory's modification time is unchanged, and only when it was
// listed well after the directory's last change, so that a change in the same clock tick as the
// listing cannot go unseen; every change of names takes the trust away. A view that is not
// trusted is listed again when next used, and what it gave carries over: the aliases of the
// names that stayed do not move, so a name shown a moment ago still means the same file.
struct CachedView {
    dev_t device = 0;
    ino_t inode = 0;
    struct timespec modified {};   // of an unwatched directory
    int watch = -1;                // -1: not watched
    bool trusted = false;
    uint64_t last_use = 0;
    std::shared_ptr<ShortNameTable> table;
};

// Watches are a resource shared with every program of the user, views only memory: the least
// used views give up their watches first, and their names much later.
constexpr size_t WATCHED_VIEW_LIMIT = 256;
constexpr size_t VIEW_CACHE_LIMIT = 4096;
constexpr long SETTLED_NANOSECONDS = 100'000'000;   // a listing this long after the change
constexpr uint32_t WATCHED_EVENTS =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
std::map<std::string, CachedView> view_cache;
uint64_t view_use_clock = 0;
int watcher = -2;   // the inotify descriptor; -2 before the first try, -1 when there is none

long nanoseconds_between(const struct timespec& earlier, const struct timespec& later) {
    const long long difference = (later.tv_sec - earlier.tv_sec) * 1'000'000'000LL + (later.tv_nsec - earlier.tv_nsec);
    return difference > 1'000'000'000LL ? 1'000'000'000L : long(difference);
}

bool same_time(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// File systems whose watches see every change of names made on this machine.
bool watchable_file_system(const std::string& host_directory) {
    struct statfs s {};
    if (statfs(host_directory.c_str(), &s) != 0)
        return false;
    switch (static_cast<unsigned long>(s.f_type)) {
    case 0xEF53:       // ext2, ext3, ext4
    case 0x58465342:   // xfs
    case 0x9123683E:   // btrfs
    case 0x01021994:   // tmpfs
    case 0xF2F52010:   // f2fs
        return true;
    default:
        return false;
    }
}

int add_watch(const std::string& host_directory) {
    if (watcher == -2)
        watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watcher < 0 || !watchable_file_system(host_directory))
        return -1;
    return inotify_add_watch(watcher, host_directory.c_str(), WATCHED_EVENTS);
}

// Ends the watch of `view`, unless another path to the same directory still uses it.
void release_watch(CachedView& view) {
    const int watch = view.watch;
    view.watch = -1;
    if (watch < 0)
        return;
    for (const auto& [path, kept] : view_cache)
        if (kept.watch == watch)
            return;
    inotify_rm_watch(watcher, watch);
}

// Takes the trust from the views of watch `watch`; with `watch_ended` the watch is over too (the
// directory went, moved or was unmounted).
void distrust_views_watched_by(int watch, bool watch_ended) {
    for (auto& [path, kept] : view_cache) {
        if (kept.watch != watch)
            continue;
        kept.trusted = false;
        if (watch_ended)
            kept.watch = -1;
    }
    if (watch_ended)
        inotify_rm_watch(watcher, watch);   // a moved directory's watch would follow it
}

void distrust_all_views() {
    for (auto& [path, kept] : view_cache)
        kept.trusted = false;
}

// The least recently used view, among the watched ones with `watched`; end() when none.
std::map<std::string, CachedView>::iterator least_used_view(bool watched) {
    auto oldest = view_cache.end();
    for (auto it = view_cache.begin(); it != view_cache.end(); ++it)
        if ((!watched || it->second.watch >= 0) &&
            (oldest == view_cache.end() || it->second.last_use < oldest->second.last_use))
            oldest = it;
    return oldest;
}

// Makes room for one more watch: with too many, the least used view gives up its watch, and
// with it the trust.
void make_room_for_a_watch() {
    size_t watched = 0;
    for (const auto& [path, kept] : view_cache)
        watched += kept.watch >= 0;
    if (watched < WATCHED_VIEW_LIMIT)
        return;
    CachedView& oldest = least_used_view(true)->second;
    oldest.trusted = false;
    release_watch(oldest);
}

// Makes room for one more view: with too many, the least used one goes.
void make_room_for_a_view() {
    if (view_cache.size() < VIEW_CACHE_LIMIT)
        return;
    const auto oldest = least_used_view(false);
    CachedView evicted = std::move(oldest->second);
    view_cache.erase(oldest);
    release_watch(evicted);
}

// A change of one name the services made themselves.
struct OwnChange {
    std::string host_directory;
    std::string name;
};

// Reads the watch's events; each one not among `own` takes the trust from the views of its
// directory.
void take_events(const std::vector<OwnChange>& own) {
    if (watcher < 0)
        return;
    std::vector<std::pair<int, const std::string*>> announced;
    for (const OwnChange& c : own)
        if (const auto it = view_cache.find(c.host_directory); it != view_cache.end() && it->second.watch >= 0)
            announced.emplace_back(it->second.watch, &c.name);
    alignas(struct inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(watcher, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
            at += ssize_t(sizeof(struct inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                distrust_all_views();
                continue;
            }
            const bool ended = event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT);
            const std::string name = event->len ? std::string(event->name) : std::string();
            const bool ours = !ended && std::any_of(announced.begin(), announced.end(), [&](const auto& a) {
                return a.first == event->wd && *a.second == name;
            });
            if (!ours)
                distrust_views_watched_by(event->wd, ended);
        }
    }
}

// Brings the trusted views up to date after the services changed `changes` (whether or not
// the change succeeded): each named entry is there or not as the host now says. A changed
// directory that is not watched loses the trust.
void note_own_changes(const std::vector<OwnChange>& changes) {
    take_events(changes);
    for (const OwnChange& c : changes) {
        const auto it = view_cache.find(c.host_directory);
        if (it == view_cache.end() || !it->second.trusted)
            continue;
        if (it->second.watch < 0) {
            it->second.trusted = false;
            continue;
        }
        std::shared_ptr<ShortNameTable>& table = it->second.table;
        struct stat entry {};
        const bool present = lstat(host_join(c.host_directory, c.name).c_str(), &entry) == 0;
        if (present == table->contains(c.name))
            continue;
        if (table.use_count() > 1)   // still in use by a caller: that one keeps what it had
            table = std::make_shared<ShortNameTable>(*table);
        if (present)
            table->add(c.name);
        else
            table->remove(c.name);
    }
}

// The names one service changes; the views learn of them when it returns. Views that are not
// watched lose the trust before it starts.
class NameChanges {
public:
    NameChanges() {
        for (auto& [path, kept] : view_cache)
            if (kept.watch < 0)
                kept.trusted = false;
    }
    ~NameChanges() { note_own_changes(changes_); }
    NameChanges(const NameChanges&) = delete;
    NameChanges& operator=(const NameChanges&) = delete;
    void add(const std::string& host_path) {
        const size_t slash = host_path.rfind('/');
        if (slash != std::string::npos)
            changes_.push_back({slash == 0 ? "/" : host_path.substr(0, slash), host_path.substr(slash + 1)});
    }

private:
    std::vector<OwnChange> changes_;
};

// A listing of `host_directory` as a view; the names `previous` gave carry over.
std::shared_ptr<ShortNameTable> list_view(const std::string& host_directory, const ShortNameTable* previous) {
    const std::vector<std::string> names = list_host_directory(host_directory);
    return previous ? std::make_shared<ShortNameTable>(names, *previous) : std::make_shared<ShortNameTable>(names);
}

// The view of `host_directory`, whose host status is `st` (null when it cannot be had). The
// caller has taken the watch's events first.
std::shared_ptr<const ShortNameTable> directory_view(const std::string& host_directory, const struct stat* st) {
    auto it = view_cache.find(host_directory);
    if (it != view_cache.end()) {
        CachedView& kept = it->second;
        const bool same_directory = st && kept.device == st->st_dev && kept.inode == st->st_ino;
        if (kept.trusted && same_directory && (kept.watch >= 0 || same_time(kept.modified, st->st_mtim))) {
            kept.last_use = ++view_use_clock;
            return kept.table;
        }
        kept.trusted = false;
        if (!same_directory)
            release_watch(kept);   // it watches another directory now, or none
    }
    if (!st)
        return list_view(host_directory, it != view_cache.end() ? it->second.table.get() : nullptr);
    if (it == view_cache.end()) {
        make_room_for_a_view();
        it = view_cache.emplace(host_directory, CachedView{}).first;
    }
    CachedView& view = it->second;
    // The watch goes on before the listing, so that no change after the listing is missed.
    if (view.watch < 0) {
        make_room_for_a_watch();
        view.watch = add_watch(host_directory);
    }
    view.table = list_view(host_directory, view.table.get());
    view.device = st->st_dev;
    view.inode = st->st_ino;
    view.modified = st->st_mtim;
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    view.trusted = view.watch >= 0 || nanoseconds_between(st->st_mtim, now) > SETTLED_NANOSECONDS;
    view.last_use = ++view_use_clock;
    return view.table;
}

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
DosError resolve(const char* path, bool want_last, Resolved& r) {
    if (std::strlen(path) >= DOS_PATH_MAX)
        return DOS_ERR_PATH_NOT_FOUND;
    std::string text(path);
    r.drive = current_drive;
    if (text.size() >= 2 && text[1] == ':' && std::isalpha(uint8_t(text[0]))) {
        r.drive = std::toupper(uint8_t(text[0])) - 'A';
        text = text.substr(2);
    }
    const DriveMapping* mapping = drive_mapping(r.drive);
    if (!mapping)
        return DOS_ERR_INVALID_DRIVE;
    std::vector<std::string> parts = split_components(text);
    std::vector<std::string> directory;
    if (!text.empty() && (text[0] == '\\' || text[0] == '/'))
        parts.erase(parts.begin());
    else if (!current_directories[r.drive].empty())
        directory = split_components(current_directories[r.drive]);
    if (want_last) {
        r.last = parts.back();
        parts.pop_back();
    }
    for (const std::string& p : parts) {
        if (p.empty() || p == ".")
            continue;
        if (p == "..") {
            if (!directory.empty())
                directory.pop_back();
            continue;
        }
        directory.push_back(p);
    }
    // Walk from the root, finding each component in its parent's 8.3 view.
    take_events({});
    r.host_directory = mapping->root;
    r.dos_directory.clear();
    struct stat st {};
    bool known = stat(r.host_directory.c_str(), &st) == 0;
    for (const std::string& p : directory) {
        const std::optional<ShortName> entry = directory_view(r.host_directory, known ? &st : nullptr)->find(p);
        if (!entry)
            return DOS_ERR_PATH_NOT_FOUND;
        const std::string next = host_join(r.host_directory, entry->host);
        if (stat(next.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return DOS_ERR_PATH_NOT_FOUND;
        known = true;
        r.host_directory = next;
        r.dos_directory.push_back(entry->dos);
    }
    if (!want_last)
        return DOS_OK;
    r.directory_view = directory_view(r.host_directory, known ? &st : nullptr);
    if (r.last.empty() || r.last == "." || r.last == "..")
        return DOS_OK;
    if (const std::optional<ShortName> entry = r.directory_view->find(r.last)) {
        r.exists = true;
        r.host_path = host_join(r.host_directory, entry->host);
        r.shown_last = entry->dos;
    }
    return DOS_OK;
}

// Resolves a path that must name an existing entry.
DosError resolve_existing(const char* path, Resolved& r) {
    const DosError e = resolve(path, true, r);
    if (e != DOS_OK)
        return e;
    if (r.last.empty() || r.last == "." || r.last == "..")
        return DOS_ERR_PATH_NOT_FOUND;
    return r.exists ? DOS_OK : DOS_ERR_FILE_NOT_FOUND;
}

// The host path a new entry named by `r` (which does not exist) gets: false when its last
// component cannot be a DOS name or a host name.
bool new_host_path(const Resolved& r, std::string& host_path) {
    std::string host_name;
    if (!host_name_for_new(r.last, host_name) || !is_valid_short_name(r.last))
        return false;
    host_path = host_join(r.host_directory, host_name);
    return true;
}

// ---- attributes ----

bool read_stored_attributes(const std::string& host_path, uint8_t& stored) {
    char value[256];
    const ssize_t n = getxattr(host_path.c_str(), DOSATTRIB, value, sizeof value);
    if (n <= 0)
        return false;
    return parse_dos_attrib_xattr(std::string(value, size_t(n)), stored);
}

std::string base_name(const std::string& host_path) {
    const size_t slash = host_path.rfind('/');
    return slash == std::string::npos ? host_path : host_path.substr(slash + 1);
}

// The attribute byte of the host entry `host_path`, whose status is `st`.
uint8_t attributes_of(const std::string& host_path, const struct stat& st) {
    uint8_t stored = 0;
    const bool has_stored = read_stored_attributes(host_path, stored);
    return dos_attributes_of(st.st_mode, base_name(host_path), has_stored, stored);
}

// Stores the hidden, system and archive bits; a file system without extended attributes
// keeps only what its modes and names say.
void store_attributes(const std::string& host_path, uint8_t attributes) {
    const std::string value = format_dos_attrib_xattr(uint8_t(attributes & (DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM | DOS_ATTR_ARCHIVE)));
    setxattr(host_path.c_str(), DOSATTRIB, value.data(), value.size(), 0);
}

// ---- searches ----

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

void fill_area(FindData* area, const Search& s, uint8_t attributes, const struct stat& st, const std::string& name) {
    std::memcpy(area->reserved, &SEARCH_MAGIC, 4);
    std::memcpy(area->reserved + 4, &s.id, 4);
    area->attribute = attributes;
    uint16_t date, time;
    dos_date_time_of(st.st_mtime, date, time);
    area->date = date;
    area->time = time;
    const uint64_t size = S_ISDIR(st.st_mode) ? 0 : uint64_t(st.st_size);
    area->size = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(size);
    std::memset(area->name, 0, sizeof area->name);
    std::memcpy(area->name, name.data(), std::min(name.size(), sizeof area->name - 1));
}

DosError search_step(Search& s) {
    FindData* area = transfer_area;
    frontend().note_activity();
    while (true) {
        if (s.next < 2) {
            const size_t which = s.next++;
            if (s.root || !(s.attributes & DOS_ATTR_DIRECTORY))
                continue;
            const std::string name = which == 0 ? "." : "..";
            if (!fcb_match(s.pattern, name))
                continue;
            struct stat st {};
            if (stat(s.host_directory.c_str(), &st) != 0)
                continue;
            fill_area(area, s, DOS_ATTR_DIRECTORY, st, name);
            return DOS_OK;
        }
        const size_t index = s.next++ - 2;
        if (index >= s.view.size())
            return DOS_ERR_NO_MORE_FILES;
        const ShortName& entry = s.view[index];
        if (!fcb_match(s.pattern, entry.dos))
            continue;
        const std::string host_path = host_join(s.host_directory, entry.host);
        struct stat st {};
        if (stat(host_path.c_str(), &st) != 0 && lstat(host_path.c_str(), &st) != 0)
            continue;
        const uint8_t attributes = attributes_of(host_path, st);
        if (!entry_wanted(attributes, s.attributes))
            continue;
        fill_area(area, s, attributes, st, entry.dos);
        return DOS_OK;
    }
}

// ---- handles ----

OpenFile* open_file(uint16_t handle) {
    if (handle < FIRST_FILE_HANDLE || handle >= FIRST_FILE_HANDLE + DOS_HANDLE_LIMIT)
        return nullptr;
    OpenFile& f = handles[handle - FIRST_FILE_HANDLE];
    return f.fd >= 0 ? &f : nullptr;
}

DosError take_handle(int fd, int drive, uint16_t& handle) {
    for (int i = 0; i < DOS_HANDLE_LIMIT; ++i)
        if (handles[i].fd < 0) {
            handles[i] = {fd, drive};
            handle = uint16_t(FIRST_FILE_HANDLE + i);
            return DOS_OK;
        }
    ::close(fd);
    return DOS_ERR_TOO_MANY_OPEN_FILES;
}

// Creates (or with `exclusive` only creates anew) the file `host_path` for reading and
// writing with the MS-DOS attributes `attributes`.
DosError create_host_file(const std::string& host_path, int drive, uint8_t attributes, bool exclusive, uint16_t& handle) {
    const int flags = O_RDWR | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC);
    const int fd = ::open(host_path.c_str(), flags, 0666);
    if (fd < 0)
        return exclusive && errno == EEXIST ? DOS_ERR_FILE_EXISTS : error_of(errno, drive, true);
    if (attributes & (DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM))
        store_attributes(host_path, uint8_t(attributes | DOS_ATTR_ARCHIVE));
    if (attributes & DOS_ATTR_READ_ONLY) {
        struct stat st {};
        if (fstat(fd, &st) == 0)
            fchmod(fd, mode_for_read_only(st.st_mode, true) & 07777);
    }
    frontend().note_activity();
    return take_handle(fd, drive, handle);
}

bool is_current_directory_of_a_drive(const std::string& host_path) {
    for (auto& [drive, dos_directory] : current_directories) {
        Resolved r;
        const std::string path = std::string(1, char('A' + drive)) + ":\\" + dos_directory;
        if (resolve(path.c_str(), false, r) == DOS_OK && r.host_directory == host_path)
            return true;
    }
    return false;
}

}  // namespace

// ---- drives and directories ----

int dos_get_current_drive() { return current_drive; }

int dos_select_drive(int drive) {
    if (drive_mapping(drive))
        current_drive = drive;
    int last = 4;
    for (const DriveMapping& m : drive_map())
        last = std::max(last, m.drive);
    return last + 1;
}

DosError dos_get_current_directory(int drive, char directory[64]) {
    const int d = drive == 0 ? current_drive : drive - 1;
    if (!drive_mapping(d))
        return DOS_ERR_INVALID_DRIVE;
    const std::string& path = current_directories[d];
    if (path.size() >= 64)
        return DOS_ERR_PATH_NOT_FOUND;
    std::memcpy(directory, path.c_str(), path.size() + 1);
    return DOS_OK;
}

DosError dos_change_directory(const char* path) {
    Resolved r;
    const DosError e = resolve(path, false, r);
    if (e != DOS_OK)
        return e;
    const std::string joined = join_dos(r.dos_directory);
    if (joined.size() > 63)
        return DOS_ERR_PATH_NOT_FOUND;
    current_directories[r.drive] = joined;
    return DOS_OK;
}

// ---- searches ----

void dos_set_transfer_area(FindData* area) { transfer_area = area ? area : &default_transfer_area; }
FindData* dos_get_transfer_area() { return transfer_area; }

DosError dos_find_first(const char* pattern, uint8_t attributes) {
    Resolved r;
    const DosError e = resolve(pattern, true, r);
    if (e != DOS_OK)
        return e;
    if (attributes == DOS_ATTR_VOLUME)
        return DOS_ERR_NO_MORE_FILES;   // host directories have no volume label
    Search s;
    s.id = next_search_id++;
    s.host_directory = r.host_directory;
    s.root = r.dos_directory.empty();
    s.view = r.directory_view->entries();
    fcb_form(r.last.empty() ? "*.*" : r.last, s.pattern);
    s.attributes = attributes;
    if (searches.size() >= SEARCH_LIMIT)
        searches.erase(searches.begin());
    searches.push_back(std::move(s));
    const DosError result = search_step(searches.back());
    return result == DOS_ERR_NO_MORE_FILES ? DOS_ERR_FILE_NOT_FOUND : result;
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

// ---- handles ----

DosError dos_open(const char* path, uint8_t mode, uint16_t& handle) {
    Resolved r;
    const DosError e = resolve_existing(path, r);
    if (e != DOS_OK)
        return e;
    const int access = (mode & 3) == DOS_OPEN_WRITE ? O_WRONLY : (mode & 3) == DOS_OPEN_READ_WRITE ? O_RDWR : O_RDONLY;
    struct stat st {};
    if (stat(r.host_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return DOS_ERR_ACCESS_DENIED;
    const int fd = ::open(r.host_path.c_str(), access | O_CLOEXEC);
    if (fd < 0)
        return error_of(errno, r.drive, access != O_RDONLY);
    frontend().note_activity();
    return take_handle(fd, r.drive, handle);
}

DosError dos_create(const char* path, uint8_t attributes, uint16_t& handle) {
    NameChanges changes;
    Resolved r;
    DosError e = resolve(path, true, r);
    if (e != DOS_OK)
        return e;
    std::string host_path = r.host_path;
    if (!r.exists) {
        if (!new_host_path(r, host_path))
            return DOS_ERR_PATH_NOT_FOUND;
        changes.add(host_path);
    } else {
        struct stat st {};
        if (stat(host_path.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode) || attributes_of(host_path, st) & DOS_ATTR_READ_ONLY)
                return DOS_ERR_ACCESS_DENIED;
        }
    }
    return create_host_file(host_path, r.drive, attributes, false, handle);
}

DosError dos_create_unnamed(const char* directory, uint8_t attributes, uint16_t& handle) {
    Resolved r;
    const DosError e = resolve(directory, false, r);
    if (e != DOS_OK)
        return e;
    static const bool can_name = access("/proc/self/fd", X_OK) == 0;   // the way linkat names it
    if (!can_name)
        return DOS_ERR_INVALID_FUNCTION;
    const int fd = ::open(r.host_directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? DOS_ERR_INVALID_FUNCTION
                                                                        : error_of(errno, r.drive, true);
    // As function 4301h would set them; a new file shows the archive attribute alone already.
    constexpr uint8_t STORED = DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM | DOS_ATTR_ARCHIVE;
    if ((attributes & STORED) != DOS_ATTR_ARCHIVE) {
        const std::string value = format_dos_attrib_xattr(uint8_t(attributes & STORED));
        fsetxattr(fd, DOSATTRIB, value.data(), value.size(), 0);
    }
    struct stat st {};
    if ((attributes & DOS_ATTR_READ_ONLY) && fstat(fd, &st) == 0)
        fchmod(fd, mode_for_read_only(st.st_mode, true) & 07777);
    frontend().note_activity();
    const DosError taken = take_handle(fd, r.drive, handle);
    if (taken == DOS_OK)
        handles[handle - FIRST_FILE_HANDLE].unnamed = true;
    return taken;
}

DosError dos_name_unnamed(uint16_t handle, const char* path) {
    NameChanges changes;
    OpenFile* f = open_file(handle);
    if (!f || !f->unnamed)
        return DOS_ERR_INVALID_HANDLE;
    Resolved r;
    const DosError e = resolve(path, true, r);
    if (e != DOS_OK)
        return e;
    if (r.drive != f->drive)
        return DOS_ERR_NOT_SAME_DEVICE;
    if (r.exists)
        return DOS_ERR_FILE_EXISTS;
    std::string target;
    if (!new_host_path(r, target))
        return DOS_ERR_PATH_NOT_FOUND;
    changes.add(target);
    const std::string descriptor = "/proc/self/fd/" + std::to_string(f->fd);
    if (linkat(AT_FDCWD, descriptor.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) != 0)
        return errno == EEXIST ? DOS_ERR_FILE_EXISTS : error_of(errno, r.drive, true);
    f->unnamed = false;
    return DOS_OK;
}

DosError dos_create_new(const char* path, uint8_t attributes, uint16_t& handle) {
    NameChanges changes;
    Resolved r;
    const DosError e = resolve(path, true, r);
    if (e != DOS_OK)
        return e;
    if (r.exists)
        return DOS_ERR_FILE_EXISTS;
    std::string host_path;
    if (!new_host_path(r, host_path))
        return DOS_ERR_PATH_NOT_FOUND;
    changes.add(host_path);
    return create_host_file(host_path, r.drive, attributes, true, handle);
}

DosError dos_read(uint16_t handle, void* buffer, uint16_t count, uint16_t& done) {
    done = 0;
    OpenFile* f = open_file(handle);
    if (!f)
        return DOS_ERR_INVALID_HANDLE;
    frontend().note_activity();
    ssize_t n;
    do
        n = injected_failure() ? -1 : ::read(f->fd, buffer, count);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        return errno == EBADF ? DOS_ERR_ACCESS_DENIED : error_of(errno, f->drive, false);
    done = uint16_t(n);
    return DOS_OK;
}

DosError dos_write(uint16_t handle, const void* buffer, uint16_t count, uint16_t& done) {
    done = 0;
    OpenFile* f = open_file(handle);
    if (!f)
        return DOS_ERR_INVALID_HANDLE;
    frontend().note_activity();
    const off_t position = lseek(f->fd, 0, SEEK_CUR);
    if (count == 0)   // a write of nothing sets the file's end here
        return ftruncate(f->fd, position) == 0 ? DOS_OK : error_of(errno, f->drive, true);
    if (position < 0 || uint64_t(position) + count > 0xFFFFFFFFu)
        return DOS_ERR_ACCESS_DENIED;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    std::vector<uint8_t> corrupted;
    if (injected_corruption()) {
        corrupted.assign(bytes, bytes + count);
        corrupted[0] = uint8_t(~corrupted[0]);
        bytes = corrupted.data();
    }
    uint64_t size = 0;   // the file's length before the write, where a cap needs it
    struct stat before {};
    if (write_limits.count(f->drive) && fstat(f->fd, &before) == 0)
        size = uint64_t(before.st_size);
    const uint16_t accepted = uint16_t(accepted_by_drive(f->drive, uint64_t(position), size, count));
    DosError result = DOS_OK;
    while (done < accepted) {
        const ssize_t n = injected_failure() ? -1 : ::write(f->fd, bytes + done, accepted - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == ENOSPC)
            break;   // a full disk shows as a short write
        if (n < 0) {
            result = error_of(errno, f->drive, true);
            break;
        }
        done = uint16_t(done + n);
    }
    charge_drive(f->drive, size, uint64_t(position) + done);
    return result;
}

namespace {

// The buffer of copies and reads the host does for the program.
uint8_t transfer_buffer[1 << 16];

// Reads up to `count` bytes of `fd` into the transfer buffer, in pieces, handing each to
// `take` (which answers false to stop). -1 on a failed read (errno tells), else the bytes read.
template <typename Take>
int64_t read_in_pieces(int fd, uint32_t count, Take take) {
    uint32_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd, transfer_buffer, std::min<size_t>(sizeof transfer_buffer, count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += uint32_t(n);
        if (!take(size_t(n)))
            break;
    }
    return done;
}

// Copies up to `count` bytes from `in` to `out` through the transfer buffer: false on a failed
// read or write (errno tells), with `source_failed` set for a read. The copy stops short at the
// source's end and on a full disk.
bool copy_through_buffer(int in, int out, uint32_t count, uint32_t& read, uint32_t& written, bool& source_failed) {
    read = written = 0;
    bool write_failed = false;
    const int64_t got = read_in_pieces(in, count, [&](size_t n) {
        read += uint32_t(n);
        for (size_t stored_now = 0; stored_now < n;) {
            const ssize_t stored = ::write(out, transfer_buffer + stored_now, n - stored_now);
            if (stored < 0 && errno == EINTR)
                continue;
            if (stored < 0) {
                write_failed = errno != ENOSPC;   // a full disk stops the copy short
                return false;
            }
            stored_now += size_t(stored);
            written += uint32_t(stored);
        }
        return true;
    });
    source_failed = got < 0;
    return !source_failed && !write_failed;
}

// Copies up to `count` bytes inside the host: the number copied, fewer when the source ended
// (`source_ended`), the disk is full, or the host cannot copy these files so.
uint32_t copy_in_host(int in, int out, uint32_t count, bool& source_ended) {
    uint32_t done = 0;
    while (done < count) {
        const ssize_t n = copy_file_range(in, nullptr, out, nullptr, count - done, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            source_ended = true;
        if (n <= 0)
            break;
        done += uint32_t(n);
    }
    return done;
}

}  // namespace

DosError dos_copy_between(uint16_t source, uint16_t target, uint32_t count, uint32_t& read, uint32_t& written,
                          bool& source_failed) {
    read = written = 0;
    source_failed = false;
    OpenFile* in = open_file(source);
    OpenFile* out = open_file(target);
    if (!in || !out) {
        source_failed = !in;
        return DOS_ERR_INVALID_HANDLE;
    }
    frontend().note_activity();
    if (injected_failure()) {
        source_failed = true;
        return error_of(errno, in->drive, false);
    }
    // A write that stores less than was read still took it all from the source.
    const auto read_rest = [&](uint32_t rest) {
        const int64_t more = read_in_pieces(in->fd, rest, [](size_t) { return true; });
        if (more < 0) {
            source_failed = true;
            return false;
        }
        read += uint32_t(more);
        return true;
    };
    if (injected_failure()) {
        if (errno != ENOSPC)
            return error_of(errno, out->drive, true);
        return read_rest(count) ? DOS_OK : error_of(errno, in->drive, false);   // a full disk: a short write
    }
    const off_t out_position = lseek(out->fd, 0, SEEK_CUR);
    if (out_position < 0)
        return DOS_ERR_ACCESS_DENIED;
    // Nothing is written past 4 GB, as by dos_write.
    const uint64_t room = 0xFFFFFFFFu - std::min<uint64_t>(uint64_t(out_position), 0xFFFFFFFFu);
    const uint32_t below_limit = uint32_t(std::min<uint64_t>(count, room));
    struct stat out_status {};
    if (write_limits.count(out->drive))
        fstat(out->fd, &out_status);
    const uint64_t out_size = uint64_t(out_status.st_size);
    const uint32_t accepted = accepted_by_drive(out->drive, uint64_t(out_position), out_size, below_limit);
    posix_fadvise(in->fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    bool source_ended = false;
    written = read = copy_in_host(in->fd, out->fd, accepted, source_ended);
    bool done = true;
    int error = 0;
    if (written < accepted && !source_ended) {
        // The host could not copy inside (another file system, a file that is not a plain
        // one) or stopped on an error: the rest goes through the buffer, which also tells a
        // full disk and which side failed.
        const uint32_t rest = accepted - written;
        uint32_t rest_read = 0, rest_written = 0;
        done = copy_through_buffer(in->fd, out->fd, rest, rest_read, rest_written, source_failed);
        error = errno;
        read += rest_read;
        written += rest_written;
        source_ended = rest_read < rest;
    }
    charge_drive(out->drive, out_size, uint64_t(out_position) + written);
    if (!done)
        return error_of(error, source_failed ? in->drive : out->drive, !source_failed);
    if (source_ended || read < accepted || accepted == count)
        return DOS_OK;
    const uint32_t before = read;
    if (!read_rest(count - accepted))
        return error_of(errno, in->drive, false);
    if (accepted == below_limit && read > before) {
        read = before;
        return DOS_ERR_ACCESS_DENIED;   // the copy would go on past 4 GB
    }
    return DOS_OK;
}

DosError dos_seek(uint16_t handle, uint8_t whence, int32_t offset, uint32_t& position) {
    OpenFile* f = open_file(handle);
    if (!f)
        return DOS_ERR_INVALID_HANDLE;
    if (whence > 2)
        return DOS_ERR_INVALID_FUNCTION;
    const int host_whence = whence == 0 ? SEEK_SET : whence == 1 ? SEEK_CUR : SEEK_END;
    const off_t result = whence == 0 ? lseek(f->fd, off_t(uint32_t(offset)), SEEK_SET) : lseek(f->fd, offset, host_whence);
    if (result < 0)
        return DOS_ERR_INVALID_FUNCTION;
    position = result > 0xFFFFFFFF ? 0xFFFFFFFFu : uint32_t(result);
    return DOS_OK;
}

DosError dos_close(uint16_t handle) {
    OpenFile* f = open_file(handle);
    if (!f)
        return DOS_ERR_INVALID_HANDLE;
    const int result = ::close(f->fd);
    const int drive = f->drive;
    *f = OpenFile{};
    return result == 0 || errno == EINTR ? DOS_OK : error_of(errno, drive, true);
}

DosError dos_get_file_time(uint16_t handle, uint16_t& date, uint16_t& time) {
    OpenFile* f = open_file(handle);
    if (!f)
        return DOS_ERR_INVALID_HANDLE;
    struct stat st {};
    if (fstat(f->fd, &st) != 0)
        return error_of(errno, f->drive, false);
    dos_date_time_of(st.st_mtime, date, time);
    return DOS_OK;
}

DosError dos_set_file_time(uint16_t handle, uint16_t date, uint16_t time) {
    OpenFile* f = open_file(handle);
    if (!f)
        return DOS_ERR_INVALID_HANDLE;
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = host_time_of(date, time);
    times[1].tv_nsec = 0;
    return futimens(f->fd, times) == 0 ? DOS_OK : error_of(errno, f->drive, true);
}

// ---- names ----

namespace {

// An existing entry and what the host says of it.
DosError stat_existing(const char* path, Resolved& r, struct stat& st) {
    const DosError e = resolve_existing(path, r);
    if (e != DOS_OK)
        return e;
    return stat(r.host_path.c_str(), &st) == 0 ? DOS_OK : error_of(errno, r.drive, false);
}

}  // namespace

DosError dos_get_attributes(const char* path, uint16_t& attributes) {
    Resolved r;
    struct stat st {};
    if (const DosError e = stat_existing(path, r, st); e != DOS_OK)
        return e;
    attributes = attributes_of(r.host_path, st);
    return DOS_OK;
}

DosError dos_set_attributes(const char* path, uint16_t attributes) {
    Resolved r;
    struct stat st {};
    if (const DosError e = stat_existing(path, r, st); e != DOS_OK)
        return e;
    if (attributes & (DOS_ATTR_VOLUME | DOS_ATTR_DIRECTORY) && !S_ISDIR(st.st_mode))
        return DOS_ERR_ACCESS_DENIED;
    if (!S_ISDIR(st.st_mode)) {
        const mode_t mode = mode_for_read_only(st.st_mode, attributes & DOS_ATTR_READ_ONLY);
        if ((mode & 07777) != (st.st_mode & 07777) && chmod(r.host_path.c_str(), mode & 07777) != 0)
            return error_of(errno, r.drive, true);
    }
    store_attributes(r.host_path, uint8_t(attributes));
    return DOS_OK;
}

DosError dos_delete(const char* path) {
    NameChanges changes;
    Resolved r;
    const DosError e = resolve_existing(path, r);
    if (e != DOS_OK)
        return e;
    struct stat st {};
    if (lstat(r.host_path.c_str(), &st) != 0)
        return error_of(errno, r.drive, false);
    if (S_ISDIR(st.st_mode))
        return DOS_ERR_ACCESS_DENIED;
    if (!S_ISLNK(st.st_mode) && attributes_of(r.host_path, st) & DOS_ATTR_READ_ONLY)
        return DOS_ERR_ACCESS_DENIED;
    changes.add(r.host_path);
    return unlink(r.host_path.c_str()) == 0 ? DOS_OK : error_of(errno, r.drive, true);
}

namespace {

// The two names of a rename: an existing entry and a place on the same drive.
DosError resolve_rename(const char* old_path, const char* new_path, Resolved& from, Resolved& to) {
    DosError e = resolve_existing(old_path, from);
    if (e != DOS_OK)
        return e;
    e = resolve(new_path, true, to);
    if (e != DOS_OK)
        return e;
    return to.drive == from.drive ? DOS_OK : DOS_ERR_NOT_SAME_DEVICE;
}

// Renames `from` to the new name `to`, which must not exist.
DosError rename_to_new_name(const Resolved& from, const Resolved& to, NameChanges& changes) {
    if (to.exists)
        return DOS_ERR_ACCESS_DENIED;
    std::string target;
    if (!new_host_path(to, target))
        return DOS_ERR_PATH_NOT_FOUND;
    struct stat st {};
    if (lstat(target.c_str(), &st) == 0)
        return DOS_ERR_ACCESS_DENIED;   // a host name the 8.3 view shows under another name
    changes.add(from.host_path);
    changes.add(target);
    return ::rename(from.host_path.c_str(), target.c_str()) == 0 ? DOS_OK : error_of(errno, from.drive, true);
}

}  // namespace

DosError dos_rename(const char* old_path, const char* new_path) {
    NameChanges changes;
    Resolved from, to;
    if (const DosError e = resolve_rename(old_path, new_path, from, to); e != DOS_OK)
        return e;
    return rename_to_new_name(from, to, changes);
}

DosError dos_rename_replace(const char* old_path, const char* new_path) {
    NameChanges changes;
    Resolved from, to;
    if (const DosError e = resolve_rename(old_path, new_path, from, to); e != DOS_OK)
        return e;
    struct stat moved {};
    if (lstat(from.host_path.c_str(), &moved) != 0)
        return error_of(errno, from.drive, false);
    if (S_ISDIR(moved.st_mode))
        return DOS_ERR_ACCESS_DENIED;
    if (!to.exists)
        return rename_to_new_name(from, to, changes);
    if (to.host_path == from.host_path)
        return DOS_OK;
    std::string target = to.host_path;
    struct stat replaced {};
    if (stat(target.c_str(), &replaced) == 0) {
        if (S_ISDIR(replaced.st_mode) || attributes_of(target, replaced) & DOS_ATTR_READ_ONLY)
            return DOS_ERR_ACCESS_DENIED;
        struct stat link {};
        if (lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            if (char* resolved = realpath(target.c_str(), nullptr)) {
                target = resolved;
                std::free(resolved);
            }
        }
        // The replaced file's owner and permission bits; an owner change that is not allowed
        // leaves the moved file's own.
        if (moved.st_uid != replaced.st_uid || moved.st_gid != replaced.st_gid) {
            const int refused = chown(from.host_path.c_str(), replaced.st_uid, replaced.st_gid);
            (void)refused;
        }
        const bool read_only = attributes_of(from.host_path, moved) & DOS_ATTR_READ_ONLY;
        chmod(from.host_path.c_str(), mode_for_read_only(replaced.st_mode, read_only) & 07777);
    }
    changes.add(from.host_path);
    changes.add(target);
    if (target != to.host_path)
        changes.add(to.host_path);
    if (::rename(from.host_path.c_str(), target.c_str()) == 0)
        return DOS_OK;
    if (errno == EXDEV && target != to.host_path && ::rename(from.host_path.c_str(), to.host_path.c_str()) == 0)
        return DOS_OK;   // the link's file lies on another file system: the link is replaced
    const int error = errno;
    chmod(from.host_path.c_str(), moved.st_mode & 07777);
    return error_of(error, from.drive, true);
}

DosError dos_make_directory(const char* path) {
    NameChanges changes;
    Resolved r;
    const DosError e = resolve(path, true, r);
    if (e != DOS_OK)
        return e;
    if (r.exists || r.last.empty() || r.last == "." || r.last == "..")
        return DOS_ERR_ACCESS_DENIED;   // the root, ".", ".." and existing names are there already
    std::string host_path;
    if (!new_host_path(r, host_path) || join_dos(r.dos_directory).size() + 1 + r.last.size() > 63)
        return DOS_ERR_PATH_NOT_FOUND;
    changes.add(host_path);
    return mkdir(host_path.c_str(), 0777) == 0 ? DOS_OK : error_of(errno, r.drive, true);
}

DosError dos_remove_directory(const char* path) {
    NameChanges changes;
    Resolved r;
    const DosError e = resolve_existing(path, r);
    if (e != DOS_OK)
        return e;
    struct stat st {};
    if (stat(r.host_path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return DOS_ERR_PATH_NOT_FOUND;
    if (is_current_directory_of_a_drive(r.host_path))
        return DOS_ERR_CURRENT_DIRECTORY;
    changes.add(r.host_path);
    if (rmdir(r.host_path.c_str()) == 0)
        return DOS_OK;
    return errno == ENOTEMPTY || errno == EEXIST ? DOS_ERR_ACCESS_DENIED : error_of(errno, r.drive, true);
}

DosError dos_set_path_time(const char* path, uint16_t date, uint16_t time) {
    Resolved r;
    const DosError e = resolve(path, true, r);
    if (e != DOS_OK)
        return e;
    std::string target;
    if (r.last.empty() || r.last == ".")
        target = r.host_directory;
    else if (r.exists)
        target = r.host_path;
    else
        return r.last == ".." ? DOS_ERR_PATH_NOT_FOUND : DOS_ERR_FILE_NOT_FOUND;
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = host_time_of(date, time);
    times[1].tv_nsec = 0;
    return utimensat(AT_FDCWD, target.c_str(), times, 0) == 0 ? DOS_OK : error_of(errno, r.drive, true);
}

// ---- drives ----

DosError dos_get_disk_free_space(int drive, DiskFreeSpace& space) {
    const DriveMapping* m = drive_mapping(drive == 0 ? current_drive : drive - 1);
    if (!m)
        return DOS_ERR_INVALID_DRIVE;
    struct statvfs s {};
    if (statvfs(m->root.c_str(), &s) != 0)
        return error_of(errno, m->drive, false);
    const unsigned long cluster = s.f_frsize ? s.f_frsize : s.f_bsize;
    space.bytes_per_sector = cluster >= 512 && cluster % 512 == 0 ? 512 : uint16_t(std::min(cluster, 0xFFFFul));
    space.sectors_per_cluster = uint16_t(std::min(cluster / space.bytes_per_sector, 0xFFFFul));
    space.total_clusters = uint32_t(std::min<uint64_t>(s.f_blocks, 0xFFFFFFFFu));
    space.free_clusters = uint32_t(std::min<uint64_t>(s.f_bavail, 0xFFFFFFFFu));
    const auto limit = write_limits.find(m->drive);
    if (limit != write_limits.end()) {
        const uint64_t cluster_bytes = uint64_t(space.bytes_per_sector) * space.sectors_per_cluster;
        space.free_clusters = uint32_t(std::min<uint64_t>(space.free_clusters, limit->second / std::max<uint64_t>(cluster_bytes, 1)));
    }
    return DOS_OK;
}

DosError dos_ioctl_is_remote(int drive, uint16_t& dx) {
    const DriveMapping* m = drive_mapping(drive == 0 ? current_drive : drive - 1);
    if (!m)
        return DOS_ERR_INVALID_DRIVE;
    constexpr long NFS = 0x6969, SMB = 0x517B, CIFS = 0xFF534D42, SMB2 = 0xFE534D42, FUSE = 0x65735546;
    struct statfs s {};
    dx = 0;
    if (statfs(m->root.c_str(), &s) == 0) {
        const long type = long(s.f_type);
        if (type == NFS || type == SMB || type == CIFS || type == SMB2 || type == FUSE)
            dx = 0x1000;
    }
    return DOS_OK;
}

DosError dos_ioctl_is_removable(int drive, uint16_t& ax) {
    if (!drive_mapping(drive == 0 ? current_drive : drive - 1))
        return DOS_ERR_INVALID_DRIVE;
    ax = 1;
    return DOS_OK;
}

// ---- memory ----

DosError dos_allocate_memory(uint16_t paragraphs, void*& block, uint16_t& largest) {
    const uint32_t free_paragraphs = memory_limit > memory_used ? memory_limit - memory_used : 0;
    largest = uint16_t(std::min<uint32_t>(free_paragraphs, 0xFFFF));
    if (paragraphs == 0 || paragraphs > free_paragraphs)
        return DOS_ERR_INSUFFICIENT_MEMORY;
    block = std::calloc(paragraphs, 16);
    if (!block)
        return DOS_ERR_INSUFFICIENT_MEMORY;
    memory_blocks[block] = paragraphs;
    memory_used += paragraphs;
    return DOS_OK;
}

DosError dos_free_memory(void* block) {
    const auto it = memory_blocks.find(block);
    if (it == memory_blocks.end())
        return DOS_ERR_INVALID_BLOCK;
    memory_used -= it->second;
    memory_blocks.erase(it);
    std::free(block);
    return DOS_OK;
}

void set_dos_memory_limit(uint32_t paragraphs) { memory_limit = paragraphs; }

// ---- critical errors ----

CriticalErrorHandler dos_get_critical_error_vector() { return critical_handler; }
void dos_set_critical_error_vector(CriticalErrorHandler handler) {
    critical_handler = handler ? handler : default_critical_handler;
}

namespace {

// The DOS names of the components of `relative` below drive `drive`'s root, as far as the 8.3
// view and the 63-byte DOS path limit reach; false when a component is not found.
bool dos_components_of(int drive, const std::string& relative, std::vector<std::string>& dos_components) {
    take_events({});
    std::string host = drive_mapping(drive)->root;
    size_t start = 0;
    while (start < relative.size()) {
        size_t slash = relative.find('/', start);
        if (slash == std::string::npos)
            slash = relative.size();
        const std::string component = relative.substr(start, slash - start);
        start = slash + 1;
        if (component.empty())
            continue;
        struct stat st {};
        const auto table = directory_view(host, stat(host.c_str(), &st) == 0 ? &st : nullptr);
        const std::string* dos = table->dos_name_of(component);
        if (!dos || join_dos(dos_components).size() + 1 + dos->size() > 63)
            return false;
        dos_components.push_back(*dos);
        host = host_join(host, component);
    }
    return true;
}

}  // namespace

void dos_start_in_host_directory(const std::string& host_directory) {
    int drive = 0;
    std::string relative;
    if (!drive_for_host_path(host_directory, drive, relative)) {
        if (!drive_map().empty())
            current_drive = drive_map().front().drive;
        return;
    }
    current_drive = drive;
    std::vector<std::string> dos_directory;
    dos_components_of(drive, relative, dos_directory);   // as deep as a DOS path can say
    current_directories[drive] = join_dos(dos_directory);
}

bool dos_path_for_host_path(const std::string& host_path, std::string& dos_path) {
    char* resolved = realpath(host_path.c_str(), nullptr);
    if (!resolved)
        return false;
    const std::string absolute(resolved);
    std::free(resolved);
    int drive = 0;
    std::string relative;
    std::vector<std::string> components;
    if (!drive_for_host_path(absolute, drive, relative) || !dos_components_of(drive, relative, components))
        return false;
    dos_path = std::string(1, char('A' + drive)) + ":\\" + join_dos(components);
    return true;
}

bool host_path_for_dos_path(const char* dos_path, char* host_path, size_t size) {
    if (size == 0)
        return false;
    host_path[0] = 0;
    Resolved r;
    std::string found;
    if (resolve(dos_path, false, r) == DOS_OK)
        found = r.host_directory;
    else if (resolve_existing(dos_path, r) == DOS_OK)
        found = r.host_path;
    if (found.empty() || found.size() >= size)
        return false;
    std::memcpy(host_path, found.c_str(), found.size() + 1);
    return true;
}

void forget_directory_views() { distrust_all_views(); }

void inject_host_io_failure(int error, int after_calls) {
    injected_error = error;
    injected_countdown = after_calls;
}

void inject_host_write_corruption(int after_calls) { corruption_countdown = after_calls; }

void set_drive_write_limit(int drive, uint64_t bytes) {
    if (bytes == DRIVE_WRITE_UNLIMITED)
        write_limits.erase(drive);
    else
        write_limits[drive] = bytes;
}

void reset_files() {
    for (OpenFile& f : handles)
        if (f.fd >= 0) {
            ::close(f.fd);
            f = OpenFile{};
        }
    searches.clear();
    current_drive = drive_map().empty() ? 0 : drive_map().front().drive;
    current_directories.clear();
    transfer_area = &default_transfer_area;
    critical_handler = default_critical_handler;
    memory_limit = DEFAULT_MEMORY_PARAGRAPHS;
    injected_countdown = 0;
    corruption_countdown = 0;
    write_limits.clear();
}
