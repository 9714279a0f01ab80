// DOS paths on the host: the current drive and each drive's current directory, a DOS path
// walked through the 8.3 views to its host path, a host path back to its DOS path, and the
// entry of a directory that another entry lands on under its own host name. Writes
// the current drive and directories alone; never creates, renames or removes a host entry.
#include "platform/dos/files_internal.h"

#include "platform/drives/directory_views.h"
#include "platform/drives/drive_map.h"
#include "platform/text_encoding.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int current_drive = 0;
std::map<int, std::string> current_directories;   // drive -> DOS path from the root, "" = root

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

// One component of a path taken into `directory`: "" and "." stay where they are, ".." goes up
// (never above the root), any other goes down.
void step_into(std::vector<std::string>& directory, const std::string& component) {
    if (component.empty() || component == ".")
        return;
    if (component == "..") {
        if (!directory.empty())
            directory.pop_back();
        return;
    }
    directory.push_back(component);
}

// The directory components of `path` (a DOS path without its drive) from the root of drive
// `drive`, "." and ".." applied; with `last` the final component is not one of them but goes
// to `last` as given.
std::vector<std::string> directory_components(const std::string& path, int drive, std::string* last) {
    std::vector<std::string> parts = split_components(path);
    std::vector<std::string> directory;
    if (!path.empty() && (path[0] == '\\' || path[0] == '/'))
        parts.erase(parts.begin());
    else if (!current_directories[drive].empty())
        directory = split_components(current_directories[drive]);
    if (last) {
        *last = parts.back();
        parts.pop_back();
    }
    for (const std::string& p : parts)
        step_into(directory, p);
    return directory;
}

// The entry of `view` a component of a typed path stands for: its DOS name (an alias, or a name
// shown as itself) or, as VFAT takes it, the host's long name in any case, in double quotes
// where it holds blanks ("MY DOCUMENTS" for MYDOCU~1).
std::optional<ShortName> find_component(const ShortNameTable& view, const std::string& component) {
    const bool quoted = component.size() >= 2 && component.front() == '"' && component.back() == '"';
    const std::string name = quoted ? component.substr(1, component.size() - 2) : component;
    if (std::optional<ShortName> entry = view.find(name))
        return entry;
    if (is_valid_short_name(name))
        return std::nullopt;   // a DOS name that is not there; no long name looks like one
    std::string utf8;
    return view.find_long_name(shift_jis_to_utf8(name, utf8) ? utf8 : name);
}

// Walks `directory` from the host directory `root`, finding each component in its parent's
// 8.3 view, into `r.host_directory` and `r.dos_directory`; `st` receives the host status of the
// directory reached, `known` false when it could not be had. False when a component is
// missing or not a directory.
bool walk_from_root(const std::string& root, const std::vector<std::string>& directory, Resolved& r,
                    struct stat& st, bool& known) {
    take_directory_events();
    r.host_directory = root;
    r.dos_directory.clear();
    known = stat(r.host_directory.c_str(), &st) == 0;
    for (const std::string& p : directory) {
        const std::optional<ShortName> entry = find_component(*directory_view(r.host_directory, known ? &st : nullptr), p);
        if (!entry)
            return false;
        const std::string next = host_join(r.host_directory, entry->host);
        if (stat(next.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return false;
        known = true;
        r.host_directory = next;
        r.dos_directory.push_back(entry->dos);
    }
    return true;
}

// Walks the components of `relative` (a host path below the host directory `host`), calling
// `step` (DOS name, host path) for each with its name in its parent's 8.3 view. False at a
// component the view does not have, or as soon as `step` answers false.
template <typename Step>
bool walk_host_components(std::string host, const std::string& relative, Step step) {
    take_directory_events();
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
        const std::optional<std::string> dos = table->dos_name_of(component);
        host = host_join(host, component);
        if (!dos || !step(*dos, host))
            return false;
    }
    return true;
}

// The DOS names of the components of `relative` below drive `drive`'s root, as far as the 8.3
// view and the DOS directory path limit reach; false when a component is not found.
bool dos_components_of(int drive, const std::string& relative, std::vector<std::string>& dos_components) {
    return walk_host_components(drive_mapping(drive)->root, relative, [&](const std::string& dos, const std::string&) {
        if (join_dos(dos_components).size() + 1 + dos.size() > DOS_DIRECTORY_PATH_MAX)
            return false;
        dos_components.push_back(dos);
        return true;
    });
}

}  // namespace

std::string join_dos(const std::vector<std::string>& parts) {
    std::string s;
    for (const std::string& p : parts)
        s += (s.empty() ? "" : "\\") + p;
    return s;
}

DosError take_path_apart(const char* path, bool want_last, DosPathParts& parts) {
    if (std::strlen(path) >= DOS_PATH_MAX)
        return DOS_ERR_PATH_NOT_FOUND;
    std::string text(path);
    parts.drive = current_drive;
    if (text.size() >= 2 && text[1] == ':' && std::isalpha(uint8_t(text[0]))) {
        parts.drive = std::toupper(uint8_t(text[0])) - 'A';
        text = text.substr(2);
    }
    if (!drive_mapping(parts.drive))
        return DOS_ERR_INVALID_DRIVE;
    parts.last.clear();
    parts.directory = directory_components(text, parts.drive, want_last ? &parts.last : nullptr);
    return DOS_OK;
}

const std::string& current_directory_of(int drive) { return current_directories[drive]; }

void set_current_directory(int drive, const std::string& directory) { current_directories[drive] = directory; }

void forget_current_directory(int drive) { current_directories.erase(drive); }

namespace {

// As resolve(), on the path taken apart as `parts`; with `want_view` also the view of the
// directory reached.
DosError resolve_parts(const DosPathParts& parts, bool want_last, bool want_view, Resolved& r) {
    r.drive = parts.drive;
    r.last = parts.last;
    const DriveMapping* mapping = drive_mapping(r.drive);
    if (mapping->backing != DriveBacking::HOST_DIRECTORY)
        return drive_not_ready(r.drive);   // the image side serves the files of an image drive
    const std::vector<std::string>& directory = parts.directory;
    struct stat st {};
    bool known = false;
    if (!walk_from_root(mapping->root, directory, r, st, known))
        return DOS_ERR_PATH_NOT_FOUND;
    r.device = known ? uint64_t(st.st_dev) : 0;
    r.inode = known ? uint64_t(st.st_ino) : 0;
    if (want_view)
        r.directory_view = directory_view(r.host_directory, known ? &st : nullptr);
    if (!want_last || r.last.empty() || r.last == "." || r.last == "..")
        return DOS_OK;
    if (const std::optional<ShortName> entry = find_component(*r.directory_view, r.last)) {
        r.exists = true;
        r.host_path = host_join(r.host_directory, entry->host);
        r.shown_last = entry->dos;
    }
    return DOS_OK;
}

DosError resolve_walk(const char* path, bool want_last, bool want_view, Resolved& r) {
    DosPathParts parts;
    const DosError e = take_path_apart(path, want_last, parts);
    return e != DOS_OK ? e : resolve_parts(parts, want_last, want_view, r);
}

}  // namespace

DosError resolve(const char* path, bool want_last, Resolved& r) { return resolve_walk(path, want_last, want_last, r); }

DosError resolve_with_view(const char* path, Resolved& r) { return resolve_walk(path, false, true, r); }

DosError resolve_directory(const char* path, ResolvedDirectory& resolved) {
    const DosError e = take_path_apart(path, false, resolved.parts);
    return e != DOS_OK ? e : resolve_parts(resolved.parts, false, false, resolved.directory);
}

DosError resolve_again_with_view(const char* path, const ResolvedDirectory& earlier, Resolved& r) {
    DosPathParts parts;
    if (const DosError e = take_path_apart(path, false, parts); e != DOS_OK)
        return e;
    const Resolved& known = earlier.directory;
    if (parts.drive == earlier.parts.drive && parts.directory == earlier.parts.directory && known.inode != 0) {
        take_directory_events();
        struct stat st {};
        if (stat(known.host_directory.c_str(), &st) == 0 && uint64_t(st.st_dev) == known.device &&
            uint64_t(st.st_ino) == known.inode) {
            r = known;
            r.directory_view = directory_view(r.host_directory, &st);
            return DOS_OK;
        }
    }
    return resolve_parts(parts, false, true, r);
}

DosError resolve_existing(const char* path, Resolved& r) {
    const DosError e = resolve(path, true, r);
    if (e != DOS_OK)
        return e;
    if (r.last.empty() || r.last == "." || r.last == "..")
        return DOS_ERR_PATH_NOT_FOUND;
    return r.exists ? DOS_OK : DOS_ERR_FILE_NOT_FOUND;
}

bool new_host_path(const Resolved& r, std::string& host_path) {
    std::string host_name;
    if (!host_name_as_typed(r.last, host_name))
        return false;
    host_path = host_join(r.host_directory, host_name);
    return true;
}

LandingName landing_of(const Resolved& r) { return {r.host_path.substr(r.host_path.rfind('/') + 1), r.shown_last}; }

DosError host_landing_name(const char* source, LandingName& landing) {
    Resolved from;
    const DosError e = resolve_existing(source, from);
    if (e == DOS_OK)
        landing = landing_of(from);
    return e;
}

DosError find_namesake(const char* source, Namesake& n) {
    LandingName landing;
    const DosError e = landing_name_of(source, landing);
    if (e == DOS_OK)
        find_namesake(landing, n);
    return e;
}

void find_namesake(const LandingName& landing, Namesake& n) {
    n.host_name = landing.host_name;
    const ShortNameTable& view = *n.directory.directory_view;
    n.exists = view.contains(n.host_name);
    n.dos_name.clear();
    if (n.exists) {
        const std::optional<std::string> dos = view.dos_name_of(n.host_name);
        n.dos_name = dos ? *dos : "";
    } else if (shows_as_itself(n.host_name, landing.shown)) {
        if (const std::optional<ShortName> entry = view.find(landing.shown)) {
            n.exists = true;
            n.dos_name = entry->dos;
        }
    }
}

DosError find_namesake(const char* source, const char* directory, Namesake& n) {
    const DosError e = resolve_with_view(directory, n.directory);
    return e != DOS_OK ? e : find_namesake(source, n);
}

DosError host_find_namesake(const char* source, const char* directory, char (&name)[DOS_NAME_SIZE]) {
    name[0] = '\0';
    Namesake n;
    const DosError e = find_namesake(source, directory, n);
    if (e != DOS_OK)
        return e;
    if (!n.exists)
        return DOS_ERR_FILE_NOT_FOUND;
    if (n.dos_name.empty() || n.dos_name.size() >= DOS_NAME_SIZE)
        return DOS_ERR_ACCESS_DENIED;
    std::memcpy(name, n.dos_name.c_str(), n.dos_name.size() + 1);
    return DOS_OK;
}

bool is_current_directory_of_a_drive(const std::string& host_path) {
    for (auto& [drive, dos_directory] : current_directories) {
        if (is_image_drive(drive))
            continue;
        Resolved r;
        const std::string path = std::string(1, char('A' + drive)) + ":\\" + dos_directory;
        if (resolve(path.c_str(), false, r) == DOS_OK && r.host_directory == host_path)
            return true;
    }
    return false;
}

void reset_current_directories() {
    current_drive = drive_map().empty() ? 0 : drive_map().front().drive;
    current_directories.clear();
}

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
    if (path.size() > DOS_DIRECTORY_PATH_MAX)
        return DOS_ERR_PATH_NOT_FOUND;
    std::memcpy(directory, path.c_str(), path.size() + 1);
    return DOS_OK;
}

DosError host_change_directory(const char* path) {
    Resolved r;
    const DosError e = resolve(path, false, r);
    if (e != DOS_OK)
        return e;
    const std::string joined = join_dos(r.dos_directory);
    if (joined.size() > DOS_DIRECTORY_PATH_MAX)
        return DOS_ERR_PATH_NOT_FOUND;
    // A directory whose names cannot be read (or whose entries cannot be reached) would list
    // as empty: it is refused instead.
    if (access(r.host_directory.c_str(), R_OK | X_OK) != 0)
        return DOS_ERR_ACCESS_DENIED;
    current_directories[r.drive] = joined;
    return DOS_OK;
}

uint64_t host_directory_version(const char* path) {
    Resolved r;
    if (resolve(path, false, r) != DOS_OK)
        return 0;
    struct stat st {};
    return directory_version(r.host_directory, stat(r.host_directory.c_str(), &st) == 0 ? &st : nullptr);
}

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

bool dos_reach_host_directory(const std::string& host_directory) {
    int drive = 0;
    std::string relative;
    if (!drive_for_host_path(host_directory, drive, relative))
        return true;
    std::vector<std::string> dos_components;
    bool out_of_letters = false;
    // A component not there is left to the start, which says so.
    walk_host_components(drive_mapping(drive)->root, relative, [&](const std::string& dos, const std::string& host) {
        const std::string below = join_dos(dos_components) + (dos_components.empty() ? "" : "\\") + dos;
        if (below.size() <= DOS_DIRECTORY_PATH_MAX) {
            dos_components.push_back(dos);
            return true;
        }
        // Too deep for a directory of this drive: a drive of its own goes on from here.
        const std::string stands_for = std::string(1, char('A' + drive)) + ":\\" + below;
        int substitute = 0;
        if (stands_for.size() >= DOS_PATH_MAX || !map_substitute_drive(host, stands_for, substitute)) {
            out_of_letters = true;
            return false;
        }
        set_current_directory(substitute, "");
        drive = substitute;
        dos_components.clear();
        return true;
    });
    return !out_of_letters;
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
    if (is_image_drive(drive_of_path(dos_path)))
        return false;   // an image's files lie in no host directory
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

bool dos_host_name(const char* dos_path, char* name, size_t size) {
    if (size == 0)
        return false;
    name[0] = 0;
    Resolved r;
    if (is_image_drive(drive_of_path(dos_path)) || resolve_existing(dos_path, r) != DOS_OK)
        return false;
    const size_t slash = r.host_path.rfind('/');
    const std::string host_name = r.host_path.substr(slash + 1);
    utf8_to_shift_jis_text(host_name.data(), host_name.size(), name, size);
    return true;
}

DosError dos_true_name(const char* path, char* full, size_t size) {
    DosPathParts parts;
    if (const DosError e = take_path_apart(path, true, parts); e != DOS_OK)
        return e;
    std::vector<std::string> components = std::move(parts.directory);
    if (parts.last == "..") {
        if (!components.empty())
            components.pop_back();
    } else if (!parts.last.empty() && parts.last != ".") {
        components.push_back(parts.last);
    }
    std::vector<std::string> shown;
    const DriveMapping* mapping = drive_mapping(parts.drive);
    if (mapping->backing == DriveBacking::HOST_DIRECTORY) {
        // Each component that is there as its DOS name, from the first one that is not on as given.
        take_directory_events();
        std::string host = mapping->root;
        bool found = true;
        for (const std::string& component : components) {
            if (found) {
                struct stat st {};
                const bool known = stat(host.c_str(), &st) == 0;
                const std::optional<ShortName> entry = find_component(*directory_view(host, known ? &st : nullptr), component);
                found = entry.has_value();
                if (found) {
                    shown.push_back(entry->dos);
                    host = host_join(host, entry->host);
                    continue;
                }
            }
            shown.push_back(component);
        }
    } else {
        for (std::string component : components) {
            for (size_t i = 0; i < component.size(); ++i) {
                if (is_shift_jis_lead_byte(uint8_t(component[i])))
                    ++i;
                else
                    component[i] = char(std::toupper(uint8_t(component[i])));
            }
            shown.push_back(std::move(component));
        }
    }
    const std::string text = std::string(1, char('A' + parts.drive)) + ":\\" + join_dos(shown);
    if (text.size() >= size)
        return DOS_ERR_PATH_NOT_FOUND;
    std::memcpy(full, text.c_str(), text.size() + 1);
    return DOS_OK;
}

namespace {

// The DOS path of the existing host entry `absolute` (a real path): on the drive whose root
// holds the most of it, where its DOS path would be too deep through drives of their own down
// to it, and where no drive holds it, on a drive of its own made for its directory.
bool dos_path_of_existing(const std::string& absolute, bool directory, std::string& dos_path) {
    const size_t slash = absolute.rfind('/');
    const std::string home = directory ? absolute : absolute.substr(0, std::max<size_t>(slash, 1));
    int drive = 0;
    std::string relative;
    if (!drive_for_host_path(home, drive, relative) && !map_substitute_drive(home, "", drive))
        return false;
    std::vector<std::string> components;
    if (!dos_reach_host_directory(home) || !drive_for_host_path(absolute, drive, relative) ||
        !dos_components_of(drive, relative, components))
        return false;
    dos_path = std::string(1, char('A' + drive)) + ":\\" + join_dos(components);
    return true;
}

}  // namespace

bool is_typed_host_path(const char* typed) {
    return typed[0] == '/' || (typed[0] == '~' && (typed[1] == 0 || typed[1] == '/'));
}

bool dos_path_for_typed_host_path(const char* typed, char* dos_path, size_t size) {
    if (!is_typed_host_path(typed) || size == 0)
        return false;
    std::string text(typed);
    if (text[0] == '~') {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/')
            return false;
        text = home + text.substr(1);
    }
    // The components as typed (Shift-JIS), "." and ".." applied.
    std::vector<std::string> typed_components;
    for (size_t start = 0; start <= text.size();) {
        const size_t slash = std::min(text.find('/', start), text.size());
        step_into(typed_components, text.substr(start, slash - start));
        start = slash + 1;
    }
    // The longest head that is there on the host; the rest is still to be made.
    std::string existing = "/";
    size_t there = 0;
    struct stat st {};
    for (; there < typed_components.size(); ++there) {
        const std::string& typed_name = typed_components[there];
        const bool quoted = typed_name.size() >= 2 && typed_name.front() == '"' && typed_name.back() == '"';
        std::string utf8;
        if (!shift_jis_to_utf8(quoted ? typed_name.substr(1, typed_name.size() - 2) : typed_name, utf8))
            return false;
        const std::string next = host_join(existing, utf8);
        if (stat(next.c_str(), &st) != 0)
            break;
        existing = next;
        if (!S_ISDIR(st.st_mode)) {
            ++there;
            break;
        }
    }
    char* resolved = realpath(existing.c_str(), nullptr);
    if (!resolved)
        return false;
    const std::string absolute(resolved);
    std::free(resolved);
    const bool directory = stat(absolute.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (!directory && there < typed_components.size())
        return false;   // a file on the way
    std::string result;
    if (!dos_path_of_existing(absolute, directory, result))
        return false;
    for (size_t i = there; i < typed_components.size(); ++i) {
        const std::string& name = typed_components[i];
        const bool quoted = name.size() >= 2 && name.front() == '"' && name.back() == '"';
        if (result.back() != '\\')
            result += '\\';
        result += quoted || is_valid_short_name(name) ? name : '"' + name + '"';
    }
    if (result.size() >= size)
        return false;
    std::memcpy(dos_path, result.c_str(), result.size() + 1);
    return true;
}

