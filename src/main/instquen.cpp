// instquen: the host options and the choice of frontend; the installer itself is the
// system's. The current directory is drive A:, so the installer sees exactly the files there.
//
//   instquen [-C | /C | -X]
//   instquen --headless [--attrs] [--keys SCRIPT | --keys-file FILE] [-C]
#include "installer/installer.h"
#include "platform/frontend.h"
#include "platform/headless/headless_frontend.h"
#include "platform/machine.h"
#include "platform/drives/drive_map.h"
#include "platform/term/terminal.h"
#include "platform/term/terminal_frontend.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* USAGE =
    "usage: instquen [-C]\n"
    "       instquen --headless [--attrs] [--keys SCRIPT | --keys-file FILE] [-C]\n";

// Until the colour run takes the screen, console text goes to standard output as it is.
class PlainFrontend : public Frontend {
public:
    void console_text(const char* bytes, int count) override {
        std::fwrite(bytes, 1, size_t(count), stdout);
    }
    void terminate(int exit_code) override {
        (void)exit_code;
        std::fflush(stdout);
    }
};

struct Options {
    bool headless = false;
    bool print_attributes = false;
    std::string script;
    std::vector<const char*> installer_arguments;
};

Options options;
std::vector<ScriptToken> script_tokens;
PlainFrontend plain_frontend;
std::unique_ptr<Frontend> screen_frontend;

int usage_error(const char* message) {
    std::fprintf(stderr, "instquen: %s\n%s", message, USAGE);
    return 2;
}

// The host's options are taken out wherever they stand; the rest are the installer's.
int parse_arguments(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--headless") == 0) {
            options.headless = true;
        } else if (std::strcmp(a, "--attrs") == 0) {
            options.print_attributes = true;
        } else if (std::strcmp(a, "--keys") == 0) {
            if (i + 1 >= argc)
                return usage_error("--keys needs a script");
            options.script = argv[++i];
        } else if (std::strcmp(a, "--keys-file") == 0) {
            if (i + 1 >= argc)
                return usage_error("--keys-file needs a file");
            if (!read_key_script_file(argv[++i], options.script)) {
                std::fprintf(stderr, "instquen: cannot read the key script %s\n", argv[i]);
                return 2;
            }
        } else if (std::strcmp(a, "--help") == 0) {
            std::fputs(USAGE, stdout);
            return 0;
        } else {
            options.installer_arguments.push_back(a);
        }
    }
    return -1;
}

// The colour run's screen: the scripted frontend, or the real terminal as quen takes it.
bool start_screen() {
    std::fflush(stdout);
    if (options.headless) {
        screen_frontend = std::make_unique<HeadlessFrontend>(std::move(script_tokens),
                                                             options.print_attributes, stdout);
    } else {
        std::string error;
        screen_frontend = TerminalFrontend::open(error);
        if (!screen_frontend) {
            std::fprintf(stderr, "instquen: %s\n", error.c_str());
            return false;
        }
    }
    set_frontend(screen_frontend.get());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    const int result = parse_arguments(argc, argv);
    if (result >= 0)
        return result;
    if (options.headless) {
        std::string error;
        if (!parse_key_script(options.script, script_tokens, error))
            return usage_error(error.c_str());
    }

    char* cwd = getcwd(nullptr, 0);
    if (!cwd) {
        std::perror("instquen: current directory");
        return 1;
    }
    std::string drive_error;
    const bool mapped = build_drive_map({std::string("A=") + cwd}, nullptr, nullptr, drive_error);
    std::free(cwd);
    if (!mapped) {
        std::fprintf(stderr, "instquen: %s\n", drive_error.c_str());
        return 1;
    }

    MachineSettings settings;
    if (options.headless)
        settings.clock = ClockMode::Virtual;
    machine_power_on(settings);
    set_frontend(&plain_frontend);
    installer_main(int(options.installer_arguments.size()), options.installer_arguments.data(),
                   start_screen);
}
