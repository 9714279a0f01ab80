// Host files outside the drive map.
#include "platform/host_files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool copy_out(const std::string& text, char* out, size_t size) {
    if (size == 0)
        return false;
    out[0] = 0;
    if (text.size() >= size)
        return false;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

// mkdir -p; true when `path` is a directory afterwards.
bool make_directories(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !make_directories(path.substr(0, slash)))
        return false;
    return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace

bool host_read_file(const char* path, void* buffer, size_t size, size_t& done) {
    done = 0;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = true;
    while (done < size) {
        const ssize_t n = ::read(fd, static_cast<char*>(buffer) + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        done += size_t(n);
    }
    ::close(fd);
    return ok;
}

bool host_write_file(const char* path, const void* data, size_t size) {
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, static_cast<const char*>(data) + written, size - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += size_t(n);
    }
    return ::close(fd) == 0 && written == size;
}

bool program_path(char* path, size_t size) {
    char* resolved = realpath("/proc/self/exe", nullptr);
    if (!resolved) {
        copy_out("", path, size);
        return false;
    }
    const std::string text(resolved);
    std::free(resolved);
    return copy_out(text, path, size);
}

bool state_directory(char* path, size_t size) {
    std::string directory;
    const char* xdg = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    if (xdg && xdg[0] == '/')   // a relative value is to be ignored
        directory = std::string(xdg) + "/quen";
    else if (home && home[0])
        directory = std::string(home) + "/.local/state/quen";
    if (directory.empty() || !make_directories(directory)) {
        copy_out("", path, size);
        return false;
    }
    return copy_out(directory, path, size);
}

bool host_directory_writable(const char* path) {
    struct stat st {};
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode) && access(path, W_OK | X_OK) == 0;
}
