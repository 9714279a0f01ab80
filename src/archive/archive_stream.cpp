// The buffered archive reader over the MS-DOS handle services.
#include "archive/archive_stream.h"

#include "platform/dos/files.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr uint32_t LONGEST_SEEK = 0x7FFFFFFF;   // a relative DOS seek offset is signed 32-bit
}  // namespace

bool ArchiveStream::open(const char* path) {
    close();
    if (dos_open(path, DOS_OPEN_READ, handle_) != DOS_OK)
        return false;
    open_ = true;
    uint32_t end = 0;
    if (dos_seek(handle_, SEEK_FROM_END, 0, end) != DOS_OK || !move_handle_to(0)) {
        close();
        return false;
    }
    size_ = end;
    return true;
}

void ArchiveStream::close() {
    if (open_)
        dos_close(handle_);
    open_ = false;
    at_end_ = false;
    size_ = 0;
    buffer_start_ = 0;
    filled_ = 0;
    next_ = 0;
}

bool ArchiveStream::move_handle_to(uint32_t offset) {
    uint32_t position = 0;
    if (dos_seek(handle_, SEEK_FROM_START, int32_t(offset), position) != DOS_OK)
        return false;
    buffer_start_ = offset;
    filled_ = 0;
    next_ = 0;
    return true;
}

bool ArchiveStream::fill(size_t count) {
    if (filled_ - next_ >= count)
        return true;
    if (!open_ || count > ARCHIVE_BUFFER_SIZE)
        return false;
    // The unread bytes to the front, then as much of the file behind them as fits.
    const size_t left = filled_ - next_;
    std::memmove(buffer_, buffer_ + next_, left);
    buffer_start_ += uint32_t(next_);
    next_ = 0;
    filled_ = left;
    while (filled_ < count) {
        const size_t room = std::min<uint64_t>(ARCHIVE_BUFFER_SIZE - filled_, size_ - (uint64_t(buffer_start_) + filled_));
        uint16_t done = 0;
        if (room == 0 || dos_read(handle_, buffer_ + filled_, uint16_t(room), done) != DOS_OK || done == 0)
            return false;
        filled_ += done;
    }
    return true;
}

size_t ArchiveStream::read(void* out, size_t count) {
    uint8_t* target = static_cast<uint8_t*>(out);
    size_t copied = 0;
    while (copied < count && !at_end_) {
        if (next_ == filled_ && !fill(1))
            break;
        const size_t n = std::min(count - copied, filled_ - next_);
        std::memcpy(target + copied, buffer_ + next_, n);
        next_ += n;
        copied += n;
    }
    if (copied < count)
        at_end_ = true;
    return copied;
}

bool ArchiveStream::read_u8(uint8_t& value) { return read_exact(&value, 1); }

bool ArchiveStream::read_u16(uint16_t& value) {
    uint8_t bytes[2];
    if (!read_exact(bytes, 2))
        return false;
    value = load_u16(bytes);
    return true;
}

bool ArchiveStream::read_u32(uint32_t& value) {
    uint8_t bytes[4];
    if (!read_exact(bytes, 4))
        return false;
    value = load_u32(bytes);
    return true;
}

bool ArchiveStream::read_text(uint32_t count, char* text, size_t size) {
    const size_t kept = std::min<size_t>(count, size - 1);
    if (!read_exact(text, kept))
        return false;
    text[kept] = 0;
    return skip(count - kept);
}

bool ArchiveStream::read_text(uint32_t count, std::string& text) {
    text.resize(count);
    if (!read_exact(text.data(), count))
        return false;
    text.resize(std::strlen(text.c_str()));
    return true;
}

bool ArchiveStream::skip(uint64_t count) {
    if (at_end_ || !open_)
        return false;
    if (count <= filled_ - next_) {
        next_ += size_t(count);
        return true;
    }
    const uint64_t target = uint64_t(position()) + count;
    if (target > size_) {
        at_end_ = true;
        return false;
    }
    // On from where the handle stands, the end of the buffer.
    uint64_t left = target - (uint64_t(buffer_start_) + filled_);
    while (left > 0) {
        const uint32_t step = uint32_t(std::min<uint64_t>(left, LONGEST_SEEK));
        uint32_t position_now = 0;
        if (dos_seek(handle_, SEEK_FROM_CURRENT, int32_t(step), position_now) != DOS_OK) {
            at_end_ = true;
            return false;
        }
        left -= step;
    }
    buffer_start_ = uint32_t(target);
    filled_ = 0;
    next_ = 0;
    return true;
}

bool ArchiveStream::seek_to(uint64_t offset) {
    if (!open_ || offset > size_) {
        at_end_ = true;
        return false;
    }
    at_end_ = false;
    if (offset >= buffer_start_ && offset <= uint64_t(buffer_start_) + filled_) {
        next_ = size_t(offset - buffer_start_);
        return true;
    }
    if (!move_handle_to(uint32_t(offset))) {
        at_end_ = true;
        return false;
    }
    return true;
}

const uint8_t* ArchiveStream::peek(size_t count) {
    return !at_end_ && fill(count) ? buffer_ + next_ : nullptr;
}
