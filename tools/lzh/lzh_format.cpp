// Reading the member headers of an existing archive and writing new ones.
#include "lzh_format.h"

#include "little_endian.h"

#include <array>

namespace {

constexpr int FIXED = 21;              // the fields every level has, through the level byte
constexpr int LEVEL_0_FIXED = 24;      // through the CRC, the name aside
constexpr int LEVEL_1_FIXED = 27;      // through the first extended size, the name aside
constexpr int LEVEL_2_FIXED = 26;
constexpr int EXTENDED_FIXED = 3;
constexpr uint8_t EXT_HEADER_CRC = 0x00;
constexpr uint8_t EXT_FILE_NAME = 0x01;
constexpr uint8_t EXT_DIRECTORY = 0x02;
constexpr uint8_t EXT_ATTRIBUTES = 0x40;
constexpr uint8_t DIRECTORY_MARK = 0xFF;
constexpr uint8_t OS_MSDOS = 'M';
// The header size a level-0 or level-1 header never has: an archive that starts with 1Fh and a
// checksum of 9Dh or A1h is taken for compress or gzip data by readers that go by its first
// bytes (lsar and unar, which the adapters read with). Level 0 then carries the OS id after
// the CRC, level 1 the name in an extended header.
constexpr size_t SNIFFED_SIZE = 0x1F;

uint8_t byte_sum(const std::vector<uint8_t>& bytes, size_t from, size_t to) {
    unsigned sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += bytes[i];
    return uint8_t(sum);
}

std::string text_of(const uint8_t* p, size_t size) { return std::string(reinterpret_cast<const char*>(p), size); }

std::string join(const std::string& directory, const std::string& name) {
    if (directory.empty() || name.empty() || directory.back() == '/')
        return directory + name;
    return directory + "/" + name;
}

struct Names {
    std::string file;
    std::string directory;
};

// Walks an extended-header chain whose first size is `size`; `next` reads E bytes at the
// chain's current place (false when they are not there). Level 1 counts each header in
// `packed`.
template <typename ReadNext>
bool read_extended(uint16_t size, bool in_packed, uint32_t& packed, Names& names, ReadNext next, std::string& reason) {
    std::vector<uint8_t> bytes;
    while (size != 0) {
        if (size < EXTENDED_FIXED || (in_packed && size > packed)) {
            reason = "an extended header has a bad size";
            return false;
        }
        if (in_packed)
            packed -= size;
        bytes.resize(size);
        if (!next(bytes.data(), bytes.size())) {
            reason = "an extended header is cut off";
            return false;
        }
        const std::string data = text_of(bytes.data() + 1, size - EXTENDED_FIXED);
        if (bytes[0] == EXT_FILE_NAME)
            names.file = data;
        else if (bytes[0] == EXT_DIRECTORY)
            names.directory = data;
        size = load_u16(bytes.data() + size - 2);
    }
    for (char& c : names.directory)
        if (uint8_t(c) == DIRECTORY_MARK)
            c = '/';
    return true;
}

// One member at `offset`; `end` is where the next one starts.
bool read_member(ReadAt read_at, void* context, uint64_t offset, uint64_t archive_size, StoredMember& member,
                 std::string& reason) {
    uint8_t fixed[FIXED];
    if (offset + FIXED > archive_size || !read_at(context, offset, fixed, FIXED)) {
        reason = "a header is cut off";
        return false;
    }
    if (fixed[2] != '-' || fixed[3] != 'l' || fixed[6] != '-') {
        reason = "no member header";
        return false;
    }
    const int level = fixed[20];
    uint32_t packed = load_u32(fixed + 7);
    Names names;
    uint64_t data_start = 0;
    if (level == 0 || level == 1) {
        const size_t size = size_t(fixed[0]) + 2;
        std::vector<uint8_t> header(size);
        if (offset + size > archive_size || size < FIXED + 1 || !read_at(context, offset, header.data(), size)) {
            reason = "a header is cut off";
            return false;
        }
        const size_t name_length = header[21];
        if (name_length + (level == 0 ? LEVEL_0_FIXED : LEVEL_1_FIXED) > size) {
            reason = "a header is shorter than its name";
            return false;
        }
        if (byte_sum(header, 2, size) != header[1]) {
            reason = "a header's checksum is wrong";
            return false;
        }
        names.file = text_of(header.data() + 22, name_length);
        data_start = offset + size;
        if (level == 1) {
            uint64_t place = data_start;
            auto next = [&](uint8_t* data, size_t n) {
                const bool there = place + n <= archive_size && read_at(context, place, data, n);
                place += n;
                return there;
            };
            if (!read_extended(load_u16(header.data() + size - 2), true, packed, names, next, reason))
                return false;
            data_start = place;
        }
    } else if (level == 2) {
        const size_t size = load_u16(fixed);
        std::vector<uint8_t> header(size);
        if (size < LEVEL_2_FIXED || offset + size > archive_size || !read_at(context, offset, header.data(), size)) {
            reason = "a header is cut off";
            return false;
        }
        size_t place = LEVEL_2_FIXED;
        size_t crc_at = 0;
        auto next = [&](uint8_t* data, size_t n) {
            if (place + n > size)
                return false;
            std::copy(header.begin() + long(place), header.begin() + long(place + n), data);
            if (data[0] == EXT_HEADER_CRC && n >= EXTENDED_FIXED + 2)
                crc_at = place + 1;
            place += n;
            return true;
        };
        uint32_t unused = 0;
        if (!read_extended(load_u16(header.data() + 24), false, unused, names, next, reason))
            return false;
        if (crc_at != 0) {
            const uint16_t stored = load_u16(header.data() + crc_at);
            store_u16(header.data() + crc_at, 0);
            if (crc16_update(0, header.data(), size) != stored) {
                reason = "a header's CRC is wrong";
                return false;
            }
        }
        data_start = offset + size;
    } else {
        reason = "a header has an unknown level";
        return false;
    }
    if (data_start + packed > archive_size) {
        reason = "a member's data is cut off";
        return false;
    }
    member.start = offset;
    member.end = data_start + packed;
    member.path = join(names.directory, names.file);
    return true;
}

// The chain of extended headers after `header`, its first size at `first_size`.
void put_extended(std::vector<uint8_t>& header, size_t first_size,
                  const std::vector<std::pair<uint8_t, std::string>>& extended) {
    size_t size_at = first_size;
    for (const auto& [type, data] : extended) {
        store_u16(header.data() + size_at, uint16_t(data.size() + EXTENDED_FIXED));
        header.push_back(type);
        header.insert(header.end(), data.begin(), data.end());
        size_at = header.size();
        header.push_back(0);
        header.push_back(0);
    }
}

size_t extended_size(const std::vector<std::pair<uint8_t, std::string>>& extended) {
    size_t size = 0;
    for (const auto& entry : extended)
        size += entry.second.size() + EXTENDED_FIXED;
    return size;
}

void put_common_fields(std::vector<uint8_t>& header, const NewMember& member, uint32_t packed, int level) {
    std::copy(member.method, member.method + 5, header.begin() + 2);
    store_u32(header.data() + 7, packed);
    store_u32(header.data() + 11, member.original);
    store_u32(header.data() + 15, member.stamp);
    header[19] = member.attributes;
    header[20] = uint8_t(level);
}

}  // namespace

bool is_cp932_lead_byte(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

uint16_t crc16_update(uint16_t crc, const uint8_t* data, size_t size) {
    static const std::array<uint16_t, 256> table = [] {
        std::array<uint16_t, 256> t{};
        for (unsigned i = 0; i < 256; ++i) {
            unsigned c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (c >> 1) ^ 0xA001u : c >> 1;
            t[i] = uint16_t(c);
        }
        return t;
    }();
    for (size_t i = 0; i < size; ++i)
        crc = uint16_t(table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8));
    return crc;
}

bool read_members(ReadAt read_at, void* context, uint64_t archive_size, std::vector<StoredMember>& members,
                  std::string& reason) {
    uint64_t offset = 0;
    while (offset < archive_size) {
        uint8_t first = 0;
        if (!read_at(context, offset, &first, 1)) {
            reason = "it cannot be read";
            return false;
        }
        if (first == 0)
            return true;
        StoredMember member;
        if (!read_member(read_at, context, offset, archive_size, member, reason)) {
            reason += " at offset " + std::to_string(offset);
            return false;
        }
        members.push_back(member);
        offset = member.end;
    }
    return true;
}

std::vector<uint8_t> member_header(const NewMember& member, int level, std::string& reason) {
    const size_t slash = member.path.rfind('/');
    const std::string name = slash == std::string::npos ? member.path : member.path.substr(slash + 1);
    std::string directory;
    if (slash != std::string::npos) {
        directory = member.path.substr(0, slash + 1);
        for (char& c : directory)
            if (c == '/')
                c = char(DIRECTORY_MARK);
    }
    std::vector<uint8_t> header;
    if (level == 0) {
        std::string path = member.path;
        for (size_t i = 0; i < path.size(); ++i) {
            if (is_cp932_lead_byte(uint8_t(path[i])))
                ++i;
            else if (path[i] == '/')
                path[i] = '\\';
        }
        if (path.size() + LEVEL_0_FIXED > 255 + 2) {
            reason = "the name is too long for header level 0";
            return {};
        }
        const bool with_os = LEVEL_0_FIXED + path.size() - 2 == SNIFFED_SIZE;
        header.assign(LEVEL_0_FIXED + path.size() + (with_os ? 1 : 0), 0);
        put_common_fields(header, member, member.packed, level);
        header[0] = uint8_t(header.size() - 2);
        header[21] = uint8_t(path.size());
        std::copy(path.begin(), path.end(), header.begin() + 22);
        store_u16(header.data() + 22 + path.size(), member.crc);
        if (with_os)
            header.back() = OS_MSDOS;
        header[1] = byte_sum(header, 2, header.size());
        return header;
    }

    std::vector<std::pair<uint8_t, std::string>> extended;
    if (level == 1) {
        const size_t size_with_name = LEVEL_1_FIXED + name.size() - 2;
        const bool in_base = size_with_name <= 255 && size_with_name != SNIFFED_SIZE;
        const std::string base_name = in_base ? name : std::string();
        if (!in_base)
            extended.push_back({EXT_FILE_NAME, name});
        if (!directory.empty())
            extended.push_back({EXT_DIRECTORY, directory});
        const size_t chain = extended_size(extended);
        if (uint64_t(member.packed) + chain > MAX_SIZE || chain > 0xFFFF) {
            reason = "the member is too large for header level 1";
            return {};
        }
        header.assign(LEVEL_1_FIXED + base_name.size(), 0);
        put_common_fields(header, member, uint32_t(member.packed + chain), level);
        header[0] = uint8_t(header.size() - 2);
        header[21] = uint8_t(base_name.size());
        std::copy(base_name.begin(), base_name.end(), header.begin() + 22);
        store_u16(header.data() + 22 + base_name.size(), member.crc);
        header[24 + base_name.size()] = OS_MSDOS;
        const size_t base_size = header.size();
        put_extended(header, base_size - 2, extended);
        header[1] = byte_sum(header, 2, base_size);
        return header;
    }

    extended.push_back({EXT_HEADER_CRC, std::string(2, '\0')});
    extended.push_back({EXT_FILE_NAME, name});
    if (!directory.empty())
        extended.push_back({EXT_DIRECTORY, directory});
    extended.push_back({EXT_ATTRIBUTES, std::string{char(member.attributes), '\0'}});
    size_t total = LEVEL_2_FIXED + extended_size(extended);
    const bool padded = (total & 0xFF) == 0;
    if (padded)
        ++total;
    if (total > 0xFFFF) {
        reason = "the name is too long for header level 2";
        return {};
    }
    header.assign(LEVEL_2_FIXED, 0);
    put_common_fields(header, member, member.packed, level);
    store_u16(header.data(), uint16_t(total));
    store_u16(header.data() + 21, member.crc);
    header[23] = OS_MSDOS;
    put_extended(header, 24, extended);
    if (padded)
        header.push_back(0);
    store_u16(header.data() + LEVEL_2_FIXED + 1, crc16_update(0, header.data(), header.size()));
    return header;
}

std::string member_key(const std::string& path, Case letters) {
    std::string key;
    for (size_t i = 0; i < path.size(); ++i) {
        const uint8_t c = uint8_t(path[i]);
        if (is_cp932_lead_byte(c) && i + 1 < path.size()) {
            key += path[i];
            key += path[++i];
        } else if (c == '\\' || c == DIRECTORY_MARK) {
            key += '/';
        } else {
            key += letters == Case::ANY && c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : char(c);
        }
    }
    while (!key.empty() && key.back() == '/')
        key.pop_back();
    return key;
}
