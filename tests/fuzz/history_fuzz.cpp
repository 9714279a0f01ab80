// Fuzzes the reader of the history file: a file of any bytes and length is loaded into the
// prompt history and the saved directories; afterwards every string is terminated inside its
// field, and the history can be walked character by character and added to.
#include "core/directory_slots.h"
#include "core/history.h"
#include "dialogs/line_editor.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

std::string history_file() {
    static std::string path;
    if (path.empty()) {
        char name[] = "/tmp/quen-history-fuzz-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0)
            std::abort();
        close(fd);
        path = name;
    }
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = history_file();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);

    std::memset(line_history, 0x5A, sizeof line_history);
    std::memset(directory_slots, 0x5A, sizeof directory_slots);
    std::snprintf(history_path, HOST_PATH_MAX, "%s", path.c_str());
    load_history();

    for (const char* entry : line_history) {
        if (std::memchr(entry, 0, HISTORY_ENTRY_SIZE) == nullptr)
            std::abort();
        for (int i = 0; entry[i] != 0; ++i)
            if (char_class_at(entry, i) < 0 || char_class_at(entry, i) > 2)
                std::abort();
    }
    for (const DirectorySlot& slot : directory_slots)
        if (std::memchr(slot.drive, 0, sizeof slot.drive) == nullptr ||
            std::memchr(slot.dir, 0, sizeof slot.dir) == nullptr)
            std::abort();
    char entry[HISTORY_ENTRY_SIZE];
    std::memcpy(entry, line_history[HISTORY_ENTRIES - 1], sizeof entry);
    add_to_history(entry);
    return 0;
}
