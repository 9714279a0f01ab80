// The host side of entries by name: attributes (function 43h), delete, rename and replace, make
// and remove directory (also under the host name of another entry), the time of a file or
// directory, where a directory lies on the host, and symbolic links. Writes host entries and their attributes;
// never touches the handles, the searches or the current directories.
#include "platform/dos/files_internal.h"

#include "platform/drives/directory_views.h"
#include "platform/drives/dos_attributes.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// An existing entry and what the host says of it.
DosError stat_existing(const char* path, Resolved& r, struct stat& st) {
    const DosError e = resolve_existing(path, r);
    if (e != DOS_OK)
        return e;
    return stat(r.host_path.c_str(), &st) == 0 ? DOS_OK : error_of(errno, r.drive, false);
}

}  // namespace

DosError host_get_attributes(const char* path, uint16_t& attributes) {
    Resolved r;
    struct stat st {};
    if (const DosError e = stat_existing(path, r, st); e != DOS_OK)
        return e;
    attributes = attributes_of(r.host_path, st);
    return DOS_OK;
}

DosError host_set_attributes(const char* path, uint16_t attributes) {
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

DosError host_delete(const char* path) {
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

// The two names of a rename on one drive: an existing entry and a place.
DosError resolve_rename(const char* old_path, const char* new_path, Resolved& from, Resolved& to) {
    const DosError e = resolve_existing(old_path, from);
    return e != DOS_OK ? e : resolve(new_path, true, to);
}

// Renames `from` to the new name `to`, which must not exist, or be `from` itself with another
// spelling typed ("readme.txt" to "Readme.txt": the host name takes it; README.TXT, as the DOS
// side shows the name, is no spelling of its own).
DosError rename_to_new_name(const Resolved& from, const Resolved& to, NameChanges& changes) {
    std::string target;
    if (to.exists) {
        if (to.host_path != from.host_path || !gives_its_spelling(to.last) || !new_host_path(to, target) ||
            target == from.host_path)
            return DOS_ERR_ACCESS_DENIED;
        changes.add(from.host_path);
        changes.add(target);
        return ::rename(from.host_path.c_str(), target.c_str()) == 0 ? DOS_OK : error_of(errno, from.drive, true);
    }
    if (!new_host_path(to, target))
        return DOS_ERR_PATH_NOT_FOUND;
    struct stat st {};
    if (lstat(target.c_str(), &st) == 0)
        return DOS_ERR_ACCESS_DENIED;   // a host name the 8.3 view shows under another name
    changes.add(from.host_path);
    changes.add(target);
    return ::rename(from.host_path.c_str(), target.c_str()) == 0 ? DOS_OK : error_of(errno, from.drive, true);
}

// The file the symbolic link `host_path` names; `host_path` itself when it is no link or names
// nothing.
std::string file_behind_link(const std::string& host_path) {
    struct stat link {};
    if (lstat(host_path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
        return host_path;
    char* resolved = realpath(host_path.c_str(), nullptr);
    if (!resolved)
        return host_path;
    const std::string file(resolved);
    std::free(resolved);
    return file;
}

// The file `moved_path` (whose status is `moved`) takes the replaced file's owner and
// permission bits; an owner change that is not allowed leaves its own owner, and its owner
// write bit still follows its own read-only attribute.
void take_owner_and_mode(const std::string& moved_path, const struct stat& moved, const struct stat& replaced) {
    if (moved.st_uid != replaced.st_uid || moved.st_gid != replaced.st_gid) {
        const int refused = chown(moved_path.c_str(), replaced.st_uid, replaced.st_gid);
        (void)refused;
    }
    const bool read_only = attributes_of(moved_path, moved) & DOS_ATTR_READ_ONLY;
    chmod(moved_path.c_str(), mode_for_read_only(replaced.st_mode, read_only) & 07777);
}

}  // namespace

DosError host_rename(const char* old_path, const char* new_path) {
    NameChanges changes;
    Resolved from, to;
    if (const DosError e = resolve_rename(old_path, new_path, from, to); e != DOS_OK)
        return e;
    return rename_to_new_name(from, to, changes);
}

DosError host_rename_replace(const char* old_path, const char* new_path) {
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
        target = file_behind_link(target);
        take_owner_and_mode(from.host_path, moved, replaced);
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

DosError host_rename_after(const char* path, const char* source) {
    NameChanges changes;
    Namesake n;
    Resolved& from = n.directory;
    DosError e = resolve_existing(path, from);
    if (e == DOS_OK)
        e = find_namesake(source, n);
    if (e != DOS_OK)
        return e;
    const std::string target = host_join(from.host_directory, n.host_name);
    if (target == from.host_path)
        return DOS_OK;
    if (n.exists)
        return DOS_ERR_FILE_EXISTS;
    changes.add(from.host_path);
    changes.add(target);
    if (renameat2(AT_FDCWD, from.host_path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return DOS_OK;
    if (errno == EEXIST)
        return DOS_ERR_FILE_EXISTS;
    if (errno != EINVAL && errno != ENOSYS)
        return error_of(errno, from.drive, true);
    // A file system that cannot refuse to replace in the rename itself.
    struct stat st {};
    if (lstat(target.c_str(), &st) == 0)
        return DOS_ERR_FILE_EXISTS;
    return ::rename(from.host_path.c_str(), target.c_str()) == 0 ? DOS_OK : error_of(errno, from.drive, true);
}

DosError host_make_directory(const char* path) {
    NameChanges changes;
    Resolved r;
    const DosError e = resolve(path, true, r);
    if (e != DOS_OK)
        return e;
    if (r.exists || r.last.empty() || r.last == "." || r.last == "..")
        return DOS_ERR_ACCESS_DENIED;   // the root, ".", ".." and existing names are there already
    std::string host_path;
    if (!new_host_path(r, host_path))
        return DOS_ERR_PATH_NOT_FOUND;
    const std::string host_name = host_path.substr(host_path.rfind('/') + 1);
    ShortNameTable with_it(*r.directory_view);   // the name the view will give it
    with_it.add(host_name);
    const std::optional<std::string> shown = with_it.dos_name_of(host_name);
    if (!shown || join_dos(r.dos_directory).size() + 1 + shown->size() > DOS_DIRECTORY_PATH_MAX)
        return DOS_ERR_PATH_NOT_FOUND;
    changes.add(host_path);
    return mkdir(host_path.c_str(), 0777) == 0 ? DOS_OK : error_of(errno, r.drive, true);
}

DosError host_make_directory_after(const char* directory, const char* source) {
    NameChanges changes;
    Namesake n;
    const DosError e = find_namesake(source, directory, n);
    if (e != DOS_OK)
        return e;
    if (n.exists)
        return DOS_ERR_ACCESS_DENIED;
    ShortNameTable with_it(*n.directory.directory_view);   // the name the view will give it
    with_it.add(n.host_name);
    const std::optional<std::string> shown = with_it.dos_name_of(n.host_name);
    if (!shown || join_dos(n.directory.dos_directory).size() + 1 + shown->size() > DOS_DIRECTORY_PATH_MAX)
        return DOS_ERR_PATH_NOT_FOUND;
    const std::string host_path = host_join(n.directory.host_directory, n.host_name);
    changes.add(host_path);
    return mkdir(host_path.c_str(), 0777) == 0 ? DOS_OK : error_of(errno, n.directory.drive, true);
}

DosError host_remove_directory(const char* path) {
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
    struct stat entry {};
    if (lstat(r.host_path.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode))
        return unlink(r.host_path.c_str()) == 0 ? DOS_OK : error_of(errno, r.drive, true);
    if (rmdir(r.host_path.c_str()) == 0)
        return DOS_OK;
    return errno == ENOTEMPTY || errno == EEXIST ? DOS_ERR_ACCESS_DENIED : error_of(errno, r.drive, true);
}

DosError host_set_path_time(const char* path, uint16_t date, uint16_t time) {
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
    modification_times_of(date, time, times);
    return utimensat(AT_FDCWD, target.c_str(), times, 0) == 0 ? DOS_OK : error_of(errno, r.drive, true);
}

DosError host_directory_identity(const char* path, DirectoryIdentity& identity) {
    Resolved r;
    if (const DosError e = resolve(path, false, r); e != DOS_OK)
        return e;
    struct stat st {};
    if (stat(r.host_directory.c_str(), &st) != 0)
        return error_of(errno, r.drive, false);
    identity.device = uint64_t(st.st_dev);
    identity.inode = uint64_t(st.st_ino);
    return DOS_OK;
}

DosError host_is_symbolic_link(const char* path, bool& link) {
    Resolved r;
    if (const DosError e = resolve_existing(path, r); e != DOS_OK)
        return e;
    struct stat st {};
    if (lstat(r.host_path.c_str(), &st) != 0)
        return error_of(errno, r.drive, false);
    link = S_ISLNK(st.st_mode);
    return DOS_OK;
}

namespace {

// What the symbolic link `host_path` holds; false when it is no link.
bool read_symbolic_link(const std::string& host_path, std::string& contents) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = readlink(host_path.c_str(), buffer.data(), buffer.size());
        if (n < 0)
            return false;
        if (size_t(n) < buffer.size()) {
            contents.assign(buffer.data(), size_t(n));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// A new symbolic link holding `contents` in place of the link `host_path`, which never goes
// missing meanwhile: made under a free name beside it and renamed over it.
int replace_symbolic_link(const std::string& contents, const std::string& host_path, NameChanges& changes) {
    for (int n = 0;; ++n) {
        const std::string spare = host_path + ".quen-link-" + std::to_string(n);
        changes.add(spare);
        if (symlink(contents.c_str(), spare.c_str()) != 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        if (::rename(spare.c_str(), host_path.c_str()) == 0)
            return 0;
        const int error = errno;
        unlink(spare.c_str());
        return error;
    }
}

}  // namespace

DosError host_copy_symbolic_link(const char* source, const char* directory) {
    NameChanges changes;
    Resolved from;
    Namesake n;
    DosError e = resolve_existing(source, from);
    if (e == DOS_OK)
        e = find_namesake(source, directory, n);
    if (e != DOS_OK)
        return e;
    std::string contents;
    if (!read_symbolic_link(from.host_path, contents))
        return DOS_ERR_ACCESS_DENIED;
    const int drive = n.directory.drive;
    if (!n.exists) {
        const std::string target = host_join(n.directory.host_directory, n.host_name);
        changes.add(target);
        return symlink(contents.c_str(), target.c_str()) == 0 ? DOS_OK : error_of(errno, drive, true);
    }
    // The namesake keeps its host name.
    const std::optional<ShortName> entry = n.directory.directory_view->find(n.dos_name);
    struct stat st {};
    if (!entry || lstat(host_join(n.directory.host_directory, entry->host).c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return DOS_ERR_FILE_EXISTS;
    const std::string target = host_join(n.directory.host_directory, entry->host);
    changes.add(target);
    const int error = replace_symbolic_link(contents, target, changes);
    return error == 0 ? DOS_OK : error_of(error, drive, true);
}
