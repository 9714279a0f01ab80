// The history file. Writes history_path, line_history and directory_slots.
#include "core/history.h"

#include "console/text_buffers.h"
#include "core/core_state.h"
#include "core/directory_slots.h"
#include "dialogs/line_editor.h"

#include <cstring>

char (&history_path)[HOST_PATH_MAX] = core_state.history_path;

namespace {

// The file, 940 bytes, no header:
//   OFFSET SIZE MEANING
//   0      600  line_history: 20 answers of 30 bytes, the most recent first
//   600    340  directory_slots: 5 slots of 68 bytes (drive "X:" 3, directory 65)
constexpr size_t HISTORY_OFFSET = 0;
constexpr size_t HISTORY_SIZE = 600;
constexpr size_t SLOTS_OFFSET = 600;
constexpr size_t SLOTS_SIZE = 340;
constexpr size_t HISTORY_FILE_SIZE = 940;
static_assert(sizeof line_history == HISTORY_SIZE);
static_assert(sizeof directory_slots == SLOTS_SIZE);
static_assert(HISTORY_OFFSET + HISTORY_SIZE == SLOTS_OFFSET);
static_assert(SLOTS_OFFSET + SLOTS_SIZE == HISTORY_FILE_SIZE);

constexpr char HISTORY_SUFFIX[] = "HIST.DAT";

// The file is taken as it is, so every string gets its NUL here.
void terminate_strings() {
    for (int i = 0; i < HISTORY_ENTRIES; ++i)
        line_history[i][HISTORY_ENTRY_SIZE - 1] = 0;
    for (DirectorySlot& slot : directory_slots) {
        slot.drive[sizeof slot.drive - 1] = 0;
        slot.dir[sizeof slot.dir - 1] = 0;
    }
}

}  // namespace

void history_path_from_program(const char* program) {
    history_path[0] = 0;
    if (program == nullptr || program[0] == 0)
        return;
    // Host paths are UTF-8, where neither '/' nor '.' is ever part of a longer character.
    const char* slash = std::strrchr(program, '/');
    const char* name = slash ? slash + 1 : program;
    const char* dot = std::strrchr(name, '.');
    const size_t name_length = dot ? size_t(dot - name) : std::strlen(name);
    char file_name[HOST_PATH_MAX];
    std::memcpy(file_name, name, name_length);
    file_name[name_length] = 0;
    if (!append_text(file_name, HISTORY_SUFFIX))
        return;

    // Beside the program where a file of the user's own is there already: a portable copy
    // keeps its history with it. Otherwise in the user's state directory.
    char directory[HOST_PATH_MAX] = ".";
    if (slash) {
        const size_t length = slash == program ? 1 : size_t(slash - program);   // "/quen": "/"
        if (length >= sizeof directory)
            return;
        std::memcpy(directory, program, length);
        directory[length] = 0;
    }
    char path[HOST_PATH_MAX];
    const auto join = [&] {
        return copy_text(path, directory) && (std::strcmp(directory, "/") == 0 || append_text(path, "/")) &&
               append_text(path, file_name);
    };
    if (join() && host_own_file(path)) {
        copy_text(history_path, path);
        return;
    }
    if (state_directory(directory, sizeof directory) && join())
        copy_text(history_path, path);
}

void load_history() {
    if (history_path[0] == 0)
        return;
    unsigned char file[HISTORY_FILE_SIZE];
    size_t done = 0;
    if (!host_read_file(history_path, file, sizeof file, done))
        return;
    if (done > HISTORY_OFFSET)
        std::memcpy(line_history, file + HISTORY_OFFSET,
                    done - HISTORY_OFFSET < HISTORY_SIZE ? done - HISTORY_OFFSET : HISTORY_SIZE);
    if (done > SLOTS_OFFSET)
        std::memcpy(directory_slots, file + SLOTS_OFFSET, done - SLOTS_OFFSET);
    terminate_strings();
}

void save_history() {
    if (history_path[0] == 0)
        return;
    unsigned char file[HISTORY_FILE_SIZE];
    std::memcpy(file + HISTORY_OFFSET, line_history, HISTORY_SIZE);
    std::memcpy(file + SLOTS_OFFSET, directory_slots, SLOTS_SIZE);
    host_write_private_file(history_path, file, sizeof file);
}
