// An archive file read from its start through one fixed buffer, for the contents readers:
// header fields come out of the buffer, packed data is passed over with relative seeks. It
// never reads outside its buffer or the file, and allocates only for a text read whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Little-endian fields of archive headers.
inline uint16_t load_u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t load_u32(const uint8_t* p) { return uint32_t(load_u16(p)) | uint32_t(load_u16(p + 2)) << 16; }
inline uint64_t load_u64(const uint8_t* p) { return uint64_t(load_u32(p)) | uint64_t(load_u32(p + 4)) << 32; }

constexpr size_t ARCHIVE_BUFFER_SIZE = 4096;

class ArchiveStream {
public:
    ArchiveStream() = default;
    ~ArchiveStream() { close(); }
    ArchiveStream(const ArchiveStream&) = delete;
    ArchiveStream& operator=(const ArchiveStream&) = delete;

    // Opens the file (a DOS path) for reading; false when it cannot be opened.
    bool open(const char* path);
    void close();

    uint32_t size() const { return size_; }
    // Offset of the next byte.
    uint32_t position() const { return buffer_start_ + uint32_t(next_); }
    // True once a read or skip has met the end of the file (or a read failure).
    bool at_end() const { return at_end_; }

    // Up to `count` bytes into `out`; the count copied, fewer only at the end.
    size_t read(void* out, size_t count);
    // Exactly `count` bytes, or false at the end.
    bool read_exact(void* out, size_t count) { return read(out, count) == count; }
    bool read_u8(uint8_t& value);
    bool read_u16(uint16_t& value);
    bool read_u32(uint32_t& value);
    // `count` bytes as a text into `text` (`size` bytes, NUL-terminated: a NUL among them
    // ends it early); what does not fit is passed over. False at the end.
    bool read_text(uint32_t count, char* text, size_t size);
    // `count` bytes as a text into `text`, whole (a NUL among them ends it early). False at
    // the end.
    bool read_text(uint32_t count, std::string& text);
    // Moves on by `count` bytes; false, at the end, when that would pass the end of the file.
    bool skip(uint64_t count);
    // Moves to `offset` from the start; false, at the end, beyond the end of the file.
    bool seek_to(uint64_t offset);
    // The next `count` bytes (at most ARCHIVE_BUFFER_SIZE) without moving on; null when the
    // file ends before them. Valid until the next call.
    const uint8_t* peek(size_t count);

private:
    // Makes `count` bytes available from next_ on; false when the file ends before.
    bool fill(size_t count);
    // The host handle's position becomes `offset` and the buffer is emptied.
    bool move_handle_to(uint32_t offset);

    uint16_t handle_ = 0;
    bool open_ = false;
    bool at_end_ = false;
    uint32_t size_ = 0;
    uint32_t buffer_start_ = 0;   // file offset of buffer_[0]; the handle stands at buffer_start_ + filled_
    size_t filled_ = 0;
    size_t next_ = 0;
    uint8_t buffer_[ARCHIVE_BUFFER_SIZE];
};
