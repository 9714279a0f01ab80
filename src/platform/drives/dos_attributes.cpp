// MS-DOS attributes and time stamps of host files.
//
// user.DOSATTRIB values read:
//   - text: "0x" and 1-8 hex digits, alone or followed by one NUL (what we write, and what
//     older Samba wrote);
//   - Samba's NDR blob (xattr_DOSATTRIB): a NUL-terminated ASCII string (empty or the text
//     form above), padding to an even offset, uint16 version, uint16 union level (equal to
//     the version), padding to a multiple of 4, then the info struct. Its attrib is the first
//     uint32 for version 1 and the second for versions 2-5 (after flags or valid_flags);
//     versions 3-5 count only with XATTR_DOSINFO_ATTRIB (0x1) in valid_flags;
//   - the older Samba 4 blob (xattr_DosAttrib, user.DosAttrib): uint16 version 1 or 2,
//     uint16 level, info struct at offset 4, attrib at offset 4 (v1) or 8 (v2).
// Only the bytes up to and including the attrib are read and required; all integers are
// little-endian. The attribute bits kept are the low six (the MS-DOS ones).
#include "platform/drives/dos_attributes.h"

#include "platform/drives/directory_views.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr uint8_t DOS_BITS = 0x3F;
constexpr const char* DOSATTRIB = "user.DOSATTRIB";
constexpr uint8_t STORED_BITS = DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM | DOS_ATTR_ARCHIVE;
constexpr uint32_t XATTR_DOSINFO_ATTRIB = 0x1;

uint32_t read_le16(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8;
}

uint32_t read_le32(const std::string& s, size_t at) {
    return read_le16(s, at) | read_le16(s, at + 2) << 16;
}

size_t align(size_t offset, size_t to) {
    return (offset + to - 1) / to * to;
}

// "0x" and 1-8 hex digits.
bool parse_hex_text(const std::string& text, uint32_t& value) {
    if (text.size() < 3 || text.size() > 10 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X'))
        return false;
    value = 0;
    for (size_t i = 2; i < text.size(); ++i) {
        const char c = text[i];
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = uint32_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = uint32_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = uint32_t(c - 'A' + 10);
        else
            return false;
        value = value << 4 | digit;
    }
    return true;
}

bool parse_samba4_blob(const std::string& value, uint32_t& attrib) {
    const uint32_t version = read_le16(value, 0);
    const size_t at = version == 1 ? 4 : 8;
    if (read_le16(value, 2) != version || value.size() < at + 4)
        return false;
    attrib = read_le32(value, at);
    return true;
}

bool parse_ndr_blob(const std::string& value, size_t nul, uint32_t& attrib) {
    uint32_t text_value;
    if (nul > 0 && !parse_hex_text(value.substr(0, nul), text_value))
        return false;
    const size_t version_at = align(nul + 1, 2);
    if (value.size() < version_at + 4)
        return false;
    const uint32_t version = read_le16(value, version_at);
    if (version < 1 || version > 5 || read_le16(value, version_at + 2) != version)
        return false;
    const size_t info_at = align(version_at + 4, 4);
    const size_t attrib_at = info_at + (version == 1 ? 0 : 4);
    if (value.size() < attrib_at + 4)
        return false;
    if (version >= 3 && !(read_le32(value, info_at) & XATTR_DOSINFO_ATTRIB))
        return false;
    attrib = read_le32(value, attrib_at);
    return true;
}

uint16_t pack_date(int year, int month, int day) {
    return uint16_t((year - 1980) << 9 | month << 5 | day);
}

uint16_t pack_time(int hour, int minute, int second) {
    return uint16_t(hour << 11 | minute << 5 | second / 2);
}

int date_year(uint16_t date) { return 1980 + (date >> 9); }
int date_month(uint16_t date) { return (date >> 5) & 0x0F; }
int date_day(uint16_t date) { return date & 0x1F; }
int time_hour(uint16_t time) { return time >> 11; }
int time_minute(uint16_t time) { return (time >> 5) & 0x3F; }
int time_second(uint16_t time) { return (time & 0x1F) * 2; }

int days_in_month(int year, int month) {
    static constexpr int DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : DAYS[month - 1];
}

// The extended attribute of a name relative to a directory descriptor (getxattrat, Linux 6.13
// on). Where the C library does not name the call yet, its number is the one every
// architecture's table gives it.
#if defined(SYS_getxattrat)
constexpr long GETXATTRAT = SYS_getxattrat;
#elif (defined(__x86_64__) && !defined(__ILP32__)) || defined(__aarch64__)
constexpr long GETXATTRAT = 464;
#else
constexpr long GETXATTRAT = -1;
#endif
std::atomic<bool> getxattrat_refused = GETXATTRAT < 0;   // an older kernel, or a sandbox that forbids it

struct XattrArgs {   // struct xattr_args
    uint64_t value;
    uint32_t size;
    uint32_t flags;
};

ssize_t read_dos_attrib_at(int directory, const char* name, char* value, size_t size) {
    XattrArgs args{uint64_t(reinterpret_cast<uintptr_t>(value)), uint32_t(size), 0};
    return ssize_t(syscall(GETXATTRAT, directory, name, 0, DOSATTRIB, &args, sizeof args));
}

bool parse_stored(const char* value, ssize_t length, uint8_t& stored) {
    return length > 0 && parse_dos_attrib_xattr(std::string(value, size_t(length)), stored);
}

bool read_stored_attributes(const std::string& host_path, uint8_t& stored) {
    char value[256];
    return parse_stored(value, getxattr(host_path.c_str(), DOSATTRIB, value, sizeof value), stored);
}

// The stored bits of the entry `name` of the directory open as `directory`, at `directory_path`.
bool read_stored_attributes_at(int directory, const std::string& directory_path, const char* name, uint8_t& stored) {
    if (directory < 0 || getxattrat_refused)
        return read_stored_attributes(host_join(directory_path, name), stored);
    char value[256];
    const ssize_t n = read_dos_attrib_at(directory, name, value, sizeof value);
    if (n < 0 && (errno == ENOSYS || errno == EPERM)) {
        getxattrat_refused = true;
        return read_stored_attributes(host_join(directory_path, name), stored);
    }
    return parse_stored(value, n, stored);
}

EntryStatus entry_status_of(const struct stat& st) {
    return {.found = true, .mode = st.st_mode, .size = st.st_size, .modified = st.st_mtime};
}

}  // namespace

bool parse_dos_attrib_xattr(const std::string& value, uint8_t& attributes) {
    if (value.empty())
        return false;
    uint32_t attrib;
    bool ok;
    const size_t nul = value.find('\0');
    if (value.size() >= 4 && (value[0] == 1 || value[0] == 2) && value[1] == 0)
        ok = parse_samba4_blob(value, attrib);
    else if (nul == std::string::npos)
        ok = parse_hex_text(value, attrib);
    else if (nul + 1 == value.size())
        ok = parse_hex_text(value.substr(0, nul), attrib);
    else
        ok = parse_ndr_blob(value, nul, attrib);
    if (ok)
        attributes = uint8_t(attrib & DOS_BITS);
    return ok;
}

std::string format_dos_attrib_xattr(uint8_t attributes) {
    char text[8];
    const int length = std::snprintf(text, sizeof text, "0x%x", unsigned(attributes));
    return std::string(text, size_t(length)) + '\0';
}

uint8_t dos_attributes_of(mode_t mode, bool has_stored, uint8_t stored) {
    const bool directory = S_ISDIR(mode);
    uint8_t attributes = 0;
    if (directory)
        attributes |= DOS_ATTR_DIRECTORY;
    else if (!(mode & S_IWUSR))
        attributes |= DOS_ATTR_READ_ONLY;
    if (has_stored)
        attributes |= stored & STORED_BITS;
    else if (!directory)
        attributes |= DOS_ATTR_ARCHIVE;
    return attributes;
}

mode_t mode_for_read_only(mode_t mode, bool read_only) {
    if (S_ISDIR(mode))
        return mode;
    return read_only ? mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH) : mode | S_IWUSR;
}

uint8_t attributes_of(const std::string& host_path, const struct stat& st) {
    uint8_t stored = 0;
    const bool has_stored = read_stored_attributes(host_path, stored);
    return dos_attributes_of(st.st_mode, has_stored, stored);
}

uint8_t attributes_of_open(int fd, mode_t mode) {
    char value[256];
    uint8_t stored = 0;
    const bool has_stored = parse_stored(value, fgetxattr(fd, DOSATTRIB, value, sizeof value), stored);
    return dos_attributes_of(mode, has_stored, stored);
}

HostDirectory::HostDirectory(std::string path)
    : path_(std::move(path)), fd_(open(path_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {}

HostDirectory::~HostDirectory() {
    if (fd_ >= 0)
        close(fd_);
}

EntryStatus HostDirectory::status() const {
    struct stat st;
    if (fd_ >= 0 ? fstat(fd_, &st) != 0 : stat(path_.c_str(), &st) != 0)
        return {};
    return entry_status_of(st);
}

EntryStatus HostDirectory::entry_status(const char* name, bool with_attributes) const {
    struct stat st;
    bool found;
    if (fd_ < 0) {
        const std::string host_path = host_join(path_, name);
        found = stat(host_path.c_str(), &st) == 0 || lstat(host_path.c_str(), &st) == 0;
    } else {
        found = fstatat(fd_, name, &st, 0) == 0 || fstatat(fd_, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
    }
    if (!found)
        return {};
    EntryStatus status = entry_status_of(st);
    if (with_attributes) {
        uint8_t stored = 0;
        const bool has_stored = read_stored_attributes_at(fd_, path_, name, stored);
        status.attributes = dos_attributes_of(st.st_mode, has_stored, stored);
    }
    return status;
}

void HostDirectory::entry_statuses(const std::string_view* names, size_t count, bool with_attributes,
                                   EntryStatus* statuses) const {
    auto look_at = [&](size_t from, size_t to) {
        char name[NAME_MAX + 1];
        for (size_t i = from; i < to; ++i) {
            statuses[i] = {};
            if (names[i].size() > NAME_MAX)
                continue;   // no host name is that long
            std::memcpy(name, names[i].data(), names[i].size());
            name[names[i].size()] = 0;
            statuses[i] = entry_status(name, with_attributes);
        }
    };
    constexpr size_t ENTRIES_PER_THREAD = 1024;
    constexpr size_t MOST_THREADS = 8;
    const size_t threads = std::clamp<size_t>(count / ENTRIES_PER_THREAD, 1,
                                              std::clamp<size_t>(std::thread::hardware_concurrency(), 1, MOST_THREADS));
    const size_t share = (count + threads - 1) / threads;
    // This thread looks at the first share and at whatever no helper could be started for.
    std::vector<std::thread> helpers;
    size_t from = share;
    for (; from < count; from += share) {
        try {
            helpers.emplace_back(look_at, from, std::min(count, from + share));
        } catch (const std::system_error&) {
            break;
        }
    }
    look_at(0, std::min(count, share));
    look_at(from, count);
    for (std::thread& helper : helpers)
        helper.join();
}

bool HostDirectory::may_store_attributes() const {
    if (stored_ == Stored::UNKNOWN) {
        char value[256];
        const bool unsupported = getxattr(path_.c_str(), DOSATTRIB, value, sizeof value) < 0 && errno == ENOTSUP;
        stored_ = unsupported ? Stored::NEVER : Stored::POSSIBLE;
    }
    return stored_ == Stored::POSSIBLE;
}

void store_attributes(const std::string& host_path, uint8_t attributes) {
    const std::string value = format_dos_attrib_xattr(uint8_t(attributes & STORED_BITS));
    setxattr(host_path.c_str(), DOSATTRIB, value.data(), value.size(), 0);
}

void store_attributes(int fd, uint8_t attributes) {
    const std::string value = format_dos_attrib_xattr(uint8_t(attributes & STORED_BITS));
    fsetxattr(fd, DOSATTRIB, value.data(), value.size(), 0);
}

void dos_date_time_of(std::time_t t, uint16_t& date, uint16_t& time) {
    static const uint16_t FIRST_DATE = pack_date(1980, 1, 1);
    static const uint16_t LAST_DATE = pack_date(2107, 12, 31);
    static const uint16_t LAST_TIME = pack_time(23, 59, 58);
    std::tm local{};
    const bool known = localtime_r(&t, &local) != nullptr;   // fails only far outside the range
    const int year = local.tm_year + 1900;
    if ((known && year < 1980) || (!known && t < 0)) {
        date = FIRST_DATE;
        time = 0;
    } else if (!known || year > 2107) {
        date = LAST_DATE;
        time = LAST_TIME;
    } else {
        date = pack_date(year, local.tm_mon + 1, local.tm_mday);
        time = pack_time(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59));   // leap second
    }
}

// Fields out of range are clamped: month into 1-12, day into 1 to the month's length,
// hour to 23, minute to 59, second to 58.
std::time_t host_time_of(uint16_t date, uint16_t time) {
    std::tm local{};
    const int year = date_year(date);
    const int month = std::clamp(date_month(date), 1, 12);
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = std::clamp(date_day(date), 1, days_in_month(year, month));
    local.tm_hour = std::min(time_hour(time), 23);
    local.tm_min = std::min(time_minute(time), 59);
    local.tm_sec = std::min(time_second(time), 58);
    local.tm_isdst = -1;
    return std::mktime(&local);
}

void modification_times_of(uint16_t date, uint16_t time, struct timespec times[2]) {
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = host_time_of(date, time);
    times[1].tv_nsec = 0;
}
