// The directory copy: the tree below a drive or directory row, level by level, with one
// same-name answer for the whole tree.
#include "fileops/directory_copy.h"

#include "browser/deep_directories.h"
#include "browser/directory_walk.h"
#include "browser/drive_figures.h"
#include "browser/file_table.h"
#include "browser/list_screen.h"
#include "config/config_block.h"
#include "console/drive_table.h"
#include "console/text_buffers.h"
#include "console/text_screen.h"
#include "console/keyboard.h"
#include "dialogs/line_input.h"
#include "dialogs/messages.h"
#include "fileops/copy_move.h"
#include "fileops/delete_rename.h"
#include "platform/dos/file_attributes.h"
#include "platform/dos/files.h"
#include "platform/host_files.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t SEARCH_EVERYTHING = DOS_ATTR_FILE_BITS | DOS_ATTR_VOLUME | DOS_ATTR_DIRECTORY;
constexpr int MESSAGE_COLUMN = 2;
constexpr int NOTICE_SIZE = 77;

DirectoryWalk copy_walk;

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// path (PATH_BUFFER_SIZE bytes) back to `length` bytes; a bare drive name keeps its backslash.
void cut_to(char* path, size_t length) {
    path[length] = 0;
    if (length == 2 && path[1] == ':')
        append_text(path, PATH_BUFFER_SIZE, "\\");
}

// The same for a drive whose directories have no host path (a disk image), where a path has
// no link on its way: `target` or a directory above it is `source`.
bool target_inside_by_identity(const char* source, const char* target) {
    DirectoryIdentity inside{};
    install_error_guard();
    bool found = dos_directory_identity(source, inside) == DOS_OK;
    char part[PATH_BUFFER_SIZE];
    copy_text(part, target);
    strip_trailing_backslash(part);
    bool within = false;
    while (found && !within) {
        DirectoryIdentity identity{};
        within = dos_directory_identity(part, identity) == DOS_OK && identity == inside;
        const size_t length = std::strlen(part);
        cut_last_component(part);
        found = std::strlen(part) < length && std::strlen(part) > 2;
    }
    collect_critical_error();
    return within;
}

// True when the directory `target` (which need not exist yet) is `source` or lies inside it,
// whatever spelling, alias or ".." either was typed with: the tree would be copied into its own
// copy again and again, until the paths grow too long.
bool target_inside_source(const char* source, const char* target) {
    char source_host[HOST_PATH_MAX];
    if (!host_path_for_dos_path(source, source_host, sizeof source_host))
        return target_inside_by_identity(source, target);
    // The deepest part of the target that exists already.
    char existing[PATH_BUFFER_SIZE];
    copy_text(existing, target);
    char existing_host[HOST_PATH_MAX];
    while (!host_path_for_dos_path(existing, existing_host, sizeof existing_host)) {
        const size_t length = std::strlen(existing);
        cut_last_component(existing);
        if (std::strlen(existing) == length || (length == 3 && existing[1] == ':'))
            return false;   // no backslash left, or nothing of the drive exists
        if (std::strlen(existing) == 2 && existing[1] == ':')
            append_text(existing, "\\");
    }
    const size_t n = std::strlen(source_host);
    const bool root = n == 1 && source_host[0] == '/';
    return std::strncmp(existing_host, source_host, n) == 0 &&
           (root || existing_host[n] == '\0' || existing_host[n] == '/');
}

// The 8.3 name of the namesake of `source` in `target_dir`, under the guard.
DosError find_namesake(const char* source, const char* target_dir, char (&name)[DOS_NAME_SIZE]) {
    install_error_guard();
    const DosError error = dos_find_namesake(source, target_dir, name);
    collect_critical_error();
    return error;
}

// Appends to `target_dir` the directory that the directory `source` lands on there under its host
// name, made and announced when missing. False with last_error set when there is none (a file
// of that name is in the way, or it cannot be made).
bool enter_target_directory(const char* source, char* target_dir) {
    char name[DOS_NAME_SIZE];
    DosError found = find_namesake(source, target_dir, name);
    int made = 0;
    if (found == DOS_ERR_FILE_NOT_FOUND && last_error == ERR_NONE) {
        made = make_directory_after(target_dir, source);
        if (made == -1)
            return false;
        found = find_namesake(source, target_dir, name);
    }
    if (last_error != ERR_NONE)
        return false;
    add_trailing_backslash(target_dir, PATH_BUFFER_SIZE);
    if (found != DOS_OK || !append_text(target_dir, PATH_BUFFER_SIZE, name) || path_kind(target_dir) != PATH_DIRECTORY) {
        last_error = ERR_DRIVE_OR_PATH;
        return false;
    }
    if (made == 1)
        directory_notice(target_dir, 1);
    return true;
}

// `directory` (PATH_BUFFER_SIZE bytes) becomes the pattern "...\*.*" and its first entry is
// searched with every attribute, under the guard; `pattern_base` is where "*.*" begins. A
// pattern that does not fit is ERR_DRIVE_OR_PATH (`directory` kept) and no search.
DosError find_first_entry(char* directory, FindData& found, size_t& pattern_base) {
    const size_t length = std::strlen(directory);
    if (!(ends_with_backslash(directory) ? append_text(directory, PATH_BUFFER_SIZE, "*.*")
                                         : append_text(directory, PATH_BUFFER_SIZE, "\\*.*"))) {
        directory[length] = 0;
        last_error = ERR_DRIVE_OR_PATH;
        return DOS_ERR_PATH_NOT_FOUND;
    }
    pattern_base = std::strlen(directory) - 3;
    dos_set_transfer_area(&found);
    install_error_guard();
    const DosError result = dos_find_first(directory, SEARCH_EVERYTHING);
    collect_critical_error();
    return result;
}

DosError find_next_entry(FindData& found) {
    dos_set_transfer_area(&found);
    install_error_guard();
    const DosError result = dos_find_next();
    collect_critical_error();
    return result;
}

using EntryPath = char[DOS_PATH_MAX];

// The path of the entry `name` of `directory` (a path with its backslash, shorter than
// PATH_BUFFER_SIZE: it always fits).
void entry_path(EntryPath& path, const char* directory, const char* name) {
    copy_text(path, directory);
    append_text(path, name);
}

// True when the entry `name` of `directory` is a symbolic link: a directory copy copies it as a
// link and never follows it.
bool is_symbolic_link(const char* directory, const char* name) {
    EntryPath path;
    entry_path(path, directory, name);
    bool link = false;
    install_error_guard();
    const DosError error = dos_is_symbolic_link(path, link);
    collect_critical_error();
    return error == DOS_OK && link;
}

void copy_symbolic_link(const char* directory, const char* name, const char* target_dir) {
    EntryPath path;
    entry_path(path, directory, name);
    install_error_guard();
    const DosError error = dos_copy_symbolic_link(path, target_dir);
    collect_critical_error();
    if (error != DOS_OK && last_error == ERR_NONE)
        last_error = ERR_DRIVE_OR_PATH;
}

}  // namespace

void directory_notice(const char* path, int made) {
    clear_message_line();
    char line[NOTICE_SIZE];
    if (made) {
        copy_text(line, "Directory ");
        append_text(line, path);
        append_text(line, " is Made.");
        put_text(MESSAGE_COLUMN, message_row, config.color_progress, line);
        show_destination_free(path);
    } else {
        put_text(MESSAGE_COLUMN, message_row, config.color_progress, "Directory Copy Success");
    }
    pause_frames(20);
    clear_message_line();
}

namespace {

// One level of copy_tree, on paths short enough for a level more.
DosError copy_level(char* source_dir, char* target_dir) {
    install_error_guard();
    const bool entered = enter_directory(copy_walk, source_dir);
    collect_critical_error();
    if (!entered)
        return DOS_OK;
    const size_t source_length = std::strlen(source_dir);
    const size_t target_length = std::strlen(target_dir);

    FindData found{};
    FindData* const saved_area = dos_get_transfer_area();
    size_t pattern_base = 0;
    DosError result = find_first_entry(source_dir, found, pattern_base);

    while (result == DOS_OK && last_error == ERR_NONE) {
        char name[sizeof found.name];
        copy_text(name, found.name);
        const bool directory = (found.attribute & DOS_ATTR_DIRECTORY) != 0;
        if (directory ? name[0] != '.' : !(found.attribute & DOS_ATTR_VOLUME)) {
            // The directory with its backslash, then the pattern again.
            source_dir[pattern_base] = 0;
            if (is_symbolic_link(source_dir, name)) {
                copy_symbolic_link(source_dir, name, target_dir);
            } else if (directory) {
                if (!append_text(source_dir, PATH_BUFFER_SIZE, name))
                    last_error = ERR_DRIVE_OR_PATH;
                else if (enter_target_directory(source_dir, target_dir))
                    copy_tree(source_dir, target_dir);
                cut_to(target_dir, target_length);
            } else {
                copy_one(source_dir, target_dir, name, -1, COPY_KIND_COPY);
                show_destination_free(target_dir);
            }
            source_dir[pattern_base] = 0;
            append_text(source_dir, PATH_BUFFER_SIZE, "*.*");
        }
        if (last_error != ERR_NONE)
            break;
        result = find_next_entry(found);
    }
    dos_set_transfer_area(saved_area);
    source_dir[source_length] = 0;
    target_dir[target_length] = 0;
    leave_directory(copy_walk);
    return result;
}

}  // namespace

int copy_tree(char* source_dir, char* target_dir) {
    poll_user_break();
    if (last_error != ERR_NONE)
        return DOS_OK;
    // Deeper than a DOS path: on through drives of their own.
    WalkRoot source_root, target_root;
    reroot_deep_walk(source_dir, PATH_BUFFER_SIZE, source_root);
    reroot_deep_walk(target_dir, PATH_BUFFER_SIZE, target_root);
    const DosError result = copy_level(source_dir, target_dir);
    end_deep_walk(target_dir, PATH_BUFFER_SIZE, target_root);
    end_deep_walk(source_dir, PATH_BUFFER_SIZE, source_root);
    return result;
}

void directory_copy(int row) {
    if (input_destination("[Dircopy] Input Drive, Path >") != 1) {
        clear_message_line();
        show_error_box(BoxAfterwards::CLOSED);
        return;
    }
    char target[PATH_BUFFER_SIZE];
    copy_text(target, input_buffer);
    char source[PATH_BUFFER_SIZE];
    const bool drive_row = file_table[row].attr == ATTR_DRIVE_ENTRY;
    if (drive_row) {
        copy_text(source, file_table[row].name);
    } else {
        current_path(source);
        append_entry_name(source, sizeof source, ENTRY_NAME_IN_DIRECTORY, row);
    }
    show_destination_free(input_buffer);
    char row_name[ROW_NAME_TEXT_SIZE];
    if (ask_yes_no("[Dircopy]", row_name_text(row, row_name), "to ", target, "", "", 1) != 1) {
        clear_message_line();
        return;
    }
    if (std::strcmp(source, target) == 0 || (!drive_row && target_inside_source(source, target)) ||
        path_kind(target) == PATH_FILE) {
        last_error = ERR_DRIVE_OR_PATH;
        finish_copy_command(COPY_KIND_COPY, 0);
        return;
    }
    if (drive_row && upper(source[0]) == upper(target[0])) {
        clear_message_line();
        return;
    }
    query_disk_space(source[0], 1);
    if (last_error == ERR_NONE && make_directory_path(target) == 1)
        directory_notice(target, 1);
    if (last_error == ERR_NONE)
        copy_tree(source, target);
    beep();
    if (last_error == ERR_NONE)
        directory_notice("", 0);
    finish_copy_command(COPY_KIND_COPY, 1);
}
