// The directory tree picker.
#include "fileops/directory_tree.h"

#include "browser/cursor_marks.h"
#include "browser/directory_walk.h"
#include "browser/file_table.h"
#include "browser/list_screen.h"
#include "config/config_block.h"
#include "console/drive_table.h"
#include "console/keyboard.h"
#include "console/text_buffers.h"
#include "console/text_screen.h"
#include "dialogs/list_view.h"
#include "dialogs/messages.h"
#include "fileops/copy_engine.h"
#include "fileops/fileops_state.h"
#include "launch/tool_command.h"
#include "platform/dos/file_attributes.h"
#include "platform/dos/files.h"

#include <cstring>

TreeLine*& tree_lines = fileops_state.tree_lines;
uint8_t (&tree_depth)[TREE_MAX_LINES + 1] = fileops_state.tree_depth;
int16_t& tree_length = fileops_state.tree_length;
char (&tree_result)[TREE_PATH_SIZE] = fileops_state.tree_result;

namespace {


constexpr uint8_t SEARCH_DIRECTORIES = DOS_ATTR_READ_ONLY | DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM | DOS_ATTR_VOLUME |
                                       DOS_ATTR_DIRECTORY;
constexpr uint8_t SEARCH_FILES = DOS_ATTR_FILE_BITS;

constexpr int TREE_COLUMN = 1;
constexpr int RULE_COLUMN = 64;
constexpr int FILES_COLUMN = 66;
constexpr ColourNumber FILES_COLOUR = 7;
constexpr int LEVEL_BYTES = 5;
constexpr int BOX_WIDTH = 30;
constexpr int BOX_HEIGHT = 2;

DirectoryWalk tree_walk;

void put_rule(char* at, uint16_t code) {
    at[0] = char(code >> 8);
    at[1] = char(code & 0xFF);
}

bool is_drive_line(int line) { return line < drive_count; }

ColourNumber line_colour(int line) { return is_drive_line(line) ? config.color_file : config.color_directory; }

void draw_line(int line, int first, int highlighted) {
    const int y = LIST_FIRST_ROW + line - first;
    put_text(TREE_COLUMN, y, line_colour(line) + (highlighted ? 8 : 0), tree_lines[line].text);
}

// The line of the drive, or -1.
int drive_line_of(char letter) {
    if (letter >= 'a' && letter <= 'z')
        letter = char(letter - 'a' + 'A');
    for (int i = 0; i < drive_count; ++i)
        if (drive_table[i].letter == letter && letter != '\0')
            return i;
    return -1;
}

// 1 when the line's path names a directory that can be read; the error is cleared otherwise.
int line_path_checks(int line) {
    char path[PATH_BUFFER_SIZE];
    copy_text(path, tree_lines[line].path);
    if (check_path(path, 0) == 1)
        return 1;
    last_error = ERR_NONE;
    return 0;
}

// The files of tree_result at the right of the rule.
void list_files() {
    char pattern[DOS_PATH_MAX];
    if (!copy_text(pattern, tree_result) || !append_text(pattern, "*.*"))
        return;
    FindData* const caller_area = dos_get_transfer_area();
    FindData found;
    dos_set_transfer_area(&found);
    install_error_guard();
    int shown = 0;
    for (DosError e = dos_find_first(pattern, SEARCH_FILES); e == DOS_OK && shown < rows_per_column;
         e = dos_find_next()) {
        if (found.attribute & DOS_ATTR_DIRECTORY)
            continue;
        found.name[sizeof found.name - 1] = '\0';
        put_text(FILES_COLUMN, LIST_FIRST_ROW + shown, FILES_COLOUR, found.name);
        ++shown;
    }
    collect_critical_error();
    last_error = ERR_NONE;
    dos_set_transfer_area(caller_area);
}

void finish(const char* path) {
    copy_text(tree_result, path);
    copy_text(command_line, tree_result);
}

// The first line shown so that `cursor` is on the page.
int first_for(int cursor) { return cursor < rows_per_column ? 0 : cursor - rows_per_column + 1; }

}  // namespace

int tree_path_depth(const char* path) {
    int count = 0;
    for (int i = 0; path[i] != '\0'; ++i) {
        if (is_kanji_lead_byte(uint8_t(path[i])) && path[i + 1] != '\0')
            ++i;
        else if (path[i] == '\\')
            ++count;
    }
    return count - 1;
}

namespace {

unsigned& tree_drives = fileops_state.tree_drives;

// A directory whose subdirectories' lines could not hold their paths: a drive of its own for
// it, its root "Y:\" in `path` (DOS_PATH_MAX bytes), kept while the tree is open. False when
// none can be had.
bool reroot_for_lines(char* path) {
    int drive = 0;
    install_error_guard();
    const DosError error = dos_create_subst(path, drive);
    collect_critical_error();
    if (error != DOS_OK)
        return false;
    const char root[] = {char('A' + drive), ':', '\\', 0};
    copy_text(path, DOS_PATH_MAX, root);
    tree_drives |= 1u << unsigned(drive);
    return true;
}

// The tree's drives of their own given back, but the one `kept` (a letter, or 0).
void give_back_tree_drives(char kept) {
    for (int drive = 0; drive < 26; ++drive)
        if ((tree_drives & (1u << unsigned(drive))) && char('A' + drive) != kept)
            dos_terminate_subst(drive);
    tree_drives = 0;
}

}  // namespace

void scan_directory(const char* path) { scan_directory(path, tree_path_depth(path)); }

void scan_directory(const char* directory, int depth_of_directory) {
    // The lines below hold their paths: a deeper one goes on from a drive of its own.
    constexpr size_t LINE_BELOW = 8 + 1 + 3 + 1;
    char path[DOS_PATH_MAX];
    if (!copy_text(path, directory) || (std::strlen(path) + LINE_BELOW >= TREE_PATH_SIZE && !reroot_for_lines(path)))
        return;
    char pattern[DOS_PATH_MAX];
    if (!copy_text(pattern, path) || !append_text(pattern, "*.*") || !enter_directory(tree_walk, path))
        return;
    FindData* const caller_area = dos_get_transfer_area();
    FindData found;
    dos_set_transfer_area(&found);
    for (DosError e = dos_find_first(pattern, SEARCH_DIRECTORIES); e == DOS_OK; e = dos_find_next()) {
        if (tree_length >= TREE_MAX_LINES || last_error != ERR_NONE)
            break;
        poll_user_break();
        if (last_error != ERR_NONE)
            break;
        found.name[sizeof found.name - 1] = '\0';
        if (!(found.attribute & DOS_ATTR_DIRECTORY) || found.name[0] == '.')
            continue;
        char child[DOS_PATH_MAX];
        // A path longer than MS-DOS can say is neither listed nor searched.
        if (!copy_text(child, path) || !append_text(child, found.name) || !append_text(child, "\\") ||
            std::strlen(child) + 3 >= sizeof child)
            continue;
        const int depth = depth_of_directory + 1;
        if (depth <= TREE_MAX_DEPTH && std::strlen(child) < TREE_PATH_SIZE) {
            TreeLine& line = tree_lines[tree_length];
            std::memcpy(line.path, child, std::strlen(child) + 1);
            char* text = line.text;
            std::memset(text, ' ', 4);
            int n = 4;
            for (int level = 1; level < depth; ++level) {
                put_rule(text + n, TREE_VERTICAL);
                std::memset(text + n + 2, ' ', 3);
                n += LEVEL_BYTES;
            }
            put_rule(text + n, TREE_BRANCH);
            text[n + 2] = ' ';
            text[n + 3] = '\0';
            append_text(text, TREE_TEXT_SIZE, found.name);
            tree_depth[tree_length] = uint8_t(depth);
            ++tree_length;
        }
        scan_directory(child, depth);
        dos_set_transfer_area(&found);
    }
    dos_set_transfer_area(caller_area);
    leave_directory(tree_walk);
}

void finish_branches() {
    for (int i = drive_count + 1; i < tree_length; ++i) {
        const int depth = tree_depth[i];
        int next = i + 1;
        while (next < tree_length && tree_depth[next] > depth)
            ++next;
        const int after = next < tree_length ? tree_depth[next] : 0;
        if (after >= depth)
            continue;
        const int at = LEVEL_BYTES * depth - 1;
        put_rule(tree_lines[i].text + at, TREE_LAST_BRANCH);
        for (int k = i + 1; k < next; ++k) {
            tree_lines[k].text[at] = ' ';
            tree_lines[k].text[at + 1] = ' ';
        }
    }
}

void build_tree(int drive_line) {
    open_box(BOX_WIDTH, BOX_HEIGHT);
    put_text(box_left + 2, box_top, config.color_dialog_title, "Now Making Directory Tree");
    put_text(box_left + 5, box_top + 1, config.color_dialog_title, "Wait a Moment Please");

    const int root = drive_count;
    tree_lines[root] = tree_lines[drive_line];
    tree_depth[root] = 1;
    tree_length = int16_t(root + 1);

    give_back_tree_drives(0);
    install_error_guard();
    scan_directory(tree_lines[root].path);
    const int16_t walk_error = last_error;
    collect_critical_error();
    if (walk_error != ERR_NONE)
        last_error = walk_error;
    tree_depth[tree_length] = 0;
    finish_branches();
}

void draw_tree(int cursor, int first, int previous) {
    clear_message_line();
    if (previous == -1) {
        clear_list_area();
        draw_vertical_line(RULE_COLUMN, LIST_FIRST_ROW, LIST_FIRST_ROW + rows_per_column, config.color_frame);
        for (int line = first; line < first + rows_per_column && line < tree_length; ++line)
            draw_line(line, first, 0);
    } else {
        clear_right_edge();
        draw_line(previous, first, 0);
    }
    draw_line(cursor, first, 1);

    copy_text(tree_result, tree_lines[cursor].path);
    if (line_path_checks(cursor))
        list_files();
    show_status_message(tree_result, "", {.cursor_after = true});
}

namespace {

// The drive lines at the head of the tree, one for each drive row.
void fill_drive_lines() {
    for (int i = 0; i < drive_count; ++i) {
        const char drive[4] = {drive_table[i].letter, ':', '\\', '\0'};
        copy_text(tree_lines[i].path, drive);
        copy_text(tree_lines[i].text, "  ");
        append_text(tree_lines[i].text, drive);
        tree_depth[i] = 1;
    }
}

// The drive line the tree starts from: `drive_letter`'s when its root checks (a double beep
// when it does not), else the current drive's, else the first.
int start_line_for(char drive_letter) {
    int start = drive_line_of(drive_letter);
    if (start >= 0 && !line_path_checks(start)) {
        double_beep();
        start = -1;
    }
    if (start < 0)
        start = drive_line_of(current_drive[0]);
    if (start < 0)
        start = 0;
    return start;
}

// The cursor line and the first line shown.
struct TreeView {
    int cursor = 0;
    int first = 0;
};

// The tree of drive line `start` built and drawn, the cursor on its first line after the drives.
void show_new_tree(TreeView& view, int start) {
    build_tree(start);
    // A break of the build keeps what was found.
    if (last_error == ERR_USER_BREAK)
        last_error = ERR_NONE;
    if (tree_length >= TREE_MAX_LINES) {
        close_box(BOX_HEIGHT);
        last_error = ERR_TOO_MANY_DIRS;
        show_error_box(BoxAfterwards::CLOSED);
    } else {
        last_error = ERR_NONE;
        beep();
    }
    view.cursor = drive_count;
    view.first = first_for(view.cursor);
    draw_tree(view.cursor, view.first, -1);
}

void tree_cursor_up(TreeView& view) {
    if (view.cursor != view.first) {
        --view.cursor;
        draw_tree(view.cursor, view.first, view.cursor + 1);
    } else if (view.first == 0) {
        beep();
    } else {
        --view.first;
        --view.cursor;
        draw_tree(view.cursor, view.first, -1);
    }
}

void tree_cursor_down(TreeView& view) {
    if (view.cursor >= tree_length - 1) {
        beep();
    } else if (view.cursor == view.first + rows_per_column - 1) {
        ++view.first;
        ++view.cursor;
        draw_tree(view.cursor, view.first, -1);
    } else {
        ++view.cursor;
        draw_tree(view.cursor, view.first, view.cursor - 1);
    }
}

// The keys of the tree from drive line `start` until a directory is taken (RETURN) or the
// tree is left (ESC, Q); RETURN on a drive line builds that drive's tree.
void run_tree_keys(int start) {
    TreeView view;
    bool rebuild = true;
    for (;;) {
        if (rebuild) {
            rebuild = false;
            show_new_tree(view, start);
        }

        const KeyCode key = wait_for_command_key();

        if (key == KEY_UP) {
            tree_cursor_up(view);
        } else if (key == KEY_DOWN) {
            tree_cursor_down(view);
        } else if (key == CHAR_RETURN) {
            if (!is_drive_line(view.cursor)) {
                finish(tree_lines[view.cursor].path);
                return;
            }
            if (line_path_checks(view.cursor)) {
                start = view.cursor;
                rebuild = true;
            } else {
                double_beep();
            }
        } else if (key == CHAR_ESC || key == 'Q' || key == 'q') {
            finish("");
            return;
        } else {
            continue;
        }
        flush_keyboard();
    }
}

}  // namespace

void directory_tree(char drive_letter) {
    void* block = nullptr;
    if (alloc_large_block(block) != ERR_NONE) {
        last_error = ERR_NO_MEMORY;
        show_error_box(BoxAfterwards::CLOSED);
        finish("");
        return;
    }
    tree_lines = static_cast<TreeLine*>(block);
    fill_drive_lines();
    run_tree_keys(start_line_for(drive_letter));
    flush_keyboard();
    // The drive of the path chosen stays for the command that asked; the list gives it back.
    give_back_tree_drives(tree_result[0]);

    tree_lines = nullptr;
    free_large_block(block);
    clear_message_line();
    draw_page(cursor_index);
    draw_cursor(cursor_index, CursorBar::TURN_TO_PAGE);
}

namespace {

const char* pick_directory(char drive_letter) {
    directory_tree(drive_letter);
    return tree_result;
}

}  // namespace

void connect_tree_picker() { list_view.pick_directory = pick_directory; }
