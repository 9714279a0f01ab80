// Disk images: recognising the file, the uniform layouts (raw, FDI, HDI, NHD: every sector
// at a place computed from the geometry) and D88 (a track table and sector records). Writes
// only the image file it opened or created.
#include "platform/drives/disk_image.h"

#include "platform/drives/fat_volume.h"
#include "platform/little_endian.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct KnownFloppy {
    uint32_t size;
    DiskGeometry geometry;
};

constexpr KnownFloppy KNOWN_FLOPPIES[] = {
    {1261568, {77, 2, 8, 1024, 3}},
    {1228800, {80, 2, 15, 512, 2}},
    {1474560, {80, 2, 18, 512, 2}},
    {737280, {80, 2, 9, 512, 2}},
    {655360, {80, 2, 8, 512, 2}},
};

uint64_t image_bytes(const DiskGeometry& g) {
    return uint64_t(g.cylinders) * g.heads * g.sectors_per_track * g.bytes_per_sector;
}

// ---- the host file ----

class HostFile {
public:
    HostFile() = default;
    explicit HostFile(int fd) : fd_(fd) {}
    ~HostFile() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    HostFile(HostFile&& other) noexcept : fd_(other.fd_), seen_size_(other.seen_size_), seen_at_(other.seen_at_) {
        other.fd_ = -1;
    }
    HostFile& operator=(HostFile&&) = delete;
    bool is_open() const { return fd_ >= 0; }

    bool read_at(uint64_t offset, void* data, size_t size) const {
        return whole(offset, static_cast<uint8_t*>(data), size,
                     [this](uint8_t* p, size_t n, off_t at) { return ::pread(fd_, p, n, at); });
    }
    bool write_at(uint64_t offset, const void* data, size_t size) const {
        return whole(offset, static_cast<const uint8_t*>(data), size,
                     [this](const uint8_t* p, size_t n, off_t at) { return ::pwrite(fd_, p, n, at); });
    }
    // As write_at, for bytes that lie within the file as it is now: false, with nothing written,
    // where they would reach past its end (a file cut short behind us never grows by a write).
    bool write_inside(uint64_t offset, const void* data, size_t size) const {
        return reaches(offset, size) && write_at(offset, data, size);
    }
    bool fill_inside(uint64_t offset, uint64_t size, uint8_t fill) const {
        return reaches(offset, size) && fill_at(offset, size, fill);
    }
    bool resize(uint64_t size) const {
        seen_at_ = {};
        return ::ftruncate(fd_, off_t(size)) == 0;
    }
    bool size(uint64_t& bytes) const {
        struct stat st {};
        if (::fstat(fd_, &st) != 0)
            return false;
        bytes = uint64_t(st.st_size);
        return true;
    }
    // `size` bytes of `fill` from `offset` on, in large writes.
    bool fill_at(uint64_t offset, uint64_t size, uint8_t fill) const {
        std::vector<uint8_t> block(size_t(std::min<uint64_t>(size, 1 << 20)), fill);
        while (size > 0) {
            const size_t n = size_t(std::min<uint64_t>(size, block.size()));
            if (!write_at(offset, block.data(), n))
                return false;
            offset += n;
            size -= n;
        }
        return true;
    }

private:
    // True when the file holds `size` bytes from `offset`: by its size as last looked at, looked
    // at again where the bytes would pass it or that look is older than SIZE_TRUSTED_FOR (a
    // file cut short behind us takes no write past its end once that time is over).
    bool reaches(uint64_t offset, uint64_t size) const {
        const auto fits = [&] { return offset <= seen_size_ && size <= seen_size_ - offset; };
        const auto now = std::chrono::steady_clock::now();
        if (seen_at_ == std::chrono::steady_clock::time_point{} || now - seen_at_ > SIZE_TRUSTED_FOR || !fits()) {
            if (!this->size(seen_size_))
                return false;
            seen_at_ = now;
        }
        return fits();
    }
    // `call` (pread or pwrite) until all `size` bytes are moved; false on an error or the end.
    template <typename Byte, typename Call>
    static bool whole(uint64_t offset, Byte* p, size_t size, Call call) {
        while (size > 0) {
            const ssize_t n = call(p, size, off_t(offset));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            p += n;
            offset += uint64_t(n);
            size -= size_t(n);
        }
        return true;
    }

    static constexpr std::chrono::milliseconds SIZE_TRUSTED_FOR{500};
    int fd_ = -1;
    mutable uint64_t seen_size_ = 0;
    mutable std::chrono::steady_clock::time_point seen_at_{};   // none: not looked at
};

// ---- uniform layouts ----

//   OFFSET SIZE MEANING (FDI and HDI header)
constexpr size_t HEADER_KIND = 4;          // 4  FDI: DA/UA kind; HDI: 0
constexpr size_t HEADER_SIZE = 8;          // 4  header size
constexpr size_t HEADER_DATA_SIZE = 12;    // 4  sector data bytes
constexpr size_t HEADER_SECTOR_SIZE = 16;  // 4  bytes per sector
constexpr size_t HEADER_SECTORS = 20;      // 4  sectors per track
constexpr size_t HEADER_HEADS = 24;        // 4  heads
constexpr size_t HEADER_CYLINDERS = 28;    // 4  cylinders
constexpr size_t FDI_HEADER_BYTES = 4096;

//   OFFSET SIZE MEANING (NHD header)
constexpr char NHD_SIGNATURE[] = "T98HDDIMAGE.R0";   // 0, 15 with its NUL
constexpr size_t NHD_HEADER_SIZE = 272;      // 4  header size
constexpr size_t NHD_CYLINDERS = 276;        // 4
constexpr size_t NHD_HEADS = 280;            // 2
constexpr size_t NHD_SECTORS = 282;          // 2
constexpr size_t NHD_SECTOR_SIZE = 284;      // 2
constexpr size_t NHD_FIXED_PART = 512;

uint8_t fdi_kind(Density density) {
    switch (density) {
    case Density::DOUBLE: return 0x10;
    case Density::HIGH_144: return 0x30;
    default: return 0x90;
    }
}

// Every sector at header + ((cylinder x heads + head) x sectors + record - 1) x size.
class UniformImage final : public DiskImage {
public:
    UniformImage(std::string path, ImageFormat format, const DiskGeometry& geometry, bool write_protected,
                 HostFile file, uint64_t data_offset)
        : DiskImage(std::move(path), format, geometry, write_protected), file_(std::move(file)),
          data_offset_(data_offset) {
        logical_count_ = physical_sectors();
    }

    ImageStatus read_sector(uint16_t cylinder, uint8_t head, SectorId id, uint8_t* data) override {
        uint64_t offset;
        const ImageStatus status = place(cylinder, head, id, offset);
        if (status != IMAGE_OK)
            return status;
        return file_.read_at(offset, data, geometry_.bytes_per_sector) ? IMAGE_OK : IMAGE_HOST_ERROR;
    }

    ImageStatus write_sector(uint16_t cylinder, uint8_t head, SectorId id, const uint8_t* data) override {
        uint64_t offset;
        const ImageStatus status = place(cylinder, head, id, offset);
        if (status != IMAGE_OK)
            return status;
        if (write_protected_)
            return IMAGE_WRITE_PROTECTED;
        return file_.write_inside(offset, data, geometry_.bytes_per_sector) ? IMAGE_OK : IMAGE_HOST_ERROR;
    }

    ImageStatus format_track(uint16_t cylinder, uint8_t head, const SectorId* ids, int count, uint8_t fill) override {
        if (write_protected_)
            return IMAGE_WRITE_PROTECTED;
        if (count <= 0 || !standard_layout(cylinder, head, ids, count))
            return IMAGE_BAD_FORMAT;
        if (count != geometry_.sectors_per_track || ids[0].size_code != geometry_.size_code) {
            DiskGeometry other;
            if (cylinder != 0 || head != 0 || is_hard_disk() || !floppy_geometry_for(ids[0].size_code, uint8_t(count), other))
                return IMAGE_BAD_FORMAT;
            return lay_out_afresh(other, fill);
        }
        if (cylinder >= geometry_.cylinders || head >= geometry_.heads)
            return IMAGE_OUT_OF_RANGE;
        const uint32_t track_bytes = uint32_t(geometry_.sectors_per_track) * geometry_.bytes_per_sector;
        return file_.fill_inside(track_offset(cylinder, head), track_bytes, fill) ? IMAGE_OK : IMAGE_HOST_ERROR;
    }

    // The sectors lie one after the other in the file, so a logical sector of another size
    // than the physical ones is simply its bytes there.
    ImageStatus read_logical(uint32_t first, uint32_t count, uint8_t* data) override {
        if (!logical_in_range(first, count))
            return IMAGE_OUT_OF_RANGE;
        return file_.read_at(logical_offset(first), data, size_t(count) * logical_size_) ? IMAGE_OK : IMAGE_HOST_ERROR;
    }

    ImageStatus write_logical(uint32_t first, uint32_t count, const uint8_t* data) override {
        if (!logical_in_range(first, count))
            return IMAGE_OUT_OF_RANGE;
        if (write_protected_)
            return IMAGE_WRITE_PROTECTED;
        return file_.write_inside(logical_offset(first), data, size_t(count) * logical_size_) ? IMAGE_OK : IMAGE_HOST_ERROR;
    }

    // Logical sectors from the first MS-DOS partition of the table after the IPL; false when
    // the table names none inside the disk.
    bool find_first_dos_partition();
    // The size of the partition's logical sectors, from its boot sector; false with a reason in
    // `error` when they cannot be mapped onto the disk's sectors.
    bool take_volume_sector_size(std::string& error);

    // Writes the header of a new or re-laid FDI image.
    bool write_fdi_header() const {
        uint8_t header[FDI_HEADER_BYTES] = {};
        store_le32(header + HEADER_KIND, fdi_kind(density()));
        store_le32(header + HEADER_SIZE, FDI_HEADER_BYTES);
        store_le32(header + HEADER_DATA_SIZE, uint32_t(image_bytes(geometry_)));
        store_le32(header + HEADER_SECTOR_SIZE, geometry_.bytes_per_sector);
        store_le32(header + HEADER_SECTORS, geometry_.sectors_per_track);
        store_le32(header + HEADER_HEADS, geometry_.heads);
        store_le32(header + HEADER_CYLINDERS, geometry_.cylinders);
        return file_.write_at(0, header, sizeof header);
    }

    // The whole image in `geometry`, every sector `fill`.
    ImageStatus lay_out_afresh(const DiskGeometry& geometry, uint8_t fill) {
        geometry_ = geometry;
        logical_size_ = geometry.bytes_per_sector;
        logical_count_ = physical_sectors();
        const uint64_t data = image_bytes(geometry_);
        if (!file_.resize(data_offset_ + data) || !file_.fill_at(data_offset_, data, fill))
            return IMAGE_HOST_ERROR;
        if (format_ == ImageFormat::FDI && !write_fdi_header())
            return IMAGE_HOST_ERROR;
        return IMAGE_OK;
    }

private:
    uint32_t physical_sectors() const {
        return uint32_t(geometry_.cylinders) * geometry_.heads * geometry_.sectors_per_track;
    }
    uint64_t track_offset(uint16_t cylinder, uint8_t head) const {
        return data_offset_ + (uint64_t(cylinder) * geometry_.heads + head) * geometry_.sectors_per_track *
                                  geometry_.bytes_per_sector;
    }
    bool logical_in_range(uint32_t first, uint32_t count) const {
        return first <= logical_count_ && count <= logical_count_ - first;
    }
    uint64_t logical_offset(uint32_t sector) const {
        return data_offset_ + uint64_t(logical_first_) * geometry_.bytes_per_sector + uint64_t(sector) * logical_size_;
    }
    ImageStatus place(uint16_t cylinder, uint8_t head, SectorId id, uint64_t& offset) const {
        if (cylinder >= geometry_.cylinders || head >= geometry_.heads)
            return IMAGE_OUT_OF_RANGE;
        if (id.cylinder != uint8_t(cylinder) || id.head != head || id.size_code != geometry_.size_code ||
            id.record < 1 || id.record > geometry_.sectors_per_track)
            return IMAGE_NO_SECTOR;
        offset = track_offset(cylinder, head) + uint64_t(id.record - 1) * geometry_.bytes_per_sector;
        return IMAGE_OK;
    }
    // The IDs of one track of a uniform image: this track's cylinder and head, one size code,
    // and the records 1 ... count each once (in any order).
    static bool standard_layout(uint16_t cylinder, uint8_t head, const SectorId* ids, int count) {
        if (count > 255)
            return false;
        bool seen[256] = {};
        for (int i = 0; i < count; ++i) {
            const SectorId& id = ids[i];
            if (id.cylinder != uint8_t(cylinder) || id.head != head || id.size_code != ids[0].size_code ||
                id.size_code > 7 || id.record < 1 || id.record > count || seen[id.record])
                return false;
            seen[id.record] = true;
        }
        return true;
    }

    HostFile file_;
    uint64_t data_offset_;
};

//   OFFSET SIZE MEANING (one PC-98 partition table entry)
constexpr size_t IPL_BYTES = 512;               // the partition table follows, on a sector boundary
constexpr size_t PARTITION_TABLE_BYTES = 512;
constexpr size_t PARTITION_ENTRY_BYTES = 32;
constexpr size_t PARTITION_SYSTEM = 0;          // 1  bit 7 bootable; 20h-2Fh MS-DOS
constexpr size_t PARTITION_START_SECTOR = 8;    // 1  from 0
constexpr size_t PARTITION_START_HEAD = 9;      // 1
constexpr size_t PARTITION_START_CYLINDER = 10; // 2
constexpr size_t PARTITION_END_CYLINDER = 14;   // 2  the last cylinder, whole

bool UniformImage::find_first_dos_partition() {
    uint8_t table[PARTITION_TABLE_BYTES];
    const uint64_t table_at = std::max<uint64_t>(IPL_BYTES, geometry_.bytes_per_sector);
    if (physical_sectors() < 2 || image_bytes(geometry_) < table_at + sizeof table ||
        !file_.read_at(data_offset_ + table_at, table, sizeof table))
        return false;
    const uint32_t per_cylinder = uint32_t(geometry_.heads) * geometry_.sectors_per_track;
    for (size_t at = 0; at < sizeof table; at += PARTITION_ENTRY_BYTES) {
        const uint8_t* entry = table + at;
        if ((entry[PARTITION_SYSTEM] & 0x70) != 0x20)
            continue;
        const uint8_t sector = entry[PARTITION_START_SECTOR], head = entry[PARTITION_START_HEAD];
        const uint16_t cylinder = load_le16(entry + PARTITION_START_CYLINDER);
        const uint16_t last = load_le16(entry + PARTITION_END_CYLINDER);
        if (sector >= geometry_.sectors_per_track || head >= geometry_.heads || cylinder >= geometry_.cylinders ||
            last < cylinder)
            continue;
        const uint32_t start = cylinder * per_cylinder + head * uint32_t(geometry_.sectors_per_track) + sector;
        const uint32_t end = std::min(uint32_t(last + 1) * per_cylinder, physical_sectors());
        if (start == 0 || start >= end)
            continue;
        logical_first_ = start;
        logical_count_ = end - start;
        return true;
    }
    return false;
}

// The boot sector fields that give a volume's sector size (BOOT_BYTES_PER_SECTOR, and
// BOOT_MEDIA, F0h-FFh on a FAT volume) lie in its first bytes.
constexpr size_t BOOT_FIELDS_BYTES = 0x20;
constexpr uint16_t LARGEST_SECTOR = 8192;

bool UniformImage::take_volume_sector_size(std::string& error) {
    uint8_t boot[BOOT_FIELDS_BYTES];
    if (!file_.read_at(logical_offset(0), boot, sizeof boot))
        return true;   // found unreadable when used
    const uint16_t size = load_le16(boot + BOOT_BYTES_PER_SECTOR);
    if (size == 0 || boot[BOOT_MEDIA] < 0xF0)
        return true;   // no FAT volume: the disk's own sectors
    const uint16_t physical = geometry_.bytes_per_sector;
    if (size < 128 || size > LARGEST_SECTOR || (size % physical != 0 && physical % size != 0)) {
        error = "its partition's sectors of " + std::to_string(size) + " bytes do not map onto its disk's sectors of " +
                std::to_string(physical) + " bytes";
        return false;
    }
    const uint64_t bytes = uint64_t(logical_count_) * physical;
    logical_size_ = size;
    logical_count_ = uint32_t(std::min<uint64_t>(bytes / size, UINT32_MAX));
    return true;
}

// ---- D88 ----

//   OFFSET SIZE MEANING (D88 header)
constexpr size_t D88_WRITE_PROTECT = 26;   // 1  10h: protected
constexpr size_t D88_MEDIA = 27;           // 1  00h 2D, 10h 2DD, 20h 2HD
constexpr size_t D88_DISK_SIZE = 28;       // 4  the file's size
constexpr size_t D88_TRACK_TABLE = 32;     // 4 x 164: file offset of each track, 0 = none
constexpr int D88_TRACKS = 164;
constexpr size_t D88_HEADER_BYTES = D88_TRACK_TABLE + 4 * D88_TRACKS;
static_assert(D88_HEADER_BYTES == 0x2B0);
constexpr size_t D88_SHORT_HEADER_BYTES = D88_TRACK_TABLE + 4 * 160;   // some writers keep 160 tracks

//   OFFSET SIZE MEANING (D88 sector record)
constexpr size_t RECORD_ID = 0;            // 4  C, H, R, N
constexpr size_t RECORD_SECTORS = 4;       // 2  sectors on this track
//                                        6  1  density: 00h MFM, 40h FM
//                                        7  1  deleted mark
//                                        8  1  status (RECORD_STATUS); 9-13 reserved
constexpr size_t RECORD_DATA_SIZE = 14;    // 2
constexpr size_t RECORD_HEADER_BYTES = 16;

constexpr size_t RECORD_STATUS = 8;

struct D88Sector {
    SectorId id;
    uint64_t data_offset;
    uint16_t data_size;
    uint8_t status = 0;   // as the record holds it
};

// What a read of a sector whose record holds `status` finds; a status this table does not
// know reads as good.
ImageStatus read_status_of(uint8_t status) {
    switch (status) {
    case 0x10: return IMAGE_DELETED_DATA;
    case 0xA0: return IMAGE_ID_CRC_ERROR;
    case 0xB0: return IMAGE_DATA_CRC_ERROR;
    case 0xC0: return IMAGE_NO_SECTOR;
    case 0xE0: return IMAGE_NO_ADDRESS_MARK;
    case 0xF0: return IMAGE_NO_DATA_MARK;
    default: return IMAGE_OK;
    }
}

struct D88Track {
    uint64_t offset = 0;   // 0: not present
    uint64_t bytes = 0;    // records and data
    std::vector<D88Sector> sectors;
};

class D88Image final : public DiskImage {
public:
    // `table_tracks`: how many entries the file's track table has (160 or 164).
    D88Image(std::string path, const DiskGeometry& geometry, bool write_protected, HostFile file,
             std::vector<D88Track> tracks, int table_tracks, uint8_t media)
        : DiskImage(std::move(path), ImageFormat::D88, geometry, write_protected), file_(std::move(file)),
          tracks_(std::move(tracks)), table_tracks_(table_tracks), media_(media) {
        logical_count_ = uint32_t(geometry_.cylinders) * geometry_.heads * geometry_.sectors_per_track;
    }

    ImageStatus read_sector(uint16_t cylinder, uint8_t head, SectorId id, uint8_t* data) override {
        const D88Sector* sector = nullptr;
        ImageStatus status = find(cylinder, head, id, sector);
        if (status == IMAGE_OK)
            status = read_status_of(sector->status);
        if (status != IMAGE_OK)
            return status;
        return file_.read_at(sector->data_offset, data, 128u << id.size_code) ? IMAGE_OK : IMAGE_HOST_ERROR;
    }

    ImageStatus write_sector(uint16_t cylinder, uint8_t head, SectorId id, const uint8_t* data) override {
        const D88Sector* sector = nullptr;
        const ImageStatus status = find(cylinder, head, id, sector);
        if (status != IMAGE_OK)
            return status;
        if (write_protected_)
            return IMAGE_WRITE_PROTECTED;
        return file_.write_inside(sector->data_offset, data, 128u << id.size_code) ? IMAGE_OK : IMAGE_HOST_ERROR;
    }

    ImageStatus format_track(uint16_t cylinder, uint8_t head, const SectorId* ids, int count, uint8_t fill) override {
        if (write_protected_)
            return IMAGE_WRITE_PROTECTED;
        const int index = track_index(cylinder, head);
        if (index < 0)
            return IMAGE_OUT_OF_RANGE;
        if (count <= 0 || count > 255)
            return IMAGE_BAD_FORMAT;
        std::vector<uint8_t> bytes;
        for (int i = 0; i < count; ++i) {
            if (ids[i].size_code > 7)
                return IMAGE_BAD_FORMAT;
            append_record(bytes, ids[i], uint16_t(count), fill);
        }
        DiskGeometry other;
        if (index == 0 && (count != geometry_.sectors_per_track || ids[0].size_code != geometry_.size_code) &&
            floppy_geometry_for(ids[0].size_code, uint8_t(count), other) && !start_afresh(other))
            return IMAGE_HOST_ERROR;
        if (!replace_track(index, bytes))
            return IMAGE_HOST_ERROR;
        if (index == 0) {
            geometry_.sectors_per_track = uint8_t(count);
            geometry_.size_code = ids[0].size_code;
            geometry_.bytes_per_sector = uint16_t(128u << ids[0].size_code);
        }
        geometry_.cylinders = std::max<uint16_t>(geometry_.cylinders, uint16_t(cylinder + 1));
        logical_count_ = uint32_t(geometry_.cylinders) * geometry_.heads * geometry_.sectors_per_track;
        return IMAGE_OK;
    }

    // Writes a new file of `geometry`'s tracks, every sector `fill`.
    bool write_blank(uint8_t fill) {
        std::vector<uint8_t> header(D88_HEADER_BYTES, 0);
        header[D88_MEDIA] = media_;
        std::vector<uint8_t> track;
        uint64_t offset = D88_HEADER_BYTES;
        tracks_.assign(D88_TRACKS, {});
        for (int index = 0; index < geometry_.cylinders * geometry_.heads; ++index) {
            track.clear();
            const uint16_t cylinder = uint16_t(index / geometry_.heads);
            const uint8_t head = uint8_t(index % geometry_.heads);
            for (uint8_t r = 1; r <= geometry_.sectors_per_track; ++r)
                append_record(track, {uint8_t(cylinder), head, r, geometry_.size_code}, geometry_.sectors_per_track, fill);
            if (!file_.write_at(offset, track.data(), track.size()))
                return false;
            store_le32(header.data() + D88_TRACK_TABLE + 4 * size_t(index), uint32_t(offset));
            index_track(index, offset, track);
            offset += track.size();
        }
        store_le32(header.data() + D88_DISK_SIZE, uint32_t(offset));
        return file_.resize(offset) && file_.write_at(0, header.data(), header.size());
    }

private:
    // A disk of another known layout begins: the file holds no track until they are formatted
    // again, and its media byte is that of the layout's density.
    bool start_afresh(const DiskGeometry& layout) {
        media_ = density_of(layout, false) == Density::DOUBLE ? 0x10 : 0x20;
        const size_t header_bytes = D88_TRACK_TABLE + 4 * size_t(table_tracks_);
        std::vector<uint8_t> header(header_bytes - D88_MEDIA, 0);
        header[0] = media_;
        store_le32(header.data() + D88_DISK_SIZE - D88_MEDIA, uint32_t(header_bytes));
        tracks_.assign(D88_TRACKS, {});
        geometry_.cylinders = 0;
        return file_.resize(header_bytes) && file_.write_at(D88_MEDIA, header.data(), header.size());
    }

    int track_index(uint16_t cylinder, uint8_t head) const {
        if (head > 1 || cylinder >= table_tracks_ / 2)
            return -1;
        return cylinder * 2 + head;
    }

    ImageStatus find(uint16_t cylinder, uint8_t head, SectorId id, const D88Sector*& found) const {
        const int index = track_index(cylinder, head);
        if (index < 0)
            return IMAGE_OUT_OF_RANGE;
        for (const D88Sector& s : tracks_[size_t(index)].sectors)
            if (std::memcmp(&s.id, &id, sizeof id) == 0 && s.data_size >= (128u << id.size_code)) {
                found = &s;
                return IMAGE_OK;
            }
        return IMAGE_NO_SECTOR;
    }

    static void append_record(std::vector<uint8_t>& bytes, SectorId id, uint16_t sectors, uint8_t fill) {
        const size_t at = bytes.size();
        const uint16_t data = uint16_t(128u << id.size_code);
        bytes.resize(at + RECORD_HEADER_BYTES + data, fill);
        std::fill_n(bytes.begin() + long(at), RECORD_HEADER_BYTES, uint8_t(0));
        bytes[at + RECORD_ID] = id.cylinder;
        bytes[at + RECORD_ID + 1] = id.head;
        bytes[at + RECORD_ID + 2] = id.record;
        bytes[at + RECORD_ID + 3] = id.size_code;
        store_le16(&bytes[at + RECORD_SECTORS], sectors);
        store_le16(&bytes[at + RECORD_DATA_SIZE], data);
    }

    // The index of a track whose records `bytes` lie at `offset`.
    void index_track(int index, uint64_t offset, const std::vector<uint8_t>& bytes) {
        D88Track& t = tracks_[size_t(index)];
        t.offset = offset;
        t.bytes = bytes.size();
        t.sectors.clear();
        for (size_t at = 0; at + RECORD_HEADER_BYTES <= bytes.size();) {
            const uint16_t data = load_le16(&bytes[at + RECORD_DATA_SIZE]);
            t.sectors.push_back({{bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]},
                                 offset + at + RECORD_HEADER_BYTES, data, bytes[at + RECORD_STATUS]});
            at += RECORD_HEADER_BYTES + data;
        }
    }

    // Puts `bytes` in place of the track: where it was when it keeps its size, else at the
    // end of the file (the old place is left unused).
    bool replace_track(int index, const std::vector<uint8_t>& bytes) {
        D88Track& t = tracks_[size_t(index)];
        uint64_t offset = t.offset;
        if ((offset == 0 || t.bytes != bytes.size()) && !file_.size(offset))
            return false;
        const uint64_t end = std::max(offset + bytes.size(), t.offset + t.bytes);
        uint64_t file_end = 0;
        if (!file_.size(file_end) || std::max(end, file_end) > 0xFFFFFFFFu)
            return false;
        uint8_t field[4];
        store_le32(field, uint32_t(offset));
        if (!file_.write_at(offset, bytes.data(), bytes.size()) ||
            !file_.write_at(D88_TRACK_TABLE + 4 * size_t(index), field, 4))
            return false;
        store_le32(field, uint32_t(std::max(end, file_end)));
        if (!file_.write_at(D88_DISK_SIZE, field, 4))
            return false;
        index_track(index, offset, bytes);
        return true;
    }

    HostFile file_;
    std::vector<D88Track> tracks_;
    int table_tracks_;
    uint8_t media_;
};


// The track table and every track's records, checked against the file.
std::unique_ptr<DiskImage> open_d88(const std::string& path, HostFile& file, uint64_t size, bool read_only,
                                    std::string& error) {
    uint8_t header[D88_HEADER_BYTES];
    if (size < D88_HEADER_BYTES || !file.read_at(0, header, sizeof header)) {
        error = "it is too short for a D88 header";
        return nullptr;
    }
    const uint32_t disk_size = load_le32(header + D88_DISK_SIZE);
    if (disk_size < D88_TRACK_TABLE + 4 || disk_size > size) {
        error = disk_size > size ? "it is shorter than its header says" : "its header is damaged";
        return nullptr;
    }
    // Some writers keep only 160 tracks: the table ends where the first track begins.
    uint64_t table_end = D88_HEADER_BYTES;
    for (int i = 0; i < D88_TRACKS; ++i) {
        const uint32_t offset = load_le32(header + D88_TRACK_TABLE + 4 * size_t(i));
        if (offset != 0 && offset >= D88_TRACK_TABLE + 4 * size_t(i))
            table_end = std::min<uint64_t>(table_end, offset);
    }
    const int table_tracks = int((table_end - D88_TRACK_TABLE) / 4);
    std::vector<D88Track> tracks(D88_TRACKS);
    DiskGeometry g{0, 2, 0, 0, 0};
    for (int i = 0; i < table_tracks; ++i) {
        const uint32_t offset = load_le32(header + D88_TRACK_TABLE + 4 * size_t(i));
        if (offset == 0)
            continue;
        if (offset < table_end || offset >= disk_size) {
            error = "its track table points outside the file (track " + std::to_string(i) + ")";
            return nullptr;
        }
        D88Track& t = tracks[size_t(i)];
        t.offset = offset;
        uint64_t at = offset;
        int count = 1;
        for (int s = 0; s < count; ++s) {
            uint8_t record[RECORD_HEADER_BYTES];
            if (at + RECORD_HEADER_BYTES > disk_size || !file.read_at(at, record, sizeof record)) {
                error = "track " + std::to_string(i) + " runs past the end of the file";
                return nullptr;
            }
            if (s == 0)
                count = load_le16(record + RECORD_SECTORS);
            const uint16_t data = load_le16(record + RECORD_DATA_SIZE);
            if (count == 0 || count > 255 || record[RECORD_ID + 3] > 7 ||
                at + RECORD_HEADER_BYTES + data > disk_size) {
                error = "track " + std::to_string(i) + " has a damaged sector record";
                return nullptr;
            }
            t.sectors.push_back(
                {{record[0], record[1], record[2], record[3]}, at + RECORD_HEADER_BYTES, data, record[RECORD_STATUS]});
            at += RECORD_HEADER_BYTES + data;
        }
        t.bytes = at - offset;
        g.cylinders = uint16_t(i / 2 + 1);
        if (g.sectors_per_track == 0) {
            g.sectors_per_track = uint8_t(count);
            g.size_code = t.sectors.front().id.size_code;
            g.bytes_per_sector = uint16_t(128u << g.size_code);
        }
    }
    const bool protect = read_only || (header[D88_WRITE_PROTECT] & 0x10);
    // Tracks that share bytes would change each other when one is formatted.
    std::vector<std::pair<uint64_t, uint64_t>> extents;
    for (const D88Track& t : tracks)
        if (t.offset != 0)
            extents.push_back({t.offset, t.offset + t.bytes});
    std::sort(extents.begin(), extents.end());
    for (size_t i = 1; i < extents.size(); ++i)
        if (extents[i].first < extents[i - 1].second) {
            error = "its tracks overlap";
            return nullptr;
        }
    return std::make_unique<D88Image>(path, g, protect, std::move(file), std::move(tracks), table_tracks,
                                      header[D88_MEDIA]);
}

// ---- recognising a file ----

bool plausible_geometry(const DiskGeometry& g, bool hard_disk) {
    const bool size_ok = g.bytes_per_sector >= 128 && g.bytes_per_sector <= 8192 &&
                         (g.bytes_per_sector & (g.bytes_per_sector - 1)) == 0;
    if (!size_ok || g.cylinders == 0 || g.heads == 0 || g.sectors_per_track == 0)
        return false;
    return hard_disk || (g.cylinders <= 255 && g.heads <= 2);
}

uint8_t size_code_of(uint32_t bytes_per_sector) {
    uint8_t n = 0;
    while ((128u << n) < bytes_per_sector)
        ++n;
    return n;
}

std::string lower_extension(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string extension = path.substr(dot + 1);
    for (char& c : extension)
        c = char(std::tolower(uint8_t(c)));
    return extension;
}

// The geometry a header gives, and the data after its `header` bytes, checked against the file.
bool accept_header_geometry(const DiskGeometry& g, bool hard_disk, uint32_t header, uint64_t file_size,
                            uint64_t& data_offset, std::string& error) {
    if (!plausible_geometry(g, hard_disk)) {
        error = "its header gives no usable geometry";
        return false;
    }
    if (header + image_bytes(g) > file_size) {
        error = "it is shorter than its header says";
        return false;
    }
    data_offset = header;
    return true;
}

// An FDI or HDI header: the geometry and the header size, checked against the file.
bool read_fdi_or_hdi_header(const uint8_t* h, uint64_t file_size, bool hard_disk, DiskGeometry& g, uint64_t& data_offset,
                      std::string& error) {
    const uint32_t header = load_le32(h + HEADER_SIZE);
    const uint32_t sector = load_le32(h + HEADER_SECTOR_SIZE), sectors = load_le32(h + HEADER_SECTORS);
    const uint32_t heads = load_le32(h + HEADER_HEADS), cylinders = load_le32(h + HEADER_CYLINDERS);
    if (header < 32 || sector > 0xFFFF || sectors > 0xFF || heads > 0xFF || cylinders > 0xFFFF) {
        error = "its header is damaged";
        return false;
    }
    g = {uint16_t(cylinders), uint8_t(heads), uint8_t(sectors), uint16_t(sector), size_code_of(sector)};
    return accept_header_geometry(g, hard_disk, header, file_size, data_offset, error);
}

bool read_nhd_header(const uint8_t* h, uint64_t file_size, DiskGeometry& g, uint64_t& data_offset, std::string& error) {
    const uint32_t header = load_le32(h + NHD_HEADER_SIZE), cylinders = load_le32(h + NHD_CYLINDERS);
    const uint16_t heads = load_le16(h + NHD_HEADS), sectors = load_le16(h + NHD_SECTORS);
    const uint16_t sector = load_le16(h + NHD_SECTOR_SIZE);
    if (header < NHD_FIXED_PART || cylinders > 0xFFFF || heads > 0xFF || sectors > 0xFF) {
        error = "its header is damaged";
        return false;
    }
    g = {uint16_t(cylinders), uint8_t(heads), uint8_t(sectors), sector, size_code_of(sector)};
    return accept_header_geometry(g, true, header, file_size, data_offset, error);
}

std::unique_ptr<DiskImage> recognise(const std::string& path, HostFile& file, uint64_t size, bool read_only,
                                     std::string& error) {
    uint8_t head[NHD_FIXED_PART] = {};
    if (!file.read_at(0, head, size_t(std::min<uint64_t>(size, sizeof head)))) {
        error = "it cannot be read";
        return nullptr;
    }
    const std::string extension = lower_extension(path);
    DiskGeometry g;
    uint64_t data_offset = 0;
    ImageFormat format;
    if (size >= NHD_FIXED_PART && std::memcmp(head, NHD_SIGNATURE, sizeof NHD_SIGNATURE) == 0) {
        format = ImageFormat::NHD;
        if (!read_nhd_header(head, size, g, data_offset, error))
            return nullptr;
    } else if (extension == "hdi" || extension == "fdi") {
        format = extension == "hdi" ? ImageFormat::HDI : ImageFormat::FDI;
        if (size < 32) {
            error = "it is too short for its header";
            return nullptr;
        }
        if (!read_fdi_or_hdi_header(head, size, format == ImageFormat::HDI, g, data_offset, error))
            return nullptr;
    } else if (extension == "d88" || extension == "d98" || extension == "88d" || extension == "98d") {
        return open_d88(path, file, size, read_only, error);
    } else {
        format = ImageFormat::RAW;
        const KnownFloppy* known = nullptr;
        for (const KnownFloppy& k : KNOWN_FLOPPIES)
            if (k.size == size)
                known = &k;
        if (!known) {
            error = "its size (" + std::to_string(size) + " bytes) fits no floppy format";
            return nullptr;
        }
        g = known->geometry;
    }
    auto image = std::make_unique<UniformImage>(path, format, g, read_only, std::move(file), data_offset);
    if (image->is_hard_disk()) {
        if (!image->find_first_dos_partition()) {
            error = "its partition table names no MS-DOS partition";
            return nullptr;
        }
        if (!image->take_volume_sector_size(error))
            return nullptr;
    }
    return image;
}

}  // namespace

bool is_disk_image_content(const uint8_t* head, size_t head_size, uint64_t file_size) {
    DiskGeometry g;
    uint64_t data_offset = 0;
    std::string error;
    if (head_size >= NHD_FIXED_PART && std::memcmp(head, NHD_SIGNATURE, sizeof NHD_SIGNATURE) == 0)
        return read_nhd_header(head, file_size, g, data_offset, error);
    constexpr uint8_t NO_KIND[4] = {};
    if (head_size >= 32 && std::memcmp(head, NO_KIND, sizeof NO_KIND) == 0 &&
        (read_fdi_or_hdi_header(head, file_size, false, g, data_offset, error) ||
         read_fdi_or_hdi_header(head, file_size, true, g, data_offset, error)))
        return true;
    if (head_size >= D88_HEADER_BYTES) {
        const uint32_t first_track = load_le32(head + D88_TRACK_TABLE);
        const uint32_t disk_size = load_le32(head + D88_DISK_SIZE);
        if ((first_track == D88_HEADER_BYTES || first_track == D88_SHORT_HEADER_BYTES) && disk_size > first_track &&
            disk_size <= file_size)
            return true;
    }
    if (head_size < BOOT_SECTOR_COUNT + 4)
        return false;
    const uint16_t sector_size = load_le16(head + BOOT_BYTES_PER_SECTOR);
    FatGeometry fat;
    const uint64_t sectors = sector_size == 0 ? 0 : std::min<uint64_t>(file_size / sector_size, UINT32_MAX);
    return sectors != 0 && parse_boot_sector(head, sector_size, uint32_t(sectors), fat);
}

bool floppy_geometry_for(uint8_t size_code, uint8_t sectors_per_track, DiskGeometry& geometry) {
    for (const KnownFloppy& k : KNOWN_FLOPPIES)
        if (k.geometry.size_code == size_code && k.geometry.sectors_per_track == sectors_per_track) {
            geometry = k.geometry;
            return true;
        }
    return false;
}

Density density_of(const DiskGeometry& geometry, bool hard_disk) {
    if (hard_disk)
        return Density::HARD_DISK;
    const uint32_t track_bytes = uint32_t(geometry.sectors_per_track) * geometry.bytes_per_sector;
    if (track_bytes == 0)
        return Density::HIGH;
    if (track_bytes > 8192)
        return Density::HIGH_144;
    return track_bytes > 4608 ? Density::HIGH : Density::DOUBLE;
}

ImageFormat format_for_new_image(const std::string& path) {
    const std::string extension = lower_extension(path);
    if (extension == "d88" || extension == "d98" || extension == "88d" || extension == "98d")
        return ImageFormat::D88;
    return extension == "fdi" ? ImageFormat::FDI : ImageFormat::RAW;
}

std::unique_ptr<DiskImage> DiskImage::open(const std::string& path, std::string& error) {
    bool read_only = false;
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        read_only = true;
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    HostFile file(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "it is not a regular file";
        return nullptr;
    }
    std::unique_ptr<DiskImage> image = recognise(path, file, uint64_t(st.st_size), read_only, error);
    if (image) {
        image->file_device_ = uint64_t(st.st_dev);
        image->file_inode_ = uint64_t(st.st_ino);
    }
    return image;
}

bool DiskImage::still_at_path() const {
    struct stat st {};
    return ::stat(path_.c_str(), &st) == 0 && uint64_t(st.st_dev) == file_device_ && uint64_t(st.st_ino) == file_inode_;
}

bool DiskImage::rename_file(const std::string& path) {
    if (::rename(path_.c_str(), path.c_str()) != 0)
        return false;
    path_ = path;
    return true;
}

std::unique_ptr<DiskImage> DiskImage::create(const std::string& path, ImageFormat format, const DiskGeometry& geometry,
                                             uint8_t fill, std::string& error) {
    if (format == ImageFormat::HDI || format == ImageFormat::NHD || !plausible_geometry(geometry, false)) {
        error = "only floppy images can be made";
        return nullptr;
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    ::fstat(fd, &st);
    if (format == ImageFormat::D88) {
        const uint8_t media = density_of(geometry, false) == Density::DOUBLE ? 0x10 : 0x20;
        auto image = std::make_unique<D88Image>(path, geometry, false, HostFile(fd), std::vector<D88Track>(D88_TRACKS),
                                                  D88_TRACKS, media);
        if (!image->write_blank(fill)) {
            error = std::strerror(errno);
            return nullptr;
        }
        image->file_device_ = uint64_t(st.st_dev);
        image->file_inode_ = uint64_t(st.st_ino);
        return image;
    }
    const uint64_t data_offset = format == ImageFormat::FDI ? FDI_HEADER_BYTES : 0;
    auto image = std::make_unique<UniformImage>(path, format, geometry, false, HostFile(fd), data_offset);
    if (image->lay_out_afresh(geometry, fill) != IMAGE_OK) {
        error = std::strerror(errno);
        return nullptr;
    }
    image->file_device_ = uint64_t(st.st_dev);
    image->file_inode_ = uint64_t(st.st_ino);
    return image;
}

void DiskImage::locate_logical(uint32_t sector, uint16_t& cylinder, uint8_t& head, SectorId& id) const {
    const uint32_t physical = logical_first_ + sector;
    const uint32_t track = physical / geometry_.sectors_per_track;
    cylinder = uint16_t(track / geometry_.heads);
    head = uint8_t(track % geometry_.heads);
    id = {uint8_t(cylinder), head, uint8_t(physical % geometry_.sectors_per_track + 1), geometry_.size_code};
}

template <typename Data, typename Step>
ImageStatus DiskImage::each_logical(uint32_t first, uint32_t count, Data* data, Step step) {
    if (first > logical_count_ || count > logical_count_ - first)
        return IMAGE_OUT_OF_RANGE;
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t cylinder;
        uint8_t head;
        SectorId id;
        locate_logical(first + i, cylinder, head, id);
        const ImageStatus status = step(cylinder, head, id, data + size_t(i) * geometry_.bytes_per_sector);
        if (status != IMAGE_OK)
            return status;
    }
    return IMAGE_OK;
}

ImageStatus DiskImage::read_logical(uint32_t first, uint32_t count, uint8_t* data) {
    return each_logical(first, count, data, [this](uint16_t c, uint8_t h, SectorId id, uint8_t* sector) {
        return read_sector(c, h, id, sector);
    });
}

ImageStatus DiskImage::write_logical(uint32_t first, uint32_t count, const uint8_t* data) {
    return each_logical(first, count, data, [this](uint16_t c, uint8_t h, SectorId id, const uint8_t* sector) {
        return write_sector(c, h, id, sector);
    });
}
