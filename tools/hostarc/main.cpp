// hostarc: reads the archives of today's hosts (tar, plain or compressed; 7z; ISO 9660 images;
// cpio; RAR; CAB; a single file compressed with gzip, bzip2, xz, zstd and the like) for the
// HOSTARC adapter.
//
//   hostarc l ARCHIVE                    list: mode, size, date and time, name
//   hostarc p ARCHIVE MEMBER...          the members' bytes to standard output
//   hostarc e|x ARCHIVE DIR [MEMBER...]  extract into DIR (made when missing): e the file
//                                        part of each name only, x with the paths; every
//                                        member when none is named
//   hostarc t ARCHIVE                    read every member through, and say whether all is whole
//
// A member is named by its stored name, never by a pattern: the name as stored, else with
// backslashes read as slashes, else the same letters in another case. A directory names the
// members under it. Nothing is ever written outside DIR: names with "..", absolute names and
// writes through links are refused, and devices, FIFOs and sockets are not made. Exit status
// 0 when all was done, 1 when something was refused or missing (reported), 2 when the
// archive cannot be read.
#include <archive.h>
#include <archive_entry.h>

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* TOOL = "hostarc";
constexpr size_t BLOCK = 65536;
constexpr const char* COMPRESSION_SUFFIXES[] = {".tgz", ".gz", ".xz", ".bz2", ".zst", ".lzma", ".lz4", ".lz", ".Z", ".z"};

void report(const std::string& message) { std::fprintf(stderr, "%s: %s\n", TOOL, message.c_str()); }

std::string file_part(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A stored name as the names are compared: no "./" in front, no "/" at the end; the root
// itself (".", as an ISO image lists it) is "".
std::string normal_name(std::string name) {
    while (name.compare(0, 2, "./") == 0)
        name.erase(0, 2);
    while (!name.empty() && name.back() == '/')
        name.pop_back();
    return name == "." ? "" : name;
}

// Whether the format of the members found makes an archive here, for a file that begins with
// `head`. A binary cpio is known by two bytes only, which too many other files begin with; a
// RAR or CAB counts at the file's start only, not inside a program that unpacks itself.
bool taken_format(int format, const std::string& head) {
    switch (format & ARCHIVE_FORMAT_BASE_MASK) {
    case ARCHIVE_FORMAT_CPIO:
        return format == ARCHIVE_FORMAT_CPIO_POSIX || format == ARCHIVE_FORMAT_CPIO_SVR4_NOCRC ||
               format == ARCHIVE_FORMAT_CPIO_SVR4_CRC;
    case ARCHIVE_FORMAT_RAR: return head.compare(0, 7, "Rar!\x1a\x07\x00", 7) == 0;
    case ARCHIVE_FORMAT_RAR_V5: return head.compare(0, 8, "Rar!\x1a\x07\x01\x00", 8) == 0;
    case ARCHIVE_FORMAT_CAB: return head.compare(0, 8, "MSCF\0\0\0\0", 8) == 0;
    default: return true;   // a tar, 7z or ISO 9660 image
    }
}

// The first bytes of the file at `path` ("" when it cannot be read).
std::string head_of(const std::string& path) {
    char bytes[8] = {};
    size_t got = 0;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        got = std::fread(bytes, 1, sizeof bytes, file);
        std::fclose(file);
    }
    return std::string(bytes, got);
}

bool same_letters(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if ((x < 0x80 ? std::tolower(x) : x) != (y < 0x80 ? std::tolower(y) : y))
            return false;
    }
    return true;
}

class Archive {
public:
    explicit Archive(const std::string& path) : path_(path) { open(); }
    ~Archive() { close(); }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    bool ok() const { return archive_ != nullptr; }
    struct archive* get() { return archive_; }
    const char* error() { return archive_ != nullptr ? archive_error_string(archive_) : "cannot be read"; }
    // The next member's header, or null at the end; `damaged` once the archive ends badly. A
    // member without a name that can be read (a RAR5 name that is no UTF-8) is passed over,
    // reported.
    struct archive_entry* next(bool& damaged) {
        for (;;) {
            struct archive_entry* entry = nullptr;
            const int status = archive_read_next_header(archive_, &entry);
            if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
                damaged = status != ARCHIVE_EOF;
                return nullptr;
            }
            if (raw_)
                archive_entry_set_pathname(entry, decompressed_name().c_str());
            if (archive_entry_pathname(entry) != nullptr)
                return entry;
            report("a member whose name cannot be read is left out");
        }
    }

private:
    void open() {
        // An archive with members first (read afresh once its first member is looked at); else
        // one compressed file; else nothing this tool reads.
        if (start(false) && holds_a_member() && start(false))
            return;
        if (start(true) && archive_filter_count(archive_) > 1) {
            raw_ = true;
            return;
        }
        close();
    }
    // A new reader of the file: of the archive formats with members, or of one compressed file.
    bool start(bool as_raw) {
        close();
        archive_ = archive_read_new();
        archive_read_support_filter_all(archive_);
        if (as_raw) {
            archive_read_support_format_raw(archive_);
        } else {
            archive_read_support_format_tar(archive_);
            archive_read_support_format_7zip(archive_);
            archive_read_support_format_iso9660(archive_);
            archive_read_support_format_cpio(archive_);
            archive_read_support_format_rar(archive_);
            archive_read_support_format_rar5(archive_);
            archive_read_support_format_cab(archive_);
        }
        if (archive_read_open_filename(archive_, path_.c_str(), BLOCK) == ARCHIVE_OK)
            return true;
        close();
        return false;
    }
    // Whether the archive holds a member, in a format taken here.
    bool holds_a_member() {
        struct archive_entry* entry = nullptr;
        const int status = archive_read_next_header(archive_, &entry);
        return (status == ARCHIVE_OK || status == ARCHIVE_WARN) && taken_format(archive_format(archive_), head_of(path_));
    }
    void close() {
        if (archive_ != nullptr)
            archive_read_free(archive_);
        archive_ = nullptr;
    }
    std::string decompressed_name() const {
        std::string name = file_part(path_);
        for (const char* suffix : COMPRESSION_SUFFIXES) {
            const size_t length = std::strlen(suffix);
            if (name.size() > length && name.compare(name.size() - length, length, suffix) == 0) {
                name.resize(name.size() - length);
                return std::strcmp(suffix, ".tgz") == 0 ? name + ".tar" : name;
            }
        }
        return name + ".out";
    }

    std::string path_;
    struct archive* archive_ = nullptr;
    bool raw_ = false;
};

// The names asked for, and which of them a member answered.
class Wanted {
public:
    explicit Wanted(std::vector<std::string> names) : names_(std::move(names)), found_(names_.size(), false) {}

    bool all() const { return names_.empty(); }
    // Whether the stored name is (or lies under) a name asked for, by the closest rule that
    // any member answers: exact, then backslashes as slashes, then case.
    bool selects(const std::string& stored) {
        if (all())
            return true;
        const std::string name = normal_name(stored);
        bool selected = false;
        for (size_t i = 0; i < names_.size(); ++i)
            if (matches(name, names_[i])) {
                found_[i] = true;
                selected = true;
            }
        return selected;
    }
    // Reports the names no member answered; false when there was one.
    bool report_missing() const {
        bool all_found = true;
        for (size_t i = 0; i < names_.size(); ++i)
            if (!found_[i]) {
                report(names_[i] + ": no such member");
                all_found = false;
            }
        return all_found;
    }

private:
    static bool under(const std::string& name, const std::string& directory, bool any_case) {
        if (name.size() <= directory.size() || name[directory.size()] != '/')
            return false;
        const std::string head = name.substr(0, directory.size());
        return any_case ? same_letters(head, directory) : head == directory;
    }
    static bool matches(const std::string& name, const std::string& asked) {
        const std::string exact = normal_name(asked);
        std::string slashed = exact;
        for (char& c : slashed)
            if (c == '\\')
                c = '/';
        slashed = normal_name(slashed);
        return name == exact || under(name, exact, false) || name == slashed || under(name, slashed, false) ||
               same_letters(name, slashed) || under(name, slashed, true);
    }

    std::vector<std::string> names_;
    std::vector<bool> found_;
};

int list(Archive& archive) {
    bool damaged = false;
    while (struct archive_entry* entry = archive.next(damaged)) {
        const time_t when = archive_entry_mtime(entry);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M", std::localtime(&when));
        const char* mode = archive_entry_strmode(entry);
        std::printf("%s %12lld %s %s", mode, static_cast<long long>(archive_entry_size(entry)), stamp,
                    archive_entry_pathname(entry));
        if (const char* link = archive_entry_symlink(entry))
            std::printf(" -> %s", link);
        std::printf("\n");
    }
    if (damaged) {
        report(std::string("the archive is damaged: ") + archive.error());
        return 2;
    }
    return 0;
}

int print(Archive& archive, Wanted& wanted) {
    bool damaged = false;
    std::fflush(stdout);
    while (struct archive_entry* entry = archive.next(damaged)) {
        if (archive_entry_filetype(entry) != AE_IFREG || !wanted.selects(archive_entry_pathname(entry)))
            continue;
        if (archive_read_data_into_fd(archive.get(), STDOUT_FILENO) != ARCHIVE_OK) {
            report(std::string(archive_entry_pathname(entry)) + ": " + archive.error());
            return 2;
        }
    }
    if (damaged) {
        report(std::string("the archive is damaged: ") + archive.error());
        return 2;
    }
    return wanted.report_missing() ? 0 : 1;
}

int test(Archive& archive, const std::string& path) {
    bool damaged = false;
    std::vector<char> block(BLOCK);
    long members = 0;
    while (struct archive_entry* entry = archive.next(damaged)) {
        ++members;
        if (archive_entry_filetype(entry) != AE_IFREG)
            continue;
        la_ssize_t got;
        while ((got = archive_read_data(archive.get(), block.data(), block.size())) > 0) {
        }
        if (got < 0) {
            report(std::string(archive_entry_pathname(entry)) + ": " + archive.error());
            return 1;
        }
    }
    if (damaged) {
        report(path + ": damaged: " + archive.error());
        return 1;
    }
    std::printf("%s: %ld members, all whole\n", path.c_str(), members);
    return 0;
}

// A member's place inside the destination, or "" when it has none there.
std::string place_of(struct archive_entry* entry, bool with_paths) {
    const std::string stored = normal_name(archive_entry_pathname(entry));
    if (stored.empty())
        return "";
    if (with_paths)
        return stored;
    if (archive_entry_filetype(entry) == AE_IFDIR)
        return "";
    return file_part(stored);
}

// Files, directories and links (a hard link names a member made before it); never a device,
// FIFO or socket, which an archive of unknown origin could use to open the host's devices to
// whoever reads the destination.
bool made_on_disk(struct archive_entry* entry) {
    const auto type = archive_entry_filetype(entry);
    return archive_entry_hardlink(entry) != nullptr || type == AE_IFREG || type == AE_IFDIR || type == AE_IFLNK;
}

int extract(Archive& archive, const std::string& destination, Wanted& wanted, bool with_paths) {
    if (mkdir(destination.c_str(), 0777) != 0 && errno != EEXIST) {
        report(destination + ": " + std::strerror(errno));
        return 2;
    }
    if (chdir(destination.c_str()) != 0) {
        report(destination + ": " + std::strerror(errno));
        return 2;
    }
    struct archive* disk = archive_write_disk_new();
    archive_write_disk_set_options(disk, ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                             ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS |
                                             ARCHIVE_EXTRACT_SECURE_SYMLINKS);
    int status = 0;
    bool damaged = false;
    while (struct archive_entry* entry = archive.next(damaged)) {
        const std::string stored = archive_entry_pathname(entry);
        if (!wanted.selects(stored))
            continue;
        const std::string place = place_of(entry, with_paths);
        if (place.empty())
            continue;
        if (!made_on_disk(entry)) {
            report(stored + ": a device, FIFO or socket is not made");
            status = 1;
            continue;
        }
        archive_entry_set_pathname(entry, place.c_str());
        if (const char* target = archive_entry_hardlink(entry); target != nullptr && !with_paths)
            archive_entry_set_hardlink(entry, file_part(normal_name(target)).c_str());
        if (archive_write_header(disk, entry) != ARCHIVE_OK) {
            report(stored + ": " + archive_error_string(disk));
            status = 1;
            continue;
        }
        std::vector<char> block(BLOCK);
        la_ssize_t got = 0;
        bool written = true;
        // Only a file has data: some formats refuse a read of a directory's.
        while (archive_entry_filetype(entry) == AE_IFREG &&
               (got = archive_read_data(archive.get(), block.data(), block.size())) > 0)
            if (archive_write_data(disk, block.data(), size_t(got)) != got) {
                written = false;
                break;
            }
        if (got < 0 || !written || archive_write_finish_entry(disk) != ARCHIVE_OK) {
            report(stored + ": " + (got < 0 ? archive.error() : archive_error_string(disk)));
            status = got < 0 ? 2 : 1;
            if (got < 0)
                break;
            continue;
        }
        std::printf("  %s\n", place.c_str());
    }
    if (archive_write_close(disk) != ARCHIVE_OK && status == 0)
        status = 1;
    archive_write_free(disk);
    if (damaged) {
        report(std::string("the archive is damaged: ") + archive.error());
        return 2;
    }
    if (!wanted.report_missing() && status == 0)
        status = 1;
    return status;
}

int usage() {
    report("usage: hostarc l|p|e|x|t ARCHIVE [DIR] [MEMBER...]");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Names the archive gives in a stated encoding (Joliet, RAR, 7z) come as UTF-8; other
    // names as their bytes.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    if (argc < 3 || std::strlen(argv[1]) != 1)
        return usage();
    const char command = argv[1][0];
    const std::string path = argv[2];
    Archive archive(path);
    if (!archive.ok()) {
        report(path + ": no archive or compressed file this tool reads");
        return 2;
    }
    switch (command) {
    case 'l': return list(archive);
    case 't': return test(archive, path);
    case 'p': {
        Wanted wanted(std::vector<std::string>(argv + 3, argv + argc));
        return wanted.all() ? usage() : print(archive, wanted);
    }
    case 'e':
    case 'x': {
        if (argc < 4)
            return usage();
        Wanted wanted(std::vector<std::string>(argv + 4, argv + argc));
        return extract(archive, argv[3], wanted, command == 'x');
    }
    default: return usage();
    }
}
