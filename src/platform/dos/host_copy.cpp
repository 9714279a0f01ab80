// The copy between two open files (dos_copy_between): inside the host where it can, else
// through one transfer buffer. Writes the target file and the transfer buffer; never opens,
// closes or names a file.
#include "platform/dos/files_internal.h"


#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The buffer of copies and reads the host does for the program.
uint8_t transfer_buffer[1 << 16];

// Reads up to `count` bytes of `fd` into the transfer buffer, in pieces, handing each to
// `take` (which answers false to stop). -1 on a failed read (errno tells), else the bytes read.
template <typename Take>
int64_t read_in_pieces(int fd, uint32_t count, Take take) {
    uint32_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd, transfer_buffer, std::min<size_t>(sizeof transfer_buffer, count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += uint32_t(n);
        if (!take(size_t(n)))
            break;
    }
    return done;
}

// Copies up to `count` bytes from `in` to `out` through the transfer buffer: false on a failed
// read or write (errno tells), with `source_failed` set for a read. The copy stops short at the
// source's end and on a full disk.
bool copy_through_buffer(int in, int out, uint32_t count, uint32_t& read, uint32_t& written, bool& source_failed) {
    read = written = 0;
    bool write_failed = false;
    const int64_t got = read_in_pieces(in, count, [&](size_t n) {
        read += uint32_t(n);
        for (size_t stored_now = 0; stored_now < n;) {
            const ssize_t stored = ::write(out, transfer_buffer + stored_now, n - stored_now);
            if (stored < 0 && errno == EINTR)
                continue;
            if (stored < 0) {
                write_failed = errno != ENOSPC && errno != EFBIG;   // a full disk or the file-size limit stops it short
                return false;
            }
            stored_now += size_t(stored);
            written += uint32_t(stored);
        }
        return true;
    });
    source_failed = got < 0;
    return !source_failed && !write_failed;
}

// Copies up to `count` bytes inside the host: the number copied, fewer when the source ended
// (`source_ended`), the disk is full, or the host cannot copy these files so.
uint32_t copy_in_host(int in, int out, uint32_t count, bool& source_ended) {
    uint32_t done = 0;
    while (done < count) {
        const ssize_t n = copy_file_range(in, nullptr, out, nullptr, count - done, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            source_ended = true;
        if (n <= 0)
            break;
        done += uint32_t(n);
    }
    return done;
}

// Copies up to `count` bytes from `in` to `out`, inside the host where it can, else through the
// transfer buffer: false on a failed read or write (errno tells), with `source_failed` set for
// a read; `source_ended` when the source ended before `count`. The copy stops short on a full
// disk.
bool copy_bytes(int in, int out, uint32_t count, uint32_t& read, uint32_t& written, bool& source_failed,
                bool& source_ended) {
    posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);
    written = read = copy_in_host(in, out, count, source_ended);
    if (written == count || source_ended)
        return true;
    // The host could not copy inside (another file system, a file that is not a plain one) or
    // stopped on an error: the rest goes through the buffer, which also tells a full disk and
    // which side failed.
    const uint32_t rest = count - written;
    uint32_t rest_read = 0, rest_written = 0;
    const bool done = copy_through_buffer(in, out, rest, rest_read, rest_written, source_failed);
    read += rest_read;
    written += rest_written;
    source_ended = rest_read < rest;
    return done;
}

}  // namespace

DosError dos_copy_between(uint16_t source, uint16_t target, uint32_t count, uint32_t& read, uint32_t& written,
                          bool& source_failed) {
    read = written = 0;
    source_failed = false;
    OpenFile* in = open_file(source);
    OpenFile* out = open_file(target);
    if (!in || !out) {
        source_failed = !in;
        return DOS_ERR_INVALID_HANDLE;
    }
    if (injected_failure()) {
        source_failed = true;
        return error_of(errno, in->drive, false);
    }
    // A write that stores less than was read still took it all from the source.
    const auto read_rest = [&](uint32_t rest) {
        const int64_t more = read_in_pieces(in->fd, rest, [](size_t) { return true; });
        if (more < 0) {
            source_failed = true;
            return false;
        }
        read += uint32_t(more);
        return true;
    };
    if (injected_failure()) {
        if (errno != ENOSPC)
            return error_of(errno, out->drive, true);
        return read_rest(count) ? DOS_OK : error_of(errno, in->drive, false);   // a full disk: a short write
    }
    const off_t out_position = lseek(out->fd, 0, SEEK_CUR);
    if (out_position < 0)
        return DOS_ERR_ACCESS_DENIED;
    // Nothing is written past 4 GB, as by dos_write.
    const uint64_t room = 0xFFFFFFFFu - std::min<uint64_t>(uint64_t(out_position), 0xFFFFFFFFu);
    const uint32_t below_limit = uint32_t(std::min<uint64_t>(count, room));
    struct stat out_status {};
    if (drive_write_room(out->drive) != DRIVE_WRITE_UNLIMITED)
        fstat(out->fd, &out_status);
    const uint64_t out_size = uint64_t(out_status.st_size);
    const uint32_t accepted = accepted_by_drive(out->drive, uint64_t(out_position), out_size, below_limit);
    bool source_ended = false;
    const bool done = copy_bytes(in->fd, out->fd, accepted, read, written, source_failed, source_ended);
    const int error = errno;
    charge_drive(out->drive, out_size, uint64_t(out_position) + written);
    if (!done)
        return error_of(error, source_failed ? in->drive : out->drive, !source_failed);
    if (source_ended || read < accepted || accepted == count)
        return DOS_OK;
    const uint32_t before = read;
    if (!read_rest(count - accepted))
        return error_of(errno, in->drive, false);
    if (accepted == below_limit && read > before) {
        read = before;
        return DOS_ERR_ACCESS_DENIED;   // the copy would go on past 4 GB
    }
    return DOS_OK;
}
