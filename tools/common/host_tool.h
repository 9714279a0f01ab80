// What the host tools beside the adapters share: the failure that leaves every file as it
// was, its report on standard error, and reads that go on after an interrupted call. Each
// tool names itself in TOOL_NAME.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <unistd.h>

extern const char* const TOOL_NAME;

// A failure that leaves every file as it was; its text is the report.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// `what` and the reason of the last failed host call.
inline std::string system_error(const std::string& what) { return what + ": " + std::strerror(errno); }

// "TOOL_NAME: message" on standard error.
inline void report(const std::string& message) { std::fprintf(stderr, "%s: %s\n", TOOL_NAME, message.c_str()); }

// What one read of `fd` gives, 0 at the end; a Failure naming `name` on a read error.
inline size_t read_some(int fd, void* data, size_t size, const std::string& name) {
    for (;;) {
        const ssize_t n = ::read(fd, data, size);
        if (n >= 0)
            return size_t(n);
        if (errno != EINTR)
            throw Failure(system_error(name + " cannot be read"));
    }
}
