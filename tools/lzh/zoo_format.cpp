// Reading the entries of an existing ZOO archive and writing new ones.
#include "zoo_format.h"

#include "little_endian.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t TAG = 0xFDC4A7DCu;
constexpr size_t HEADER_SIZE = 42;
constexpr size_t ENTRY_SIZE = 56;
constexpr size_t SHORT_NAME_SIZE = 13;
constexpr uint8_t ENTRY_TYPE = 2;
constexpr uint8_t METHOD_STORED = 0;
constexpr uint8_t METHOD_PACKED = 2;
constexpr uint8_t UNKNOWN_ZONE = 127;
constexpr char LEADER[] = "@)#(";   // and its NUL
constexpr size_t LEADER_SIZE = sizeof LEADER;

std::string text_until_nul(const uint8_t* p, size_t size) {
    size_t n = 0;
    while (n < size && p[n] != 0)
        ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

uint16_t entry_crc(std::vector<uint8_t>& entry) {
    store_u16(entry.data() + 54, 0);
    return crc16_update(0, entry.data(), entry.size());
}

// The first `count` bytes of `text` at most, never half a double-byte character.
std::string cut_shift_jis(const std::string& text, size_t count) {
    size_t i = 0;
    while (i < text.size()) {
        const size_t width = is_cp932_lead_byte(uint8_t(text[i])) && i + 1 < text.size() ? 2 : 1;
        if (i + width > count)
            break;
        i += width;
    }
    return text.substr(0, i);
}

// `name` where it is an 8.3 name, else its stem and extension cut to 8 and 3 bytes.
std::string short_name(const std::string& name) {
    const size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    std::string cut = cut_shift_jis(stem, 8);
    if (dot != std::string::npos) {
        cut += '.';
        cut += cut_shift_jis(extension, 3);
    }
    return cut;
}

bool read_entry(ReadAt read_at, void* context, uint64_t at, uint64_t archive_size, std::vector<uint8_t>& entry,
                std::string& reason) {
    entry.resize(ENTRY_SIZE);
    if (at + ENTRY_SIZE > archive_size || !read_at(context, at, entry.data(), ENTRY_SIZE)) {
        reason = "an entry is cut off";
        return false;
    }
    if (load_u32(entry.data()) != TAG) {
        reason = "no entry where one should be";
        return false;
    }
    if (load_u32(entry.data() + 6) == 0)
        return true;
    if (entry[4] != ENTRY_TYPE) {
        reason = "an entry of the old type (1)";
        return false;
    }
    const size_t variable = load_u16(entry.data() + 51);
    entry.resize(ENTRY_SIZE + variable);
    if (at + entry.size() > archive_size || !read_at(context, at + ENTRY_SIZE, entry.data() + ENTRY_SIZE, variable)) {
        reason = "an entry is cut off";
        return false;
    }
    const uint16_t stored_crc = load_u16(entry.data() + 54);
    std::vector<uint8_t> copy = entry;
    if (entry_crc(copy) != stored_crc) {
        reason = "an entry's CRC is wrong";
        return false;
    }
    return true;
}

// The entry's path: its directory and its long name, else its short one.
std::string entry_path(const std::vector<uint8_t>& entry) {
    const uint8_t* variable = entry.data() + ENTRY_SIZE;
    const size_t size = entry.size() - ENTRY_SIZE;
    const size_t name_size = size >= 1 ? variable[0] : 0;
    const size_t directory_size = size >= 2 ? variable[1] : 0;
    std::string name = text_until_nul(entry.data() + 38, SHORT_NAME_SIZE - 1);
    std::string directory;
    if (name_size != 0 && 2 + name_size <= size)
        name = text_until_nul(variable + 2, name_size);
    if (directory_size != 0 && 2 + name_size + directory_size <= size)
        directory = text_until_nul(variable + 2 + name_size, directory_size);
    return directory.empty() ? name : directory + "/" + name;
}

}  // namespace

std::vector<uint8_t> zoo_archive_header(bool any_packed) {
    std::vector<uint8_t> header(HEADER_SIZE, 0);
    const char text[] = "ZOO 2.10 Archive.\x1a";
    std::memcpy(header.data(), text, sizeof text - 1);
    store_u32(header.data() + 20, TAG);
    store_u32(header.data() + 24, uint32_t(HEADER_SIZE));
    store_u32(header.data() + 28, uint32_t(0) - uint32_t(HEADER_SIZE));
    header[32] = 2;
    header[33] = any_packed ? 1 : 0;
    header[34] = 1;
    return header;
}

bool read_zoo_members(ReadAt read_at, void* context, uint64_t archive_size, std::vector<StoredMember>& members,
                      std::string& reason) {
    uint8_t header[HEADER_SIZE];
    if (archive_size < HEADER_SIZE || !read_at(context, 0, header, HEADER_SIZE) || load_u32(header + 20) != TAG) {
        reason = "no ZOO archive header";
        return false;
    }
    if (load_u32(header + 35) != 0 && load_u16(header + 39) != 0) {
        reason = "the archive's comment would be lost";
        return false;
    }
    uint64_t at = load_u32(header + 24);
    std::vector<uint8_t> entry;
    for (;;) {
        if (!read_entry(read_at, context, at, archive_size, entry, reason)) {
            reason += " at offset " + std::to_string(at);
            return false;
        }
        const uint64_t next = load_u32(entry.data() + 6);
        if (next == 0)
            return true;
        const uint64_t data_start = load_u32(entry.data() + 10);
        const uint64_t data_size = load_u32(entry.data() + 24);
        if (data_start + data_size > archive_size) {
            reason = "an entry's data is cut off at offset " + std::to_string(at);
            return false;
        }
        if (next <= at) {
            reason = "the entries lead back at offset " + std::to_string(at);
            return false;
        }
        if (load_u32(entry.data() + 32) != 0 && load_u16(entry.data() + 36) != 0) {
            reason = "an entry's comment would be lost";
            return false;
        }
        if (entry[30] == 0) {
            StoredMember member;
            member.start = at;
            member.entry_size = entry.size();
            member.data_start = data_start;
            member.end = data_start + data_size;
            member.packed = entry[5] != METHOD_STORED;
            member.path = entry_path(entry);
            members.push_back(member);
        }
        at = next;
    }
}

std::vector<uint8_t> zoo_entry(const NewMember& member, uint64_t at, std::string& reason) {
    const size_t slash = member.path.rfind('/');
    const std::string name = slash == std::string::npos ? member.path : member.path.substr(slash + 1);
    const std::string directory = slash == std::string::npos ? std::string() : member.path.substr(0, slash);
    const std::string short_form = short_name(name);
    const std::string long_name = short_form == name ? std::string() : name + '\0';
    const std::string directory_field = directory.empty() ? std::string() : directory + '\0';
    if (long_name.size() > 255 || directory_field.size() > 255) {
        reason = "the name is too long for a ZOO entry";
        return {};
    }
    std::vector<uint8_t> entry(ENTRY_SIZE, 0);
    store_u32(entry.data(), TAG);
    entry[4] = ENTRY_TYPE;
    const bool packed = std::memcmp(member.method, "-lh0-", 5) != 0;
    entry[5] = packed ? METHOD_PACKED : METHOD_STORED;
    store_u16(entry.data() + 14, uint16_t(member.stamp >> 16));
    store_u16(entry.data() + 16, uint16_t(member.stamp));
    store_u16(entry.data() + 18, member.crc);
    store_u32(entry.data() + 20, member.original);
    store_u32(entry.data() + 24, member.packed);
    entry[28] = packed ? 2 : 1;
    entry[29] = packed ? 1 : 0;
    std::copy(short_form.begin(), short_form.end(), entry.begin() + 38);
    entry[53] = UNKNOWN_ZONE;
    entry.push_back(uint8_t(long_name.size()));
    entry.push_back(uint8_t(directory_field.size()));
    entry.insert(entry.end(), long_name.begin(), long_name.end());
    entry.insert(entry.end(), directory_field.begin(), directory_field.end());
    const uint8_t system_and_permissions[5] = {0, 0, uint8_t(member.permissions), uint8_t(member.permissions >> 8), 0};
    entry.insert(entry.end(), system_and_permissions, system_and_permissions + 5);
    store_u16(entry.data() + 51, uint16_t(entry.size() - ENTRY_SIZE));
    return moved_zoo_entry(entry, at, member.packed);
}

std::vector<uint8_t> moved_zoo_entry(std::vector<uint8_t> entry, uint64_t at, uint64_t data_size) {
    const uint64_t data_start = at + entry.size() + LEADER_SIZE;
    store_u32(entry.data() + 10, uint32_t(data_start));
    store_u32(entry.data() + 6, uint32_t(data_start + data_size));
    store_u16(entry.data() + 54, entry_crc(entry));
    entry.insert(entry.end(), LEADER, LEADER + LEADER_SIZE);
    return entry;
}

std::vector<uint8_t> zoo_end_entry() {
    std::vector<uint8_t> entry(ENTRY_SIZE, 0);
    store_u32(entry.data(), TAG);
    entry[4] = ENTRY_TYPE;
    return entry;
}
