#include "support/temp_drive.h"

#include "platform/drives/drive_map.h"
#include "platform/machine.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <vector>

void map_drives_for_test(const std::vector<std::string>& options) {
    std::string error;
    if (!build_drive_map(options, nullptr, nullptr, error))
        throw std::runtime_error(error);
    MachineSettings settings;
    settings.clock = ClockMode::Virtual;
    machine_power_on(settings);
}

TempDrive::TempDrive() {
    char pattern[] = "/tmp/quen-test-XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    setenv("TZ", "UTC", 1);
    map_drives_for_test({"A=" + root_});
}

void TempDrive::map_with_drive_b(const TempDrive& b) const { map_drives_for_test({"A=" + root_, "B=" + b.root_}); }

TempDrive::~TempDrive() {
    const std::string command = "chmod -R u+w '" + root_ + "' && rm -rf '" + root_ + "'";
    if (std::system(command.c_str()) != 0)
        return;
}

void TempDrive::write_file(const std::string& relative, const std::string& contents) const {
    std::ofstream out(host(relative), std::ios::binary);
    out << contents;
}

std::string TempDrive::read_file(const std::string& relative) const {
    std::ifstream in(host(relative), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void TempDrive::make_directory(const std::string& relative) const { mkdir(host(relative).c_str(), 0777); }

bool TempDrive::exists(const std::string& relative) const {
    struct stat st {};
    return lstat(host(relative).c_str(), &st) == 0;
}
