// The direct change of one directory entry. The operation is chosen here once for every
// drive; a drive that is a host directory changes the entry with the file services, since
// the host file system keeps the entry itself.
#include "disk/dir_entry.h"

#include "console/text_buffers.h"
#include "platform/dos/file_attributes.h"
#include "platform/dos/files.h"

#include <cstring>

namespace {

enum class EntryStore {
    HOST_DIRECTORY,   // a host directory seen through the 8.3 view
};

// The one place that decides how a drive's entries are changed.
EntryStore entry_store_of(const char* /*drive*/) { return EntryStore::HOST_DIRECTORY; }

// `out` = drive + "\" + directory (leading backslash dropped) and, when `name` is not empty,
// "\" + name. False when it does not fit.
bool entry_path(char* out, size_t size, const char* drive, const char* directory, const char* name) {
    out[0] = 0;
    const char letter[3] = {drive[0], ':', 0};
    if (directory[0] == '\\')
        ++directory;
    bool fits = copy_text(out, size, letter) && append_text(out, size, "\\") && append_text(out, size, directory);
    if (fits && name[0] != 0) {
        if (directory[0] != 0)
            fits = append_text(out, size, "\\");
        fits = fits && append_text(out, size, name);
    }
    return fits;
}

// The entry named by the path: present, and a directory or not.
bool entry_exists(const char* path, bool& is_directory) {
    uint16_t attributes = 0;
    if (dos_get_attributes(path, attributes) != DOS_OK)
        return false;
    is_directory = (attributes & DOS_ATTR_DIRECTORY) != 0;
    return true;
}

ErrorCode update_host_entry(int operation, const char* drive, const char* directory, const char* name,
                            const char* new_name, uint16_t date, uint16_t time, uint8_t attribute) {
    // A host directory holds no volume label.
    if (operation == DIRENT_LABEL_RENAME || operation == DIRENT_LABEL_TIME)
        return ERR_DRIVE_OR_PATH;

    char path[DOS_PATH_MAX];
    bool is_directory = false;
    if (operation == DIRENT_SELF_TIME) {
        // The root has no "." entry to carry a time.
        const char* rest = directory[0] == '\\' ? directory + 1 : directory;
        if (rest[0] == 0 || !entry_path(path, sizeof path, drive, directory, "") || !entry_exists(path, is_directory) ||
            !is_directory)
            return ERR_DRIVE_OR_PATH;
        return dos_set_path_time(path, date, time) == DOS_OK ? ERR_NONE : ERR_WRITE_FAULT;
    }

    if (name[0] == 0 || !entry_path(path, sizeof path, drive, directory, name) || !entry_exists(path, is_directory))
        return ERR_DRIVE_OR_PATH;

    if (operation == DIRENT_RENAME) {
        char target[DOS_PATH_MAX];
        if (new_name[0] == 0 || !entry_path(target, sizeof target, drive, directory, new_name))
            return ERR_DRIVE_OR_PATH;
        return dos_rename(path, target) == DOS_OK ? ERR_NONE : ERR_DRIVE_OR_PATH;
    }

    // DIRENT_ATTR_TIME, and every code above it. The directory bit stays what the entry is.
    uint16_t bits = uint16_t(attribute & ~DOS_ATTR_DIRECTORY);
    if (is_directory)
        bits = uint16_t(bits | DOS_ATTR_DIRECTORY);
    if (dos_set_path_time(path, date, time) != DOS_OK || dos_set_attributes(path, bits) != DOS_OK)
        return ERR_WRITE_FAULT;
    return ERR_NONE;
}

}  // namespace

ErrorCode update_dir_entry(int operation, const char* drive, const char* directory, const char* name,
                           const char* new_name, uint16_t date, uint16_t time, uint8_t attribute) {
    if (drive == nullptr || directory == nullptr || name == nullptr || new_name == nullptr)
        return ERR_DRIVE_OR_PATH;
    const char letter = drive[0];
    if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')))
        return ERR_DRIVE_OR_PATH;
    if (operation < DIRENT_LABEL_RENAME || operation > DIRENT_ATTR_TIME)
        operation = DIRENT_ATTR_TIME;
    switch (entry_store_of(drive)) {
    case EntryStore::HOST_DIRECTORY:
        return update_host_entry(operation, drive, directory, name, new_name, date, time, attribute);
    }
    return ERR_DRIVE_OR_PATH;
}
