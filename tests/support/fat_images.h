// FAT disk images made by mkfs.fat and filled by mtools, in the three kinds the image drives
// are tested on, and the outside tools' view of them afterwards (mtools, fsck.fat -n).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

enum class FatKind {
    FLOPPY_125,     // 1.25 MB 2HD: 1,024-byte sectors, FAT12
    FLOPPY_144,     // 1.44 MB: 512-byte sectors, FAT12
    HARD_DISK_16,   // an HDI hard disk whose MS-DOS partition holds a 35 MB FAT16 volume
};

struct FatImage {
    FatKind kind = FatKind::FLOPPY_125;
    std::string path;             // the image file
    size_t volume_offset = 0;     // where its FAT volume begins in the file
    size_t volume_size = 0;
};

const char* name_of(FatKind kind);

// Writes a fresh image of `kind` at `path`, then runs each of `commands` on its volume: mtools
// commands with "-i IMAGE" left out ("mmd ::/SUB", "mcopy -o /host/file ::/SUB/F.TXT").
FatImage make_fat_image(FatKind kind, const std::string& path, const std::vector<std::string>& commands = {});
// An image of `kind` made as above in the host directory `directory`, mapped as B: beside that
// directory as A:, on a machine powered on afresh.
FatImage map_fat_image(FatKind kind, const std::string& directory, const std::vector<std::string>& commands = {});
// The output of an mtools command on the volume (as above), stdout and stderr.
std::string mtools(const FatImage& image, const std::string& command);
// The paths mdir lists, recursively, long names where an entry has one ("::/SUB/", "::/A.TXT").
std::vector<std::string> listed_paths(const FatImage& image);
// fsck.fat -n on the volume: true when it reports nothing wrong; `report` gets what it said.
bool volume_is_clean(const FatImage& image, std::string& report);
// The volume's bytes, and the volume written back from them.
std::vector<unsigned char> volume_bytes(const FatImage& image);
void write_volume_bytes(const FatImage& image, const std::vector<unsigned char>& bytes);
