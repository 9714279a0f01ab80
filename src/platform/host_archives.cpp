// The host's archive library over the MS-DOS handle services: the kind of a file, and the
// members of a tar, 7z, ISO 9660 image, cpio, RAR, CAB or single compressed file.
#include "platform/host_archives.h"

#include "platform/dos/clock.h"
#include "platform/dos/files.h"
#include "platform/drives/disk_image.h"

#include <archive.h>
#include <archive_entry.h>

#include <cstring>
#include <dlfcn.h>
#include <string>

namespace {

// The library is loaded at the first file it is asked about, not at start: a program that never
// meets a tar or a 7z maps none of it, nor the many libraries it brings.
#define ARCHIVE_FUNCTIONS(F)                                                                                \
    F(archive_read_new) F(archive_read_support_filter_all) F(archive_read_support_format_tar)               \
    F(archive_read_support_format_7zip) F(archive_read_support_format_iso9660)                              \
    F(archive_read_support_format_cpio) F(archive_read_support_format_rar)                                  \
    F(archive_read_support_format_rar5) F(archive_read_support_format_cab)                                  \
    F(archive_read_support_format_raw) F(archive_format) F(archive_read_set_callback_data)                  \
    F(archive_read_set_read_callback) F(archive_read_set_seek_callback) F(archive_read_set_skip_callback)   \
    F(archive_read_open1) F(archive_read_free) F(archive_filter_count) F(archive_read_next_header)          \
    F(archive_read_data) F(archive_entry_pathname) F(archive_entry_filetype) F(archive_entry_size_is_set)   \
    F(archive_entry_size) F(archive_entry_perm) F(archive_entry_mtime)

struct ArchiveLibrary {
#define ARCHIVE_FUNCTION_FIELD(name) decltype(&::name) name = nullptr;
    ARCHIVE_FUNCTIONS(ARCHIVE_FUNCTION_FIELD)
#undef ARCHIVE_FUNCTION_FIELD
};

constexpr const char* ARCHIVE_LIBRARY_NAMES[] = {"libarchive.so.13", "libarchive.so"};
ArchiveLibrary library;

// False when the host has no such library (every file is then none of these kinds).
bool archive_library_loaded() {
    static const bool loaded = [] {
        void* handle = nullptr;
        for (const char* name : ARCHIVE_LIBRARY_NAMES)
            if ((handle = dlopen(name, RTLD_NOW | RTLD_LOCAL)) != nullptr)
                break;
        if (handle == nullptr)
            return false;
        bool complete = true;
#define ARCHIVE_FUNCTION_LOAD(name)                                          \
    library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
    complete = complete && library.name != nullptr;
        ARCHIVE_FUNCTIONS(ARCHIVE_FUNCTION_LOAD)
#undef ARCHIVE_FUNCTION_LOAD
        return complete;
    }();
    return loaded;
}

constexpr uint16_t READ_CHUNK = 32768;   // the most one MS-DOS read gives

// An archive read from an open DOS handle.
class HandleArchive {
public:
    enum class Formats { MEMBERS, RAW };

    HandleArchive(const char* dos_path, Formats formats) {
        if (dos_open(dos_path, DOS_OPEN_READ, handle_) != DOS_OK)
            return;
        open_handle_ = true;
        archive_ = library.archive_read_new();
        if (archive_ == nullptr)
            return;
        library.archive_read_support_filter_all(archive_);
        if (formats == Formats::MEMBERS) {
            library.archive_read_support_format_tar(archive_);
            library.archive_read_support_format_7zip(archive_);
            library.archive_read_support_format_iso9660(archive_);
            library.archive_read_support_format_cpio(archive_);
            library.archive_read_support_format_rar(archive_);
            library.archive_read_support_format_rar5(archive_);
            library.archive_read_support_format_cab(archive_);
        } else {
            library.archive_read_support_format_raw(archive_);
        }
        library.archive_read_set_callback_data(archive_, this);
        library.archive_read_set_read_callback(archive_, read_block);
        library.archive_read_set_seek_callback(archive_, seek_to);
        library.archive_read_set_skip_callback(archive_, skip_over);
        opened_ = library.archive_read_open1(archive_) == ARCHIVE_OK;
    }
    ~HandleArchive() {
        if (archive_ != nullptr)
            library.archive_read_free(archive_);
        if (open_handle_)
            dos_close(handle_);
    }
    HandleArchive(const HandleArchive&) = delete;
    HandleArchive& operator=(const HandleArchive&) = delete;

    bool opened() const { return opened_; }
    struct archive* get() { return archive_; }
    // Whether the bytes passed through a decompressor (the last filter is the file itself).
    bool compressed() { return library.archive_filter_count(archive_) > 1; }
    // The format of the members read (ARCHIVE_FORMAT_*), known once a header is read.
    int format() { return library.archive_format(archive_); }

private:
    static la_ssize_t read_block(struct archive*, void* data, const void** block) {
        auto* self = static_cast<HandleArchive*>(data);
        uint16_t done = 0;
        if (dos_read(self->handle_, self->buffer_, READ_CHUNK, done) != DOS_OK)
            return -1;
        *block = self->buffer_;
        return done;
    }
    static la_int64_t seek_to(struct archive*, void* data, la_int64_t offset, int whence) {
        auto* self = static_cast<HandleArchive*>(data);
        const SeekMode mode = whence == SEEK_SET ? SEEK_FROM_START : whence == SEEK_CUR ? SEEK_FROM_CURRENT : SEEK_FROM_END;
        uint64_t position = 0;
        if (dos_seek_wide(self->handle_, mode, offset, position) != DOS_OK)
            return ARCHIVE_FATAL;
        return la_int64_t(position);
    }
    static la_int64_t skip_over(struct archive*, void* data, la_int64_t count) {
        auto* self = static_cast<HandleArchive*>(data);
        uint64_t position = 0;
        if (dos_seek_wide(self->handle_, SEEK_FROM_CURRENT, count, position) != DOS_OK)
            return 0;
        return count;
    }

    uint16_t handle_ = 0;
    bool open_handle_ = false;
    bool opened_ = false;
    struct archive* archive_ = nullptr;
    char buffer_[READ_CHUNK];
};

// The suffixes a compressed file's name ends in, longest first where one ends another.
constexpr const char* COMPRESSION_SUFFIXES[] = {".gz", ".xz", ".bz2", ".zst", ".lzma", ".lz4", ".lz", ".Z", ".z"};

// The name a compressed file decompresses to: its host name with the suffix cut.
std::string decompressed_name(const char* dos_path) {
    char host_path[4096];
    std::string name = "data";
    if (host_path_for_dos_path(dos_path, host_path, sizeof host_path)) {
        const char* slash = std::strrchr(host_path, '/');
        name = slash != nullptr ? slash + 1 : host_path;
    }
    for (const char* suffix : COMPRESSION_SUFFIXES) {
        const size_t length = std::strlen(suffix);
        if (name.size() > length && name.compare(name.size() - length, length, suffix) == 0) {
            name.resize(name.size() - length);
            return name;
        }
    }
    return name + ".out";
}

bool visit_members(HandleArchive& archive, HostArchiveVisitor visit, void* context, bool& damaged) {
    struct archive_entry* entry = nullptr;
    int status;
    while ((status = library.archive_read_next_header(archive.get(), &entry)) == ARCHIVE_OK || status == ARCHIVE_WARN) {
        HostArchiveMember member{};
        member.path = library.archive_entry_pathname(entry);
        if (member.path == nullptr)
            continue;
        member.directory = library.archive_entry_filetype(entry) == AE_IFDIR;
        member.size = member.directory || !library.archive_entry_size_is_set(entry) ? 0 : uint64_t(library.archive_entry_size(entry));
        member.mode = uint32_t(library.archive_entry_perm(entry));
        dos_date_time_of_unix_time(library.archive_entry_mtime(entry), member.date, member.time);
        if (!visit(member, context))
            return true;
    }
    damaged = status != ARCHIVE_EOF;
    return true;
}

bool visit_compressed_file(const char* dos_path, HandleArchive& archive, HostArchiveVisitor visit, void* context,
                           bool& damaged) {
    struct archive_entry* entry = nullptr;
    if (library.archive_read_next_header(archive.get(), &entry) != ARCHIVE_OK)
        return false;
    HostArchiveMember member{};
    const std::string name = decompressed_name(dos_path);
    member.path = name.c_str();
    member.mode = 0644;
    uint16_t handle = 0;
    if (dos_open(dos_path, DOS_OPEN_READ, handle) == DOS_OK) {
        dos_get_file_time(handle, member.date, member.time);
        dos_close(handle);
    }
    char block[READ_CHUNK];
    la_ssize_t got;
    while ((got = library.archive_read_data(archive.get(), block, sizeof block)) > 0)
        member.size += uint64_t(got);
    damaged = got < 0;
    visit(member, context);
    return true;
}

// The first bytes of a file, and its size.
struct FileHead {
    uint8_t bytes[DISK_IMAGE_HEAD_BYTES];
    size_t size = 0;
    uint64_t file_size = 0;

    template <size_t N>
    bool starts_with(const char (&signature)[N]) const {
        return size >= N - 1 && std::memcmp(bytes, signature, N - 1) == 0;
    }
};

bool read_head(const char* dos_path, FileHead& head) {
    uint16_t handle = 0;
    if (dos_open(dos_path, DOS_OPEN_READ, handle) != DOS_OK)
        return false;
    uint16_t done = 0;
    const bool read = dos_read(handle, head.bytes, uint16_t(sizeof head.bytes), done) == DOS_OK &&
                      dos_seek_wide(handle, SEEK_FROM_END, 0, head.file_size) == DOS_OK;
    dos_close(handle);
    head.size = done;
    return read;
}

// Whether the members the library found make an archive here. A binary cpio is known by two
// bytes only, which too many other files begin with; a RAR or CAB counts at the file's start
// only, not inside a program that unpacks itself.
bool taken_format(int format, const FileHead& head) {
    switch (format & ARCHIVE_FORMAT_BASE_MASK) {
    case ARCHIVE_FORMAT_CPIO:
        return format == ARCHIVE_FORMAT_CPIO_POSIX || format == ARCHIVE_FORMAT_CPIO_SVR4_NOCRC ||
               format == ARCHIVE_FORMAT_CPIO_SVR4_CRC;
    case ARCHIVE_FORMAT_RAR: return head.starts_with("Rar!\x1a\x07\x00");
    case ARCHIVE_FORMAT_RAR_V5: return head.starts_with("Rar!\x1a\x07\x01\x00");
    case ARCHIVE_FORMAT_CAB: return head.starts_with("MSCF\0\0\0\0");
    default: return true;   // a tar, 7z or ISO 9660 image
    }
}

}  // namespace

HostArchiveKind host_archive_kind(const char* dos_path) {
    if (!archive_library_loaded())
        return HostArchiveKind::NONE;
    // A disk image is the image drives' even where its sectors happen to read as an archive.
    FileHead head;
    if (!read_head(dos_path, head) || is_disk_image_content(head.bytes, head.size, head.file_size))
        return HostArchiveKind::NONE;
    {
        HandleArchive members(dos_path, HandleArchive::Formats::MEMBERS);
        struct archive_entry* entry = nullptr;
        if (members.opened()) {
            const int status = library.archive_read_next_header(members.get(), &entry);
            // An empty file reads as an archive without members: it takes one to be one.
            if ((status == ARCHIVE_OK || status == ARCHIVE_WARN) && taken_format(members.format(), head))
                return HostArchiveKind::ARCHIVE;
        }
    }
    HandleArchive raw(dos_path, HandleArchive::Formats::RAW);
    struct archive_entry* entry = nullptr;
    if (raw.opened() && library.archive_read_next_header(raw.get(), &entry) == ARCHIVE_OK && raw.compressed())
        return HostArchiveKind::COMPRESSED_FILE;
    return HostArchiveKind::NONE;
}

bool read_host_archive(const char* dos_path, HostArchiveVisitor visit, void* context, bool& damaged) {
    damaged = false;
    switch (host_archive_kind(dos_path)) {
    case HostArchiveKind::ARCHIVE: {
        HandleArchive archive(dos_path, HandleArchive::Formats::MEMBERS);
        return archive.opened() && visit_members(archive, visit, context, damaged);
    }
    case HostArchiveKind::COMPRESSED_FILE: {
        HandleArchive archive(dos_path, HandleArchive::Formats::RAW);
        return archive.opened() && visit_compressed_file(dos_path, archive, visit, context, damaged);
    }
    case HostArchiveKind::NONE: break;
    }
    return false;
}
