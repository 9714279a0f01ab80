// The drive map: which drive letters exist, what backs each (a host directory, a floppy disk
// image, a hard-disk image) and the PC-98 device address (DA/UA) each has. Built once at
// start-up from --drive X=PATH options, else from QUEN_DRIVES ("A=/path:B=/other"), else
// A: = the host root and B: = the home directory. This is the one place that says what a
// letter is; the file services and the disk BIOS ask it.
#pragma once

#include "platform/drives/disk_image.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

enum class DriveBacking : uint8_t {
    HOST_DIRECTORY,    // `root` is a host directory
    FLOPPY_IMAGE,      // `root` is the image file; `image` is null while that file does not exist
    HARD_DISK_IMAGE,   // `root` is the image file
};

// DA/UA of the drives: floppy images 90h-93h, hard-disk images 80h-87h (SASI), host
// directories A0h-AFh (SCSI), each kind numbered in letter order.
constexpr uint8_t FIRST_FLOPPY_UNIT = 0x90;
constexpr int FLOPPY_UNITS = 4;
constexpr uint8_t FIRST_HARD_DISK_IMAGE_UNIT = 0x80;
constexpr int HARD_DISK_IMAGE_UNITS = 8;
constexpr uint8_t FIRST_DIRECTORY_UNIT = 0xA0;
constexpr uint8_t LAST_DIRECTORY_UNIT = 0xAF;   // the sixteenth and later directories share it

struct DriveMapping {
    int drive;                  // 0 = A
    std::string root;           // absolute host path, no trailing slash except for "/"
    DriveBacking backing = DriveBacking::HOST_DIRECTORY;
    std::shared_ptr<DiskImage> image;   // the open image of an image drive; null when none
    uint8_t unit_address = 0;   // DA/UA
    // A new floppy image being made: it lies under a temporary name (image->path()) until
    // every track of it has been formatted; these are the tracks formatted so far (cylinder
    // x 2 + head).
    bool making = false;
    std::set<int> formatted;
    std::string stands_for;     // a substitute drive: the DOS path of the directory it stands for
};

// False with a message in `error` when an entry is malformed, names a letter twice, a path
// that does not exist, a file that is no disk image (with the reason), or more floppy or
// hard-disk images than there are units. An entry "X=new:PATH" is a floppy drive whose image
// PATH the first disk copy to it makes; until then it holds no disk (an existing PATH is
// opened as it is).
bool build_drive_map(const std::vector<std::string>& options, const char* environment, const char* home,
                     std::string& error);
const std::vector<DriveMapping>& drive_map();
// A substitute drive for `host_directory` (absolute), rooted there and standing for the DOS
// path `stands_for`: the first letter that no mapping uses. False when every letter is taken.
bool map_substitute_drive(const std::string& host_directory, const std::string& stands_for, int& drive);
// Takes a substitute drive out of the map; false when `drive` is none.
bool unmap_substitute_drive(int drive);
// The mapping of drive `drive` (0 = A), or null.
const DriveMapping* drive_mapping(int drive);
// The drive of a host directory whose root holds the longest part of the absolute host path
// `host_path`, and the host path relative to that root ("" for the root itself). False when
// no root holds it.
bool drive_for_host_path(const std::string& host_path, int& drive, std::string& relative);
// The drive of the floppy or hard-disk image whose DA/UA is `unit_address`, or null.
const DriveMapping* image_drive(uint8_t unit_address);
// Looks at a floppy drive's image file again, as a drive notices a disk change: when the file
// at its path is gone, the drive has no image (a blank disk); when another file is there, it
// is opened instead (no image when it is no usable one).
void notice_disk_change(int drive);
// Makes the image file of a floppy drive that has none yet (its format by the file's
// extension) in `geometry`, every byte `fill`, and puts it in the drive; null with a reason
// in `error` when the file cannot be made. It is made under a temporary name beside the
// drive's path (".part-" and the file's name) and takes the drive's path only once it is whole, so
// that a disk copy that fails part way leaves no file there that looks like a good disk.
DiskImage* make_floppy_image(int drive, const DiskGeometry& geometry, uint8_t fill, std::string& error);
// Notes that track (cylinder, head) of drive `drive`'s disk has been formatted.
void note_track_formatted(int drive, uint16_t cylinder, uint8_t head);
// At a disk reset: every floppy image being made takes its drive's path when all its tracks
// have been formatted; otherwise it is removed, and the drive holds a blank disk again.
void settle_new_floppy_images();
