// The DOS names of host directories kept from run to run. Writes the file "aliases" of the
// state directory and the memory of it; never a host directory.
//
// The file: "QUEN aliases 1" and a newline, then for each directory, most recently kept
// first, its host path and a NUL, each entry's DOS name and host name, each followed by a
// NUL, and one more NUL. A file that is not of this form is taken as empty.
#include "platform/drives/alias_memory.h"

#include "platform/host_files.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

constexpr char HEADER[] = "QUEN aliases 1\n";
constexpr size_t FILE_SIZE_LIMIT = 64u << 20;

struct KeptDirectory {
    // Each entry whose DOS name is not its host name: the DOS name and the host name, each
    // followed by a NUL, as the file has them.
    std::string entries;
    uint64_t kept = 0;   // larger: kept more recently
};

std::map<std::string, KeptDirectory> kept_directories;
uint64_t keep_clock = 0;
bool file_read = false;

bool aliases_file(std::string& path) {
    char directory[HOST_PATH_MAX];
    if (!state_directory(directory, sizeof directory))
        return false;
    path = std::string(directory) + "/aliases";
    return true;
}

std::string whole_file(const std::string& path) {
    std::string text;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return text;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && text.size() + n <= FILE_SIZE_LIMIT)
        text.append(buffer, n);
    std::fclose(f);
    return text;
}

// The directories of the file's text and their entries' fields, in the order written (the
// most recent first).
std::vector<std::pair<std::string, std::string>> parse(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> directories;
    const size_t header = sizeof HEADER - 1;
    if (text.compare(0, header, HEADER) != 0)
        return directories;
    size_t at = header;
    while (at < text.size()) {
        std::string_view directory, dos, host;
        if (!next_field(text, at, directory) || directory.empty())
            return {};
        const size_t entries_at = at;
        for (;;) {
            if (!next_field(text, at, dos))
                return {};
            if (dos.empty())
                break;
            if (!next_field(text, at, host) || host.empty())
                return {};
        }
        directories.emplace_back(std::string(directory), text.substr(entries_at, at - 1 - entries_at));
    }
    return directories;
}

void read_file_once() {
    if (file_read)
        return;
    file_read = true;
    std::string path;
    if (!aliases_file(path))
        return;
    auto directories = parse(whole_file(path));
    // The first written is the most recent: it gets the largest number.
    for (auto it = directories.rbegin(); it != directories.rend(); ++it)
        kept_directories[it->first] = {std::move(it->second), ++keep_clock};
}

}  // namespace

ShortNameTable remembered_view(const std::string& host_directory) {
    read_file_once();
    const auto it = kept_directories.find(host_directory);
    return it == kept_directories.end() ? ShortNameTable() : ShortNameTable::of_entries(it->second.entries);
}

void remember_view(const std::string& host_directory, const ShortNameTable& view) {
    read_file_once();
    std::string entries;
    for (size_t i = 0; i < view.size(); ++i) {
        const std::string_view dos = view.dos_name(i), host = view.host_name(i);
        if (dos.empty() || dos == host)
            continue;
        entries.append(dos).push_back('\0');
        entries.append(host).push_back('\0');
    }
    if (entries.empty())
        kept_directories.erase(host_directory);
    else
        kept_directories[host_directory] = {std::move(entries), ++keep_clock};
}

bool save_remembered_views() {
    read_file_once();
    std::string path;
    if (!aliases_file(path))
        return false;
    std::vector<const std::pair<const std::string, KeptDirectory>*> order;
    for (const auto& kept : kept_directories)
        order.push_back(&kept);
    std::sort(order.begin(), order.end(), [](const auto* a, const auto* b) { return a->second.kept > b->second.kept; });
    if (order.size() > REMEMBERED_DIRECTORY_LIMIT)
        order.resize(REMEMBERED_DIRECTORY_LIMIT);
    std::string text = HEADER;
    for (const auto* kept : order) {
        text += kept->first;
        text += '\0';
        text += kept->second.entries;
        text += '\0';
    }
    // Written beside and renamed into place: a run that stops half way leaves the old file.
    const std::string part = path + ".part";
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool written = true;
    for (size_t done = 0; written && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        written = n > 0;
        done += written ? size_t(n) : 0;
    }
    written = ::close(fd) == 0 && written;
    if (!written || std::rename(part.c_str(), path.c_str()) != 0) {
        ::unlink(part.c_str());
        return false;
    }
    return true;
}

void forget_remembered_views() {
    kept_directories.clear();
    keep_clock = 0;
    file_read = false;
}
