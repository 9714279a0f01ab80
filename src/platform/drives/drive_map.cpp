// Drive map parsing and lookup. Owns the map.
#include "platform/drives/drive_map.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sys/stat.h>

namespace {

std::vector<DriveMapping> mappings;

std::string normalised(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved)
        return {};
    std::string result(resolved);
    std::free(resolved);
    return result;
}

bool add_mapping(const std::string& entry, std::vector<DriveMapping>& list, std::string& error) {
    if (entry.size() < 3 || !std::isalpha(uint8_t(entry[0])) || entry[1] != '=') {
        error = "quen: a drive is given as X=PATH, not \"" + entry + "\"";
        return false;
    }
    const int drive = std::toupper(uint8_t(entry[0])) - 'A';
    for (const DriveMapping& m : list)
        if (m.drive == drive) {
            error = std::string("quen: drive ") + char('A' + drive) + ": is given twice";
            return false;
        }
    const std::string path = entry.substr(2);
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        error = "quen: drive " + std::string(1, char('A' + drive)) + ": " + path + " does not exist";
        return false;
    }
    if (S_ISREG(st.st_mode)) {
        error = "quen: drive " + std::string(1, char('A' + drive)) + ": " + path +
                " is a file; disk-image drives are not supported yet";
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = "quen: drive " + std::string(1, char('A' + drive)) + ": " + path + " is not a directory";
        return false;
    }
    list.push_back({drive, normalised(path)});
    return true;
}

std::vector<std::string> split_environment(const char* environment) {
    std::vector<std::string> entries;
    std::string entry;
    for (const char* p = environment; *p; ++p) {
        // A ':' starts a new entry only where "X=" follows; paths may hold colons too.
        if (*p == ':' && std::isalpha(uint8_t(p[1])) && p[2] == '=') {
            entries.push_back(entry);
            entry.clear();
        } else {
            entry += *p;
        }
    }
    if (!entry.empty())
        entries.push_back(entry);
    return entries;
}

}  // namespace

bool build_drive_map(const std::vector<std::string>& options, const char* environment, const char* home,
                     std::string& error) {
    std::vector<DriveMapping> list;
    std::vector<std::string> entries = options;
    if (entries.empty() && environment && *environment)
        entries = split_environment(environment);
    for (const std::string& entry : entries)
        if (!add_mapping(entry, list, error))
            return false;
    if (entries.empty()) {
        list.push_back({0, "/"});
        const std::string home_root = home ? normalised(home) : std::string();
        if (!home_root.empty() && home_root != "/")
            list.push_back({1, home_root});
    }
    mappings = list;
    return true;
}

bool map_directory_drive(const std::string& host_directory, int& drive) {
    for (drive = 0; drive < 26; ++drive)
        if (drive_mapping(drive) == nullptr) {
            mappings.push_back({drive, normalised(host_directory)});
            std::sort(mappings.begin(), mappings.end(),
                      [](const DriveMapping& a, const DriveMapping& b) { return a.drive < b.drive; });
            return true;
        }
    return false;
}

const std::vector<DriveMapping>& drive_map() { return mappings; }

const DriveMapping* drive_mapping(int drive) {
    for (const DriveMapping& m : mappings)
        if (m.drive == drive)
            return &m;
    return nullptr;
}

bool drive_for_host_path(const std::string& host_path, int& drive, std::string& relative) {
    size_t best_length = 0;
    bool found = false;
    for (const DriveMapping& m : mappings) {
        const std::string& root = m.root;
        const bool inside = root == "/" ||
            (host_path.compare(0, root.size(), root) == 0 && (host_path.size() == root.size() || host_path[root.size()] == '/'));
        if (!inside || (found && root.size() <= best_length))
            continue;
        found = true;
        best_length = root.size();
        drive = m.drive;
        relative = root == "/" ? host_path.substr(1) : host_path.substr(std::min(host_path.size(), root.size() + 1));
    }
    return found;
}
