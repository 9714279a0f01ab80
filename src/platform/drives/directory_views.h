// The 8.3 views of recently listed host directories. A view is kept while it can be trusted:
// watched through inotify where the file system reports every change of names, else checked
// against the directory's modification time. A view that is no longer trusted is listed again
// when next used, and the names that stayed keep their aliases.
#pragma once

#include "platform/drives/short_names.h"

#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

// `name` in the host directory `directory`.
std::string host_join(const std::string& directory, const std::string& name);

// True when inotify watches on `host_directory` see every change of names made on this
// machine (local disk file systems, tmpfs, an overlay); elsewhere views are checked by time.
bool watches_see_every_change(const std::string& host_directory);

// Reads the watches' events: a change of names that no service announced takes the trust from
// the views of its directory. Called before a walk through directory_view.
void take_directory_events();
// The view of `host_directory`, whose host status is `st` (null when it cannot be had).
std::shared_ptr<const ShortNameTable> directory_view(const std::string& host_directory, const struct stat* st);
// Every view is listed again when next used.
void distrust_all_views();
// Keeps the DOS names of every view for the next run (alias_memory.h); false when they
// cannot be written.
bool keep_views_for_next_run();
// A number that changes whenever the names of `host_directory` (host status `st`) change:
// two equal answers mean the same names, as the view shows them. 0 when `st` is null. The
// caller has taken the watch's events first.
uint64_t directory_version(const std::string& host_directory, const struct stat* st);

// A change of one name the services made themselves.
struct OwnChange {
    std::string host_directory;
    std::string name;
    bool made = false;   // known to be there now
};

// The names one service changes; the views learn of them when it returns. Views that are not
// watched lose the trust before it starts.
class NameChanges {
public:
    NameChanges();
    ~NameChanges();
    NameChanges(const NameChanges&) = delete;
    NameChanges& operator=(const NameChanges&) = delete;
    // `host_path` is created, removed or renamed by the service; `made`: it has just been
    // created and is there.
    void add(const std::string& host_path, bool made = false);

private:
    std::vector<OwnChange> changes_;
};
