// A temporary host directory mapped as drive A: on a freshly powered-on machine.
#pragma once

#include <string>
#include <vector>

// The drive map of `options` (X=PATH) on a freshly powered-on machine with the virtual clock;
// throws with the map's message when it is refused.
void map_drives_for_test(const std::vector<std::string>& options);

class TempDrive {
public:
    TempDrive();
    ~TempDrive();
    TempDrive(const TempDrive&) = delete;
    TempDrive& operator=(const TempDrive&) = delete;

    const std::string& root() const { return root_; }
    std::string host(const std::string& relative) const { return root_ + "/" + relative; }
    void write_file(const std::string& relative, const std::string& contents) const;
    std::string read_file(const std::string& relative) const;
    void make_directory(const std::string& relative) const;
    bool exists(const std::string& relative) const;
    // Maps this directory as A: and `b`'s as B:, on a machine powered on afresh.
    void map_with_drive_b(const TempDrive& b) const;

private:
    std::string root_;
};
