// Copy, make-directory-and-copy and move: the commands, the per-file step with the
// same-name condition, the condition menu, the rename copy and the free-space test.
#include "fileops/copy_move.h"

#include "browser/cursor_marks.h"
#include "browser/drive_figures.h"
#include "browser/file_table.h"
#include "browser/list_screen.h"
#include "config/config_block.h"
#include "console/drive_table.h"
#include "console/fields.h"
#include "console/keyboard.h"
#include "console/refresh.h"
#include "console/text_buffers.h"
#include "console/text_screen.h"
#include "dialogs/line_editor.h"
#include "dialogs/line_input.h"
#include "dialogs/messages.h"
#include "fileops/copy_engine.h"
#include "fileops/delete_rename.h"
#include "fileops/directory_copy.h"
#include "fileops/fileops_state.h"
#include "platform/dos/file_attributes.h"
#include "platform/dos/files.h"

#include <cstring>

int16_t& same_name_choice = fileops_state.same_name_choice;
int16_t& target_abnormal = fileops_state.target_abnormal;

namespace {


constexpr int PLAIN_COLOUR = 7;
constexpr int MESSAGE_COLUMN = 2;
constexpr int PROGRESS_SIZE = 77;     // 76 characters on the message line
constexpr int NAME_TEXT_SIZE = 13;    // "NAME.EXT" and NUL
// Rename Copy's name as typed: an 8.3 name, or a long one in double quotes, in the cells the
// box leaves after its prompt.
constexpr int NEW_NAME_MAX = NEW_NAME_SIZE - 1;
constexpr int COMPARE_BLOCK = 4096;

const char* const CONDITION_ITEMS[4] = {"Newer     Copy", "Rename    Copy", "Overwrite Copy", "Does not  Copy"};

using Path = char[DOS_PATH_MAX];


const char* last_component(const char* path) {
    const char* cut = find_last_char(path, '\\');
    if (cut != nullptr)
        return cut + 1;
    return path[0] != 0 && path[1] == ':' ? path + 2 : path;
}

// out = dir, a backslash unless dir has one, and name; false when it does not fit.
bool join_path(char* out, size_t size, const char* dir, const char* name) {
    bool fits = copy_text(out, size, dir);
    if (fits && !ends_with_backslash(out))
        fits = append_text(out, size, "\\");
    return fits && append_text(out, size, name);
}

// The directory that holds `path`; a bare drive name becomes its root.
void parent_of(char* out, size_t size, const char* path) {
    copy_text(out, size, path);
    const char* cut = find_last_char(out, '\\');
    if (cut != nullptr)
        out[cut - out] = 0;
    if (std::strlen(out) == 2 && out[1] == ':')
        append_text(out, size, "\\");
}

// The entry `path` names, under the guard; the search area of the caller is kept.
bool find_entry(const char* path, FindData& found) {
    FindData* const saved = dos_get_transfer_area();
    dos_set_transfer_area(&found);
    install_error_guard();
    const DosError error = dos_find_first(path, DOS_SEARCH_FILES_AND_DIRECTORIES);
    collect_critical_error();
    dos_set_transfer_area(saved);
    return error == DOS_OK;
}

// The entry of `target_dir` that the copy of `source_file` lands on under its host name
// (dos_find_namesake), in `path`; false when there is none.
bool find_namesake(const char* source_file, const char* target_dir, Path& path) {
    char name[DOS_NAME_SIZE];
    install_error_guard();
    const DosError error = dos_find_namesake(source_file, target_dir, name);
    collect_critical_error();
    return error == DOS_OK && join_path(path, sizeof path, target_dir, name);
}

bool is_network_target(char letter) {
    for (const DriveTableEntry& cell : drive_table)
        if (cell.letter != 0 && cell.letter == char(letter & ~0x20))
            return cell.device_type == DEVICE_REMOTE;
    return false;
}

char target_letter(const char* target) {
    const char c = target[0];
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

void show_progress(const char* a, const char* b, const char* c, const char* d) {
    char line[PROGRESS_SIZE];
    copy_text(line, a);
    append_text(line, b);
    append_text(line, c);
    append_text(line, d);
    clear_message_line();
    put_text(MESSAGE_COLUMN, message_row, config.color_progress, line);
}

// 1 when both files have the same size and the same bytes.
bool same_contents(const char* a, const char* b) {
    FindData fa{}, fb{};
    if (!find_entry(a, fa) || !find_entry(b, fb) || fa.size != fb.size)
        return false;
    uint16_t ha = 0, hb = 0;
    install_error_guard();
    bool same = false;
    if (dos_open(a, DOS_OPEN_READ, ha) == DOS_OK) {
        if (dos_open(b, DOS_OPEN_READ, hb) == DOS_OK) {
            static uint8_t block_a[COMPARE_BLOCK];
            static uint8_t block_b[COMPARE_BLOCK];
            for (;;) {
                uint16_t na = 0, nb = 0;
                if (dos_read(ha, block_a, COMPARE_BLOCK, na) != DOS_OK ||
                    dos_read(hb, block_b, COMPARE_BLOCK, nb) != DOS_OK || na != nb ||
                    std::memcmp(block_a, block_b, na) != 0)
                    break;
                if (na == 0) {
                    same = true;
                    break;
                }
            }
            dos_close(hb);
        }
        dos_close(ha);
    }
    // A device error while comparing only means the source stays.
    take_guard_error();
    remove_error_guard();
    return same;
}

void show_deleting(const char* name) { show_status_message("Deleting ", name, {.pause = 2, .clear_after = true}); }

void show_not_copied(const char* name) {
    show_status_message("Does not copy ", name, {.beeps = config.skip_copy_beeps, .pause = 3, .clear_after = true});
}

// A move's source after the copy: deleted, and "Deleting" shown on success.
void finish_moved_source(const char* source, const char* name) {
    if (delete_file(source, "", -1) == 0)
        show_deleting(name);
}

// A file row of the table (not a drive row).
bool is_file_row(int index) { return index >= drive_count && index < entry_count; }

}  // namespace

PathKind path_kind(const char* path) {
    if (std::strlen(path) == 3 && path[1] == ':' && path[2] == '\\')
        return PATH_DIRECTORY;
    uint16_t attributes = 0;
    install_error_guard();
    const DosError error = dos_get_attributes(path, attributes);
    collect_critical_error();
    if (error != DOS_OK)
        return PATH_NOTHING;
    return (attributes & DOS_ATTR_DIRECTORY) ? PATH_DIRECTORY : PATH_FILE;
}

SameNameState same_name_state(const char* source_dir, const char* target_dir, const char* name) {
    Path source_path, path;
    FindData target{}, source{};
    if (!join_path(source_path, sizeof source_path, source_dir, name) || !find_namesake(source_path, target_dir, path) ||
        !find_entry(path, target))
        return STATE_NO_TARGET;
    if (target.attribute & DOS_ATTR_DIRECTORY) {
        last_error = ERR_DRIVE_OR_PATH;
        return STATE_DIRECTORY_IN_WAY;
    }
    target_abnormal = int16_t(target.attribute != 0 && target.attribute != DOS_ATTR_ARCHIVE ? 1 : 0);
    if (!find_entry(source_path, source))
        return STATE_NO_TARGET;
    if (source.attribute & DOS_ATTR_DIRECTORY) {
        last_error = ERR_DRIVE_OR_PATH;
        return STATE_DIRECTORY_IN_WAY;
    }
    const bool older = target.date < source.date || (target.date == source.date && target.time < source.time);
    return older ? STATE_TARGET_OLDER : STATE_TARGET_NOT_OLDER;
}

int choose_copy_condition(const char* name) {
    open_box(30, 11);
    const int x = box_left;
    const int y = box_top;
    put_text(x + 7, y, config.color_dialog_title, name);
    put_text(x + 2, y + 1, config.color_dialog_text, "File with Same Name Exists");
    if (target_abnormal)
        put_text(x + 2, y + 2, config.color_dialog_title, "And Attribute is Abnormal");
    put_text(x + 2, y + 3, config.color_dialog_title, "Choose File Copy Condition");
    draw_menu_hints(x + 2, y + 4);
    flush_keyboard();
    const int choice = run_choice_menu(CONDITION_ITEMS, 4, x + 7, y + 7, 0, MenuEnds::WRAP);
    if (choice < 0)
        last_error = ERR_USER_BREAK;
    close_box(11);
    return choice;
}

int check_name_form(int length, const char* name) {
    if (length < 1 || int(std::strlen(name)) != length)
        return 0;
    if (length >= 3 && name[0] == '"' && name[length - 1] == '"') {
        for (int i = 1; i < length - 1; i += int(char_length(name + i)))
            if (uint8_t(name[i]) < 0x20 || std::strchr("\"\\/*?", name[i]) != nullptr)
                return 0;
        return 1;
    }
    if (length > 12)
        return 0;
    int dot = -1;
    for (int i = 0; name[i] != 0; i += int(char_length(name + i))) {
        if (name[i] != '.')
            continue;
        if (dot >= 0)
            return 0;
        dot = i;
    }
    if (dot < 0)
        return length <= 8 ? 1 : 0;
    return dot >= 1 && dot <= 8 && length - dot - 1 <= 3 ? 1 : 0;
}

int check_new_name(int length, const char* dir, const char* name) {
    if (!check_name_form(length, name))
        return 0;
    Path path;
    if (!join_path(path, sizeof path, dir, name))
        return 0;
    FindData found{};
    if (find_entry(path, found))
        return 0;
    const uint8_t probe = create_probe(path);
    if (probe == ERR_NONE)
        return 1;
    if (probe == DOS_ERR_TOO_MANY_OPEN_FILES)
        last_error = ERR_NO_MEMORY;
    else if (probe == DOS_ERR_ACCESS_DENIED)
        last_error = ERR_DISK_FULL;
    return 0;
}

int input_new_name(const char* name, const char* target_dir, char* new_name) {
    open_box(50, 3);
    const int x = box_left;
    const int y = box_top;
    put_text(x + 2, y, config.color_dialog_title, name);
    put_text(x + 15, y, config.color_dialog_text, "File with Same Name Exists In");
    put_text(x + 2, y + 1, config.color_dialog_text, target_dir);

    char answer[NEW_NAME_SIZE];
    int result = -1;
    for (;;) {
        // Every round starts from the old name, whatever was typed before.
        copy_text(answer, name);
        put_blanks(x, y + 2, 50, PLAIN_COLOUR);
        const int length =
            edit_line(x + 2, y + 2, "Input New File Name > ", answer, NEW_NAME_MAX, {.start_pos = int(std::strlen(answer))});
        if (length < 0) {
            last_error = ERR_USER_BREAK;
            break;
        }
        char question[PROGRESS_SIZE];
        copy_text(question, "Rename Copy To ");
        append_text(question, target_dir);
        if (!ends_with_backslash(target_dir))
            append_text(question, "\\");
        append_text(question, answer);
        append_text(question, "  OK? (y/n)");
        put_blanks(x, y + 2, 50, PLAIN_COLOUR);
        put_text(x + 2, y + 2, config.color_dialog_title, question);
        flush_keyboard();
        const KeyCode key = wait_for_command_key();
        if (key != CHAR_RETURN && key != 'Y' && key != 'y')
            continue;
        if (check_new_name(int(std::strlen(answer)), target_dir, answer)) {
            copy_text(new_name, NEW_NAME_SIZE, answer);
            result = 1;
            break;
        }
        beep();
    }
    set_cursor_visible(0);
    close_box(3);
    return result;
}

void check_free_space(const char* source_dir, const char* name, const char* target, SameNameState state) {
    const char letter = target_letter(target);
    if (is_network_target(letter))
        return;
    const int choice = same_name_choice;
    const bool fresh =
        (state == STATE_NO_TARGET && choice != CHOICE_ONTO_FILE) || (has_namesake(state) && choice == CHOICE_RENAME);
    const bool overwrite = (has_namesake(state) && choice == CHOICE_OVERWRITE) ||
                           (state == STATE_TARGET_OLDER && choice == CHOICE_NEWER) || choice == CHOICE_ONTO_FILE;
    if (!fresh && !overwrite)
        return;

    Path path;
    FindData found{};
    uint64_t source_size = 0;
    const bool have_source = join_path(path, sizeof path, source_dir, name);
    if (have_source && find_entry(path, found))
        source_size = dos_found_size(found);
    uint64_t target_size = 0;
    Path target_path;
    if (choice == CHOICE_ONTO_FILE || choice == CHOICE_NEW_NAME) {
        copy_text(target_path, target);
        strip_trailing_backslash(target_path);
    } else if (!have_source || !find_namesake(path, target, target_path)) {
        target_path[0] = 0;
    }
    found = FindData{};
    if (target_path[0] != 0 && find_entry(target_path, found))
        target_size = dos_found_size(found);

    query_path_space(target, 1);
    if (last_error != ERR_NONE || query_failed)
        return;
    const uint64_t free_bytes = query_free;
    if (fresh) {
        if (free_bytes < source_size)
            last_error = ERR_DISK_FULL;
    } else if (source_size > target_size && free_bytes < source_size - target_size) {
        last_error = ERR_DISK_FULL;
    }
}

int copy_one(const char* source_dir, const char* target, const char* name, int index, int kind) {
    poll_user_break();
    if (last_error != ERR_NONE)
        return 0;

    Path source_path, target_dir;
    copy_text(source_path, source_dir);
    add_trailing_backslash(source_path, sizeof source_path);
    copy_text(target_dir, target);
    add_trailing_backslash(target_dir, sizeof target_dir);
    Path source_file;
    if (!join_path(source_file, sizeof source_file, source_path, name)) {
        last_error = ERR_DRIVE_OR_PATH;
        return 0;
    }

    const bool named_target = same_name_choice == CHOICE_ONTO_FILE || same_name_choice == CHOICE_NEW_NAME;
    const SameNameState state = named_target ? STATE_NO_TARGET : same_name_state(source_dir, target, name);
    if (has_namesake(state)) {
        const bool ask = same_name_choice == CHOICE_NOT_CHOSEN || config.stepwise_asking ||
                         (target_abnormal && (same_name_choice == CHOICE_NEWER || same_name_choice == CHOICE_OVERWRITE));
        if (ask)
            same_name_choice = int16_t(choose_copy_condition(name));
    }
    if (last_error != ERR_NONE)
        return 0;
    if (is_file_row(index))
        draw_cursor(index, CursorBar::TURN_TO_PAGE);

    const int choice = same_name_choice;
    const uint8_t verify = uint8_t(config.verify_copy ? 1 : 0);
    const uint8_t keep = uint8_t(config.preserve_attrib ? 1 : 0);

    if (state == STATE_NO_TARGET || (has_namesake(state) && choice == CHOICE_OVERWRITE) ||
        (state == STATE_TARGET_OLDER && choice == CHOICE_NEWER)) {
        check_free_space(source_dir, name, target, state);
        if (last_error != ERR_NONE)
            return 0;
        // Into the target directory the copy goes under the source's host name, replacing the
        // namesake; a target the user named is replaced whenever it is there.
        const bool target_exists = named_target || has_namesake(state);
        Path target_path;
        copy_text(target_path, target_dir);
        if (named_target) {
            strip_trailing_backslash(target_path);
            show_progress("Copying ", name, " to ", target_path);
        } else {
            show_progress("Copying ", name, " to ", target_dir);
        }
        const CopyFlags flags = {.verify = verify, .keep_attributes = keep, .target_exists = uint8_t(target_exists)};
        const ErrorCode error = copy_file(source_file, target_path, flags);
        if (error != ERR_NONE)
            last_error = error;
        else if (kind == COPY_KIND_MOVE)
            finish_moved_source(source_file, name);
    } else if (has_namesake(state) && choice == CHOICE_RENAME) {
        check_free_space(source_dir, name, target, state);
        if (last_error != ERR_NONE)
            return 0;
        char new_name[NEW_NAME_SIZE];
        Path shown_dir;
        copy_text(shown_dir, target);
        if (std::strlen(shown_dir) > 3)
            strip_trailing_backslash(shown_dir);
        if (input_new_name(name, shown_dir, new_name) == -1) {
            last_error = ERR_USER_BREAK;
            return 0;
        }
        Path target_path;
        if (!join_path(target_path, sizeof target_path, target_dir, new_name)) {
            last_error = ERR_DRIVE_OR_PATH;
            return 0;
        }
        show_progress("Renamecopying ", source_file, " to ", target_path);
        // The new name's check left an empty file of that name: the target exists.
        const CopyFlags flags = {.verify = verify, .keep_attributes = keep, .archive_only = 1, .target_exists = 1};
        const ErrorCode error = copy_file(source_file, target_path, flags);
        if (error != ERR_NONE) {
            last_error = error;
        } else if (kind == COPY_KIND_MOVE) {
            finish_moved_source(source_file, name);
        }
        clear_message_line();
        return last_error == ERR_NONE ? 1 : 0;
    } else {
        // Not copied. A move lets its source go only when the target holds the same data.
        Path target_path;
        const bool same = kind == COPY_KIND_MOVE && find_namesake(source_file, target_dir, target_path) &&
                          same_contents(source_file, target_path);
        if (same)
            finish_moved_source(source_file, name);
        else
            show_not_copied(name);
    }
    clear_message_line();
    return last_error == ERR_NONE ? 1 : 0;
}

void finish_copy_command(int kind, int attempted) {
    if (attempted)
        show_destination_free(input_buffer);
    beep();
    show_error_box(BoxAfterwards::CLOSED);
    pause_frames(20);
    erase_destination_free();
    clear_message_line();
    if (kind == COPY_KIND_MOVE)
        refresh_level = REFRESH_MARKS;
    else
        finish_keep_cursor({.destination_typed = true});
}

namespace {

// The destination of marked files: not their own directory, and a directory that exists
// (for a make-directory copy, once it is made). ERR_DRIVE_OR_PATH otherwise.
void check_marked_target(int kind, const char* target, const char* source_dir) {
    if (std::strcmp(target, source_dir) == 0)
        last_error = ERR_DRIVE_OR_PATH;
    else if (kind == COPY_KIND_MAKE_DIR && make_directory_path(target) != -1 && path_kind(target) != PATH_DIRECTORY)
        last_error = ERR_DRIVE_OR_PATH;
    else if (kind != COPY_KIND_MAKE_DIR && path_kind(target) != PATH_DIRECTORY)
        last_error = ERR_DRIVE_OR_PATH;
}

// The marked files, in mark order, into one destination asked for.
void copy_marked_files(int kind, const char* source_dir, const char* prompt, const char* title) {
    if (input_and_confirm_destination(prompt, title, -1, "to ", DestinationFree::SHOWN) != 1) {
        clear_message_line();
        show_error_box(BoxAfterwards::CLOSED);
        return;
    }
    Path target;
    copy_text(target, input_buffer);
    check_marked_target(kind, target, source_dir);

    for (int row = first_marked_row(); row >= 0 && last_error == ERR_NONE;
         row = next_marked_row(file_table[row].mark)) {
        char name[NAME_TEXT_SIZE];
        row_name_text(row, name);
        draw_cursor(row, CursorBar::TURN_TO_PAGE);
        show_destination_free(target);
        if (copy_one(source_dir, target, name, row, kind) == 1)
            draw_cursor(row, CursorBar::REMOVED);
    }
    finish_copy_command(kind, 1);
}

// The destination of the cursor file `name`, settled: a copy to a file name asks whether to
// copy under that name (the directory above when the name is the file's own); a move needs
// an existing directory; a make-directory copy makes the directory, unless a file has its
// name. last_error set when it is refused.
void settle_single_target(int kind, Path& target, const char* name, const char* source_dir) {
    if (std::strcmp(target, source_dir) == 0) {
        last_error = ERR_DRIVE_OR_PATH;
    } else if (kind == COPY_KIND_COPY) {
        const int k = path_kind(target);
        const bool same_last = std::strcmp(last_component(target), name) == 0;
        if (k == PATH_FILE || k == PATH_NOTHING) {
            Path parent;
            parent_of(parent, sizeof parent, target);
            if (k == PATH_NOTHING && path_kind(parent) != PATH_DIRECTORY) {
                last_error = ERR_DRIVE_OR_PATH;
            } else if (same_last) {
                copy_text(target, parent);
            } else if (ask_yes_no(k == PATH_FILE ? "[Rename OverWrite Copy]" : "[Rename Copy]", name,
                                  " to ", target, "", "", 1) == 1) {
                same_name_choice = int16_t(k == PATH_FILE ? CHOICE_ONTO_FILE : CHOICE_NEW_NAME);
            } else {
                last_error = ERR_USER_BREAK;
            }
        }
    } else if (kind == COPY_KIND_MOVE) {
        if (path_kind(target) != PATH_DIRECTORY)
            last_error = ERR_DRIVE_OR_PATH;
    } else if (path_kind(target) == PATH_FILE) {
        last_error = ERR_DRIVE_OR_PATH;
    } else {
        make_directory_path(target);
    }
}

// The cursor row: a file to a destination asked for; a directory or drive row is a
// directory copy with the plain copy, refused with a beep by the others.
void copy_cursor_file(int kind, const char* source_dir, const char* prompt, const char* title) {
    const int row = cursor_index;
    if (!is_plain_file(row)) {
        const uint8_t attr = file_table[row].attr;
        const bool container = attr == ATTR_DRIVE_ENTRY || (attr < ATTR_PSEUDO_ENTRY && (attr & DOS_ATTR_DIRECTORY));
        if (kind == COPY_KIND_COPY && container) {
            directory_copy(row);
            return;
        }
        beep();
        finish_copy_command(kind, 0);
        return;
    }

    if (input_and_confirm_destination(prompt, title, row, "to ", DestinationFree::SHOWN) != 1) {
        clear_message_line();
        show_error_box(BoxAfterwards::CLOSED);
        return;
    }
    Path target;
    copy_text(target, input_buffer);
    char name[NAME_TEXT_SIZE];
    row_name_text(row, name);
    settle_single_target(kind, target, name, source_dir);

    if (last_error == ERR_NONE) {
        show_destination_free(target);
        copy_one(source_dir, target, name, row, kind);
    }
    beep();
    finish_copy_command(kind, 1);
}

}  // namespace

void copy_command(int kind) {
    same_name_choice = CHOICE_NOT_CHOSEN;
    target_abnormal = 0;
    char source_dir[PATH_BUFFER_SIZE];
    current_path(source_dir);
    const char* title = kind == COPY_KIND_MOVE       ? "[Move]"
                        : kind == COPY_KIND_MAKE_DIR ? "[Make Dir Copy]"
                                                     : "[Copy]";
    char prompt[40];
    copy_text(prompt, title);
    append_text(prompt, " Input Drive, Path >");
    if (marked_count > 0)
        copy_marked_files(kind, source_dir, prompt, title);
    else
        copy_cursor_file(kind, source_dir, prompt, title);
}
