// The copy between two open host files (dos_copy_between): inside the host where it can, else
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
        const ssize_t n = ::read(fd, transfer_buffer, injected_read_size(std::min<size_t>(sizeof transfer_buffer, count - done)));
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

// True for a plain file that takes fewer blocks than its length: it has holes.
bool has_holes(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_blocks) * 512 < uint64_t(st.st_size);
}

// What lies ahead of the position of a plain file: `hole` bytes of hole, then `data` bytes of
// data (0 where the host cannot tell), and `to_end` bytes to its end. The position stays.
struct Ahead {
    int64_t hole = 0;
    int64_t data = 0;
    int64_t to_end = 0;
};

bool look_ahead(int fd, Ahead& ahead) {
    const off_t here = lseek(fd, 0, SEEK_CUR);
    struct stat st {};
    if (here < 0 || fstat(fd, &st) != 0)
        return false;
    off_t data = lseek(fd, here, SEEK_DATA);
    if (data < 0)
        data = errno == ENXIO ? std::max(st.st_size, here) : here;   // only a hole follows, or no telling
    const off_t next_hole = lseek(fd, data, SEEK_HOLE);
    lseek(fd, here, SEEK_SET);
    ahead.hole = data - here;
    ahead.data = next_hole > data ? next_hole - data : 0;
    ahead.to_end = std::max<int64_t>(st.st_size - here, 0);
    return true;
}

// Copies up to `count` bytes inside the host: the number copied, fewer when the source ended
// (`source_ended`), the disk is full, or the host cannot copy these files so. With
// `keep_holes` (the target is written at its end) the source's holes are stepped over; the
// last byte a hole ends the copy with is copied, so the target reaches its full length.
uint32_t copy_in_host(int in, int out, uint32_t count, bool keep_holes, bool& source_ended) {
    uint32_t done = 0;
    while (done < count) {
        const uint32_t rest = count - done;
        uint32_t step = rest;
        Ahead ahead;
        if (keep_holes && look_ahead(in, ahead)) {
            if (ahead.hole > 0) {
                const bool ends_the_copy = ahead.hole >= rest || ahead.hole >= ahead.to_end;
                const int64_t skip = std::min<int64_t>(ahead.hole, rest) - (ends_the_copy ? 1 : 0);
                if (skip > 0) {
                    lseek(in, skip, SEEK_CUR);
                    lseek(out, skip, SEEK_CUR);
                    done += uint32_t(skip);
                    continue;
                }
                step = 1;
            } else if (ahead.data > 0) {
                step = uint32_t(std::min<int64_t>(ahead.data, rest));
            }
        }
        const ssize_t n = copy_file_range(in, nullptr, out, nullptr, injected_read_size(step), 0);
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
// disk. With `keep_holes` the holes of the source stay holes.
bool copy_bytes(int in, int out, uint32_t count, bool keep_holes, uint32_t& read, uint32_t& written,
                bool& source_failed, bool& source_ended) {
    posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);
    written = read = copy_in_host(in, out, count, keep_holes, source_ended);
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

DosError host_copy_between(OpenFile& source, OpenFile& target, uint32_t count, uint32_t& read, uint32_t& written,
                           bool& source_failed) {
    OpenFile* in = &source;
    OpenFile* out = &target;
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
    struct stat out_status {};
    if (out_position < 0 || fstat(out->fd, &out_status) != 0)
        return DOS_ERR_ACCESS_DENIED;
    const uint64_t out_size = uint64_t(out_status.st_size);
    const uint32_t accepted = accepted_by_drive(out->drive, uint64_t(out_position), out_size, count);
    const bool keep_holes = S_ISREG(out_status.st_mode) && uint64_t(out_position) >= out_size && has_holes(in->fd);
    bool source_ended = false;
    const bool done =
        copy_bytes(in->fd, out->fd, accepted, keep_holes, read, written, source_failed, source_ended);
    const int error = errno;
    charge_drive(out->drive, out_size, uint64_t(out_position) + written);
    if (!done)
        return error_of(error, source_failed ? in->drive : out->drive, !source_failed);
    if (source_ended || read < accepted || accepted == count)
        return DOS_OK;
    if (!read_rest(count - accepted))
        return error_of(errno, in->drive, false);
    return DOS_OK;
}
