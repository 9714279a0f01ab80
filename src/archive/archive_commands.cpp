// The archive commands of the file list. Writes input_buffer, file_argument, the TAR and WSP
// freeze templates (for the run that needs them), the marks (unpack marks the cursor file for
// the command) and refresh_level.
#include "archive/archive_commands.h"

#include "archive/archive_steps.h"
#include "archive/archiver_table.h"
#include "browser/cursor_marks.h"
#include "browser/drive_figures.h"
#include "browser/file_table.h"
#include "config/config_block.h"
#include "console/keyboard.h"
#include "console/refresh.h"
#include "console/text_buffers.h"
#include "console/text_screen.h"
#include "dialogs/line_input.h"
#include "dialogs/messages.h"
#include "launch/child_screen.h"
#include "launch/tool_command.h"
#include "platform/dos/file_attributes.h"
#include "platform/dos/files.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace {

constexpr int ISH_MENU_WIDTH = 33;
constexpr int ISH_MENU_HEIGHT = 8;
constexpr int WSP_FREEZE_LENGTH = 6;   // "WSP -W"
constexpr int OPTIONS_SIZE = 16;

// The path of the program make_self_extracting announces; between the ask and the end of
// the command the archive or difference file the conversion is given keeps its second path.
char kept_path[INPUT_BUFFER_SIZE];
char self_extracting_program[INPUT_BUFFER_SIZE];

ArchiverEntry& current_row() { return config.archivers[config.current_archiver]; }

// LHA, PAK, PKZIP, ARJ, ZOO and TAR: archivers that take many files.
bool takes_many_files(int archiver) { return archiver >= ARCHIVER_LHA && archiver <= ARCHIVER_TAR; }

bool is_difference_tool(int archiver) {
    return archiver == ARCHIVER_BDIFF || archiver == ARCHIVER_LDIFF || archiver == ARCHIVER_WSP;
}

bool is_directory_or_drive(int row) { return (file_table[row].attr & DOS_ATTR_DIRECTORY) != 0 || row < drive_count; }

// The cursor row's name without its extension.
const char* cursor_base_name() { return file_table[cursor_index].name; }

bool file_readable(const char* path) {
    uint16_t handle = 0;
    if (dos_open(path, DOS_OPEN_READ, handle) != DOS_OK)
        return false;
    dos_close(handle);
    return true;
}

// path = current_drive + current_dir + "\" + name.
void path_in_current_directory(char (&path)[PATH_BUFFER_SIZE], const char* name) {
    current_path(path);
    add_trailing_backslash(path, sizeof path);
    append_text(path, name);
}

// "[title] to ARCHIVE  OK (y/n) ? Y" with the destination's free space; `row` -1: no name.
bool confirm_archive(const char* title, int row) {
    show_destination_free(input_buffer);
    char name[ROW_NAME_TEXT_SIZE];
    const char* file_name = row >= 0 ? row_name_text(row, name) : nullptr;
    return ask_yes_no(title, file_name, "to ", input_buffer, "", "", 1) == 1;
}

// The archive name asked "By PROGRAM [Freeze File] ..." (TAR: "[Compress File]") and given
// the current archiver's extension.
bool ask_archive_name() {
    const int archiver = config.current_archiver;
    char program[ARCHIVER_NAME_SIZE];
    copy_text(program, archiver_program_name(archiver, ArchiverLine::FREEZE));
    const ArchivePrompt prompt = archiver == ARCHIVER_TAR ? PROMPT_COMPRESS_FILE : PROMPT_FREEZE_FILE;
    if (ask_archive_path(PathPrompt::ASKED, program, prompt) != 1)
        return false;
    apply_archive_default_ext(input_buffer, sizeof input_buffer, archiver);
    return true;
}

const char* tree_title() { return config.current_archiver == ARCHIVER_TAR ? "[Compress]" : "[Freeze]"; }

// TAR appends ("r") to an archive that is there and creates ("c") one that is not, a tree
// as well: creating would lose what the archive holds.
void choose_tar_mode() {
    const bool append = file_readable(input_buffer);
    ArchiverEntry& tar = config.archivers[ARCHIVER_TAR];
    for (char* command : {tar.freeze_cmd, tar.tree_freeze_cmd})
        if (char* letter = std::strchr(command, append ? 'c' : 'r'))
            *letter = append ? 'r' : 'c';
}

// One archiver run into the archive input_buffer names (for the difference tools: with the
// old file): row -1 the batch in file_argument, a drive row its files, a directory row its
// files (FreezeScope::TREE: with its subdirectories), a plain file itself.
void freeze_one(int row, FreezeScope scope) {
    const bool tree = scope == FreezeScope::TREE;
    const int archiver = config.current_archiver;
    ArchiverEntry& entry = current_row();
    if (archiver == ARCHIVER_TAR)
        choose_tar_mode();
    if (row == NO_FILE) {
        run_tool_command(entry.freeze_cmd, input_buffer, "", NO_FILE, " ", file_argument);
        return;
    }
    const char* command = tree ? entry.tree_freeze_cmd : entry.freeze_cmd;
    const char* all_files = tree && archiver == ARCHIVER_TAR ? "" : "*.*";
    if (row < drive_count) {
        run_tool_command(command, "", input_buffer, NO_FILE, file_table[row].name, all_files);
        return;
    }
    if ((file_table[row].attr & DOS_ATTR_DIRECTORY) != 0) {
        run_tool_command(command, "", input_buffer, row, tree && archiver == ARCHIVER_TAR ? "" : "\\*.*", "");
        return;
    }
    char difference_file[ROW_NAME_TEXT_SIZE + 1] = "";
    if (archiver == ARCHIVER_WSP) {
        copy_text(difference_file, file_table[row].name);
        append_text(difference_file, ".WUP");
        char path[PATH_BUFFER_SIZE];
        path_in_current_directory(path, difference_file);
        if (file_readable(path))
            append_text(entry.freeze_cmd, " -A");
    }
    run_tool_command(entry.freeze_cmd, input_buffer, "", row, " ", difference_file);
    if (archiver == ARCHIVER_WSP)
        entry.freeze_cmd[WSP_FREEZE_LENGTH] = 0;
}

// Whether the batch line with `name` added would still fit the command tail.
bool batch_fits_with(const char* name) {
    char batch[FILE_ARGUMENT_SIZE];
    if (!copy_text(batch, file_argument) || !append_text(batch, name) || !append_text(batch, " "))
        return false;
    return compose_tool_command(current_row().freeze_cmd, input_buffer, "", NO_FILE, " ", batch);
}

void freeze_batch(int& count) {
    freeze_one(NO_FILE, FreezeScope::FILES);
    file_argument[0] = 0;
    count = 0;
}

// ---- freeze of the cursor row with nothing marked ----

// ISH, MAJ and DIET encode or compress the file itself.
void freeze_by_encoder(int archiver) {
    const char* title = archiver == ARCHIVER_ISH ? "Make [Ish File]"
                        : archiver == ARCHIVER_MAJ ? "Make [MAJ File]"
                                                   : "By DIET [Compress File]";
    current_path(input_buffer);
    if (!confirm_archive(title, -1))
        return;
    char options[OPTIONS_SIZE] = "";
    if (archiver == ARCHIVER_ISH) {
        constexpr const char* STORE_OPTIONS[] = {"/ss ", "/s ", "/s8 ", "/sn "};
        const int store = ish_store_condition_menu();
        if (store < 0)
            return;
        char volume[8];
        std::snprintf(volume, sizeof volume, "%4d", int(config.ish_volume_size));
        copy_text(options, STORE_OPTIONS[store]);
        append_text(options, "/mv ");
        append_text(options, volume);
    }
    prepare_child_output();
    run_tool_command(current_row().freeze_cmd, "", "", cursor_index, " ", options);
    finish_archive_command(ArchiveDestination::TYPED);
}

// The name GZIP gives MEMO.TXT (MEMO.TXZ), MEMO.C (MEMO.CZ) or README (README.GZ).
void gzip_output_name(int row, char (&name)[ROW_NAME_TEXT_SIZE + 1]) {
    const FileEntry& e = file_table[row];
    copy_text(name, e.name);
    append_text(name, ".");
    const size_t ext_length = std::strlen(e.ext);
    if (ext_length == 0) {
        append_text(name, "GZ");
        return;
    }
    append_text(name, e.ext);
    if (ext_length < 3)
        append_text(name, "Z");
    else
        name[std::strlen(name) - 1] = 'Z';
}

void freeze_by_gzip() {
    const int row = cursor_index;
    if (archiver_for_file(row) == ARCHIVER_GZIP)
        return;
    current_path(input_buffer);
    if (!confirm_archive("By GZIP [Freeze]", -1))
        return;
    prepare_child_output();
    run_tool_command(current_row().freeze_cmd, "", "", row, "", "");
    char produced_name[ROW_NAME_TEXT_SIZE + 1];
    gzip_output_name(row, produced_name);
    char produced[PATH_BUFFER_SIZE];
    path_in_current_directory(produced, produced_name);
    char renamed_name[ROW_NAME_TEXT_SIZE + 1];
    copy_text(renamed_name, file_table[row].name);
    append_text(renamed_name, ".Z");
    char renamed[PATH_BUFFER_SIZE];
    path_in_current_directory(renamed, renamed_name);
    (void)dos_rename(produced, renamed);   // a name the compressor did not produce stays as it is
    finish_archive_command(ArchiveDestination::TYPED);
}

// BDIFF, LDIFF and WSP: the cursor file is the new file, the old one is asked.
void freeze_by_difference_tool(int archiver) {
    constexpr const char* DIFFERENCE_EXTS[] = {".BDF", ".LZD", ".WUP"};
    const int index = archiver - ARCHIVER_BDIFF;
    static_assert(PROMPT_LDIFF_OLD - PROMPT_BDIFF_OLD == ARCHIVER_LDIFF - ARCHIVER_BDIFF &&
                  PROMPT_WDIFF_OLD - PROMPT_BDIFF_OLD == ARCHIVER_WSP - ARCHIVER_BDIFF);
    char program[ARCHIVER_NAME_SIZE];
    copy_text(program, archiver_program_name(archiver, ArchiverLine::FREEZE));
    if (ask_archive_path(PathPrompt::ASKED, program, ArchivePrompt(PROMPT_BDIFF_OLD + index)) != 1)
        return;
    char old_file[INPUT_BUFFER_SIZE];
    copy_text(old_file, input_buffer);
    current_path(input_buffer);
    add_trailing_backslash(input_buffer, sizeof input_buffer);
    append_text(input_buffer, cursor_base_name());
    append_text(input_buffer, DIFFERENCE_EXTS[index]);
    show_destination_free(input_buffer);
    if (ask_yes_no(archive_prompt_title(), nullptr, input_buffer, "", "", "", 1) != 1)
        return;
    copy_text(input_buffer, old_file);
    prepare_child_output();
    freeze_one(cursor_index, FreezeScope::FILES);
    input_buffer[0] = current_drive[0];   // the current directory is read again
    finish_archive_command(ArchiveDestination::TYPED);
}

void freeze_cursor_file() {
    const int archiver = config.current_archiver;
    if (archiver == ARCHIVER_ISH || archiver == ARCHIVER_MAJ || archiver == ARCHIVER_DIET) {
        freeze_by_encoder(archiver);
    } else if (archiver == ARCHIVER_GZIP) {
        freeze_by_gzip();
    } else if (is_difference_tool(archiver)) {
        freeze_by_difference_tool(archiver);
    } else if (takes_many_files(archiver)) {
        if (archiver_for_file(cursor_index) == archiver) {
            double_beep();
            return;
        }
        if (!ask_archive_name() || !confirm_archive(tree_title(), cursor_index))
            return;
        prepare_child_output();
        freeze_one(cursor_index, FreezeScope::FILES);
        finish_archive_command(ArchiveDestination::TYPED);
    }
}

void freeze_marked() {
    if (!takes_many_files(config.current_archiver)) {
        double_beep();
        return;
    }
    if (!ask_archive_name() || !confirm_archive(archive_prompt_title(), -1))
        return;
    prepare_child_output();
    freeze_marked_batches();
    finish_archive_command(ArchiveDestination::TYPED);
}

void freeze_directory(FreezeScope scope) {
    const int row = cursor_index;
    if (!is_directory_or_drive(row))
        return;
    if (!takes_many_files(config.current_archiver)) {
        double_beep();
        return;
    }
    if (!ask_archive_name() || !confirm_archive(tree_title(), row))
        return;
    prepare_child_output();
    freeze_one(row, scope);
    finish_archive_command(ArchiveDestination::TYPED);
}

// ---- self-extracting programs ----

bool makes_self_extracting(int archiver) {
    return archiver == ARCHIVER_LHA || archiver == ARCHIVER_PAK || archiver == ARCHIVER_PKZIP ||
           archiver == ARCHIVER_ARJ || archiver == ARCHIVER_LDIFF || archiver == ARCHIVER_WSP;
}

bool is_difference_program(int archiver) { return archiver == ARCHIVER_LDIFF || archiver == ARCHIVER_WSP; }

// Asks where the program goes and confirms it; 1 for yes. Leaves input_buffer = the archive
// to make or convert (difference tools: the old file) and kept_path = the second path the
// conversion needs (difference tools: the difference file).
int ask_self_extracting() {
    const int archiver = config.current_archiver;
    const bool difference = is_difference_program(archiver);
    if (archiver_for_file(cursor_index) != archiver) {
        const ArchivePrompt kind = archiver == ARCHIVER_PKZIP ? PROMPT_SELF_EXTRACT_NAME
                                   : difference              ? PROMPT_SELF_EXTRACT_OLD
                                                             : PROMPT_SELF_EXTRACT_FILE;
        char program[ARCHIVER_NAME_SIZE];
        copy_text(program, archiver_program_name(archiver, ArchiverLine::FREEZE));
        if (ask_archive_path(PathPrompt::ASKED, program, kind) != 1)
            return 0;
    } else {
        if (difference || archiver == ARCHIVER_ARJ || archiver == ARCHIVER_PAK) {
            current_path(input_buffer);
        } else {
            char title[ARCHIVE_PROMPT_SIZE];
            copy_text(title, archive_prompt_text(PROMPT_SELF_EXTRACT_DRIVE));
            if (input_destination(title) != 1)
                return 0;
        }
        add_trailing_backslash(input_buffer, sizeof input_buffer);
        append_text(input_buffer, cursor_base_name());
    }
    if (difference) {
        copy_text(kept_path, input_buffer);
        copy_text(input_buffer, cursor_base_name());
        make_absolute();
    }
    remove_file_extension(input_buffer);
    if (!difference)
        copy_text(kept_path, input_buffer);
    append_text(input_buffer, difference ? ".COM" : ".EXE");
    copy_text(self_extracting_program, input_buffer);
    show_destination_free(input_buffer);
    const int answer = ask_yes_no("Make [Self Extract]", nullptr, input_buffer, "", "", "", 1);
    apply_archive_default_ext(input_buffer, sizeof input_buffer, archiver);
    if (difference)
        std::swap(input_buffer, kept_path);
    return answer;
}

// ---- unpack ----

// The destination text of an unpack command for `archiver` and its destination directory.
void unpack_argument(int archiver, const char* destination, char (&argument)[INPUT_BUFFER_SIZE + 8]) {
    copy_text(argument, archiver == ARCHIVER_ISH ? "/a/m " : archiver == ARCHIVER_TAR ? "-o " : "");
    append_text(argument, destination);
}

// Unpacks every marked row; nothing but the double beep when they are not all archives of
// one archiver.
void unpack_marked() {
    int archiver = archive_reader_for_file(first_marked_row());
    for (int row = next_marked_row(-1); row >= 0; row = next_marked_row(file_table[row].mark))
        if (archive_reader_for_file(row) != archiver)
            archiver = -1;
    if (archiver < 0 || archiver_entry(archiver).unpack_cmd[0] == 0) {
        double_beep();
        return;
    }
    const ArchiverEntry& entry = archiver_entry(archiver);
    char program[ARCHIVER_NAME_SIZE];
    copy_text(program, archiver_program_name(archiver, ArchiverLine::UNPACK));
    const bool to_destination = takes_destination_directory(entry);
    const PathPrompt asking = to_destination ? PathPrompt::ASKED : PathPrompt::CURRENT_PATH;
    if (ask_archive_path(asking, program, PROMPT_UNPACK_DRIVE) != 1)
        return;
    show_destination_free(input_buffer);
    if (ask_yes_no("", nullptr, "", "[Unpack] to ", input_buffer, "", 1) != 1)
        return;
    prepare_child_output();
    move_cursor(1, 1);
    char destination[INPUT_BUFFER_SIZE] = "";
    if (to_destination) {
        copy_text(destination, input_buffer);
        add_trailing_backslash(destination, sizeof destination);
    }
    for (int row = next_marked_row(-1); row >= 0; row = next_marked_row(file_table[row].mark)) {
        char argument[INPUT_BUFFER_SIZE + 8];
        if (archiver == ARCHIVER_DIET) {
            copy_text(argument, " -o");
            append_text(argument, destination);
            run_tool_command(entry.unpack_cmd, is_com_or_exe(row) ? "-ra" : "-r", argument, row, "", "");
            continue;
        }
        unpack_argument(archiver, destination, argument);
        run_tool_command(entry.unpack_cmd, "", "", row, " ", argument);
        if (archiver == ARCHIVER_ISH && config.restore_by_maj != 0 && std::strcmp(file_table[row].ext, "ISH") != 0)
            run_tool_command(config.archivers[ARCHIVER_MAJ].unpack_cmd, "", "", row, "", "");
    }
    finish_archive_command(ArchiveDestination::TYPED);
}

}  // namespace

void freeze_marked_batches() {
    file_argument[0] = 0;
    int count = 0;
    for (int row = next_marked_row(-1); row >= 0; row = next_marked_row(file_table[row].mark)) {
        char name[ROW_NAME_TEXT_SIZE];
        row_name_text(row, name);
        if (count > 0 && !batch_fits_with(name))
            freeze_batch(count);
        append_text(file_argument, name);
        append_text(file_argument, " ");
        if (++count == FREEZE_BATCH_SIZE)
            freeze_batch(count);
    }
    if (count > 0)
        freeze_batch(count);
}

void freeze_files(FreezeScope scope) {
    last_error = ERR_NONE;
    if (marked_count > 0)
        freeze_marked();
    else if (is_plain_file(cursor_index))
        freeze_cursor_file();
    else
        freeze_directory(scope);
    show_error_box(BoxAfterwards::CLOSED);
}

void make_self_extracting() {
    const int archiver = config.current_archiver;
    if (!makes_self_extracting(archiver)) {
        double_beep();
        return;
    }
    const bool difference = is_difference_program(archiver);
    if (difference && (marked_count > 0 || is_directory_or_drive(cursor_index))) {
        double_beep();
        return;
    }
    last_error = ERR_NONE;
    if (ask_self_extracting() != 1) {
        double_beep();
        show_error_box(BoxAfterwards::CLOSED);
        return;
    }
    prepare_child_output();
    if (marked_count > 0) {
        freeze_marked_batches();
    } else if (is_plain_file(cursor_index)) {
        if (archiver_for_file(cursor_index) != archiver) {
            freeze_one(cursor_index, FreezeScope::FILES);
            if (difference)
                copy_text(input_buffer, kept_path);
        } else {
            input_buffer[0] = 0;
            append_entry_name(input_buffer, sizeof input_buffer, ENTRY_NAME_ALONE, cursor_index);
        }
    }
    if (archiver == ARCHIVER_LHA || archiver == ARCHIVER_PKZIP) {
        cut_last_component(kept_path);
        add_trailing_backslash(kept_path, sizeof kept_path);
    } else if (difference) {
        remove_file_extension(kept_path);
        append_text(kept_path, ".COM");
    }
    run_tool_command(current_row().sfx_cmd, input_buffer, "", NO_FILE, kept_path, "");
    if (file_readable(self_extracting_program))
        dos_delete(input_buffer);
    finish_archive_command(ArchiveDestination::NOT_TYPED);
}

void list_archive() {
    pause_frames(5);
    const int row = cursor_index;
    if (!is_plain_file(row)) {
        double_beep();
        return;
    }
    const int archiver = archive_reader_for_file(row);
    const char* command = archiver < 0 ? "unsfx -l"
                          : (archiver >= ARCHIVER_LHA && archiver <= ARCHIVER_WSP) || archiver == ARCHIVER_HOST_FORMATS
                              ? archiver_entry(archiver).list_cmd
                              : "";
    if (command[0] == 0) {
        double_beep();
    } else {
        prepare_child_output();
        run_tool_command(command, "", "", row, "", "");
        wait_any_key();
        leave_child_screen();
    }
    finish_on_row(row);
}

void unpack_archives() {
    if (marked_count == 0 && !is_plain_file(cursor_index)) {
        double_beep();
        return;
    }
    last_error = ERR_NONE;
    mark_cursor_if_none();
    unpack_marked();
    unmark_cursor_if_none();
    saved_cursor = cursor_index;
    show_error_box(BoxAfterwards::CLOSED);
}

void undo_self_extracting() {
    const int row = cursor_index;
    if (!is_com_or_exe(row)) {
        double_beep();
        return;
    }
    prepare_child_output();
    add_trailing_backslash(current_dir, sizeof current_dir);
    char directory[PATH_BUFFER_SIZE];
    copy_text(directory, " ");
    append_text(directory, current_drive);
    append_text(directory, current_dir);
    run_tool_command("unsfx", "", "", row, directory, file_table[row].name);
    strip_trailing_backslash(current_dir);
    finish_keep_cursor({.wait_for_key = true});
    leave_child_screen();
}

int ish_store_condition_menu() {
    constexpr const char* ITEMS[] = {"SHIFT JIS Format", "JIS-7     Format", "JIS-8     Format", "NO-KANA   Format"};
    saved_cursor = cursor_index;
    open_box(ISH_MENU_WIDTH, ISH_MENU_HEIGHT);
    set_cursor_visible(0);
    put_text(box_left + 1, box_top, config.color_dialog_title, "Choose ISH File Store Condition");
    draw_menu_hints(box_left + 5, box_top + 1);
    const int choice = run_choice_menu(ITEMS, 4, box_left + 8, box_top + 4, 0, MenuEnds::STOP);
    close_box(ISH_MENU_HEIGHT);
    if (choice < 0)
        last_error = ERR_USER_BREAK;
    return choice;
}
