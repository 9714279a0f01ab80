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

// A private file is the user's alone (0600), also when it was there before with another mode.
bool write_whole_file(const char* path, const void* data, size_t size, bool private_file) {
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, private_file ? 0600 : 0644);
    if (fd < 0)
        return false;
    bool ok = !private_file || fchmod(fd, 0600) == 0;
    size_t written = 0;
    while (ok && written < size) {
        const ssize_t n = ::write(fd, static_cast<const char*>(data) + written, size - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += size_t(n);
    }
    return ::close(fd) == 0 && ok && written == size;
}

// The directory `variable` names when it is absolute (a relative value is to be ignored),
// else `fallback` under the home directory; "quen" within it. "" without a home.
std::string user_directory(const char* variable, const char* fallback) {
    const char* xdg = std::getenv(variable);
    const char* home = std::getenv("HOME");
    if (xdg && xdg[0] == '/')
        return std::string(xdg) + "/quen";
    if (home && home[0])
        return std::string(home) + "/" + fallback + "/quen";
    return "";
}

}  // namespace

bool host_read_file(const char* path, void* buffer, size_t size, size_t& done) {
    done = 0;
    // Not blocking in the open: a FIFO there would hold the caller until someone wrote to it.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    while (ok && done < size) {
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
    return write_whole_file(path, data, size, false);
}

bool host_write_private_file(const char* path, const void* data, size_t size) {
    return write_whole_file(path, data, size, true);
}

bool host_own_file(const char* path) {
    struct stat st {};
    return stat(path, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && access(path, W_OK) == 0;
}

bool host_file_exists(const char* path) {
    struct stat st {};
    return stat(path, &st) == 0;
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
    const std::string directory = user_directory("XDG_STATE_HOME", ".local/state");
    if (directory.empty() || !make_directories(directory)) {
        copy_out("", path, size);
        return false;
    }
    return copy_out(directory, path, size);
}

bool config_directory(char* path, size_t size) {
    const std::string directory = user_directory("XDG_CONFIG_HOME", ".config");
    if (directory.empty()) {
        copy_out("", path, size);
        return false;
    }
    return copy_out(directory, path, size);
}
