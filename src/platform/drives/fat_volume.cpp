// The FAT12/16 file system: boot sector figures, the table, directories, file clusters. Writes
// the volume's sectors alone, each change in the order of fat_volume.h.
#include "platform/drives/fat_volume.h"

#include "platform/drives/short_names.h"
#include "platform/little_endian.h"
#include "platform/text_encoding.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

constexpr uint8_t END_OF_DIRECTORY = 0x00;
constexpr uint8_t FREE_ENTRY = 0xE5;
constexpr uint8_t STANDS_FOR_E5 = 0x05;
constexpr uint32_t ENTRY_SIZE = 32;
constexpr uint32_t LARGEST_CLUSTER_COUNT = 65524;   // beyond it the volume would be FAT32
constexpr uint32_t FAT12_CLUSTER_LIMIT = 4085;
constexpr size_t DIRECTORY_CACHE_LIMIT = 4096;      // sectors kept before the cache starts afresh
constexpr uint32_t TABLE_WRITE_GAP = 9;             // unchanged table sectors one write takes along

bool is_power_of_two(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// Upper-cases the single-byte letters of one blank-padded part of a name.
void upcase_part(uint8_t* part, size_t width) {
    for (size_t i = 0; i < width; ++i) {
        if (is_shift_jis_lead_byte(part[i]) && i + 1 < width) {
            ++i;
            continue;
        }
        if (part[i] >= 'a' && part[i] <= 'z')
            part[i] = uint8_t(part[i] - 'a' + 'A');
    }
}

// The checksum a long name's pieces carry of the 11 name bytes of their entry.
uint8_t long_name_checksum(const uint8_t* name) {
    uint8_t sum = 0;
    for (int i = 0; i < 11; ++i)
        sum = uint8_t(((sum & 1) ? 0x80 : 0) + (sum >> 1) + name[i]);
    return sum;
}

uint8_t zeros[4096];

}  // namespace

// ---- entries and names ----

uint16_t FatDirEntry::time() const { return load_le16(bytes + DIR_TIME); }
uint16_t FatDirEntry::date() const { return load_le16(bytes + DIR_DATE); }
uint16_t FatDirEntry::first_cluster() const { return load_le16(bytes + DIR_FIRST_CLUSTER); }
uint32_t FatDirEntry::size() const { return load_le32(bytes + DIR_FILE_SIZE); }
void FatDirEntry::set_time(uint16_t date, uint16_t time) {
    store_le16(bytes + DIR_TIME, time);
    store_le16(bytes + DIR_DATE, date);
}
void FatDirEntry::set_first_cluster(uint16_t cluster) { store_le16(bytes + DIR_FIRST_CLUSTER, cluster); }
void FatDirEntry::set_size(uint32_t size) { store_le32(bytes + DIR_FILE_SIZE, size); }

bool fat_name_of(const std::string& dos_name, FatName& name) {
    if (!is_valid_short_name(dos_name))
        return false;
    name.fill(' ');
    size_t field = 0, limit = 8;
    for (size_t i = 0; i < dos_name.size(); ++i) {
        const uint8_t byte = uint8_t(dos_name[i]);
        if (byte == '.' && limit == 8) {
            field = 8;
            limit = 11;
            continue;
        }
        if (field < limit)
            name[field++] = byte;
    }
    upcase_part(name.data(), 8);
    upcase_part(name.data() + 8, 3);
    if (name[0] == FREE_ENTRY)
        name[0] = STANDS_FOR_E5;
    return true;
}

std::string text_of_fat_name(const uint8_t* name) {
    size_t base = 8, extension = 3;
    while (base > 0 && name[base - 1] == ' ')
        --base;
    while (extension > 0 && name[8 + extension - 1] == ' ')
        --extension;
    std::string text(reinterpret_cast<const char*>(name), base);
    if (!text.empty() && uint8_t(text[0]) == STANDS_FOR_E5)
        text[0] = char(FREE_ENTRY);
    if (extension > 0) {
        text.push_back('.');
        text.append(reinterpret_cast<const char*>(name + 8), extension);
    }
    return text;
}

// ---- long names ----

namespace {

// Where the 13 characters of a piece lie in its 32 bytes.
constexpr uint8_t PIECE_CHARACTER_AT[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
constexpr uint8_t LAST_PIECE = 0x40;
constexpr size_t LONG_NAME_LIMIT = 255;

}  // namespace

bool long_name_pieces_of(const std::u16string& name, const uint8_t* short_name, std::vector<FatDirEntry>& pieces) {
    pieces.clear();
    if (name.empty() || name.size() > LONG_NAME_LIMIT || name.back() == u' ' || name.back() == u'.')
        return false;
    for (const char16_t c : name)
        if (c < 0x20 || std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos)
            return false;
    const size_t count = (name.size() + 12) / 13;
    const uint8_t sum = long_name_checksum(short_name);
    for (size_t n = count; n >= 1; --n) {   // the last piece comes first
        FatDirEntry piece;
        piece.bytes[PIECE_NUMBER] = uint8_t(n | (n == count ? LAST_PIECE : 0));
        piece.bytes[DIR_ATTRIBUTE] = FAT_ATTR_LONG_NAME;
        piece.bytes[PIECE_CHECKSUM] = sum;
        for (size_t k = 0; k < 13; ++k) {
            const size_t at = (n - 1) * 13 + k;
            const char16_t c = at < name.size() ? name[at] : at == name.size() ? u'\0' : char16_t(0xFFFF);
            store_le16(piece.bytes + PIECE_CHARACTER_AT[k], c);
        }
        pieces.push_back(piece);
    }
    return true;
}

// ---- the boot sector ----

bool parse_boot_sector(const uint8_t* boot, uint16_t sector_size, uint32_t sector_count, FatGeometry& g) {
    g = FatGeometry{};
    g.bytes_per_sector = load_le16(boot + BOOT_BYTES_PER_SECTOR);
    g.sectors_per_cluster = boot[BOOT_SECTORS_PER_CLUSTER];
    g.reserved_sectors = load_le16(boot + BOOT_RESERVED_SECTORS);
    g.fat_count = boot[BOOT_TABLE_COPIES];
    g.root_entries = load_le16(boot + BOOT_ROOT_ENTRIES);
    const uint16_t small_total = load_le16(boot + BOOT_SMALL_SECTOR_COUNT);
    g.total_sectors = small_total != 0 ? small_total : load_le32(boot + BOOT_SECTOR_COUNT);
    g.media = boot[BOOT_MEDIA];
    g.sectors_per_fat = load_le16(boot + BOOT_SECTORS_PER_TABLE);
    if (g.bytes_per_sector != sector_size || !is_power_of_two(g.bytes_per_sector) || g.bytes_per_sector < 128 ||
        g.bytes_per_sector > 4096 || !is_power_of_two(g.sectors_per_cluster) || g.reserved_sectors == 0 ||
        g.fat_count == 0 || g.root_entries == 0 || g.sectors_per_fat == 0 || g.media < 0xF0 ||
        g.total_sectors > sector_count || g.cluster_bytes() > 65536)
        return false;
    g.first_root_sector = g.reserved_sectors + uint32_t(g.fat_count) * g.sectors_per_fat;
    g.root_sectors = (uint32_t(g.root_entries) * ENTRY_SIZE + g.bytes_per_sector - 1) / g.bytes_per_sector;
    g.first_data_sector = g.first_root_sector + g.root_sectors;
    if (g.first_data_sector >= g.total_sectors)
        return false;
    g.cluster_count = (g.total_sectors - g.first_data_sector) / g.sectors_per_cluster;
    if (g.cluster_count == 0 || g.cluster_count > LARGEST_CLUSTER_COUNT)
        return false;
    g.fat16 = g.cluster_count >= FAT12_CLUSTER_LIMIT;
    const uint32_t highest = g.highest_cluster();
    const uint64_t table_bytes = g.fat16 ? 2ull * (highest + 1) : uint64_t(highest) + highest / 2 + 2;
    return uint64_t(g.sectors_per_fat) * g.bytes_per_sector >= table_bytes;
}

// ---- mounting and sectors ----

FatStatus FatVolume::device(DeviceResult result) {
    device_error_ = result;
    return FatStatus::DEVICE;
}

FatStatus FatVolume::read_sectors(uint32_t first, uint32_t count, uint8_t* data) {
    const DeviceResult r = sectors_.read(first, count, data);
    return r == DEVICE_OK ? FatStatus::OK : device(r);
}

FatStatus FatVolume::write_sectors(uint32_t first, uint32_t count, const uint8_t* data) {
    const DeviceResult r = sectors_.write(first, count, data);
    if (r != DEVICE_OK)
        return device(r);
    const uint16_t size = geometry_.bytes_per_sector;
    for (uint32_t i = 0; i < count; ++i) {
        const auto cached = directory_cache_.find(first + i);
        if (cached != directory_cache_.end())
            std::memcpy(cached->second.data(), data + size_t(i) * size, size);
    }
    return FatStatus::OK;
}

FatStatus FatVolume::mount() {
    const uint16_t size = sectors_.sector_size();
    if (size < 128 || size > 4096 || sectors_.sector_count() == 0)
        return FatStatus::DAMAGED;
    std::vector<uint8_t> boot(size);
    if (const DeviceResult r = sectors_.read(0, 1, boot.data()); r != DEVICE_OK)
        return device(r);
    if (!parse_boot_sector(boot.data(), size, sectors_.sector_count(), geometry_))
        return FatStatus::DAMAGED;
    return load_table();
}

FatStatus FatVolume::load_table() {
    const FatGeometry& g = geometry_;
    table_.assign(size_t(g.sectors_per_fat) * g.bytes_per_sector, 0);
    table_dirty_.assign(g.sectors_per_fat, false);
    directory_sectors_.clear();
    DeviceResult r = DEVICE_OK;
    for (uint8_t copy = 0; copy < g.fat_count; ++copy) {
        r = sectors_.read(g.reserved_sectors + uint32_t(copy) * g.sectors_per_fat, g.sectors_per_fat, table_.data());
        if (r == DEVICE_OK)
            break;
    }
    if (r != DEVICE_OK)
        return device(r);
    free_clusters_ = 0;
    for (uint32_t c = 2; c <= g.highest_cluster(); ++c)
        if (table_entry(c) == 0)
            ++free_clusters_;
    next_free_ = 2;
    directory_cache_.clear();
    return FatStatus::OK;
}

// ---- the table ----

uint16_t FatVolume::table_entry(uint32_t cluster) const {
    if (geometry_.fat16)
        return load_le16(&table_[2 * size_t(cluster)]);
    const uint16_t pair = load_le16(&table_[cluster + cluster / 2]);
    return (cluster & 1) ? uint16_t(pair >> 4) : uint16_t(pair & 0x0FFF);
}

void FatVolume::set_table_entry(uint32_t cluster, uint16_t value) {
    size_t offset;
    if (geometry_.fat16) {
        offset = 2 * size_t(cluster);
        store_le16(&table_[offset], value);
    } else {
        offset = cluster + cluster / 2;
        uint16_t pair = load_le16(&table_[offset]);
        pair = (cluster & 1) ? uint16_t((pair & 0x000F) | (value << 4)) : uint16_t((pair & 0xF000) | (value & 0x0FFF));
        store_le16(&table_[offset], pair);
    }
    table_dirty_[offset / geometry_.bytes_per_sector] = true;
    table_dirty_[(offset + 1) / geometry_.bytes_per_sector] = true;
    directory_sectors_.clear();
}

FatStatus FatVolume::next_cluster(uint16_t cluster, uint16_t& next, bool& end) const {
    next = table_entry(cluster);
    end = next >= (geometry_.fat16 ? 0xFFF8 : 0x0FF8);
    if (!end && (next < 2 || next > geometry_.highest_cluster()))
        return FatStatus::DAMAGED;   // free, bad, or outside the volume
    return FatStatus::OK;
}

FatStatus FatVolume::chain(uint16_t first, std::vector<uint16_t>& clusters) {
    clusters.clear();
    if (first == 0)
        return FatStatus::OK;
    if (first < 2 || first > geometry_.highest_cluster())
        return FatStatus::DAMAGED;
    for (uint16_t c = first;;) {
        if (clusters.size() >= geometry_.cluster_count)
            return FatStatus::DAMAGED;   // round in a circle
        clusters.push_back(c);
        uint16_t next = 0;
        bool end = false;
        if (next_cluster(c, next, end) != FatStatus::OK)
            return FatStatus::DAMAGED;
        if (end)
            return FatStatus::OK;
        c = next;
    }
}

FatStatus FatVolume::check_file_chain(uint16_t first, uint32_t size) {
    std::vector<uint16_t> clusters;
    if (const FatStatus st = chain(first, clusters); st != FatStatus::OK)
        return st;
    return uint64_t(clusters.size()) * geometry_.cluster_bytes() < size ? FatStatus::DAMAGED : FatStatus::OK;
}

FatStatus FatVolume::allocate(uint16_t after, uint16_t& cluster) {
    const FatGeometry& g = geometry_;
    for (uint32_t i = 0; free_clusters_ > 0 && i < g.cluster_count; ++i) {
        const uint32_t c = 2 + (next_free_ - 2 + i) % g.cluster_count;
        if (table_entry(c) != 0)
            continue;
        set_table_entry(c, g.fat16 ? 0xFFFF : 0x0FFF);
        if (after != 0)
            set_table_entry(after, uint16_t(c));
        --free_clusters_;
        next_free_ = c + 1 > g.highest_cluster() ? 2 : c + 1;
        cluster = uint16_t(c);
        return FatStatus::OK;
    }
    free_clusters_ = 0;
    return FatStatus::DISK_FULL;
}

FatStatus FatVolume::write_table() {
    const FatGeometry& g = geometry_;
    const uint32_t sectors = uint32_t(g.fat_count) * g.sectors_per_fat;   // of all copies, one after another
    const auto dirty = [&](uint32_t i) { return table_dirty_[i % g.sectors_per_fat]; };
    std::vector<uint8_t> run;
    for (uint32_t first = 0; first < sectors;) {
        if (!dirty(first)) {
            ++first;
            continue;
        }
        // One write for changed sectors close together, also of two copies: the sectors between
        // them go along as they are.
        uint32_t end = first + 1;
        for (uint32_t next = end; next < sectors && next - end < TABLE_WRITE_GAP; ++next)
            if (dirty(next))
                end = next + 1;
        run.resize(size_t(end - first) * g.bytes_per_sector);
        for (uint32_t k = first; k < end; ++k)
            std::memcpy(&run[size_t(k - first) * g.bytes_per_sector], &table_[size_t(k % g.sectors_per_fat) * g.bytes_per_sector],
                        g.bytes_per_sector);
        if (const FatStatus st = write_sectors(g.reserved_sectors + first, end - first, run.data()); st != FatStatus::OK)
            return st;
        first = end;
    }
    std::fill(table_dirty_.begin(), table_dirty_.end(), false);
    return FatStatus::OK;
}

FatStatus FatVolume::free_chain(uint16_t first) {
    FatStatus result = FatStatus::OK;
    uint16_t c = first;
    for (uint32_t steps = 0; c != 0 && steps < geometry_.cluster_count; ++steps) {
        if (c < 2 || c > geometry_.highest_cluster()) {
            result = FatStatus::DAMAGED;
            break;
        }
        uint16_t next = 0;
        bool end = false;
        const FatStatus valid = next_cluster(c, next, end);
        if (table_entry(c) != 0) {
            set_table_entry(c, 0);
            ++free_clusters_;
        }
        if (end)
            break;
        if (valid != FatStatus::OK) {
            result = FatStatus::DAMAGED;
            break;
        }
        c = next;
    }
    const FatStatus written = write_table();
    return written != FatStatus::OK ? written : result;
}

FatStatus FatVolume::free_lost_chains(const std::vector<uint16_t>& heads, uint32_t& freed) {
    freed = 0;
    const uint32_t highest = geometry_.highest_cluster();
    std::vector<bool> led_to(highest + 1, false);
    for (uint32_t c = 2; c <= highest; ++c)
        if (const uint16_t next = table_entry(c); next >= 2 && next <= highest)
            led_to[next] = true;
    // Every directory from the root: the first cluster of each of their entries.
    std::vector<uint16_t> directories{0};
    std::vector<bool> listed(highest + 1, false);
    std::vector<FatEntry> entries;
    while (!directories.empty()) {
        const uint16_t directory = directories.back();
        directories.pop_back();
        if (const FatStatus st = list(directory, entries); st != FatStatus::OK)
            return st;
        for (const FatEntry& e : entries) {
            const uint16_t c = e.raw.first_cluster();
            if (e.raw.name()[0] == '.' || c < 2 || c > highest)
                continue;
            led_to[c] = true;
            if ((e.raw.attribute() & DOS_ATTR_DIRECTORY) && !listed[c]) {
                listed[c] = true;
                directories.push_back(c);
            }
        }
    }
    for (const uint16_t head : heads) {
        if (head < 2 || head > highest || table_entry(head) == 0 || led_to[head])
            continue;
        if (const FatStatus st = free_chain(head); st != FatStatus::OK)
            return st;
        ++freed;
    }
    return FatStatus::OK;
}

FatStatus FatVolume::undo_table(FatStatus failure) {
    const FatStatus reread = load_table();
    return reread != FatStatus::OK ? reread : failure;
}

uint32_t FatVolume::first_sector_of(uint16_t cluster) const {
    return geometry_.first_data_sector + uint32_t(cluster - 2) * geometry_.sectors_per_cluster;
}

// ---- directories ----

FatStatus FatVolume::directory_sectors(uint16_t directory, const std::vector<uint32_t>*& sectors) {
    if (const auto kept = directory_sectors_.find(directory); kept != directory_sectors_.end()) {
        sectors = &kept->second;
        return FatStatus::OK;
    }
    std::vector<uint32_t> found;
    if (directory == 0) {
        for (uint32_t s = 0; s < geometry_.root_sectors; ++s)
            found.push_back(geometry_.first_root_sector + s);
    } else {
        std::vector<uint16_t> clusters;
        if (const FatStatus st = chain(directory, clusters); st != FatStatus::OK)
            return st;
        for (uint16_t c : clusters)
            for (uint32_t s = 0; s < geometry_.sectors_per_cluster; ++s)
                found.push_back(first_sector_of(c) + s);
    }
    sectors = &directory_sectors_.emplace(directory, std::move(found)).first->second;
    return FatStatus::OK;
}

FatStatus FatVolume::cached_sector(uint32_t sector, const uint8_t*& bytes) {
    auto found = directory_cache_.find(sector);
    if (found == directory_cache_.end()) {
        if (directory_cache_.size() >= DIRECTORY_CACHE_LIMIT)
            directory_cache_.clear();
        std::vector<uint8_t> data(geometry_.bytes_per_sector);
        if (const FatStatus st = read_sectors(sector, 1, data.data()); st != FatStatus::OK)
            return st;
        found = directory_cache_.emplace(sector, std::move(data)).first;
    }
    bytes = found->second.data();
    return FatStatus::OK;
}

// The pieces of a long name met one after another right before an entry.
struct FatVolume::PieceRun {
    std::vector<EntryPlace> places;
    std::vector<uint8_t> checksums;

    void clear() {
        places.clear();
        checksums.clear();
    }
    // The pieces that belong to the entry of the 11 name bytes `name`.
    std::vector<EntryPlace> of(const uint8_t* name) const {
        std::vector<EntryPlace> pieces;
        if (places.empty())
            return pieces;
        const uint8_t sum = long_name_checksum(name);
        for (size_t i = 0; i < places.size(); ++i)
            if (checksums[i] == sum)
                pieces.push_back(places[i]);
        return pieces;
    }
};

namespace {

// The entry of the bytes `raw` at `place` in `directory`, with the pieces of its long name.
FatEntry entry_at(const uint8_t* raw, EntryPlace place, const std::vector<EntryPlace>& long_name, uint16_t directory) {
    FatEntry entry{{}, place, long_name, directory};
    std::memcpy(entry.raw.bytes, raw, ENTRY_SIZE);
    return entry;
}

// True when the 11 name bytes `raw` name `name` (upper case): also a name another system
// wrote in lower case.
bool names(const uint8_t* raw, const FatName& name) {
    const uint8_t* const differs = std::mismatch(raw, raw + name.size(), name.begin()).first;
    if (differs == raw + name.size())
        return true;
    // Upper-casing changes nothing but the letters a-z: where another byte differs first, the
    // name is another one.
    if (*differs < 'a' || *differs > 'z')
        return false;
    FatName upper;
    std::memcpy(upper.data(), raw, upper.size());
    upcase_part(upper.data(), 8);
    upcase_part(upper.data() + 8, 3);
    return upper == name;
}

}  // namespace

// Calls visit(bytes, place, pieces) for every entry in use of `directory`, in order, until it
// answers true; `pieces` are the pieces of a long name right before it.
template <typename Visit>
FatStatus FatVolume::visit_entries(uint16_t directory, Visit visit) {
    const std::vector<uint32_t>* sectors = nullptr;
    if (const FatStatus st = directory_sectors(directory, sectors); st != FatStatus::OK)
        return st;
    const uint16_t sector_bytes = geometry_.bytes_per_sector;
    uint32_t slots = directory == 0 ? geometry_.root_entries : uint32_t(sectors->size()) * (sector_bytes / ENTRY_SIZE);
    PieceRun run;
    for (const uint32_t sector : *sectors) {
        const uint8_t* bytes = nullptr;
        if (const FatStatus st = cached_sector(sector, bytes); st != FatStatus::OK)
            return st;
        for (uint16_t offset = 0; offset < sector_bytes && slots > 0; offset = uint16_t(offset + ENTRY_SIZE), --slots) {
            const uint8_t* entry = bytes + offset;
            if (entry[DIR_NAME] == END_OF_DIRECTORY)
                return FatStatus::OK;
            if (entry[DIR_NAME] == FREE_ENTRY) {
                run.clear();
            } else if ((entry[DIR_ATTRIBUTE] & 0x3F) == FAT_ATTR_LONG_NAME) {
                run.places.push_back({sector, offset});
                run.checksums.push_back(entry[PIECE_CHECKSUM]);
            } else {
                if (visit(entry, EntryPlace{sector, offset}, run))
                    return FatStatus::OK;
                run.clear();
            }
        }
    }
    return FatStatus::OK;
}

FatStatus FatVolume::list(uint16_t directory, std::vector<FatEntry>& entries) {
    entries.clear();
    return visit_entries(directory, [&](const uint8_t* raw, EntryPlace place, const PieceRun& run) {
        entries.push_back(entry_at(raw, place, run.of(raw), directory));
        return false;
    });
}

FatStatus FatVolume::find(uint16_t directory, const FatName& name, FatEntry& entry) {
    bool found = false;
    const FatStatus st = visit_entries(directory, [&](const uint8_t* raw, EntryPlace place, const PieceRun& run) {
        if ((raw[DIR_ATTRIBUTE] & DOS_ATTR_VOLUME) || !names(raw, name))
            return false;
        entry = entry_at(raw, place, run.of(raw), directory);
        found = true;
        return true;
    });
    if (st != FatStatus::OK)
        return st;
    return found ? FatStatus::OK : FatStatus::NOT_FOUND;
}

FatStatus FatVolume::find_label(FatEntry& entry) {
    bool found = false;
    const FatStatus st = visit_entries(0, [&](const uint8_t* raw, EntryPlace place, const PieceRun&) {
        if (!(raw[DIR_ATTRIBUTE] & DOS_ATTR_VOLUME))
            return false;
        entry = entry_at(raw, place, {}, 0);
        found = true;
        return true;
    });
    if (st != FatStatus::OK)
        return st;
    return found ? FatStatus::OK : FatStatus::NOT_FOUND;
}

FatStatus FatVolume::walk(const std::vector<FatName>& path, uint16_t& directory) {
    directory = 0;
    for (const FatName& name : path) {
        FatEntry entry;
        const FatStatus st = find(directory, name, entry);
        if (st == FatStatus::NOT_FOUND)
            return FatStatus::PATH_NOT_FOUND;
        if (st != FatStatus::OK)
            return st;
        if (!(entry.raw.attribute() & DOS_ATTR_DIRECTORY))
            return FatStatus::PATH_NOT_FOUND;
        const uint16_t cluster = entry.raw.first_cluster();
        if (cluster < 2 || cluster > geometry_.highest_cluster())
            return FatStatus::DAMAGED;
        directory = cluster;
    }
    return FatStatus::OK;
}

FatStatus FatVolume::write_entry(const FatEntry& entry) {
    const uint8_t* bytes = nullptr;
    if (const FatStatus st = cached_sector(entry.place.sector, bytes); st != FatStatus::OK)
        return st;
    std::vector<uint8_t> sector(bytes, bytes + geometry_.bytes_per_sector);
    std::memcpy(sector.data() + entry.place.offset, entry.raw.bytes, ENTRY_SIZE);
    return write_sectors(entry.place.sector, 1, sector.data());
}

FatStatus FatVolume::mark_free(const std::vector<EntryPlace>& places) {
    for (size_t i = 0; i < places.size();) {
        const uint32_t sector = places[i].sector;
        const uint8_t* bytes = nullptr;
        if (const FatStatus st = cached_sector(sector, bytes); st != FatStatus::OK)
            return st;
        std::vector<uint8_t> data(bytes, bytes + geometry_.bytes_per_sector);
        for (; i < places.size() && places[i].sector == sector; ++i)
            data[places[i].offset] = FREE_ENTRY;
        if (const FatStatus st = write_sectors(sector, 1, data.data()); st != FatStatus::OK)
            return st;
    }
    return FatStatus::OK;
}

FatStatus FatVolume::remove_long_name(FatEntry& entry) {
    const FatStatus st = mark_free(entry.long_name);
    if (st == FatStatus::OK)
        entry.long_name.clear();
    return st;
}

FatStatus FatVolume::remove_entry(const FatEntry& entry) {
    std::vector<EntryPlace> places = entry.long_name;
    places.push_back(entry.place);
    return mark_free(places);
}

FatStatus FatVolume::make_room(uint16_t directory, EntryPlace& place) {
    std::vector<EntryPlace> places;
    const FatStatus st = make_room(directory, 1, places);
    if (st == FatStatus::OK)
        place = places.front();
    return st;
}

FatStatus FatVolume::make_room(uint16_t directory, uint32_t count, std::vector<EntryPlace>& places) {
    const uint32_t per_sector = geometry_.bytes_per_sector / ENTRY_SIZE;
    for (uint32_t growth = 0;; ++growth) {
        const std::vector<uint32_t>* kept = nullptr;
        if (const FatStatus st = directory_sectors(directory, kept); st != FatStatus::OK)
            return st;
        const std::vector<uint32_t> sectors = *kept;   // the table changes below
        const uint32_t slots = directory == 0 ? geometry_.root_entries : uint32_t(sectors.size()) * per_sector;
        const auto place_of = [&](uint32_t slot) {
            return EntryPlace{sectors[slot / per_sector], uint16_t(slot % per_sector * ENTRY_SIZE)};
        };
        places.clear();
        bool past_end = false;   // from the first entry that ends the directory on, all are free
        for (uint32_t slot = 0; slot < slots; ++slot) {
            const EntryPlace at = place_of(slot);
            const uint8_t* bytes = nullptr;
            if (const FatStatus st = cached_sector(at.sector, bytes); st != FatStatus::OK)
                return st;
            past_end = past_end || bytes[at.offset] == END_OF_DIRECTORY;
            if (!past_end && bytes[at.offset] != FREE_ENTRY) {
                places.clear();
                continue;
            }
            places.push_back(at);
            if (places.size() < count)
                continue;
            // The end of the directory moves on past the run: whatever lay beyond it must not show.
            if (past_end && slot + 1 < slots) {
                const EntryPlace next = place_of(slot + 1);
                const uint8_t* after = nullptr;
                if (const FatStatus st = cached_sector(next.sector, after); st != FatStatus::OK)
                    return st;
                if (after[next.offset] != END_OF_DIRECTORY)
                    if (const FatStatus st = write_entry(FatEntry{FatDirEntry{}, next, {}, directory}); st != FatStatus::OK)
                        return st;
            }
            return FatStatus::OK;
        }
        if (directory == 0)
            return FatStatus::DIRECTORY_FULL;
        if (growth > count)
            return FatStatus::DAMAGED;
        // The directory grows by a cluster of empty entries, linked in before it is used.
        std::vector<uint16_t> clusters;
        uint16_t cluster = 0;
        FatStatus st = chain(directory, clusters);
        if (st == FatStatus::OK)
            st = allocate(clusters.back(), cluster);
        if (st != FatStatus::OK)
            return st;
        const std::vector<uint8_t> empty(geometry_.cluster_bytes(), 0);
        st = write_sectors(first_sector_of(cluster), geometry_.sectors_per_cluster, empty.data());
        if (st == FatStatus::OK)
            st = write_table();
        if (st != FatStatus::OK)
            return undo_table(st);
    }
}

FatStatus FatVolume::add_entry(uint16_t directory, const FatDirEntry& raw, FatEntry& made) {
    return add_entry(directory, raw, {}, made);
}

FatStatus FatVolume::add_entry(uint16_t directory, const FatDirEntry& raw, const std::vector<FatDirEntry>& pieces,
                               FatEntry& made) {
    std::vector<EntryPlace> places;
    if (const FatStatus st = make_room(directory, uint32_t(pieces.size() + 1), places); st != FatStatus::OK)
        return st;
    return put_entry(directory, places, raw, pieces, made);
}

FatStatus FatVolume::put_entry(uint16_t directory, const std::vector<EntryPlace>& places, const FatDirEntry& raw,
                               const std::vector<FatDirEntry>& pieces, FatEntry& made) {
    if (places.size() != pieces.size() + 1)
        return FatStatus::DAMAGED;
    made = FatEntry{raw, places.back(), {places.begin(), places.end() - 1}, directory};
    // Sector by sector from the entry's back to the first piece's.
    for (size_t i = places.size(); i > 0;) {
        const uint32_t sector = places[i - 1].sector;
        const uint8_t* bytes = nullptr;
        if (const FatStatus st = cached_sector(sector, bytes); st != FatStatus::OK)
            return st;
        std::vector<uint8_t> data(bytes, bytes + geometry_.bytes_per_sector);
        for (; i > 0 && places[i - 1].sector == sector; --i)
            std::memcpy(data.data() + places[i - 1].offset, i - 1 < pieces.size() ? pieces[i - 1].bytes : raw.bytes, ENTRY_SIZE);
        if (const FatStatus st = write_sectors(sector, 1, data.data()); st != FatStatus::OK)
            return st;
    }
    return FatStatus::OK;
}

FatStatus FatVolume::long_name_pieces(const FatEntry& entry, std::vector<FatDirEntry>& pieces) {
    pieces.clear();
    for (const EntryPlace& place : entry.long_name) {
        const uint8_t* bytes = nullptr;
        if (const FatStatus st = cached_sector(place.sector, bytes); st != FatStatus::OK)
            return st;
        FatDirEntry piece;
        std::memcpy(piece.bytes, bytes + place.offset, ENTRY_SIZE);
        pieces.push_back(piece);
    }
    return FatStatus::OK;
}

FatStatus FatVolume::long_name(const FatEntry& entry, std::u16string& name) {
    name.clear();
    std::vector<FatDirEntry> pieces;
    if (const FatStatus st = long_name_pieces(entry, pieces); st != FatStatus::OK)
        return st;
    // The last piece first, numbered down to 1; the name ends at a NUL or the last unit.
    const size_t count = pieces.size();
    if (count == 0 || pieces[0].bytes[PIECE_NUMBER] != (LAST_PIECE | count))
        return FatStatus::OK;
    std::u16string units;
    for (size_t n = 1; n <= count; ++n) {
        const FatDirEntry& piece = pieces[count - n];
        if ((piece.bytes[PIECE_NUMBER] & ~LAST_PIECE) != n)
            return FatStatus::OK;
        for (const uint8_t at : PIECE_CHARACTER_AT)
            units.push_back(char16_t(load_le16(piece.bytes + at)));
    }
    const size_t end = units.find(u'\0');
    name = units.substr(0, end);
    return FatStatus::OK;
}

FatStatus FatVolume::take_cluster(uint16_t& cluster) { return allocate(0, cluster); }

FatStatus FatVolume::make_directory(uint16_t parent, const FatName& name, const std::vector<FatDirEntry>& long_name,
                                    uint16_t cluster, uint16_t date, uint16_t time, FatEntry& made) {
    std::vector<uint8_t> data(geometry_.cluster_bytes(), 0);
    FatDirEntry self;
    std::memset(self.bytes, ' ', 11);
    self.bytes[0] = '.';
    self.set_attribute(DOS_ATTR_DIRECTORY);
    self.set_time(date, time);
    self.set_first_cluster(cluster);
    FatDirEntry up = self;
    up.bytes[1] = '.';
    up.set_first_cluster(parent);
    std::memcpy(data.data(), self.bytes, ENTRY_SIZE);
    std::memcpy(data.data() + ENTRY_SIZE, up.bytes, ENTRY_SIZE);
    FatStatus st = write_sectors(first_sector_of(cluster), geometry_.sectors_per_cluster, data.data());
    if (st == FatStatus::OK)
        st = write_table();
    if (st != FatStatus::OK)
        return undo_table(st);
    FatDirEntry entry;
    std::memcpy(entry.bytes, name.data(), 11);
    entry.set_attribute(DOS_ATTR_DIRECTORY);
    entry.set_time(date, time);
    entry.set_first_cluster(cluster);
    if ((st = add_entry(parent, entry, long_name, made)) != FatStatus::OK)
        free_chain(cluster);
    return st;
}

FatStatus FatVolume::set_parent(uint16_t directory, uint16_t parent) {
    FatName up;
    up.fill(' ');
    up[0] = up[1] = '.';
    FatEntry entry;
    const FatStatus st = find(directory, up, entry);
    if (st == FatStatus::NOT_FOUND || (st == FatStatus::OK && entry.raw.first_cluster() == parent))
        return FatStatus::OK;
    if (st != FatStatus::OK)
        return st;
    entry.raw.set_first_cluster(parent);
    return write_entry(entry);
}

FatStatus FatVolume::entry_at_place(uint16_t directory, EntryPlace place, FatEntry& entry, bool& found) {
    found = false;
    return visit_entries(directory, [&](const uint8_t* raw, EntryPlace at, const PieceRun& run) {
        if (at != place)
            return false;
        entry = entry_at(raw, at, run.of(raw), directory);
        found = true;
        return true;
    });
}

FatStatus FatVolume::move_entry(const FatEntry& entry, uint16_t directory, const std::vector<EntryPlace>& room,
                                const FatDirEntry& moved, const std::vector<FatDirEntry>& pieces) {
    FatEntry made;
    FatStatus st = put_entry(directory, room, moved, pieces, made);
    const uint16_t cluster = entry.raw.first_cluster();
    if (st == FatStatus::OK && (entry.raw.attribute() & DOS_ATTR_DIRECTORY) && cluster != 0)
        st = set_parent(cluster, directory);
    return st == FatStatus::OK ? remove_entry(entry) : st;
}

FatStatus FatVolume::finish_move(const EntryMove& move) {
    FatEntry from, to;
    bool has_from = false, has_to = false;
    FatStatus st = entry_at_place(move.from_directory, move.from, from, has_from);
    if (st == FatStatus::OK)
        st = entry_at_place(move.to_directory, move.to, to, has_to);
    if (st != FatStatus::OK || !has_from || !has_to)
        return st;
    // The two are the moved one only while they agree in all but the name.
    if (from.raw.first_cluster() != move.first_cluster ||
        std::memcmp(from.raw.bytes + DIR_ATTRIBUTE, to.raw.bytes + DIR_ATTRIBUTE, ENTRY_SIZE - DIR_ATTRIBUTE) != 0)
        return FatStatus::OK;
    const bool whole = to.long_name.size() == move.pieces;
    if (whole && (from.raw.attribute() & DOS_ATTR_DIRECTORY) && move.first_cluster != 0)
        if ((st = set_parent(move.first_cluster, move.to_directory)) != FatStatus::OK)
            return st;
    return remove_entry(whole ? from : to);
}

FatStatus FatVolume::is_empty(uint16_t directory, bool& empty) {
    empty = true;
    return visit_entries(directory, [&](const uint8_t* raw, EntryPlace, const PieceRun&) {
        if (raw[0] == '.')
            return false;
        empty = false;
        return true;
    });
}

FatStatus FatVolume::remove_with_clusters(const FatEntry& entry) {
    if (const FatStatus st = remove_entry(entry); st != FatStatus::OK)
        return st;
    return entry.raw.first_cluster() != 0 ? free_chain(entry.raw.first_cluster()) : FatStatus::OK;
}

// ---- files ----

FatStatus FatVolume::seek_cluster(FatFile& file, uint32_t index, uint16_t& cluster) {
    if (index >= geometry_.cluster_count || file.first_cluster < 2 || file.first_cluster > geometry_.highest_cluster())
        return FatStatus::DAMAGED;
    uint32_t at = 0;
    uint16_t c = file.first_cluster;
    if (file.cursor_cluster != 0 && file.cursor_index <= index) {
        at = file.cursor_index;
        c = file.cursor_cluster;
    }
    for (; at < index; ++at) {
        uint16_t next = 0;
        bool end = false;
        if (next_cluster(c, next, end) != FatStatus::OK || end)
            return FatStatus::DAMAGED;   // shorter than the size says
        c = next;
    }
    file.cursor_index = index;
    file.cursor_cluster = c;
    cluster = c;
    return FatStatus::OK;
}

// The sectors that hold bytes `at` to `at` + `wanted` of the file, as far as its clusters lie
// one after the other on the volume; the file's cursor moves to the last of them.
FatStatus FatVolume::run_at(FatFile& file, uint32_t at, uint32_t wanted, SectorRun& run) {
    const uint32_t cluster_bytes = geometry_.cluster_bytes();
    const uint32_t sector_bytes = geometry_.bytes_per_sector;
    uint16_t first = 0;
    if (const FatStatus st = seek_cluster(file, at / cluster_bytes, first); st != FatStatus::OK)
        return st;
    const uint32_t within = at % cluster_bytes;
    uint32_t clusters = 1;
    uint16_t last = first;
    while (uint64_t(clusters) * cluster_bytes - within < wanted) {
        uint16_t next = 0;
        bool end = false;
        if (next_cluster(last, next, end) != FatStatus::OK || end)
            return FatStatus::DAMAGED;   // shorter than the file
        if (next != last + 1)
            break;
        last = next;
        ++clusters;
    }
    run.bytes = uint32_t(std::min<uint64_t>(wanted, uint64_t(clusters) * cluster_bytes - within));
    run.first_sector = first_sector_of(first) + within / sector_bytes;
    run.skip = within % sector_bytes;
    run.sectors = (run.skip + run.bytes + sector_bytes - 1) / sector_bytes;
    file.cursor_index = at / cluster_bytes + clusters - 1;
    file.cursor_cluster = last;
    return FatStatus::OK;
}

FatStatus FatVolume::read_file(FatFile& file, uint32_t position, uint32_t count, uint8_t* data, uint32_t& done) {
    done = 0;
    if (position >= file.size)
        return FatStatus::OK;
    count = std::min(count, file.size - position);
    const uint32_t sector_bytes = geometry_.bytes_per_sector;
    std::vector<uint8_t> bounce;
    while (done < count) {
        SectorRun run;
        FatStatus st = run_at(file, position + done, count - done, run);
        if (st == FatStatus::OK && run.skip == 0 && run.bytes % sector_bytes == 0) {
            st = read_sectors(run.first_sector, run.sectors, data + done);
        } else if (st == FatStatus::OK) {
            bounce.resize(size_t(run.sectors) * sector_bytes);
            st = read_sectors(run.first_sector, run.sectors, bounce.data());
            std::memcpy(data + done, bounce.data() + run.skip, run.bytes);
        }
        if (st != FatStatus::OK)
            return st;
        done += run.bytes;
    }
    return FatStatus::OK;
}

// Walks to the file's last cluster and adds clusters until it has `clusters` or the volume is
// full; `have` is the count it then has. The table is changed in memory only.
FatStatus FatVolume::grow_to(FatFile& file, uint32_t clusters, uint32_t& have) {
    have = 0;
    uint16_t last = 0;
    if (file.first_cluster != 0) {
        uint32_t index = 0;
        if (file.cursor_cluster != 0)
            index = file.cursor_index;
        if (const FatStatus st = seek_cluster(file, index, last); st != FatStatus::OK)
            return st;
        for (;;) {
            uint16_t next = 0;
            bool end = false;
            if (next_cluster(last, next, end) != FatStatus::OK)
                return FatStatus::DAMAGED;
            if (end)
                break;
            if (++index >= geometry_.cluster_count)
                return FatStatus::DAMAGED;   // round in a circle
            last = next;
        }
        have = index + 1;
        file.cursor_index = index;
        file.cursor_cluster = last;
    }
    while (have < clusters) {
        uint16_t cluster = 0;
        if (allocate(last, cluster) != FatStatus::OK)
            break;
        if (file.first_cluster == 0)
            file.first_cluster = cluster;
        last = cluster;
        ++have;
    }
    return FatStatus::OK;
}

// Writes `count` bytes at `position` into clusters the file already has; sectors only partly
// written keep what the file held there before (`old_size` bytes), else zeros.
FatStatus FatVolume::write_span(FatFile& file, uint32_t position, uint32_t count, const uint8_t* data, uint32_t old_size) {
    const uint32_t sector_bytes = geometry_.bytes_per_sector;
    std::vector<uint8_t> bounce;
    for (uint32_t done = 0; done < count;) {
        const uint32_t at = position + done;
        SectorRun run;
        FatStatus st = run_at(file, at, count - done, run);
        if (st != FatStatus::OK)
            return st;
        if (run.skip == 0 && run.bytes % sector_bytes == 0) {
            st = write_sectors(run.first_sector, run.sectors, data + done);
        } else {
            bounce.assign(size_t(run.sectors) * sector_bytes, 0);
            // The first and the last sector keep the file's bytes around the new ones.
            const uint32_t head_start = at - run.skip;
            const uint32_t tail_start = head_start + (run.sectors - 1) * sector_bytes;
            const bool partial_head = run.skip != 0 || run.sectors == 1;
            const bool partial_tail = run.sectors > 1 && (run.skip + run.bytes) % sector_bytes != 0;
            if (partial_head && head_start < old_size)
                st = read_sectors(run.first_sector, 1, bounce.data());
            if (st == FatStatus::OK && partial_tail && tail_start < old_size)
                st = read_sectors(run.first_sector + run.sectors - 1, 1, &bounce[size_t(run.sectors - 1) * sector_bytes]);
            std::memcpy(bounce.data() + run.skip, data + done, run.bytes);
            if (st == FatStatus::OK)
                st = write_sectors(run.first_sector, run.sectors, bounce.data());
        }
        if (st != FatStatus::OK)
            return st;
        done += run.bytes;
    }
    return FatStatus::OK;
}

FatStatus FatVolume::write_file(FatFile& file, uint32_t position, uint32_t count, const uint8_t* data, uint32_t& done,
                                TableWrite table) {
    done = 0;
    // A write past the end first fills the gap with zeros.
    while (file.size < position) {
        uint32_t filled = 0;
        const uint32_t gap = std::min<uint32_t>(position - file.size, sizeof zeros);
        if (const FatStatus st = write_file(file, file.size, gap, zeros, filled, table); st != FatStatus::OK)
            return st;
    }
    if (count == 0)
        return FatStatus::OK;
    const uint32_t cluster_bytes = geometry_.cluster_bytes();
    const uint64_t end = uint64_t(position) + count;
    const uint32_t needed = uint32_t((end + cluster_bytes - 1) / cluster_bytes);
    const FatFile before = file;
    uint32_t have = 0;
    if (const FatStatus st = grow_to(file, needed, have); st != FatStatus::OK)
        return st;
    const uint32_t fits = uint32_t(std::min<uint64_t>(count, uint64_t(have) * cluster_bytes - position));
    FatStatus st = fits > 0 ? write_span(file, position, fits, data, before.size) : FatStatus::OK;
    if (st == FatStatus::OK && table == TableWrite::NOW)
        st = write_table();
    if (st != FatStatus::OK) {
        file = before;
        return undo_table(st);
    }
    done = fits;
    file.size = std::max(file.size, position + fits);
    return fits < count ? FatStatus::DISK_FULL : FatStatus::OK;
}

FatStatus FatVolume::cut_file(FatFile& file) {
    if (file.first_cluster == 0)
        return FatStatus::OK;
    const uint32_t keep = (file.size + geometry_.cluster_bytes() - 1) / geometry_.cluster_bytes();
    file.cursor_cluster = 0;
    file.cursor_index = 0;
    if (keep == 0) {
        const uint16_t first = file.first_cluster;
        file.first_cluster = 0;
        return free_chain(first);
    }
    uint16_t last = 0;
    if (const FatStatus st = seek_cluster(file, keep - 1, last); st != FatStatus::OK)
        return st;
    uint16_t next = 0;
    bool end = false;
    if (const FatStatus st = next_cluster(last, next, end); st != FatStatus::OK || end)
        return st;
    set_table_entry(last, geometry_.fat16 ? 0xFFFF : 0x0FFF);
    return free_chain(next);
}
