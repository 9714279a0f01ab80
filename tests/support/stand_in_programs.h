// Stand-in programs for tests that run outside programs: shell scripts in a temporary
// directory put first on PATH, with the headless host options and a child log there. The
// adapters come before PATH for children; their editor and viewer (edit, miel) hand over to
// $VISUAL and $PAGER, which name the stand-ins "edit" and "miel" of the directory.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

class StandInPrograms {
public:
    StandInPrograms();
    // PATH, VISUAL, EDITOR, PAGER and the host options back as they were; the directory removed.
    ~StandInPrograms();
    StandInPrograms(const StandInPrograms&) = delete;
    StandInPrograms& operator=(const StandInPrograms&) = delete;

    // A program whose body is `script` (sh).
    void add(const std::string& name, const std::string& script) const;
    // A program that writes each of its arguments on a line of its own to its record.
    void add_recorder(const std::string& name) const;
    bool ran(const std::string& name) const;
    std::vector<std::string> arguments(const std::string& name) const;
    std::string child_log() const;
    const std::string& directory() const { return directory_; }

private:
    std::string record_of(const std::string& name) const { return directory_ + "/" + name + ".args"; }
    std::string directory_;
    std::string saved_path_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_variables_;
};
