// The 8.3 view cache of host directories and its inotify watches. Writes the view cache and
// the inotify descriptor; reads host directories, never changes one, and never touches the
// DOS state (drives, current directories, handles, searches).
#include "platform/drives/directory_views.h"

#include "platform/drives/alias_memory.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <map>
#include <sys/inotify.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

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

// The 8.3 views of recently listed directories. A view is trusted while its path leads to the
// same directory and no change of names went unseen. Where the file system reports every
// change of names to a watch (local disks), a watched view is trusted from the moment it is
// listed: a change the services announce updates it, any other takes the trust away. A view
// without a watch is trusted only while the directory's modification time is unchanged, and
// only when it was listed well after the directory's last change, so that a change in the same
// clock tick as the listing cannot go unseen; every change of names takes the trust away. A
// view that is not trusted is listed again when next used, and what it gave carries over: the
// aliases of the names that stayed do not move, so a name shown a moment ago still means the
// same file. A directory gets its watch when it is listed again, not at its first listing: a
// watch costs the program's end a wait for the host to let it go, which a directory that never
// changes would cost for nothing.
struct CachedView {
    dev_t device = 0;
    ino_t inode = 0;
    struct timespec modified {};   // of an unwatched directory
    int watch = -1;                // -1: not watched
    bool trusted = false;
    uint64_t last_use = 0;
    uint64_t version = 0;          // changes with the names of `table`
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
uint64_t view_version_clock = 0;
int watcher = -2;   // the inotify descriptor; -2 before the first try, -1 when there is none

long nanoseconds_between(const struct timespec& earlier, const struct timespec& later) {
    const long long difference = (later.tv_sec - earlier.tv_sec) * 1'000'000'000LL + (later.tv_nsec - earlier.tv_nsec);
    return difference > 1'000'000'000LL ? 1'000'000'000L : long(difference);
}

bool same_time(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

int add_watch(const std::string& host_directory) {
    if (watcher == -2)
        watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watcher < 0 || !watches_see_every_change(host_directory))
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
    if (evicted.table)
        remember_view(oldest->first, *evicted.table);
    view_cache.erase(oldest);
    release_watch(evicted);
}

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
        // A read that left room for another event of the longest name took every event there was.
        const bool drained = size_t(n) + sizeof(struct inotify_event) + NAME_MAX + 1 <= sizeof buffer;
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
        if (drained)
            return;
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
        const bool present = c.made || lstat(host_join(c.host_directory, c.name).c_str(), &entry) == 0;
        if (present == table->contains(c.name))
            continue;
        if (table.use_count() > 1)   // still in use by a caller: that one keeps what it had
            table = std::make_shared<ShortNameTable>(*table);
        if (present)
            table->add(c.name);
        else
            table->remove(c.name);
        it->second.version = ++view_version_clock;
    }
}

// A listing of `host_directory` as a view; the names `previous` gave carry over, or at the
// directory's first listing in this run, the names it gave in the last run.
std::shared_ptr<ShortNameTable> list_view(const std::string& host_directory, const ShortNameTable* previous) {
    const std::vector<std::string> names = list_host_directory(host_directory);
    if (previous)
        return std::make_shared<ShortNameTable>(names, *previous);
    return std::make_shared<ShortNameTable>(names, remembered_view(host_directory));
}

}  // namespace

bool watches_see_every_change(const std::string& host_directory) {
    struct statfs s {};
    if (statfs(host_directory.c_str(), &s) != 0)
        return false;
    switch (static_cast<unsigned long>(s.f_type)) {
    case 0xEF53:       // ext2, ext3, ext4
    case 0x58465342:   // xfs
    case 0x9123683E:   // btrfs
    case 0x01021994:   // tmpfs
    case 0x858458F6:   // ramfs
    case 0xF2F52010:   // f2fs
    case 0x794C7630:   // overlayfs (a container's root and /tmp): changes through the mount
        return true;
    default:           // network and user-space file systems change behind the watches
        return false;
    }
}

std::string host_join(const std::string& directory, const std::string& name) {
    return directory == "/" ? "/" + name : directory + "/" + name;
}

void take_directory_events() { take_events({}); }

bool keep_views_for_next_run() {
    for (const auto& [path, kept] : view_cache)
        if (kept.table)
            remember_view(path, *kept.table);
    return save_remembered_views();
}

void distrust_all_views() {
    for (auto& [path, kept] : view_cache)
        kept.trusted = false;
}

NameChanges::NameChanges() {
    for (auto& [path, kept] : view_cache)
        if (kept.watch < 0)
            kept.trusted = false;
}

NameChanges::~NameChanges() { note_own_changes(changes_); }

void NameChanges::add(const std::string& host_path, bool made) {
    const size_t slash = host_path.rfind('/');
    if (slash != std::string::npos)
        changes_.push_back({slash == 0 ? "/" : host_path.substr(0, slash), host_path.substr(slash + 1), made});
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
    const bool first_listing = it == view_cache.end();
    if (first_listing) {
        make_room_for_a_view();
        it = view_cache.emplace(host_directory, CachedView{}).first;
    }
    CachedView& view = it->second;
    // The watch goes on before the listing, so that no change after the listing is missed; a
    // first listing goes without.
    if (view.watch < 0 && !first_listing) {
        make_room_for_a_watch();
        view.watch = add_watch(host_directory);
    }
    std::shared_ptr<ShortNameTable> listed = list_view(host_directory, view.table.get());
    if (!view.table || *listed != *view.table)
        view.version = ++view_version_clock;
    view.table = std::move(listed);
    view.device = st->st_dev;
    view.inode = st->st_ino;
    view.modified = st->st_mtim;
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    view.trusted = view.watch >= 0 || nanoseconds_between(st->st_mtim, now) > SETTLED_NANOSECONDS;
    view.last_use = ++view_use_clock;
    return view.table;
}

uint64_t directory_version(const std::string& host_directory, const struct stat* st) {
    if (!st)
        return 0;
    directory_view(host_directory, st);
    return view_cache.at(host_directory).version;
}
