// quen: argument handling and the choice of frontend; everything else is the system's.
#include "config/config_block.h"
#include "config/user_settings.h"
#include "core/main_loop.h"
#include "platform/dos/files.h"
#include "platform/drives/drive_map.h"
#include "platform/headless/headless_frontend.h"
#include "platform/host_options.h"
#include "platform/machine.h"
#include "platform/term/terminal.h"
#include "platform/term/terminal_frontend.h"

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* USAGE =
    "usage: quen [dir|file]\n"
    "       quen --headless [--lines 20|25|31] [--keys SCRIPT | --keys-file FILE] [--attrs]\n"
    "            [--drive X=PATH]... [--child-log FILE] [--choosedir FILE] [--write-rate BYTES]\n"
    "            [dir|file]\n";

constexpr const char* HELP =
    "QUEN, a keyboard-driven file manager and archiver shell.\n"
    "\n"
    "usage: quen [option]... [dir|file]\n"
    "  dir|file            start in this directory (a file: its directory, cursor on it)\n"
    "  --drive X=PATH      map drive letter X to a host directory or a disk-image file\n"
    "                      (repeatable); X=new:FILE: a floppy image a disk copy makes\n"
    "  --lines 20|25|31    the screen's line count for this run (20 to 24 rows: 20)\n"
    "  --choosedir FILE    at quit, write the host path of the directory left in to FILE\n"
    "  --help              this text\n"
    "\n"
    "The scripted frontend, for tests:\n"
    "  --headless          run without a terminal, keys from a script, screens on stdout\n"
    "  --keys SCRIPT       the key script (tokens separated by blanks)\n"
    "  --keys-file FILE    the key script read from FILE\n"
    "  --attrs             print each row's attribute bytes after its text\n"
    "  --child-log FILE    where outside programs' output goes (default: stderr)\n"
    "  --write-rate BYTES  files are written at most BYTES a second, as on a slow disk\n"
    "                      (also without --headless)\n"
    "\n"
    "QUEN_DRIVES=\"A=/path:B=/other\" maps drives as --drive does.\n"
    "Settings: $XDG_CONFIG_HOME/quen/QUEN.CNF (default ~/.config/quen/QUEN.CNF), when it\n"
    "exists, is read at start-up as instquen reads QUEN.CNF, and its values are used for the\n"
    "run instead of the program's own; the program file is never written. A file that cannot\n"
    "be used is reported on stderr with its line, and QUEN runs with its own values.\n"
    "History: $XDG_STATE_HOME/quen/ (default ~/.local/state/quen/). See quen(1).\n";

int usage_error(const char* message) {
    std::fprintf(stderr, "quen: %s\n%s", message, USAGE);
    return 2;
}

// A decimal number above 0, digits alone.
bool parse_count(const char* text, uint64_t& count) {
    if (!std::isdigit(uint8_t(text[0])))
        return false;
    char* end = nullptr;
    errno = 0;
    count = std::strtoull(text, &end, 10);
    return *end == '\0' && errno == 0 && count > 0;
}

int parse_arguments(int argc, char** argv, HostOptions& options, std::string& script) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        auto value = [&](const char*& out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        const char* v = nullptr;
        if (std::strcmp(a, "--headless") == 0) {
            options.headless = true;
        } else if (std::strcmp(a, "--attrs") == 0) {
            options.print_attributes = true;
        } else if (std::strcmp(a, "--lines") == 0) {
            if (!value(v))
                return usage_error("--lines needs 20, 25 or 31");
            options.lines = std::atoi(v);
            if (options.lines != 20 && options.lines != 25 && options.lines != 31)
                return usage_error("--lines needs 20, 25 or 31");
        } else if (std::strcmp(a, "--keys") == 0) {
            if (!value(v))
                return usage_error("--keys needs a script");
            script = v;
        } else if (std::strcmp(a, "--keys-file") == 0) {
            if (!value(v))
                return usage_error("--keys-file needs a file");
            if (!read_key_script_file(v, script)) {
                std::fprintf(stderr, "quen: cannot read the key script %s\n", v);
                return 2;
            }
        } else if (std::strcmp(a, "--drive") == 0) {
            if (!value(v) || std::strlen(v) < 3 || v[1] != '=')
                return usage_error("--drive needs X=PATH");
            options.drives.push_back(v);
        } else if (std::strcmp(a, "--child-log") == 0) {
            if (!value(v))
                return usage_error("--child-log needs a file");
            options.child_log = v;
        } else if (std::strcmp(a, "--write-rate") == 0) {
            if (!value(v) || !parse_count(v, options.write_rate))
                return usage_error("--write-rate needs a number of bytes above 0");
        } else if (std::strcmp(a, "--choosedir") == 0) {
            if (!value(v))
                return usage_error("--choosedir needs a file");
            options.choosedir = v;
        } else if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            std::fputs(HELP, stdout);
            return 0;
        } else if (a[0] == '-' && a[1] == '-') {
            return usage_error((std::string("unknown option ") + a).c_str());
        } else if (options.start_argument.empty()) {
            options.start_argument = a;
        } else {
            return usage_error("only one directory or file may be given");
        }
    }
    return -1;
}

// A host directory whose DOS path would pass 63 characters is reached through drives of their
// own, each standing for a directory of the one before, so that BS leads back up. False with
// the reason on stderr when no letter is left for one.
bool reach_deep_directory(const std::string& host_directory) {
    if (dos_reach_host_directory(host_directory))
        return true;
    std::fprintf(stderr, "quen: %s is too deep for a DOS path and every drive letter is in use\n",
                 host_directory.c_str());
    return false;
}

// A terminal of 20 to 24 rows (80x24 is many a terminal's default) shows the 20-line screen.
bool terminal_fits_only_short_screen() {
    int columns = 0, rows = 0;
    terminal_size(columns, rows);
    return rows >= 20 && rows < 25;
}

// The directory a host start argument opens in: the argument itself, or a file's directory.
std::string directory_of_start(const std::string& argument) {
    struct stat st {};
    if (stat(argument.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return argument;
    const size_t slash = argument.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : argument.substr(0, slash);
}

// A start argument that is neither a host path nor a DOS path ("X:...") cannot be used.
bool usable_start_argument(const std::string& argument) {
    struct stat st {};
    if (stat(argument.c_str(), &st) == 0)
        return true;
    const bool dos_form = argument.size() >= 2 && std::isalpha(uint8_t(argument[0])) && argument[1] == ':';
    if (!dos_form)
        std::fprintf(stderr, "quen: cannot start in %s: %s\n", argument.c_str(), std::strerror(errno));
    return dos_form;
}

// The user's QUEN.CNF into the configuration; one that cannot be used is reported.
void apply_settings_file() {
    char path[HOST_PATH_MAX];
    ConfigTextReport report{};
    if (apply_user_settings(path, report) != USER_SETTINGS_REFUSED)
        return;
    if (report.line > 0)
        std::fprintf(stderr, "quen: %s line %d: %s; QUEN runs with its own settings\n", path, report.line,
                     config_text_result_text(report.result));
    else
        std::fprintf(stderr, "quen: %s: %s; QUEN runs with its own settings\n", path,
                     config_text_result_text(report.result));
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    HostOptions& options = host_options();
    std::string script;
    const int result = parse_arguments(argc, argv, options, script);
    if (result >= 0)
        return result;
    apply_settings_file();

    std::string drive_error;
    if (!build_drive_map(options.drives, std::getenv("QUEN_DRIVES"), std::getenv("HOME"), drive_error)) {
        std::fprintf(stderr, "%s\n", drive_error.c_str());
        return 1;
    }

    const std::string& start_argument = options.start_argument;
    if (!start_argument.empty() && !usable_start_argument(start_argument))
        return 1;
    char* cwd = getcwd(nullptr, 0);
    const std::string start_directory = cwd ? cwd : "";
    std::free(cwd);
    if (!start_directory.empty() && !reach_deep_directory(start_directory))
        return 1;
    if (!start_argument.empty() && access(start_argument.c_str(), F_OK) == 0) {
        char* resolved = realpath(directory_of_start(start_argument).c_str(), nullptr);
        const bool reached = !resolved || reach_deep_directory(resolved);
        std::free(resolved);
        if (!reached)
            return 1;
    }

    MachineSettings settings;
    settings.text_lines = options.lines ? options.lines : 25;
    std::unique_ptr<Frontend> frontend_in_use;
    if (options.headless) {
        std::vector<ScriptToken> tokens;
        std::string error;
        if (!parse_key_script(script, tokens, error))
            return usage_error(error.c_str());
        settings.clock = ClockMode::Virtual;
        machine_power_on(settings);
        install_termination_handlers();
        frontend_in_use = std::make_unique<HeadlessFrontend>(std::move(tokens), options.print_attributes, stdout);
    } else {
        // Powered on first: the keys typed while the terminal is probed go to its keyboard.
        machine_power_on(settings);
        std::string error;
        frontend_in_use = TerminalFrontend::open(error);
        if (!frontend_in_use) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    set_frontend(frontend_in_use.get());
    inject_host_write_rate(options.write_rate);
    if (!start_directory.empty())
        dos_start_in_host_directory(start_directory);
    // --lines stands in for the installed line count, for this run only.
    if (options.lines)
        config.screen_lines = int16_t(options.lines);
    else if (!options.headless && terminal_fits_only_short_screen())
        config.screen_lines = 20;
    // A start argument is a host path when the host has it; otherwise it is taken as typed.
    std::string start = options.start_argument;
    std::string dos_start;
    if (!start.empty() && dos_path_for_host_path(start, dos_start))
        start = dos_start;
    quen_main(start.c_str());
}
