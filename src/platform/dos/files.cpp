// The MS-DOS file services as files.h offers them: each call goes to the side that serves what
// backs its drive (host_* for a host directory, image_* for a disk image); this is the one place
// that chooses. Also the power-on state, whose parts live in the files beside this one
// (files_internal.h lists them), and the views forgotten after a child program. Writes only
// through those sides.
#include "platform/dos/files_internal.h"

#include "platform/drives/alias_memory.h"
#include "platform/drives/directory_views.h"
#include "platform/drives/drive_map.h"

#include <cctype>

int drive_of_path(const char* path) {
    if (path[0] != '\0' && path[1] == ':' && std::isalpha(uint8_t(path[0])))
        return std::toupper(uint8_t(path[0])) - 'A';
    return dos_get_current_drive();
}

bool is_image_drive(int drive) {
    const DriveMapping* m = drive_mapping(drive);
    return m != nullptr && m->backing != DriveBacking::HOST_DIRECTORY;
}

namespace {

bool on_image(const char* path) { return is_image_drive(drive_of_path(path)); }

// A rename stays on one drive: 15 when the new name's drive does not exist, 17 when it is
// another one.
DosError same_drive(const char* old_path, const char* new_path) {
    const int drive = drive_of_path(new_path);
    if (!drive_mapping(drive))
        return DOS_ERR_INVALID_DRIVE;
    return drive == drive_of_path(old_path) ? DOS_OK : DOS_ERR_NOT_SAME_DEVICE;
}

}  // namespace

// ---- directories and searches ----

DosError dos_change_directory(const char* path) {
    return on_image(path) ? image_change_directory(path) : host_change_directory(path);
}

uint64_t dos_directory_version(const char* path) {
    return on_image(path) ? image_directory_version(path) : host_directory_version(path);
}

DosError dos_find_first(const char* pattern, uint8_t attributes, StoredBits stored_bits) {
    return on_image(pattern) ? image_find_first(pattern, attributes) : host_find_first(pattern, attributes, stored_bits);
}

// ---- handles ----

DosError dos_open(const char* path, uint8_t mode, uint16_t& handle) {
    return on_image(path) ? image_open(path, mode, handle) : host_open(path, mode, handle);
}

DosError dos_create(const char* path, uint8_t attributes, uint16_t& handle) {
    return on_image(path) ? image_create(path, attributes, handle) : host_create(path, attributes, handle);
}

DosError dos_create_new(const char* path, uint8_t attributes, uint16_t& handle) {
    return on_image(path) ? image_create_new(path, attributes, handle) : host_create_new(path, attributes, handle);
}

DosError dos_create_unnamed(const char* directory, uint8_t attributes, uint16_t& handle) {
    return on_image(directory) ? image_create_unnamed(directory, attributes, handle)
                               : host_create_unnamed(directory, attributes, handle);
}

DosError dos_name_unnamed(uint16_t handle, const char* path) {
    OpenFile* f = open_file(handle);
    if (!f || !f->unnamed)
        return DOS_ERR_INVALID_HANDLE;
    if (drive_of_path(path) != f->drive)
        return DOS_ERR_NOT_SAME_DEVICE;
    return f->image ? image_name_unnamed(*f, path) : host_name_unnamed(*f, path);
}

DosError dos_name_unnamed_after(uint16_t handle, const char* directory, uint16_t source) {
    OpenFile* f = open_file(handle);
    const OpenFile* from = open_file(source);
    if (!f || !f->unnamed || !from)
        return DOS_ERR_INVALID_HANDLE;
    if (drive_of_path(directory) != f->drive)
        return DOS_ERR_NOT_SAME_DEVICE;
    LandingName landing;
    if (const DosError e = landing_name_of(*from, landing); e != DOS_OK)
        return e;
    return f->image ? image_name_unnamed_after(*f, directory, landing) : host_name_unnamed_after(*f, directory, landing);
}

DosError dos_read(uint16_t handle, void* buffer, uint16_t count, uint16_t& done) {
    done = 0;
    OpenFile* f = open_file(handle);
    if (!f)
        return DOS_ERR_INVALID_HANDLE;
    return f->image ? image_read(*f, buffer, count, done) : host_read(*f, buffer, count, done);
}

DosError dos_write(uint16_t handle, const void* buffer, uint16_t count, uint16_t& done) {
    done = 0;
    OpenFile* f = open_file(handle);
    if (!f)
        return DOS_ERR_INVALID_HANDLE;
    const DosError result = f->image ? image_write(*f, buffer, count, done) : host_write(*f, buffer, count, done);
    pace_written(done);
    return result;
}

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
    if (in->image || out->image)
        return copy_through_buffer(source, target, count, read, written, source_failed);   // paced by its writes
    const DosError result = host_copy_between(*in, *out, count, read, written, source_failed);
    pace_written(written);
    return result;
}

DosError dos_seek(uint16_t handle, SeekMode whence, int32_t offset, uint32_t& position) {
    uint64_t wide = 0;
    // From the start the offset counts as unsigned: MS-DOS positions run up to 4 GB - 1.
    const int64_t from = whence == SEEK_FROM_START ? int64_t(uint32_t(offset)) : offset;
    const DosError result = dos_seek_wide(handle, whence, from, wide);
    if (result == DOS_OK)
        position = wide > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(wide);
    return result;
}

DosError dos_seek_wide(uint16_t handle, SeekMode whence, int64_t offset, uint64_t& position) {
    OpenFile* f = open_file(handle);
    if (!f)
        return DOS_ERR_INVALID_HANDLE;
    if (whence > SEEK_FROM_END)
        return DOS_ERR_INVALID_FUNCTION;
    return f->image ? image_seek(*f, whence, offset, position) : host_seek(*f, whence, offset, position);
}

DosError dos_get_file_length(uint16_t handle, uint64_t& length) {
    OpenFile* f = open_file(handle);
    if (!f)
        return DOS_ERR_INVALID_HANDLE;
    if (f->image) {
        length = f->image->clusters.size;
        return DOS_OK;
    }
    return host_get_file_length(*f, length);
}

DosError dos_close(uint16_t handle) {
    OpenFile* f = open_file(handle);
    if (!f)
        return DOS_ERR_INVALID_HANDLE;
    return f->image ? image_close(*f) : host_close(*f);
}

DosError dos_get_file_time(uint16_t handle, uint16_t& date, uint16_t& time) {
    OpenFile* f = open_file(handle);
    if (!f)
        return DOS_ERR_INVALID_HANDLE;
    return f->image ? image_get_file_time(*f, date, time) : host_get_file_time(*f, date, time);
}

DosError dos_set_file_time(uint16_t handle, uint16_t date, uint16_t time) {
    OpenFile* f = open_file(handle);
    if (!f)
        return DOS_ERR_INVALID_HANDLE;
    return f->image ? image_set_file_time(*f, date, time) : host_set_file_time(*f, date, time);
}

DosError dos_ioctl_device_info(uint16_t handle, uint16_t& dx) {
    OpenFile* f = open_file(handle);
    if (!f)
        return DOS_ERR_INVALID_HANDLE;
    if (f->image) {
        dx = uint16_t(f->drive & 0x3F);   // always a file
        return DOS_OK;
    }
    return host_ioctl_device_info(*f, dx);
}

// ---- entries by name ----

DosError dos_get_attributes(const char* path, uint16_t& attributes) {
    return on_image(path) ? image_get_attributes(path, attributes) : host_get_attributes(path, attributes);
}

DosError dos_get_handle_attributes(uint16_t handle, uint16_t& attributes) {
    OpenFile* f = open_file(handle);
    if (!f)
        return DOS_ERR_INVALID_HANDLE;
    if (f->image) {
        attributes = f->image->entry.raw.attribute();
        return DOS_OK;
    }
    return host_get_handle_attributes(*f, attributes);
}

DosError dos_set_attributes(const char* path, uint16_t attributes) {
    return on_image(path) ? image_set_attributes(path, attributes) : host_set_attributes(path, attributes);
}

DosError dos_delete(const char* path) { return on_image(path) ? image_delete(path) : host_delete(path); }

DosError dos_rename(const char* old_path, const char* new_path) {
    if (const DosError e = same_drive(old_path, new_path); e != DOS_OK)
        return e;
    return on_image(old_path) ? image_rename(old_path, new_path) : host_rename(old_path, new_path);
}

DosError dos_rename_replace(const char* old_path, const char* new_path) {
    if (const DosError e = same_drive(old_path, new_path); e != DOS_OK)
        return e;
    return on_image(old_path) ? image_rename_replace(old_path, new_path) : host_rename_replace(old_path, new_path);
}

DosError dos_find_namesake(const char* source, const char* directory, char (&name)[DOS_NAME_SIZE]) {
    return on_image(directory) ? image_find_namesake(source, directory, name)
                               : host_find_namesake(source, directory, name);
}

DosError dos_rename_after(const char* path, const char* source) {
    return on_image(path) ? image_rename_after(path, source) : host_rename_after(path, source);
}

DosError dos_make_directory(const char* path) {
    return on_image(path) ? image_make_directory(path) : host_make_directory(path);
}

DosError dos_make_directory_after(const char* directory, const char* source) {
    return on_image(directory) ? image_make_directory_after(directory, source)
                               : host_make_directory_after(directory, source);
}

DosError dos_remove_directory(const char* path) {
    return on_image(path) ? image_remove_directory(path) : host_remove_directory(path);
}

DosError dos_set_path_time(const char* path, uint16_t date, uint16_t time) {
    return on_image(path) ? image_set_path_time(path, date, time) : host_set_path_time(path, date, time);
}

DosError dos_directory_identity(const char* path, DirectoryIdentity& identity) {
    return on_image(path) ? image_directory_identity(path, identity) : host_directory_identity(path, identity);
}

DosError dos_is_symbolic_link(const char* path, bool& link) {
    if (!on_image(path))
        return host_is_symbolic_link(path, link);
    ImageResolved r;
    link = false;   // a FAT file system keeps no links
    return resolve_existing_on_image(path, r);
}

DosError dos_copy_symbolic_link(const char* source, const char* directory) {
    if (on_image(source) || on_image(directory))
        return DOS_ERR_ACCESS_DENIED;   // an image's entry is no link, and an image keeps none
    return host_copy_symbolic_link(source, directory);
}

DosError landing_name_of(const char* source, LandingName& landing) {
    return on_image(source) ? image_landing_name(source, landing) : host_landing_name(source, landing);
}

DosError landing_name_of(const OpenFile& file, LandingName& landing) {
    if (file.image) {
        DosError error = DOS_OK;
        FatVolume* volume = image_volume(file.drive, error);
        return volume ? image_landing_of_entry(file.drive, *volume, file.image->entry, landing) : error;
    }
    if (file.landing.host_name.empty())
        return DOS_ERR_INVALID_HANDLE;
    landing = file.landing;
    return DOS_OK;
}

// ---- drives ----

DosError dos_get_disk_free_space(int drive, DiskFreeSpace& space) {
    const int d = drive == 0 ? dos_get_current_drive() : drive - 1;
    return is_image_drive(d) ? image_get_disk_free_space(drive, space) : host_get_disk_free_space(drive, space);
}

DosError dos_get_free_space_of_path(const char* path, DiskFreeSpace& space) {
    const int d = drive_of_path(path);
    return is_image_drive(d) ? image_get_disk_free_space(d + 1, space) : host_get_free_space_of_path(path, space);
}

// ---- power-on ----

void forget_directory_views() {
    distrust_all_views();
    forget_image_volumes();
}

bool keep_aliases_for_next_run() { return keep_views_for_next_run(); }

void reset_files() {
    forget_remembered_views();
    close_all_handles();
    reset_searches();
    reset_current_directories();
    forget_image_volumes();
    dos_set_critical_error_vector(nullptr);
    reset_memory_blocks();
    reset_fault_injection();
    set_file_removed_at_stop(nullptr);
}
