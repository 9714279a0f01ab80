// lzh: adds files to LZH and ZOO archives and deletes members from them, for the LHA and
// ZOO adapters.
//
//   lzh a[0|1|2] ARCHIVE NAME...    add (header level 0, 1 or 2; default 1), replacing a
//                                   member of the same name
//   lzh d ARCHIVE MEMBER...         delete members
//   lzh za|zd ARCHIVE NAME...       the same for a ZOO archive
//
// The archive is written anew beside itself and renamed over the old one once the new one
// is complete and on disk: a failure leaves it as it was. Exit status 0 when every name was
// done, 1 when some were left out (reported), 2 when nothing was changed.
#include "common/host_tool.h"
#include "lh5_encoder.h"
#include "lzh_format.h"
#include "zoo_format.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <iconv.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

const char* const TOOL_NAME = "lzh";

namespace {

constexpr size_t CHUNK = 65536;

// The temporary file a signal must not leave behind.
char temporary_to_remove[4096];

void remove_temporary_and_die(int signal_number) {
    if (temporary_to_remove[0] != 0)
        unlink(temporary_to_remove);
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

// The new archive, in a temporary file beside the old one: removed unless `replace` put
// it in the old one's place.
class TemporaryArchive {
public:
    explicit TemporaryArchive(const std::string& archive) {
        const size_t slash = archive.rfind('/');
        path_ = (slash == std::string::npos ? std::string() : archive.substr(0, slash + 1)) + ".lzh-XXXXXX";
        if (path_.size() >= sizeof temporary_to_remove)
            throw Failure("the archive's path is too long");
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
            std::signal(s, remove_temporary_and_die);
        fd_ = mkstemp(path_.data());
        if (fd_ < 0)
            throw Failure(system_error("no temporary file beside " + archive));
        std::memcpy(temporary_to_remove, path_.c_str(), path_.size() + 1);
    }
    ~TemporaryArchive() {
        if (fd_ >= 0)
            close(fd_);
        if (!path_.empty()) {
            unlink(path_.c_str());
            temporary_to_remove[0] = 0;
        }
    }
    TemporaryArchive(const TemporaryArchive&) = delete;
    TemporaryArchive& operator=(const TemporaryArchive&) = delete;

    int fd() const { return fd_; }

    // Flushed to disk, given `mode` and renamed to `archive`.
    void replace(const std::string& archive, mode_t mode) {
        if (fchmod(fd_, mode) != 0 || fsync(fd_) != 0)
            throw Failure(system_error(archive + " cannot be written") + "; it is left as it was");
        const int fd = fd_;
        fd_ = -1;
        if (close(fd) != 0 || rename(path_.c_str(), archive.c_str()) != 0)
            throw Failure(system_error(archive + " cannot be written") + "; it is left as it was");
        path_.clear();
        temporary_to_remove[0] = 0;
        const size_t slash = archive.rfind('/');
        const std::string directory = slash == std::string::npos ? "." : archive.substr(0, slash + 1);
        const int dir = open(directory.c_str(), O_RDONLY | O_DIRECTORY);
        if (dir >= 0) {
            fsync(dir);
            close(dir);
        }
    }

private:
    std::string path_;
    int fd_ = -1;
};

// Buffered writes at the end of the new archive, and header writes in place.
class ArchiveWriter : public ByteSink {
public:
    ArchiveWriter(int fd, const std::string& archive) : fd_(fd), archive_(archive) {}

    void put(const uint8_t* data, size_t size) override {
        buffer_.insert(buffer_.end(), data, data + size);
        position_ += size;
        if (buffer_.size() >= CHUNK)
            flush();
    }
    void put(const std::vector<uint8_t>& bytes) { put(bytes.data(), bytes.size()); }
    uint64_t position() const { return position_; }

    void put_at(uint64_t offset, const std::vector<uint8_t>& bytes) {
        flush();
        if (pwrite(fd_, bytes.data(), bytes.size(), off_t(offset)) != ssize_t(bytes.size()))
            throw write_failure();
    }
    // Drops everything from `offset` on.
    void cut_at(uint64_t offset) {
        flush();
        if (ftruncate(fd_, off_t(offset)) != 0 || lseek(fd_, off_t(offset), SEEK_SET) < 0)
            throw write_failure();
        position_ = offset;
    }
    void flush() {
        size_t done = 0;
        while (done < buffer_.size()) {
            const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                throw write_failure();
            done += size_t(n);
        }
        buffer_.clear();
    }

private:
    Failure write_failure() const {
        return Failure(system_error(archive_ + " cannot be written") + "; it is left as it was");
    }

    int fd_;
    const std::string archive_;
    uint64_t position_ = 0;
    std::vector<uint8_t> buffer_;
};

// Counts the packed bytes on their way to the archive.
class CountingSink : public ByteSink {
public:
    explicit CountingSink(ByteSink& next) : next_(next) {}
    void put(const uint8_t* data, size_t size) override {
        count_ += size;
        next_.put(data, size);
    }
    uint64_t count() const { return count_; }

private:
    ByteSink& next_;
    uint64_t count_ = 0;
};

bool read_at(void* context, uint64_t offset, void* data, size_t size) {
    const int fd = *static_cast<int*>(context);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = pread(fd, static_cast<uint8_t*>(data) + done, size - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// A host name (UTF-8) as stored: Shift-JIS (CP932) where it converts, else its own bytes.
std::string stored_name(const std::string& host) {
    bool ascii = true;
    for (char c : host)
        ascii = ascii && uint8_t(c) < 0x80;
    if (ascii)
        return host;
    const iconv_t converter = iconv_open("CP932", "UTF-8");
    if (converter == iconv_t(-1))
        return host;
    std::string in = host;
    std::string out(host.size() * 2 + 4, '\0');
    char* from = in.data();
    char* to = out.data();
    size_t from_left = in.size();
    size_t to_left = out.size();
    const bool converted = iconv(converter, &from, &from_left, &to, &to_left) != size_t(-1) && from_left == 0;
    iconv_close(converter);
    if (!converted)
        return host;
    out.resize(out.size() - to_left);
    return out;
}

// The member path of a host name: relative, without "./" or a leading "/".
std::string member_path(const std::string& host) {
    std::string path = host;
    for (;;) {
        if (!path.empty() && path[0] == '/')
            path.erase(0, 1);
        else if (path.compare(0, 2, "./") == 0)
            path.erase(0, 2);
        else
            break;
    }
    return stored_name(path);
}

// The MS-DOS date and time of `t` in local time, within the years MS-DOS can hold.
uint32_t dos_stamp(time_t t) {
    tm local{};
    localtime_r(&t, &local);
    if (local.tm_year < 80)
        return (1u << 5 | 1u) << 16;
    if (local.tm_year > 207)
        return ((127u << 9 | 12u << 5 | 31u) << 16) | (23u << 11 | 59u << 5 | 29u);
    const uint32_t date = uint32_t(local.tm_year - 80) << 9 | uint32_t(local.tm_mon + 1) << 5 | uint32_t(local.tm_mday);
    const uint32_t time = uint32_t(local.tm_hour) << 11 | uint32_t(local.tm_min) << 5 | uint32_t(local.tm_sec / 2);
    return date << 16 | time;
}

uint32_t unix_stamp(time_t t) {
    if (t < 0)
        return 0;
    return uint64_t(t) > MAX_SIZE ? MAX_SIZE : uint32_t(t);
}

// The archive format written, and for LZH the header level of new members.
struct Format {
    enum Kind { LZH, ZOO } kind = LZH;
    int level = 1;
};

void copy_bytes(int fd, uint64_t from, uint64_t to, const std::string& name, ArchiveWriter& out) {
    std::vector<uint8_t> buffer(CHUNK);
    for (uint64_t at = from; at < to;) {
        const size_t n = size_t(std::min<uint64_t>(CHUNK, to - at));
        if (!read_at(&fd, at, buffer.data(), n))
            throw Failure(system_error(name + " cannot be read"));
        out.put(buffer.data(), n);
        at += n;
    }
}

// An existing archive: its members and where they lie. A missing archive has none.
struct Archive {
    std::string name;   // as given
    std::string path;   // the file the new archive replaces
    int fd = -1;
    bool exists = false;
    struct stat status {};
    std::vector<StoredMember> members;

    Archive(const std::string& given, Format format) : name(given), path(given) {
        fd = open(name.c_str(), O_RDONLY);
        if (fd < 0) {
            if (errno != ENOENT)
                throw Failure(system_error(name + " cannot be opened"));
            return;
        }
        exists = true;
        if (fstat(fd, &status) != 0)
            throw Failure(system_error(name + " cannot be read"));
        if (!S_ISREG(status.st_mode))
            throw Failure(name + " is not a file");
        std::string reason;
        const uint64_t size = uint64_t(status.st_size);
        const bool whole = format.kind == Format::ZOO ? read_zoo_members(read_at, &fd, size, members, reason)
                                                      : read_members(read_at, &fd, size, members, reason);
        if (!whole)
            throw Failure(name + " is a damaged archive (" + reason + "); it is left as it was");
        // The new archive takes the old one's place: a link is followed to it.
        char real[4096];
        if (realpath(name.c_str(), real) != nullptr)
            path = real;
    }
    ~Archive() {
        if (fd >= 0)
            close(fd);
    }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    // The member the stored name `wanted` names: the one of that very spelling, else the one
    // of another case when there is only one; -1 for none, -2 for more than one.
    int find(const std::string& wanted) const {
        for (Case letters : {Case::KEPT, Case::ANY}) {
            const std::string key = member_key(wanted, letters);
            int found = -1;
            for (size_t i = 0; i < members.size(); ++i)
                if (member_key(members[i].path, letters) == key)
                    found = found == -1 ? int(i) : -2;
            if (found != -1)
                return found;
        }
        return -1;
    }

    mode_t new_mode() const {
        if (exists)
            return status.st_mode & 07777;
        const mode_t mask = umask(0);
        umask(mask);
        return 0666 & ~mask;
    }
};

// The data of `fd` after the header: packed with -lh5- into `out` while that stays smaller
// than the file, else stored. Fills in the member's method, sizes and CRC.
void put_data(int fd, const std::string& name, uint64_t expected_size, ArchiveWriter& out,
              NewMember& member) {
    const uint64_t data_start = out.position();
    std::vector<uint8_t> buffer(CHUNK);
    auto read_all = [&](auto&& use) {
        if (lseek(fd, 0, SEEK_SET) != 0)
            throw Failure(system_error(name + " cannot be read"));
        uint64_t total = 0;
        uint16_t crc = 0;
        for (size_t n; (n = read_some(fd, buffer.data(), buffer.size(), name)) != 0;) {
            total += n;
            if (total > MAX_SIZE)
                throw Failure(name + " has grown past 4 GiB - 1 bytes, more than a member holds");
            crc = crc16_update(crc, buffer.data(), n);
            if (!use(n))
                return false;
        }
        member.original = uint32_t(total);
        member.crc = crc;
        return true;
    };
    if (expected_size != 0) {
        CountingSink counted(out);
        Lh5Encoder encoder(counted);
        const bool whole = read_all([&](size_t n) {
            encoder.write(buffer.data(), n);
            return counted.count() < expected_size;
        });
        if (whole) {
            encoder.finish();
            if (counted.count() < member.original) {
                std::memcpy(member.method, "-lh5-", 5);
                member.packed = uint32_t(counted.count());
                return;
            }
        }
        out.cut_at(data_start);
    }
    read_all([&](size_t n) {
        out.put(buffer.data(), n);
        return true;
    });
    std::memcpy(member.method, "-lh0-", 5);
    member.packed = member.original;
}

// The archive being written in place of `old`: the members kept and the files frozen, in
// their order.
class NewArchive {
public:
    NewArchive(const Archive& old, Format format)
        : old_(old), format_(format), temporary_(old.path), out_(temporary_.fd(), old.name) {
        if (format_.kind == Format::ZOO)
            out_.put(zoo_archive_header(false));
    }

    void keep(size_t index) {
        const StoredMember& member = old_.members[index];
        any_packed_ = any_packed_ || member.packed;
        ++members_;
        if (format_.kind == Format::LZH) {
            copy_bytes(old_.fd, member.start, member.end, old_.name, out_);
            return;
        }
        std::vector<uint8_t> entry(size_t(member.entry_size));
        int fd = old_.fd;
        if (!read_at(&fd, member.start, entry.data(), entry.size()))
            throw Failure(system_error(old_.name + " cannot be read"));
        out_.put(moved_zoo_entry(entry, out_.position(), member.end - member.data_start));
        copy_bytes(old_.fd, member.data_start, member.end, old_.name, out_);
    }

    // Writes the host file `name` as a new member; false (reported) when it is left out.
    bool freeze(const std::string& name) {
        const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) {
            report(system_error(name));
            return false;
        }
        struct FdCloser {
            int fd;
            ~FdCloser() { close(fd); }
        } closer{fd};
        struct stat status {};
        if (fstat(fd, &status) != 0) {
            report(system_error(name));
            return false;
        }
        if (S_ISDIR(status.st_mode)) {
            report(name + " is a directory: left out");
            return false;
        }
        if (!S_ISREG(status.st_mode)) {
            report(name + " is not a regular file: left out");
            return false;
        }
        if (old_.exists && status.st_dev == old_.status.st_dev && status.st_ino == old_.status.st_ino) {
            report(name + " is the archive itself: left out");
            return false;
        }
        if (uint64_t(status.st_size) > MAX_SIZE) {
            report(name + " is larger than 4 GiB - 1 bytes, more than a member holds: left out");
            return false;
        }

        NewMember member;
        member.path = member_path(name);
        if (member.path.empty()) {
            report("\"" + name + "\" names no file: left out");
            return false;
        }
        const bool zoo = format_.kind == Format::ZOO;
        member.stamp = !zoo && format_.level == 2 ? unix_stamp(status.st_mtime) : dos_stamp(status.st_mtime);
        member.attributes = uint8_t(0x20 | ((status.st_mode & S_IWUSR) ? 0 : 0x01));
        member.permissions = uint16_t(status.st_mode & 0777);
        const uint64_t header_at = out_.position();
        std::string reason;
        auto header = [&] { return zoo ? zoo_entry(member, header_at, reason) : member_header(member, format_.level, reason); };
        const std::vector<uint8_t> placeholder = header();
        if (placeholder.empty()) {
            report(name + ": " + reason + ": left out");
            return false;
        }
        out_.put(placeholder);
        put_data(fd, name, uint64_t(status.st_size), out_, member);
        const std::vector<uint8_t> final_header = header();
        if (final_header.size() != placeholder.size())
            throw Failure(name + ": " + reason);
        out_.put_at(header_at, final_header);
        any_packed_ = any_packed_ || member.packed != member.original;
        ++members_;
        std::printf("%s  frozen\n", name.c_str());
        return true;
    }

    size_t members() const { return members_; }

    // The archive's end, flushed to disk and renamed over the old one.
    void replace() {
        if (format_.kind == Format::ZOO) {
            out_.put(zoo_end_entry());
            if (out_.position() > MAX_SIZE)
                throw Failure(old_.name + " would pass 4 GiB - 1 bytes, more than ZOO positions reach; it is left as it was");
            out_.put_at(0, zoo_archive_header(any_packed_));
        } else {
            out_.put(std::vector<uint8_t>{0});
        }
        out_.flush();
        temporary_.replace(old_.path, old_.new_mode());
    }

private:
    const Archive& old_;
    const Format format_;
    TemporaryArchive temporary_;
    ArchiveWriter out_;
    bool any_packed_ = false;
    size_t members_ = 0;
};

// The archive's members in their order, each the old one kept or a new one from a file.
struct Entry {
    int kept = -1;            // the old member, or -1
    std::string file;         // the file that replaces it or is added, or empty
};

int add(const std::string& archive_name, Format format, const std::vector<std::string>& names) {
    const Archive archive(archive_name, format);
    std::vector<Entry> entries;
    std::vector<std::string> keys;
    for (size_t i = 0; i < archive.members.size(); ++i) {
        entries.push_back({int(i), {}});
        keys.push_back(member_key(archive.members[i].path));
    }
    for (const std::string& name : names) {
        const std::string key = member_key(member_path(name));
        size_t i = 0;
        while (i < keys.size() && keys[i] != key)
            ++i;
        if (i == keys.size()) {
            entries.push_back({-1, name});
            keys.push_back(key);
        } else {
            entries[i].file = name;
        }
    }

    NewArchive written(archive, format);
    bool all_done = true;
    for (const Entry& entry : entries) {
        if (!entry.file.empty() && written.freeze(entry.file))
            continue;
        if (!entry.file.empty())
            all_done = false;
        if (entry.kept >= 0)
            written.keep(size_t(entry.kept));
    }
    if (written.members() == 0)
        throw Failure("nothing to put in " + archive_name + (archive.exists ? "; it is left as it was" : "; no archive made"));
    written.replace();
    return all_done ? 0 : 1;
}

int remove_members(const std::string& archive_name, Format format, const std::vector<std::string>& names) {
    const Archive archive(archive_name, format);
    if (!archive.exists)
        throw Failure(archive_name + ": no such archive");
    std::vector<bool> deleted(archive.members.size(), false);
    std::vector<std::string> found;
    bool all_found = true;
    for (const std::string& name : names) {
        const int i = archive.find(stored_name(name));
        if (i < 0) {
            report(name + (i == -1 ? " is not in " : " names more than one member of ") + archive_name);
            all_found = false;
        } else if (!deleted[size_t(i)]) {
            deleted[size_t(i)] = true;
            found.push_back(name);
        }
    }
    const size_t left = archive.members.size() - found.size();
    if (found.empty())
        return 1;
    if (left == 0) {
        // An archive of no members is no archive.
        if (unlink(archive.path.c_str()) != 0)
            throw Failure(system_error(archive_name + " cannot be removed"));
    } else {
        NewArchive written(archive, format);
        for (size_t i = 0; i < archive.members.size(); ++i)
            if (!deleted[i])
                written.keep(i);
        written.replace();
    }
    for (const std::string& name : found)
        std::printf("%s  deleted\n", name.c_str());
    if (left == 0)
        std::printf("%s  removed: no members left\n", archive_name.c_str());
    return all_found ? 0 : 1;
}

int usage() {
    std::fprintf(stderr,
                 "usage: %s a[0|1|2] ARCHIVE NAME...   add to an LZH archive (header level; default 1)\n"
                 "       %s d ARCHIVE MEMBER...        delete from an LZH archive\n"
                 "       %s za ARCHIVE NAME...         add to a ZOO archive\n"
                 "       %s zd ARCHIVE MEMBER...       delete from a ZOO archive\n",
                 TOOL_NAME, TOOL_NAME, TOOL_NAME, TOOL_NAME);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4)
        return usage();
    std::string command = argv[1];
    const std::string archive = argv[2];
    const std::vector<std::string> names(argv + 3, argv + argc);
    Format format;
    if (command[0] == 'z') {
        format.kind = Format::ZOO;
        command.erase(0, 1);
    } else if (command.size() == 2 && command[0] == 'a' && command[1] >= '0' && command[1] <= '2') {
        format.level = command[1] - '0';
        command.resize(1);
    }
    try {
        if (command == "a")
            return add(archive, format, names);
        if (command == "d")
            return remove_members(archive, format, names);
        return usage();
    } catch (const Failure& failure) {
        report(failure.what());
    } catch (const std::bad_alloc&) {
        report("out of memory; " + archive + " is left as it was");
    }
    return 2;
}
