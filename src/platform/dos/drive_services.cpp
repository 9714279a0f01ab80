// What a drive tells of itself: free space (function 36h, from the file system that holds the
// drive's current directory, and 7303h, from the one that holds a given directory), remote and
// removable (4409h, 4408h), from the host file system under its root; floppy images are removable, and an image drive's
// free space is not served here ("Drive not Ready"). Writes nothing.
#include "platform/dos/files_internal.h"

#include "platform/drives/drive_map.h"
#include "platform/text_encoding.h"

#include <algorithm>
#include <cerrno>
#include <sys/statfs.h>
#include <sys/statvfs.h>

namespace {

// The mapping of drive `drive` as these services number it (0 = default, 1 = A), or null.
const DriveMapping* numbered_drive(int drive) {
    return drive_mapping(drive == 0 ? dos_get_current_drive() : drive - 1);
}

}  // namespace

DiskFreeSpace disk_space_of_blocks(uint64_t block_size, uint64_t blocks, uint64_t free_blocks) {
    DiskFreeSpace space {};
    // A disk of more than 2^32 blocks counts in clusters of several blocks, so that the
    // counts fit and the totals stay true to a cluster.
    uint64_t cluster = block_size;
    while (blocks > 0xFFFFFFFFu && cluster * 2 / 512 <= 0xFFFF && cluster % 512 == 0) {
        cluster *= 2;
        blocks /= 2;
        free_blocks /= 2;
    }
    space.bytes_per_sector = cluster >= 512 && cluster % 512 == 0 ? 512 : uint16_t(std::min<uint64_t>(cluster, 0xFFFF));
    space.sectors_per_cluster = uint16_t(std::min<uint64_t>(cluster / space.bytes_per_sector, 0xFFFF));
    space.total_clusters = uint32_t(std::min<uint64_t>(blocks, 0xFFFFFFFFu));
    space.free_clusters = uint32_t(std::min<uint64_t>(free_blocks, 0xFFFFFFFFu));
    return space;
}

namespace {

// The host directory (or file) that holds `path` on the drive of mapping `m`: what the path
// names, else its nearest existing parent, else the drive's root.
std::string host_place_holding(const char* path, const DriveMapping& m) {
    std::string dos_path(path);
    char host[4096];
    for (;;) {
        if (host_path_for_dos_path(dos_path.c_str(), host, sizeof host))
            return host;
        // Cut at the last backslash that is no trail byte of a double-byte character.
        size_t cut = std::string::npos;
        for (size_t i = 0; i < dos_path.size(); ++i) {
            if (is_shift_jis_lead_byte(uint8_t(dos_path[i])) && i + 1 < dos_path.size())
                ++i;
            else if (dos_path[i] == '\\')
                cut = i;
        }
        if (cut == std::string::npos)
            return m.root;
        // "X:\DIR" goes to "X:\", "X:\" itself to the root.
        const bool at_root = cut <= 2 && dos_path.size() <= cut + 1;
        if (at_root)
            return m.root;
        dos_path.resize(cut == 2 ? 3 : cut);
    }
}

}  // namespace

DosError host_get_disk_free_space(int drive, DiskFreeSpace& space) {
    const char path[] = {char('A' + (drive == 0 ? dos_get_current_drive() : drive - 1)), ':', 0};
    return host_get_free_space_of_path(path, space);
}

DosError host_get_free_space_of_path(const char* path, DiskFreeSpace& space) {
    const DriveMapping* m = drive_mapping(drive_of_path(path));
    if (!m)
        return DOS_ERR_INVALID_DRIVE;
    struct statvfs s {};
    if (statvfs(host_place_holding(path, *m).c_str(), &s) != 0)
        return error_of(errno, m->drive, false);
    space = disk_space_of_blocks(s.f_frsize ? s.f_frsize : s.f_bsize, s.f_blocks, s.f_bavail);
    const uint64_t room = drive_write_room(m->drive);
    if (room != DRIVE_WRITE_UNLIMITED) {
        const uint64_t cluster_bytes = uint64_t(space.bytes_per_sector) * space.sectors_per_cluster;
        space.free_clusters = uint32_t(std::min<uint64_t>(space.free_clusters, room / std::max<uint64_t>(cluster_bytes, 1)));
    }
    return DOS_OK;
}

DosError dos_ioctl_is_remote(int drive, uint16_t& dx) {
    const DriveMapping* m = numbered_drive(drive);
    if (!m)
        return DOS_ERR_INVALID_DRIVE;
    constexpr long NFS = 0x6969, SMB = 0x517B, CIFS = 0xFF534D42, SMB2 = 0xFE534D42, FUSE = 0x65735546;
    struct statfs s {};
    dx = 0;
    if (m->backing == DriveBacking::HOST_DIRECTORY && statfs(m->root.c_str(), &s) == 0) {
        const long type = long(s.f_type);
        if (type == NFS || type == SMB || type == CIFS || type == SMB2 || type == FUSE)
            dx = 0x1000;
    }
    return DOS_OK;
}

DosError dos_ioctl_is_removable(int drive, uint16_t& ax) {
    const DriveMapping* m = numbered_drive(drive);
    if (!m)
        return DOS_ERR_INVALID_DRIVE;
    ax = m->backing == DriveBacking::FLOPPY_IMAGE ? 0 : 1;
    return DOS_OK;
}

// Host files and images are written through at every call; what the image drives keep of
// their file systems is read from the disk again.
void dos_disk_reset() {
    settle_new_floppy_images();
    forget_image_volumes();
}
