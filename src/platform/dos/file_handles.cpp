// The handle table, and the host side of the file handles (functions 3Ch-42h, 4400h, 57h, 5Bh)
// over host file descriptors: open, create, read, write, seek, close, device or file, and the
// file's time. Writes the handle table and the files behind it; never renames or removes a
// host entry, except that an unnamed file gets its first name.
#include "platform/dos/files_internal.h"

#include "platform/drives/directory_views.h"
#include "platform/drives/dos_attributes.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint16_t FIRST_FILE_HANDLE = 5;

OpenFile handles[DOS_HANDLE_LIMIT];

bool in_use(const OpenFile& f) { return f.fd >= 0 || f.image; }

DosError take_host_handle(int fd, int drive, uint16_t& handle) {
    OpenFile file;
    file.fd = fd;
    file.drive = drive;
    return take_handle(std::move(file), handle);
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
    return take_host_handle(fd, drive, handle);
}

// What the host says of the open file `f`.
DosError stat_open_file(const OpenFile& f, struct stat& st) {
    return fstat(f.fd, &st) == 0 ? DOS_OK : error_of(errno, f.drive, false);
}

}  // namespace

OpenFile* open_file(uint16_t handle) {
    if (handle < FIRST_FILE_HANDLE || handle >= FIRST_FILE_HANDLE + DOS_HANDLE_LIMIT)
        return nullptr;
    OpenFile& f = handles[handle - FIRST_FILE_HANDLE];
    return in_use(f) ? &f : nullptr;
}

DosError take_handle(OpenFile file, uint16_t& handle) {
    for (int i = 0; i < DOS_HANDLE_LIMIT; ++i)
        if (!in_use(handles[i])) {
            handles[i] = std::move(file);
            handle = uint16_t(FIRST_FILE_HANDLE + i);
            return DOS_OK;
        }
    if (file.fd >= 0)
        ::close(file.fd);
    return DOS_ERR_TOO_MANY_OPEN_FILES;
}

void close_all_handles() {
    for (OpenFile& f : handles) {
        if (f.fd >= 0)
            ::close(f.fd);
        f = OpenFile{};
    }
}

DosError host_open(const char* path, uint8_t mode, uint16_t& handle) {
    Resolved r;
    const DosError e = resolve_existing(path, r);
    if (e != DOS_OK)
        return e;
    const int access = (mode & 3) == DOS_OPEN_WRITE ? O_WRONLY : (mode & 3) == DOS_OPEN_READ_WRITE ? O_RDWR : O_RDONLY;
    // A pipe opens without waiting for its other end; reading and writing it wait as usual.
    const int fd = ::open(r.host_path.c_str(), access | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno == EISDIR ? DOS_ERR_ACCESS_DENIED : error_of(errno, r.drive, access != O_RDONLY);
    struct stat st {};
    const bool known = fstat(fd, &st) == 0;
    if (known && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return DOS_ERR_ACCESS_DENIED;
    }
    // O_NONBLOCK off, the only status flag it was opened with; a plain file ignores it.
    if (!known || !S_ISREG(st.st_mode))
        fcntl(fd, F_SETFL, 0);
    OpenFile file;
    file.fd = fd;
    file.drive = r.drive;
    file.landing = landing_of(r);
    file.mode = st.st_mode;
    if (known && access == O_RDONLY)
        file.read_only_modified = st.st_mtime;
    return take_handle(std::move(file), handle);
}

DosError host_create(const char* path, uint8_t attributes, uint16_t& handle) {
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

DosError host_create_unnamed(const char* directory, uint8_t attributes, uint16_t& handle) {
    auto home = std::make_unique<ResolvedDirectory>();
    if (const DosError e = resolve_directory(directory, *home); e != DOS_OK)
        return e;
    const Resolved& r = home->directory;
    static const bool can_name = access("/proc/self/fd", X_OK) == 0;   // the way linkat names it
    if (!can_name || injected_no_unnamed_files())
        return DOS_ERR_INVALID_FUNCTION;
    const int fd = ::open(r.host_directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? DOS_ERR_INVALID_FUNCTION
                                                                        : error_of(errno, r.drive, true);
    // As function 4301h would set them; a new file shows the archive attribute alone already.
    constexpr uint8_t STORED = DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM | DOS_ATTR_ARCHIVE;
    if ((attributes & STORED) != DOS_ATTR_ARCHIVE) {
        store_attributes(fd, attributes);
    }
    struct stat st {};
    if ((attributes & DOS_ATTR_READ_ONLY) && fstat(fd, &st) == 0)
        fchmod(fd, mode_for_read_only(st.st_mode, true) & 07777);
    OpenFile file;
    file.fd = fd;
    file.drive = r.drive;
    file.unnamed = true;
    file.home = std::move(home);
    return take_handle(std::move(file), handle);
}

namespace {

// The host path a name that must not exist yet will take.
DosError resolve_new_name(const char* path, Resolved& r, std::string& host_path) {
    const DosError e = resolve(path, true, r);
    if (e != DOS_OK)
        return e;
    if (r.exists)
        return DOS_ERR_FILE_EXISTS;
    return new_host_path(r, host_path) ? DOS_OK : DOS_ERR_PATH_NOT_FOUND;
}

// Kernels before 6.10 let only privileged callers name an open file by its descriptor alone;
// they answer ENOENT, and the file is then named through /proc/self/fd.
bool descriptor_link_refused = false;

// Gives the unnamed file `file` the new host path `target`, announced to `changes`.
DosError link_unnamed(OpenFile& file, const std::string& target, NameChanges& changes) {
    int result = -1;
    if (!descriptor_link_refused)
        result = linkat(file.fd, "", AT_FDCWD, target.c_str(), AT_EMPTY_PATH);
    if (result != 0 && (descriptor_link_refused || errno == ENOENT)) {
        const std::string descriptor = "/proc/self/fd/" + std::to_string(file.fd);
        result = linkat(AT_FDCWD, descriptor.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW);
        if (result == 0)
            descriptor_link_refused = true;
    }
    if (result != 0)
        return errno == EEXIST ? DOS_ERR_FILE_EXISTS : error_of(errno, file.drive, true);
    changes.add(target, true);
    file.unnamed = false;
    return DOS_OK;
}

}  // namespace

DosError host_name_unnamed(OpenFile& file, const char* path) {
    NameChanges changes;
    Resolved r;
    std::string target;
    const DosError e = resolve_new_name(path, r, target);
    if (e != DOS_OK)
        return e;
    return link_unnamed(file, target, changes);
}

DosError host_name_unnamed_after(OpenFile& file, const char* directory, const LandingName& source) {
    NameChanges changes;
    Namesake n;
    if (const DosError e = resolve_again_with_view(directory, *file.home, n.directory); e != DOS_OK)
        return e;
    find_namesake(source, n);
    if (n.exists)
        return DOS_ERR_FILE_EXISTS;
    return link_unnamed(file, host_join(n.directory.host_directory, n.host_name), changes);
}

DosError host_create_new(const char* path, uint8_t attributes, uint16_t& handle) {
    NameChanges changes;
    Resolved r;
    std::string host_path;
    const DosError e = resolve_new_name(path, r, host_path);
    if (e != DOS_OK)
        return e;
    changes.add(host_path);
    return create_host_file(host_path, r.drive, attributes, true, handle);
}

DosError host_read(OpenFile& file, void* buffer, uint16_t count, uint16_t& done) {
    OpenFile* f = &file;
    auto* bytes = static_cast<uint8_t*>(buffer);
    const bool fails = injected_failure();   // one injected call per read, however many host reads
    // A host read may give less than there is (a pipe, a /proc file): only 0 is the end.
    while (done < count) {
        const ssize_t n = fails ? -1 : ::read(f->fd, bytes + done, injected_read_size(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno == EBADF ? DOS_ERR_ACCESS_DENIED : error_of(errno, f->drive, false);
        if (n == 0)
            break;
        done = uint16_t(done + n);
    }
    return DOS_OK;
}

namespace {

// Makes the file `count` bytes longer from `position` (its end or past it) without storing
// them, and moves the file's position there: the count, or -1 (errno tells).
ssize_t extend_with_hole(int fd, off_t position, size_t count) {
    const off_t end = position + off_t(count);
    if (ftruncate(fd, end) != 0 || lseek(fd, end, SEEK_SET) != end)
        return -1;
    return ssize_t(count);
}

}  // namespace

DosError host_write(OpenFile& file, const void* buffer, uint16_t count, uint16_t& done) {
    OpenFile* f = &file;
    const off_t position = lseek(f->fd, 0, SEEK_CUR);
    if (count == 0)   // a write of nothing sets the file's end here
        return ftruncate(f->fd, position) == 0 ? DOS_OK : error_of(errno, f->drive, true);
    if (position < 0)
        return DOS_ERR_ACCESS_DENIED;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    std::vector<uint8_t> corrupted;
    if (injected_corruption()) {
        corrupted.assign(bytes, bytes + count);
        corrupted[0] = uint8_t(~corrupted[0]);
        bytes = corrupted.data();
    }
    const bool zeros = bytes[0] == 0 && std::memcmp(bytes, bytes + 1, count - 1u) == 0;
    uint64_t size = 0;   // the file's length before the write, where a cap or a hole needs it
    struct stat before {};
    const bool sized = (zeros || drive_write_room(f->drive) != DRIVE_WRITE_UNLIMITED) && fstat(f->fd, &before) == 0;
    if (sized)
        size = uint64_t(before.st_size);
    const uint16_t accepted = uint16_t(accepted_by_drive(f->drive, uint64_t(position), size, count));
    // Zeros from the end of a plain file on are left as a hole, as the file they come from
    // most likely had one: reading gives the same zeros and the disk keeps its space.
    const bool as_hole = zeros && sized && S_ISREG(before.st_mode) && uint64_t(position) >= size && accepted == count;
    DosError result = DOS_OK;
    while (done < accepted) {
        const ssize_t n = injected_failure() ? -1
                          : as_hole          ? extend_with_hole(f->fd, position, accepted)
                                             : ::write(f->fd, bytes + done, accepted - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == ENOSPC || errno == EFBIG))
            break;   // a full disk, or the file-size limit, shows as a short write
        if (n < 0) {
            result = error_of(errno, f->drive, true);
            break;
        }
        done = uint16_t(done + n);
    }
    charge_drive(f->drive, size, uint64_t(position) + done);
    return result;
}

DosError host_seek(OpenFile& file, SeekMode whence, int64_t offset, uint64_t& position) {
    OpenFile* f = &file;
    const int host_whence = whence == SEEK_FROM_START ? SEEK_SET : whence == SEEK_FROM_CURRENT ? SEEK_CUR : SEEK_END;
    const off_t result = lseek(f->fd, off_t(offset), host_whence);
    if (result < 0)
        return DOS_ERR_INVALID_FUNCTION;
    position = uint64_t(result);
    return DOS_OK;
}

DosError host_get_file_length(OpenFile& file, uint64_t& length) {
    struct stat st {};
    if (fstat(file.fd, &st) != 0)
        return error_of(errno, file.drive, false);
    length = S_ISREG(st.st_mode) ? uint64_t(st.st_size) : 0;
    return DOS_OK;
}

DosError host_close(OpenFile& file) {
    const int result = ::close(file.fd);
    const int drive = file.drive;
    file = OpenFile{};
    return result == 0 || errno == EINTR ? DOS_OK : error_of(errno, drive, true);
}

DosError host_get_file_time(OpenFile& file, uint16_t& date, uint16_t& time) {
    if (file.read_only_modified >= 0) {
        dos_date_time_of(time_t(file.read_only_modified), date, time);
        return DOS_OK;
    }
    struct stat st {};
    if (const DosError e = stat_open_file(file, st); e != DOS_OK)
        return e;
    dos_date_time_of(st.st_mtime, date, time);
    return DOS_OK;
}

DosError host_get_handle_attributes(OpenFile& file, uint16_t& attributes) {
    if (file.landing.host_name.empty())
        return DOS_ERR_INVALID_HANDLE;   // not opened by name
    attributes = attributes_of_open(file.fd, mode_t(file.mode));
    return DOS_OK;
}

DosError host_ioctl_device_info(OpenFile& file, uint16_t& dx) {
    struct stat st {};
    if (const DosError e = stat_open_file(file, st); e != DOS_OK)
        return e;
    dx = S_ISREG(st.st_mode) ? uint16_t(file.drive & 0x3F) : DOS_DEVICE_INFO_DEVICE;
    return DOS_OK;
}

DosError host_set_file_time(OpenFile& file, uint16_t date, uint16_t time) {
    struct timespec times[2];
    modification_times_of(date, time, times);
    if (futimens(file.fd, times) != 0)
        return error_of(errno, file.drive, true);
    if (file.read_only_modified >= 0)
        file.read_only_modified = times[1].tv_sec;
    return DOS_OK;
}
