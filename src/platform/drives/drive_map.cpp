// Drive map parsing, the DA/UA of each drive, and lookup. Owns the map and the open images.
#include "platform/drives/drive_map.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::vector<DriveMapping> mappings;

std::string normalised(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved)
        return {};
    std::string result(resolved);
    std::free(resolved);
    return result;
}

DriveMapping directory_mapping(int drive, std::string root) {
    return {drive, std::move(root), DriveBacking::HOST_DIRECTORY, nullptr, 0, false, {}, {}};
}

std::string drive_label(int drive) { return std::string("quen: drive ") + char('A' + drive) + ": "; }

constexpr char NEW_IMAGE_PREFIX[] = "new:";

// A floppy drive for an image that a disk copy makes: PATH's directory must exist.
bool add_new_floppy(int drive, const std::string& path, std::vector<DriveMapping>& list, std::string& error) {
    const size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    struct stat st {};
    if (name.empty() || stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = drive_label(drive) + "new:" + path + " names no file in an existing directory";
        return false;
    }
    const std::string parent = normalised(directory);
    list.push_back({drive, parent == "/" ? "/" + name : parent + "/" + name, DriveBacking::FLOPPY_IMAGE, nullptr, 0, false, {}, {}});
    return true;
}

bool add_image(int drive, const std::string& path, bool floppy_only, std::vector<DriveMapping>& list,
               std::string& error) {
    std::string reason;
    std::shared_ptr<DiskImage> image = DiskImage::open(path, reason);
    if (!image) {
        error = drive_label(drive) + path + " is not a disk image QUEN can use: " + reason;
        return false;
    }
    if (floppy_only && image->is_hard_disk()) {
        error = drive_label(drive) + "new:" + path + " is a hard-disk image, not a floppy";
        return false;
    }
    const DriveBacking backing = image->is_hard_disk() ? DriveBacking::HARD_DISK_IMAGE : DriveBacking::FLOPPY_IMAGE;
    list.push_back({drive, normalised(path), backing, std::move(image), 0, false, {}, {}});
    return true;
}

bool add_mapping(const std::string& entry, std::vector<DriveMapping>& list, std::string& error) {
    if (entry.size() < 3 || !std::isalpha(uint8_t(entry[0])) || entry[1] != '=') {
        error = "quen: a drive is given as X=PATH, not \"" + entry + "\"";
        return false;
    }
    const int drive = std::toupper(uint8_t(entry[0])) - 'A';
    for (const DriveMapping& m : list)
        if (m.drive == drive) {
            error = drive_label(drive) + "is given twice";
            return false;
        }
    std::string path = entry.substr(2);
    const bool new_image = path.starts_with(NEW_IMAGE_PREFIX);
    if (new_image)
        path = path.substr(sizeof NEW_IMAGE_PREFIX - 1);
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        if (new_image)
            return add_new_floppy(drive, path, list, error);
        error = drive_label(drive) + path + " does not exist (new:" + path +
                " names a floppy image that a disk copy makes)";
        return false;
    }
    if (S_ISREG(st.st_mode))
        return add_image(drive, path, new_image, list, error);
    if (!S_ISDIR(st.st_mode) || new_image) {
        error = drive_label(drive) + path + " is neither a directory nor a disk image";
        return false;
    }
    list.push_back(directory_mapping(drive, normalised(path)));
    return true;
}

// DA/UA of every mapping; false with a message when there are more images of a kind than units.
bool assign_unit_addresses(std::vector<DriveMapping>& list, std::string& error) {
    std::vector<DriveMapping*> in_letter_order;
    for (DriveMapping& m : list)
        in_letter_order.push_back(&m);
    std::sort(in_letter_order.begin(), in_letter_order.end(),
              [](const DriveMapping* a, const DriveMapping* b) { return a->drive < b->drive; });
    int floppies = 0, hard_disks = 0;
    uint8_t next_directory = FIRST_DIRECTORY_UNIT;
    for (DriveMapping* mapping : in_letter_order) {
        DriveMapping& m = *mapping;
        switch (m.backing) {
        case DriveBacking::FLOPPY_IMAGE:
            if (floppies == FLOPPY_UNITS) {
                error = drive_label(m.drive) + "there are only four floppy drives";
                return false;
            }
            m.unit_address = uint8_t(FIRST_FLOPPY_UNIT + floppies++);
            break;
        case DriveBacking::HARD_DISK_IMAGE:
            if (hard_disks == HARD_DISK_IMAGE_UNITS) {
                error = drive_label(m.drive) + "there are only eight hard-disk images";
                return false;
            }
            m.unit_address = uint8_t(FIRST_HARD_DISK_IMAGE_UNIT + hard_disks++);
            break;
        case DriveBacking::HOST_DIRECTORY:
            m.unit_address = next_directory;
            if (next_directory < LAST_DIRECTORY_UNIT)
                ++next_directory;
            break;
        }
    }
    return true;
}

std::vector<std::string> split_environment(const char* environment) {
    std::vector<std::string> entries;
    std::string entry;
    for (const char* p = environment; *p; ++p) {
        // A ':' starts a new entry only where "X=" follows; paths may hold colons too.
        if (*p == ':' && std::isalpha(uint8_t(p[1])) && p[2] == '=') {
            entries.push_back(entry);
            entry.clear();
        } else {
            entry += *p;
        }
    }
    if (!entry.empty())
        entries.push_back(entry);
    return entries;
}

}  // namespace

bool build_drive_map(const std::vector<std::string>& options, const char* environment, const char* home,
                     std::string& error) {
    std::vector<DriveMapping> list;
    std::vector<std::string> entries = options;
    if (entries.empty() && environment && *environment)
        entries = split_environment(environment);
    for (const std::string& entry : entries)
        if (!add_mapping(entry, list, error))
            return false;
    if (entries.empty()) {
        list.push_back(directory_mapping(0, "/"));
        const std::string home_root = home ? normalised(home) : std::string();
        if (!home_root.empty() && home_root != "/")
            list.push_back(directory_mapping(1, home_root));
    }
    if (!assign_unit_addresses(list, error))
        return false;
    mappings = std::move(list);
    return true;
}

bool unmap_substitute_drive(int drive) {
    const auto found = std::find_if(mappings.begin(), mappings.end(),
                                    [&](const DriveMapping& m) { return m.drive == drive && !m.stands_for.empty(); });
    if (found == mappings.end())
        return false;
    mappings.erase(found);
    std::string error;
    assign_unit_addresses(mappings, error);
    return true;
}

bool map_substitute_drive(const std::string& host_directory, const std::string& stands_for, int& drive) {
    for (drive = 0; drive < 26; ++drive)
        if (drive_mapping(drive) == nullptr) {
            mappings.push_back(directory_mapping(drive, normalised(host_directory)));
            mappings.back().stands_for = stands_for;
            std::sort(mappings.begin(), mappings.end(),
                      [](const DriveMapping& a, const DriveMapping& b) { return a.drive < b.drive; });
            std::string error;
            assign_unit_addresses(mappings, error);   // a directory never runs out of units
            return true;
        }
    return false;
}

const std::vector<DriveMapping>& drive_map() { return mappings; }

const DriveMapping* drive_mapping(int drive) {
    for (const DriveMapping& m : mappings)
        if (m.drive == drive)
            return &m;
    return nullptr;
}

bool drive_for_host_path(const std::string& host_path, int& drive, std::string& relative) {
    size_t best_length = 0;
    bool found = false;
    for (const DriveMapping& m : mappings) {
        if (m.backing != DriveBacking::HOST_DIRECTORY)
            continue;
        const std::string& root = m.root;
        const bool inside = root == "/" ||
            (host_path.compare(0, root.size(), root) == 0 && (host_path.size() == root.size() || host_path[root.size()] == '/'));
        if (!inside || (found && root.size() <= best_length))
            continue;
        found = true;
        best_length = root.size();
        drive = m.drive;
        relative = root == "/" ? host_path.substr(1) : host_path.substr(std::min(host_path.size(), root.size() + 1));
    }
    return found;
}

const DriveMapping* image_drive(uint8_t unit_address) {
    for (const DriveMapping& m : mappings)
        if (m.backing != DriveBacking::HOST_DIRECTORY && m.unit_address == unit_address)
            return &m;
    return nullptr;
}

void notice_disk_change(int drive) {
    for (DriveMapping& m : mappings)
        if (m.drive == drive && m.backing == DriveBacking::FLOPPY_IMAGE && !(m.image && m.image->still_at_path())) {
            std::string error;
            m.image = DiskImage::open(m.root, error);
            if (m.image && m.image->is_hard_disk())
                m.image.reset();
        }
}

namespace {

// The temporary name a new image is made under: beside `path`, a hidden name that keeps its
// extension (".part-NAME.D88").
std::string part_path_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return path.substr(0, slash + 1) + ".part-" + path.substr(slash + 1);
}

}  // namespace

DiskImage* make_floppy_image(int drive, const DiskGeometry& geometry, uint8_t fill, std::string& error) {
    for (DriveMapping& m : mappings)
        if (m.drive == drive && m.backing == DriveBacking::FLOPPY_IMAGE) {
            m.image = DiskImage::create(part_path_of(m.root), format_for_new_image(m.root), geometry, fill, error);
            m.making = m.image != nullptr;
            m.formatted.clear();
            return m.image.get();
        }
    error = "no floppy drive";
    return nullptr;
}

void note_track_formatted(int drive, uint16_t cylinder, uint8_t head) {
    for (DriveMapping& m : mappings)
        if (m.drive == drive && m.making)
            m.formatted.insert(cylinder * 2 + head);
}

void settle_new_floppy_images() {
    for (DriveMapping& m : mappings) {
        if (!m.making)
            continue;
        m.making = false;
        const DiskGeometry& g = m.image->geometry();
        int whole = 0;
        for (const int track : m.formatted)
            whole += track / 2 < g.cylinders && track % 2 < g.heads;
        if (whole == g.cylinders * g.heads && m.image->rename_file(m.root))
            continue;
        ::unlink(m.image->path().c_str());
        m.image.reset();
    }
}
