// A named pipe fed by a thread in small writes with pauses between them, so that a reader of
// the pipe gets its data in pieces, as from a program that writes while it works.
#pragma once

#include <atomic>
#include <string>
#include <thread>

class PipeWriter {
public:
    // Makes the named pipe `path` and starts writing `size` bytes to it, `piece` bytes at a time.
    // The pipe is held open from here on, so that a reader never waits for it to open and sees
    // its end only once everything is written. `size` should pass the pipe's 64 KB, so that
    // the writer is still there when the reader comes.
    PipeWriter(const std::string& path, size_t size, size_t piece);
    // Stops writing and takes what no reader took, so that it never waits for one.
    ~PipeWriter();
    PipeWriter(const PipeWriter&) = delete;
    PipeWriter& operator=(const PipeWriter&) = delete;

    // The bytes to be written, in order.
    const std::string& data() const { return data_; }

private:
    std::string path_;
    std::string data_;
    int fd_ = -1;
    std::atomic<bool> stop_ = false;
    std::atomic<bool> finished_ = false;
    std::thread writer_;
};
