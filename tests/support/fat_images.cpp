#include "support/fat_images.h"

#include "support/disk_images.h"
#include "support/temp_drive.h"

#include <cstdio>
#include <fcntl.h>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace {

constexpr uint32_t HARD_DISK_VOLUME_SECTORS = 70000;   // more than 65,535: 32-bit sector numbers
const DiskGeometry HARD_DISK_GEOMETRY{520, 8, 17, 512, 2};

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The command's output (stdout and stderr) and whether it exited with 0.
std::string capture(const std::string& command, bool& succeeded) {
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        throw std::runtime_error("popen failed");
    std::string out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    succeeded = pclose(pipe) == 0;
    return out;
}

// The bytes of the file `path` (read_bytes reads byte by byte, slow for a hard disk).
std::vector<uint8_t> file_bytes(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        throw std::runtime_error("cannot read " + path);
    std::vector<uint8_t> bytes;
    uint8_t buffer[1 << 16];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
    return bytes;
}

std::string volume_argument(const FatImage& image) {
    return quoted(image.path) + (image.volume_offset ? "@@" + std::to_string(image.volume_offset) : "");
}

}  // namespace

const char* name_of(FatKind kind) {
    switch (kind) {
    case FatKind::FLOPPY_125: return "floppy_125";
    case FatKind::FLOPPY_144: return "floppy_144";
    case FatKind::HARD_DISK_16: return "hard_disk_16";
    }
    return "?";
}

FatImage make_fat_image(FatKind kind, const std::string& path, const std::vector<std::string>& commands) {
    FatImage image;
    image.kind = kind;
    image.path = path;
    bool made = false;
    if (kind == FatKind::HARD_DISK_16) {
        std::remove(path.c_str());
        capture("mkfs.fat -S 512 -C " + quoted(path) + " " + std::to_string(HARD_DISK_VOLUME_SECTORS / 2), made);
        image.volume_size = size_t(HARD_DISK_VOLUME_SECTORS) * 512;
    } else {
        const std::vector<uint8_t> volume = make_fat_floppy(kind == FatKind::FLOPPY_125 ? FloppyKind::MB_125 : FloppyKind::MB_144);
        image.volume_size = volume.size();
        write_bytes(path, volume);
        made = true;
    }
    if (!made)
        throw std::runtime_error("mkfs.fat failed");
    for (const std::string& command : commands) {
        const size_t space = command.find(' ');
        bool succeeded = false;
        const std::string out = capture("MTOOLS_SKIP_CHECK=1 " + command.substr(0, space) + " -i " + quoted(path) +
                                            command.substr(space),
                                        succeeded);
        if (!succeeded)
            throw std::runtime_error("failed: " + command + ": " + out);
    }
    if (kind == FatKind::HARD_DISK_16) {
        const DiskGeometry& g = HARD_DISK_GEOMETRY;
        write_bytes(path, make_hdi(g, file_bytes(path)));
        image.volume_offset = 4096 + size_t(g.heads) * g.sectors_per_track * g.bytes_per_sector;
    }
    return image;
}

FatImage map_fat_image(FatKind kind, const std::string& directory, const std::vector<std::string>& commands) {
    const FatImage image =
        make_fat_image(kind, directory + (kind == FatKind::HARD_DISK_16 ? "/disk.hdi" : "/disk.hdm"), commands);
    map_drives_for_test({"A=" + directory, "B=" + image.path});
    return image;
}

std::string mtools(const FatImage& image, const std::string& command) {
    const size_t space = command.find(' ');
    bool succeeded = false;
    return capture("MTOOLS_SKIP_CHECK=1 " + command.substr(0, space) + " -i " + volume_argument(image) +
                       (space == std::string::npos ? "" : command.substr(space)),
                   succeeded);
}

std::vector<std::string> listed_paths(const FatImage& image) {
    std::istringstream lines(mtools(image, "mdir -/ -b -a ::/"));
    std::vector<std::string> paths;
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("::/"))
            paths.push_back(line);
    return paths;
}

std::vector<unsigned char> volume_bytes(const FatImage& image) {
    const std::vector<uint8_t> file = file_bytes(image.path);
    if (file.size() < image.volume_offset + image.volume_size)
        throw std::runtime_error("the image lost its volume");
    return std::vector<unsigned char>(file.begin() + long(image.volume_offset),
                                      file.begin() + long(image.volume_offset + image.volume_size));
}

void write_volume_bytes(const FatImage& image, const std::vector<unsigned char>& bytes) {
    std::vector<uint8_t> file = file_bytes(image.path);
    std::copy(bytes.begin(), bytes.end(), file.begin() + long(image.volume_offset));
    write_bytes(image.path, file);
}

namespace {

// The volume's bytes into the file open as `target`, copied by the kernel (no bytes pass
// through here); false where it cannot.
bool copy_volume_into(const FatImage& image, int target) {
    const int source = open(image.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return false;
    loff_t from = loff_t(image.volume_offset);
    size_t left = image.volume_size;
    while (left > 0) {
        const ssize_t n = copy_file_range(source, &from, target, nullptr, left, 0);
        if (n <= 0)
            break;
        left -= size_t(n);
    }
    close(source);
    return left == 0;
}

}  // namespace

bool volume_is_clean(const FatImage& image, std::string& report) {
    char pattern[] = "/tmp/quen-volume-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd < 0)
        throw std::runtime_error("mkstemp failed");
    const bool copied = copy_volume_into(image, fd);
    close(fd);
    if (!copied)
        write_bytes(pattern, volume_bytes(image));
    bool succeeded = false;
    report = capture("fsck.fat -n " + quoted(pattern), succeeded);
    std::remove(pattern);
    return succeeded;
}
