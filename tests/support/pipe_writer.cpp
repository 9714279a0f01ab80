#include "support/pipe_writer.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

PipeWriter::PipeWriter(const std::string& path, size_t size, size_t piece) : path_(path), data_(size, 0) {
    for (size_t i = 0; i < size; ++i)
        data_[i] = char('a' + (i * 7 + i / 997) % 26);
    // Read and write: the open does not wait for a reader, and the pipe stays while held.
    if (mkfifo(path.c_str(), 0644) != 0 || (fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC)) < 0)
        throw std::runtime_error("cannot make the pipe " + path);
    writer_ = std::thread([this, piece] {
        for (size_t at = 0; at < data_.size() && !stop_;) {
            const ssize_t n = ::write(fd_, data_.data() + at, std::min(piece, data_.size() - at));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            at += size_t(n);
            usleep(200);   // the reader finds the pipe holding one piece, not all
        }
        ::close(fd_);
        finished_ = true;
    });
}

PipeWriter::~PipeWriter() {
    stop_ = true;
    const int drain = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    char buffer[65536];
    while (!finished_) {
        if (drain < 0 || ::read(drain, buffer, sizeof buffer) <= 0)
            usleep(1000);
    }
    if (drain >= 0)
        ::close(drain);
    writer_.join();
}
