// Fuzzes the FAT file system. The input is a volume's bytes in memory (its sector size taken
// from its own boot sector where that names one, else 512); a volume that mounts is walked
// through: every directory listed, every file read in full; then a file is made, written,
// grown past a cluster and cut, a directory made, the first file found given a second entry
// there as a stopped move leaves it and the move ended as a mount ends it, and the file
// removed. Damage of any kind must end in an error, never a crash, an overrun or a walk that
// does not end.
#include "platform/drives/fat_volume.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int MAX_DEPTH = 8;
constexpr size_t MAX_ENTRIES_WALKED = 2000;

class MemorySectors : public VolumeSectors {
public:
    MemorySectors(std::vector<uint8_t> bytes, uint16_t size) : bytes_(std::move(bytes)), size_(size) {}
    uint16_t sector_size() const override { return size_; }
    uint32_t sector_count() const override { return uint32_t(bytes_.size() / size_); }
    DeviceResult read(uint32_t first, uint32_t count, uint8_t* data) override {
        if (uint64_t(first) + count > sector_count())
            return DEVICE_SECTOR_NOT_FOUND;
        std::memcpy(data, &bytes_[size_t(first) * size_], size_t(count) * size_);
        return DEVICE_OK;
    }
    DeviceResult write(uint32_t first, uint32_t count, const uint8_t* data) override {
        if (uint64_t(first) + count > sector_count())
            return DEVICE_SECTOR_NOT_FOUND;
        std::memcpy(&bytes_[size_t(first) * size_], data, size_t(count) * size_);
        return DEVICE_OK;
    }

private:
    std::vector<uint8_t> bytes_;
    uint16_t size_;
};

struct Walk {
    explicit Walk(FatVolume& v) : volume(v) {}
    FatVolume& volume;
    size_t entries = 0;
    FatEntry first_file;
    bool found_file = false;
};

void read_whole(FatVolume& volume, const FatEntry& entry) {
    FatFile file{entry.raw.first_cluster(), entry.raw.size()};
    std::vector<uint8_t> buffer(65536);
    for (uint32_t position = 0; position < file.size;) {
        uint32_t done = 0;
        if (volume.read_file(file, position, uint32_t(buffer.size()), buffer.data(), done) != FatStatus::OK || done == 0)
            return;
        position += done;
    }
}

void walk(Walk& w, uint16_t directory, int depth) {
    std::vector<FatEntry> entries;
    if (depth > MAX_DEPTH || w.volume.list(directory, entries) != FatStatus::OK)
        return;
    for (const FatEntry& e : entries) {
        if (++w.entries > MAX_ENTRIES_WALKED)
            return;
        const uint8_t attribute = e.raw.attribute();
        if (e.raw.bytes[0] == '.' || (attribute & DOS_ATTR_VOLUME))
            continue;
        if (attribute & DOS_ATTR_DIRECTORY) {
            walk(w, e.raw.first_cluster(), depth + 1);
            continue;
        }
        read_whole(w.volume, e);
        if (!w.found_file) {
            w.first_file = e;
            w.found_file = true;
        }
    }
}

void change(FatVolume& volume, Walk& w) {
    FatName name;
    std::memcpy(name.data(), "FUZZ    BIN", 11);
    FatDirEntry raw;
    std::memcpy(raw.name(), name.data(), 11);
    raw.set_attribute(DOS_ATTR_ARCHIVE);
    FatEntry made;
    FatFile file;
    std::vector<uint8_t> bytes(volume.geometry().cluster_bytes() + 100, 0x5A);
    uint32_t done = 0;
    if (volume.write_file(file, 0, uint32_t(bytes.size()), bytes.data(), done, TableWrite::WITH_ENTRY) == FatStatus::OK &&
        volume.write_table() == FatStatus::OK) {
        raw.set_first_cluster(file.first_cluster);
        raw.set_size(file.size);
        if (volume.add_entry(0, raw, made) == FatStatus::OK) {
            volume.write_file(file, file.size + 10, 20, bytes.data(), done, TableWrite::NOW);
            file.size = 50;
            volume.cut_file(file);
        }
    }
    FatName directory;
    std::memcpy(directory.data(), "FUZZDIR    ", 11);
    uint16_t cluster = 0;
    const bool made_directory =
        volume.take_cluster(cluster) == FatStatus::OK && volume.make_directory(0, directory, {}, cluster, 0, 0, made) == FatStatus::OK;
    if (w.found_file) {
        FatEntry kept = w.first_file;
        std::vector<EntryPlace> room;
        FatEntry copy;
        if (made_directory && volume.make_room(cluster, 1, room) == FatStatus::OK &&
            volume.put_entry(cluster, room, w.first_file.raw, {}, copy) == FatStatus::OK) {
            const FatEntry& old = w.first_file;
            volume.finish_move({old.directory, old.place, cluster, copy.place, 0, old.raw.first_cluster()});
            kept = copy;
        }
        volume.remove_with_clusters(kept);
    }
    walk(w, 0, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint16_t sector_size = 512;
    if (size >= 0x0D) {
        const uint16_t named = uint16_t(data[0x0B] | data[0x0C] << 8);
        if (named >= 128 && named <= 4096 && (named & (named - 1)) == 0)
            sector_size = named;
    }
    MemorySectors sectors(std::vector<uint8_t>(data, data + size), sector_size);
    FatVolume volume(sectors);
    if (volume.mount() != FatStatus::OK)
        return 0;
    Walk w(volume);
    walk(w, 0, 0);
    change(volume, w);
    return 0;
}
