// The file systems of the image drives: mounted when first used, and read afresh when their
// image file was changed by anything but them (another program, the disk BIOS, an absolute
// write; looked at once in two seconds at most), after a failing sector, at a disk reset, at
// power-on and after a child program. Volume errors as
// MS-DOS errors. Writes the table of mounted volumes; the image only through FatVolume.
#include "platform/dos/clock.h"
#include "platform/dos/files_internal.h"

#include "platform/drives/drive_map.h"
#include "platform/host_files.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

uint64_t volume_writes = 0;   // sector writes of every volume so far

// The logical sectors of a disk image as a volume reads and writes them.
class ImageSectors : public VolumeSectors {
public:
    explicit ImageSectors(std::shared_ptr<DiskImage> image) : image_(std::move(image)) {}
    uint16_t sector_size() const override { return image_->logical_sector_size(); }
    uint32_t sector_count() const override { return image_->logical_sector_count(); }
    DeviceResult read(uint32_t first, uint32_t count, uint8_t* data) override {
        return result_of(image_->read_logical(first, count, data), false);
    }
    DeviceResult write(uint32_t first, uint32_t count, const uint8_t* data) override {
        written_ = true;
        ++volume_writes;
        if (injected_image_write_drop())
            return DEVICE_OK;
        return result_of(image_->write_logical(first, count, data), true);
    }
    // True once after the volume wrote to the image.
    bool take_written() {
        const bool written = written_;
        written_ = false;
        return written;
    }

private:
    static DeviceResult result_of(ImageStatus status, bool writing) {
        switch (status) {
        case IMAGE_OK: return DEVICE_OK;
        case IMAGE_WRITE_PROTECTED: return DEVICE_WRITE_PROTECTED;
        case IMAGE_NO_SECTOR:
        case IMAGE_OUT_OF_RANGE:
        case IMAGE_DELETED_DATA:
        case IMAGE_NO_ADDRESS_MARK:
        case IMAGE_NO_DATA_MARK: return DEVICE_SECTOR_NOT_FOUND;
        case IMAGE_ID_CRC_ERROR:
        case IMAGE_DATA_CRC_ERROR: return DEVICE_DATA_ERROR;
        case IMAGE_HOST_ERROR: return writing ? DEVICE_WRITE_FAULT : DEVICE_READ_FAULT;
        case IMAGE_BAD_FORMAT: break;
        }
        return DEVICE_GENERAL_FAILURE;
    }

    std::shared_ptr<DiskImage> image_;
    bool written_ = false;
};

// What says that an image file is as the volume left it.
struct FileState {
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified {};
    bool operator==(const FileState& o) const {
        return inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec;
    }
};

FileState state_of(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return {};
    return {st.st_ino, st.st_size, st.st_mtim};
}

// An image file looked at less than this long ago is taken to hold the same disk, as MS-DOS's
// floppy driver takes a disk it read within the last two seconds to be unchanged.
constexpr auto UNCHANGED_WITHIN = std::chrono::seconds(2);

struct MountedVolume {
    std::shared_ptr<DiskImage> image;
    std::unique_ptr<ImageSectors> sectors;
    std::unique_ptr<FatVolume> volume;
    FileState seen;
    std::chrono::steady_clock::time_point looked_at;
};

std::map<int, MountedVolume> mounted;

// The host path of the record of chains in flight on the image file `path` (by its identity),
// or "" without a state directory.
std::string chain_record_path(const std::string& path) {
    char directory[HOST_PATH_MAX];
    struct stat st {};
    if (!state_directory(directory, sizeof directory) || stat(path.c_str(), &st) != 0)
        return {};
    return std::string(directory) + "/chains-" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino);
}

// The record of an image, held open from the first change that writes one: a change writes
// its record, ended by a NUL, over the start of the file and a lone NUL there when done, which
// costs far less than making and removing a file at every change (what lies after the NUL is
// left from longer records). A record that names nothing is removed at the program's end; the
// next mount removes one that a stop left.
struct RecordFile {
    std::string path;
    int fd = -1;
    std::string left;    // what a stop left in it that no mount has read (kept in each record)
    std::string named;   // what it names now, after its first line
    bool held = false;   // by a change under way
};

std::map<std::string, RecordFile> record_files;   // by the image's path

// Closes `file`, and removes it when it names nothing.
void close_record_file(const RecordFile& file) {
    char first = 0;
    const bool empty = pread(file.fd, &first, 1, 0) != 1 || first == 0;
    close(file.fd);
    if (empty)
        unlink(file.path.c_str());
}

void close_record_files() {
    for (const auto& [image, file] : record_files)
        close_record_file(file);
    record_files.clear();
}

// The record file of the image at `image_path`, opened at the first call; null without a
// state directory or when it cannot be written.
RecordFile* record_file_of(const std::string& image_path) {
    if (const auto it = record_files.find(image_path); it != record_files.end())
        return &it->second;
    RecordFile file;
    file.path = chain_record_path(image_path);
    if (file.path.empty())
        return nullptr;
    char left[4096];
    size_t size = 0;
    const std::string first_line = image_path + "\n";
    if (host_read_file(file.path.c_str(), left, sizeof left, size)) {
        const std::string_view record(left, std::find(left, left + size, '\0') - left);
        if (record.starts_with(first_line))
            file.left = record.substr(first_line.size());
    }
    file.fd = open(file.path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (file.fd < 0)
        return nullptr;
    static const bool removed_at_end = std::atexit(close_record_files) == 0;
    (void)removed_at_end;
    return &record_files.emplace(image_path, std::move(file)).first->second;
}

// Closes the record file of the image at `image_path`, unless a change holds it, so that a
// mount reads what is in it.
void let_go_of_record_file(const std::string& image_path) {
    const auto it = record_files.find(image_path);
    if (it == record_files.end() || it->second.held)
        return;
    close_record_file(it->second);
    record_files.erase(it);
}

// A move's line in a record: "move", then the directory, sector and offset of its old entry
// and of its new one, the pieces of the new one's long name, and the first cluster.
std::string move_line(const EntryMove& m) {
    char line[128];
    std::snprintf(line, sizeof line, "move %u %u %u %u %u %u %u %u\n", unsigned(m.from_directory), unsigned(m.from.sector),
                  unsigned(m.from.offset), unsigned(m.to_directory), unsigned(m.to.sector), unsigned(m.to.offset),
                  unsigned(m.pieces), unsigned(m.first_cluster));
    return line;
}

bool parse_move_line(const char* line, EntryMove& m) {
    unsigned from_directory = 0, from_offset = 0, to_directory = 0, to_offset = 0, first_cluster = 0;
    if (std::sscanf(line, "move %u %u %u %u %u %u %u %u", &from_directory, &m.from.sector, &from_offset, &to_directory,
                    &m.to.sector, &to_offset, &m.pieces, &first_cluster) != 8)
        return false;
    m.from_directory = uint16_t(from_directory);
    m.from.offset = uint16_t(from_offset);
    m.to_directory = uint16_t(to_directory);
    m.to.offset = uint16_t(to_offset);
    m.first_cluster = uint16_t(first_cluster);
    return true;
}

// After a mount: what a stopped change of this program left, as its record names it. Its
// moves are ended first, then the chains that nothing leads to are freed.
void settle_changes_left_in_flight(const DiskImage& image, FatVolume& volume) {
    if (const auto it = record_files.find(image.path()); it != record_files.end() && it->second.held)
        return;   // a change under way here
    let_go_of_record_file(image.path());
    const std::string record = chain_record_path(image.path());
    char text[4096];
    size_t size = 0;
    if (record.empty() || !host_read_file(record.c_str(), text, sizeof text - 1, size))
        return;
    text[size] = 0;
    // The first line names the image the record is of; a record of another file (whose place
    // this one took) is dropped.
    char* const line_end = std::strchr(text, '\n');
    if (!line_end || std::string(text, line_end) != image.path()) {
        std::remove(record.c_str());
        return;
    }
    std::vector<uint16_t> heads;
    std::vector<EntryMove> moves;
    for (char* line = line_end + 1; *line;) {
        char* const end = std::strchr(line, '\n');
        if (end)
            *end = 0;
        EntryMove move;
        char* after = nullptr;
        if (parse_move_line(line, move))
            moves.push_back(move);
        else if (const unsigned long head = std::strtoul(line, &after, 10); after != line)
            heads.push_back(uint16_t(head));
        if (!end)
            break;
        line = end + 1;
    }
    for (const EntryMove& move : moves)
        if (volume.finish_move(move) != FatStatus::OK)
            return;
    uint32_t freed = 0;
    if (volume.free_lost_chains(heads, freed) == FatStatus::OK)
        std::remove(record.c_str());
}

}  // namespace

ChainsInFlight::ChainsInFlight(int drive, const std::vector<uint16_t>& heads, const std::vector<EntryMove>& moves) {
    const DiskImage* image = disk_image_of(drive);
    std::string text;
    for (const uint16_t head : heads)
        if (head >= 2)
            text += std::to_string(head) + "\n";
    for (const EntryMove& move : moves)
        text += move_line(move);
    if (!image || text.empty())
        return;
    RecordFile* file = record_file_of(image->path());
    if (!file || file->held)
        return;
    file->named = file->left + text;
    const std::string record = image->path() + "\n" + file->named + '\0';
    if (pwrite(file->fd, record.data(), record.size(), 0) != ssize_t(record.size()))
        return;
    file->held = true;
    record_ = image->path();
}

ChainsInFlight::~ChainsInFlight() {
    const auto it = record_.empty() ? record_files.end() : record_files.find(record_);
    if (it == record_files.end())
        return;
    RecordFile& file = it->second;
    // A stop (as the tests make one) leaves the record as written, for the next mount.
    if (injected_image_writes_stopped())
        file.left = file.named;
    else if (pwrite(file.fd, "", 1, 0) == 1)
        file.left.clear();
    file.held = false;
}

DiskImage* disk_image_of(int drive) {
    const DriveMapping* m = drive_mapping(drive);
    return m && m->backing != DriveBacking::HOST_DIRECTORY ? m->image.get() : nullptr;
}

FatVolume* image_volume(int drive, DosError& error) {
    const DriveMapping* m = drive_mapping(drive);
    if (!m || !m->image) {
        error = drive_not_ready(drive);
        return nullptr;
    }
    const auto time = std::chrono::steady_clock::now();
    if (const auto it = mounted.find(drive); it != mounted.end()) {
        MountedVolume& v = it->second;
        if (v.image == m->image && time - v.looked_at < UNCHANGED_WITHIN)
            return v.volume.get();
        const FileState now = state_of(m->image->path());
        if (v.image == m->image) {
            if (v.sectors->take_written())
                v.seen = now;   // what the volume itself wrote
            if (v.seen == now) {
                v.looked_at = time;
                return v.volume.get();
            }
        }
        mounted.erase(it);
    }
    MountedVolume v{m->image, std::make_unique<ImageSectors>(m->image), nullptr, state_of(m->image->path()), time};
    v.volume = std::make_unique<FatVolume>(*v.sectors);
    const FatStatus st = v.volume->mount();
    if (st != FatStatus::OK) {
        error = critical_error(st == FatStatus::DEVICE ? v.volume->device_error() : DEVICE_UNKNOWN_MEDIA, drive);
        return nullptr;
    }
    if (!m->image->write_protected())
        settle_changes_left_in_flight(*m->image, *v.volume);
    v.sectors->take_written();
    return mounted.emplace(drive, std::move(v)).first->second.volume.get();
}

DosError image_error(FatStatus status, int drive) {
    switch (status) {
    case FatStatus::OK: return DOS_OK;
    case FatStatus::NOT_FOUND: return DOS_ERR_FILE_NOT_FOUND;
    case FatStatus::PATH_NOT_FOUND: return DOS_ERR_PATH_NOT_FOUND;
    case FatStatus::DISK_FULL:
    case FatStatus::DIRECTORY_FULL: return DOS_ERR_ACCESS_DENIED;
    case FatStatus::DAMAGED:
    case FatStatus::DEVICE: break;
    }
    DeviceResult code = DEVICE_GENERAL_FAILURE;
    if (const auto it = mounted.find(drive); it != mounted.end()) {
        if (status == FatStatus::DEVICE)
            code = it->second.volume->device_error();
        mounted.erase(it);
    }
    return critical_error(code, drive);
}

void forget_image_volumes() { mounted.clear(); }

uint64_t image_directory_version(const char* path) {
    const DiskImage* image = disk_image_of(drive_of_path(path));
    if (!image)
        return 0;
    // Names change only by writes to the image: this program's, counted, or another's, which
    // change the file.
    const FileState file = state_of(image->path());
    const uint64_t parts[] = {uint64_t(file.inode), uint64_t(file.size), uint64_t(file.modified.tv_sec),
                              uint64_t(file.modified.tv_nsec), volume_writes};
    uint64_t version = 0xCBF29CE484222325ull;
    for (const uint64_t part : parts)
        version = (version ^ part) * 0x100000001B3ull;
    return version | 1;
}

void time_stamp_now(uint16_t& date, uint16_t& time) {
    const DosDate d = dos_get_date();
    const DosTime t = dos_get_time();
    date = uint16_t((d.year - 1980) << 9 | d.month << 5 | d.day);
    time = uint16_t(t.hour << 11 | t.minute << 5 | t.second / 2);
}
