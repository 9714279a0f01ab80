// Substitute drives (function 71AAh, as SUBST makes them): a drive letter whose root is a host
// directory that another drive shows under a DOS path too deep to be a current directory.
// Writes the drive map's substitute drives and their current directories.
#include "platform/dos/files_internal.h"

#include "platform/drives/drive_map.h"

#include <cstring>

DosError dos_create_subst(const char* path, int& drive) {
    if (is_image_drive(drive_of_path(path)))
        return DOS_ERR_ACCESS_DENIED;   // an image's directories lie in no host directory
    Resolved r;
    if (const DosError e = resolve(path, false, r); e != DOS_OK)
        return e;
    const std::string stands_for = std::string(1, char('A' + r.drive)) + ":\\" + join_dos(r.dos_directory);
    if (r.dos_directory.empty() || stands_for.size() >= DOS_PATH_MAX)
        return DOS_ERR_PATH_NOT_FOUND;
    if (!map_substitute_drive(r.host_directory, stands_for, drive))
        return DOS_ERR_INVALID_DRIVE;
    set_current_directory(drive, "");
    return DOS_OK;
}

DosError dos_terminate_subst(int drive) {
    if (drive == dos_get_current_drive() || !unmap_substitute_drive(drive))
        return DOS_ERR_INVALID_DRIVE;
    forget_current_directory(drive);
    return DOS_OK;
}

DosError dos_query_subst(int drive, char (&path)[DOS_PATH_MAX]) {
    const DriveMapping* m = drive_mapping(drive);
    if (!m || m->stands_for.empty())
        return DOS_ERR_INVALID_DRIVE;
    std::memcpy(path, m->stands_for.c_str(), m->stands_for.size() + 1);
    return DOS_OK;
}
