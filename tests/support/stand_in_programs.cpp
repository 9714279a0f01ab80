#include "support/stand_in_programs.h"

#include "platform/host_options.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

StandInPrograms::StandInPrograms() {
    char pattern[] = "/tmp/quen-bin-XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("mkdtemp failed");
    directory_ = pattern;
    const char* path = std::getenv("PATH");
    saved_path_ = path ? path : "/usr/bin:/bin";
    setenv("PATH", (directory_ + ":" + saved_path_).c_str(), 1);
    for (const char* name : {"VISUAL", "EDITOR", "PAGER"}) {
        const char* value = std::getenv(name);
        saved_variables_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    setenv("VISUAL", (directory_ + "/edit").c_str(), 1);
    unsetenv("EDITOR");
    setenv("PAGER", (directory_ + "/miel").c_str(), 1);
    host_options().headless = true;
    host_options().child_log = directory_ + "/child.log";
}

StandInPrograms::~StandInPrograms() {
    setenv("PATH", saved_path_.c_str(), 1);
    for (const auto& [name, value] : saved_variables_) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    host_options().headless = false;
    host_options().child_log.clear();
    const std::string command = "rm -rf '" + directory_ + "'";
    if (std::system(command.c_str()) != 0)
        return;
}

void StandInPrograms::add(const std::string& name, const std::string& script) const {
    const std::string file = directory_ + "/" + name;
    std::ofstream(file) << "#!/bin/sh\n" << script << "\n";
    chmod(file.c_str(), 0755);
}

void StandInPrograms::add_recorder(const std::string& name) const {
    add(name, "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record_of(name) + "'");
}

bool StandInPrograms::ran(const std::string& name) const {
    struct stat st {};
    return stat(record_of(name).c_str(), &st) == 0;
}

std::vector<std::string> StandInPrograms::arguments(const std::string& name) const {
    std::ifstream in(record_of(name));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string StandInPrograms::child_log() const {
    std::ifstream in(directory_ + "/child.log", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
