// Start-up, the main loop and key dispatch. Writes key_bank, refresh_level, saved_cursor,
// the start place and the saved directories.
#include "core/main_loop.h"

#include "archive/archive_browsing.h"
#include "archive/archive_commands.h"
#include "archive/archiver_conditions.h"
#include "archive/archiver_table.h"
#include "browser/cursor_marks.h"
#include "browser/drive_figures.h"
#include "browser/file_table.h"
#include "browser/list_screen.h"
#include "browser/sorting.h"
#include "config/config_block.h"
#include "console/background.h"
#include "console/drive_table.h"
#include "console/fields.h"
#include "console/keyboard.h"
#include "console/text_buffers.h"
#include "console/text_screen.h"
#include "core/core_state.h"
#include "core/directory_slots.h"
#include "core/history.h"
#include "core/option_menu.h"
#include "core/quit.h"
#include "dialogs/line_input.h"
#include "dialogs/messages.h"
#include "disk/floppy_copy.h"
#include "fileops/attributes_dialog.h"
#include "fileops/catenate_split.h"
#include "fileops/copy_move.h"
#include "fileops/delete_rename.h"
#include "fileops/directory_tree.h"
#include "fileops/tab_conversion.h"
#include "launch/child_screen.h"
#include "launch/program_commands.h"
#include "launch/tables.h"
#include "platform/dos/console.h"
#include "platform/dos/files.h"
#include "platform/host_files.h"

#include <cstring>

int16_t& key_bank = core_state.key_bank;
int16_t& handoff_mode = core_state.handoff_mode;
char (&start_drive)[3] = core_state.start_drive;
char (&start_dir)[65] = core_state.start_dir;

namespace {

constexpr uint32_t HARD_DISK_BYTES = 3000000;
constexpr int GRPH_BANK = 3;
constexpr int POPUP_WIDTH = 48;
constexpr int POPUP_HEIGHT = 13;

bool& grph_popup_open = core_state.grph_popup_open;
bool& suppress_mark_clearing = core_state.suppress_mark_clearing;
int16_t& waits_before_directory_check = core_state.waits_before_directory_check;
// The list looks for changes of its directory once in this many idle waits (about a tenth
// of a second in a terminal), so that a directory that keeps changing is not read all the time.
constexpr int16_t WAITS_BETWEEN_DIRECTORY_CHECKS = 6;

// ---- the refresh cascade ----

void refresh_cursor_home() {
    if (handoff_mode == 2) {
        handoff_mode = 3;
        suppress_mark_clearing = true;
        return;
    }
    cursor_index = home_row();
}

void refresh_marks() {
    if (!suppress_mark_clearing)
        clear_or_mark_all(0);
    suppress_mark_clearing = false;
}

void refresh_layout() {
    compute_layout();
    sort_table(sort_order);
    continue_marked_run();
    clear_screen();
    if (cursor_index >= entry_count)
        cursor_index = entry_count - 1;
    draw_frame();
    draw_disk_status();
}

void refresh_page() {
    if (restore_request != 0)
        restore_cursor_by_name();
    draw_page(cursor_index, 1);
    draw_cursor(cursor_index, 1, 1);
}

void refresh_banner() {
    draw_archiver_banner();
    flush_keyboard();
    restore_request = 0;
}

// True once in WAITS_BETWEEN_DIRECTORY_CHECKS idle waits, never while a marked run is under way.
bool directory_check_due() {
    if (waits_before_directory_check > 0) {
        --waits_before_directory_check;
        return false;
    }
    waits_before_directory_check = WAITS_BETWEEN_DIRECTORY_CHECKS;
    return !marked_run_in_progress();
}

// The list read again while waiting for a key, when another program changed the names in
// its directory: cursor and marks stay on their files, and the keys typed meanwhile stay too.
void follow_directory_changes() {
    set_restore_name(nullptr, nullptr, cursor_index, 1);
    read_directory_keeping_marks();
    refresh_layout();
    refresh_page();
    draw_archiver_banner();
    restore_request = 0;
}

// ---- GRPH pop-up ----

constexpr KeyCode FUNCTION_KEY_CODES[10] = {
    KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F10,
};

constexpr KeyCode VF_KEY_CODES[5] = {KEY_VF1, KEY_VF2, KEY_VF3, KEY_VF4, KEY_VF5};

void open_grph_popup() {
    saved_cursor = cursor_index;
    open_box(POPUP_WIDTH, POPUP_HEIGHT);
    set_cursor_visible(0);
    for (int i = 0; i < 13; ++i) {
        for (int half = 0; half < 2; ++half) {
            const int row = 10 + i + 13 * half;
            char letter[3] = {char('A' + row - 10), ':', 0};
            const int column = box_left + 1 + 24 * half;
            put_text(column, box_top + i, config.color_dialog_title, letter);
            put_text(column + 3, box_top + i, config.color_dialog_title, config.key_commands[row].command);
        }
    }
    grph_popup_open = true;
}

void close_grph_popup() {
    close_box(POPUP_HEIGHT);
    grph_popup_open = false;
}

void run_grph_row(int row) {
    if (row == 3 || row == 5 || row == 6) {
        pause_frames(5);
        select_kanji_mode();
    }
    close_grph_popup();
    run_key_command(row);
}

// ---- function keys ----

using Command = void (*)();

struct FunctionKeyRow {
    KeyCode code;
    bool gate;
    Command banks[3];
};

template <int K> void mask_command() { set_mask(K); }
void directory_size_command() { show_directory_size(1); }
void copy_command_plain() { copy_command(COPY_KIND_COPY); }
void make_dir_copy_command() { copy_command(COPY_KIND_MAKE_DIR); }
void move_command() { copy_command(COPY_KIND_MOVE); }
void freeze_command() { freeze_files(0); }
void tree_freeze_command() { freeze_files(1); }
void undo_self_extracting_command() {
    pause_frames(5);
    select_kanji_mode();
    undo_self_extracting();
}
void grep_after_pause() {
    pause_frames(5);
    grep_files();
}

constexpr FunctionKeyRow FUNCTION_KEYS[10] = {
    {KEY_F1, true, {mask_command<0>, current_change_command, freeze_command}},
    {KEY_F2, true, {mask_command<1>, make_dir_command, tree_freeze_command}},
    {KEY_F3, true, {mask_command<2>, copy_command_plain, make_self_extracting}},
    {KEY_F4, true, {mask_command<3>, make_dir_copy_command, list_archive}},
    {KEY_F5, true, {mask_command<4>, delete_command, unpack_archives}},
    {KEY_F6, true, {mask_command<5>, show_pictures, browse_archive}},
    {KEY_F7, true, {mask_command<6>, play_marked, undo_self_extracting_command}},
    {KEY_F8, true, {mask_command<7>, rename_command, grep_after_pause}},
    {KEY_F9, true, {mask_command<8>, move_command, edit_file}},
    {KEY_F10, true, {input_wild_mask, directory_size_command, sort_menu}},
};

// f·1 is gated in banks 0 and 2 only.
bool function_key_gated(int k, int bank) {
    if (k == 0)
        return bank == 0 || bank == 2;
    return FUNCTION_KEYS[k].gate;
}

void dispatch_vf_key(int k) {
    if (key_bank == 1)
        save_directory_slot(k, 1);
    else
        go_to_directory_slot(k);
}

// ---- plain keys ----

bool cursor_row_is_container() {
    const uint8_t attr = file_table[cursor_index].attr;
    return (attr & 0x10) || (attr & 0x40);
}

void change_to_root() {
    char root[] = "X:\\";
    root[0] = current_drive[0];
    if (dos_change_directory(root) == DOS_OK)
        copy_text(current_dir, "\\");
    refresh_level = REFRESH_CURSOR_HOME;
    beep();
}

void toggle_background() {
    config.back_color = int16_t(config.back_color ? 0 : 1);
    if (config.back_color)
        set_background(config.back_color, config.back_palette_a, config.back_palette_b);
    else
        set_background(BACKGROUND_RESET, config.back_palette_a, config.back_palette_b);
}

void toggle_detail_view() {
    config.detail_view = int16_t(config.detail_view ? 0 : 1);
    refresh_level = REFRESH_LAYOUT;
}

void return_key() {
    if (key_bank == 0) {
        open_entry(1);
        return;
    }
    constexpr const char* BROWSABLE[] = {"LZS", "LZH", "ARC", "PAK", "ZIP", "ARJ", "ZOO"};
    for (const char* ext : BROWSABLE)
        if (is_plain_file(cursor_index) && std::strcmp(file_table[cursor_index].ext, ext) == 0) {
            browse_archive();
            return;
        }
    open_entry(0);
}

struct Highlight {
    int bank;
    int k;   // -1: none
};

// Gate and label of the plain keys; the action is in dispatch_plain_key.
struct PlainKeyRow {
    uint16_t ch;
    bool gate;
    Highlight plain;
    Highlight shifted;
};

constexpr Highlight NONE = {0, -1};

constexpr PlainKeyRow PLAIN_KEYS[] = {
    {0x02, true, NONE, NONE},             // ^B disk copy
    {0x06, true, {2, 1}, {2, 1}},         // ^F recursive freeze
    {0x08, true, NONE, NONE},             // BS
    {0x09, true, NONE, NONE},             // TAB
    {0x15, true, NONE, NONE},             // ^U gate check only
    {'C', true, {1, 2}, {1, 3}},
    {'D', true, {1, 4}, {1, 4}},
    {'E', true, {2, 8}, {2, 8}},
    {'F', true, {2, 0}, NONE},
    {'G', true, {2, 7}, NONE},
    {'H', true, NONE, NONE},
    {'K', true, NONE, NONE},
    {'L', false, {1, 0}, {1, 0}},
    {'M', true, {1, 1}, {1, 1}},
    {'P', true, {1, 6}, {1, 6}},
    {'R', true, {1, 7}, {1, 7}},
    {'S', false, {2, 9}, NONE},
    {'T', true, NONE, NONE},
    {'U', true, {2, 4}, {2, 4}},
    {'V', true, {1, 8}, {1, 8}},
    {'W', true, {0, 9}, {0, 9}},
    {'Z', false, {1, 9}, {1, 9}},
    {'\\', true, NONE, NONE},
};

const PlainKeyRow* plain_key_row(uint16_t ch) {
    for (const PlainKeyRow& row : PLAIN_KEYS)
        if (row.ch == ch)
            return &row;
    return nullptr;
}

// Gates that depend on the key bank or the cursor row.
bool plain_key_gated(uint16_t ch, const PlainKeyRow* row) {
    if (ch == 0x0D || ch == 'X')
        return !cursor_row_is_container();
    if (ch == 'A')
        return key_bank != 1;
    if (ch == 'S')
        return key_bank == 1;
    return row && row->gate;
}

void dispatch_plain_key(uint16_t ch) {
    const bool shift = key_bank == 1;
    switch (ch) {
    case 0x03: previous_page(); break;
    case 0x04: cursor_right(); break;
    case 0x05: if (shift) next_page(); else cursor_up(); break;
    case 0x08: go_up(); break;
    case 0x09:
        if (key_bank == 1)
            tab_command(TAB_DETAB);
        else if (key_bank == 2)
            tab_command(TAB_ENTAB);
        else
            toggle_mark_and_redraw();
        break;
    case 0x01: archiver_conditions_menu(); break;
    case 0x0A: cycle_archiver(0); break;
    case 0x0B: cycle_archiver(1); break;
    case 0x0D: return_key(); break;
    case 0x0E:
    case 0x10: flush_keyboard(); beep(); break;
    case 0x0F:
    case '*': clear_or_mark_all(1); break;
    case 0x11:
    case '/': invert_marks(); break;
    case 0x12: next_page(); break;
    case 0x13: cursor_left(); break;
    case 0x15: break;
    case 0x18: if (shift) previous_page(); else cursor_down(); break;
    case 0x1B:
    case 'Q': quit_program(); break;
    case ' ': toggle_mark_and_step(); break;
    case '1': case '2': case '3': case '4': case '5':
        if (shift) save_directory_slot(ch - '1', 1); else go_to_directory_slot(ch - '1');
        break;
    case '@': save_directory_slot(1, 1); break;   // SHIFT+2 of a US keyboard, sent as the character
    case 'B': if (shift) toggle_background(); break;
    case 'F': if (shift) show_free_space(1); else freeze_files(0); break;
    case 'A': if (shift) option_menu(); else attribute_command(); break;
    case 'C': if (shift) make_dir_copy_command(); else copy_command_plain(); break;
    case 'D': delete_command(); break;
    case 'E': edit_file(); break;
    case 'G': if (shift) show_pictures(); else grep_files(); break;
    case 'H': run_typed_command(key_bank); break;
    case 'K': catenate_split_menu(); break;
    case 'L': current_change_command(); break;
    case 'M': make_dir_command(); break;
    case 'R': rename_command(); break;
    case 'V': move_command(); break;
    case 'T': view_text(0); break;
    case 'X': execute_cursor(key_bank == 0 ? 1 : 0); break;
    case 'P': play_marked(); break;
    case 'N': if (shift) toggle_drive_free_space(); break;
    case 'S': if (shift) show_directory_size(1); else sort_menu(); break;
    case 'W': input_wild_mask(); break;
    case 'Z': toggle_detail_view(); break;
    case '\\': change_to_root(); break;
    case 0x06: freeze_files(1); break;
    case 'U': unpack_archives(); break;
    case 0x02: disk_copy_command(); break;
    default: beep(); break;
    }
}

// An extension equal to one of the first `count` entries of a list (no wild cards here).
bool ext_listed(const char* ext, const char (*list)[EXT_SIZE], int count, int capacity) {
    if (count > capacity)
        count = capacity;
    for (int i = 0; i < count; ++i)
        if (std::strcmp(list[i], ext) == 0)
            return true;
    return false;
}

// ---- start-up ----

[[noreturn]] void refuse_start_argument() {
    double_beep();
    set_cursor_visible(1);
    dos_terminate(1);
}

void start_in_argument(const char* argument) {
    copy_text(input_buffer, argument);
    upcase_ascii(input_buffer);
    make_absolute();
    restore_name[0] = 0;
    if (check_path(input_buffer, 1) < 0)
        refuse_start_argument();
    if (restore_name[0] != 0)
        restore_request = 1;   // the argument named a file: the cursor starts on it
    char path[PATH_BUFFER_SIZE];
    copy_text(path, parsed_drive);
    append_text(path, parsed_dir);
    dos_select_drive(parsed_drive[0] - 'A');
    if (dos_change_directory(path) != DOS_OK)
        refuse_start_argument();
    read_current_directory();
}

void take_start_place() {
    std::memcpy(start_drive, current_drive, sizeof start_drive);
    start_dir[0] = 0;
    if (cur_total > HARD_DISK_BYTES)
        copy_text(start_dir, current_dir);
    save_directory_slot(0, 0);
}

}  // namespace

void refresh_screen() {
    switch (refresh_level) {
    case REFRESH_CURSOR_HOME: refresh_cursor_home(); [[fallthrough]];
    case REFRESH_MARKS: refresh_marks(); [[fallthrough]];
    case REFRESH_READ: read_directory(); [[fallthrough]];
    case REFRESH_LAYOUT: refresh_layout(); [[fallthrough]];
    case REFRESH_PAGE: refresh_page(); [[fallthrough]];
    case REFRESH_BANNER: refresh_banner(); break;
    default: break;
    }
    last_error = ERR_NONE;
    refresh_level = 0;
}

void dispatch_function_key(uint16_t code) {
    for (int k = 0; k < 5; ++k)
        if (code == VF_KEY_CODES[k]) {
            dispatch_vf_key(k);
            return;
        }
    for (int k = 0; k < 10; ++k) {
        if (code != FUNCTION_KEYS[k].code)
            continue;
        const int bank = key_bank;
        if (bank > 2)
            return;
        highlight_label(bank, k);
        if (function_key_gated(k, bank) && !check_current_directory())
            return;
        FUNCTION_KEYS[k].banks[bank]();
        return;
    }
}

void dispatch_key(uint16_t ch) {
    if (ch == 0)
        return;
    if (ch >= 'a' && ch <= 'z')
        ch = uint16_t(ch - 'a' + 'A');
    // SHIFT with the digit keys 1-5 types !"#$%; the saved-directory keys want the digit.
    constexpr char SHIFTED_DIGITS[] = "!\"#$%";
    for (int i = 0; key_bank == 1 && i < 5; ++i)
        if (ch == uint8_t(SHIFTED_DIGITS[i]))
            ch = uint16_t('1' + i);
    const PlainKeyRow* row = plain_key_row(ch);
    if (row) {
        const Highlight h = key_bank == 1 ? row->shifted : row->plain;
        if (h.k >= 0)
            highlight_label(h.bank, h.k);
    }
    if (plain_key_gated(ch, row) && !check_current_directory())
        return;
    dispatch_plain_key(ch);
}

int grph_row_for_key(uint16_t code) {
    int row = -1;
    for (int k = 0; k < 10; ++k)
        if (code == FUNCTION_KEY_CODES[k])
            row = k;
    for (int letter = 0; letter < 26; ++letter)
        if (code == LETTER_KEY_CODES[letter])
            row = 10 + letter;
    if (row >= 0)
        flush_keyboard();
    return row;
}

void open_entry(int flag) {
    flush_keyboard();
    const FileEntry& e = file_table[cursor_index];
    if ((e.attr & 0x10) || (e.attr & 0x40)) {
        enter_entry();
        return;
    }
    if (e.attr & 0x08) {
        double_beep();
        return;
    }
    if (ext_listed(e.ext, config.executable_exts, config.executable_ext_count, EXECUTABLE_EXT_ROWS)) {
        if (marked_count != 0)
            double_beep();
        else
            execute_line(0, flag);
        return;
    }
    if (ext_listed(e.ext, config.source_exts, config.source_ext_count, SOURCE_EXT_ROWS)) {
        edit_file();
        return;
    }
    const bool lha_archive = std::strcmp(e.ext, "LZS") == 0 || std::strcmp(e.ext, "LZH") == 0;
    if (lha_archive && config.viewer_list_option) {
        view_text(1);
        return;
    }
    // Archive extensions from the third row ("LZS") on are listed.
    constexpr int FIRST_LISTED_ARCHIVE_ROW = 2;
    if (lha_archive || ext_listed(e.ext, config.archive_exts + FIRST_LISTED_ARCHIVE_ROW,
                                  config.archive_ext_count - FIRST_LISTED_ARCHIVE_ROW,
                                  ARCHIVE_EXT_ROWS - FIRST_LISTED_ARCHIVE_ROW)) {
        list_archive();
        return;
    }
    // Pictures, music and commands by extension.
    if (find_viewer_row(e.ext) >= 0) {
        show_picture(cursor_index);
        return;
    }
    if (find_player_row(e.ext) >= 0) {
        play_music(cursor_index);
        return;
    }
    if (const int row = find_ext_command_row(e.ext); row >= 0) {
        run_ext_command(row);
        return;
    }
    view_text(0);
}

void enter_entry() {
    figure_on_display = 0;
    char saved_dir[sizeof current_dir];
    std::memcpy(saved_dir, current_dir, sizeof saved_dir);
    saved_cursor = cursor_index;
    const FileEntry& e = file_table[cursor_index];
    if (e.attr == ATTR_PARENT_ENTRY) {
        go_to_parent();
    } else if (e.attr == ATTR_DRIVE_ENTRY) {
        const uint8_t result = probe_drive(e.name[0]);
        last_error = result;
        if (result == ERR_NONE) {
            dos_select_drive(e.name[0] - 'A');
            read_current_directory();
        } else {
            draw_cursor(cursor_index, 1, 1);
        }
    } else if ((e.attr & 0x10) && e.attr != ATTR_SELF_ENTRY) {
        char path[PATH_BUFFER_SIZE];
        current_path(path);
        if (check_path(path, 0) > 0) {
            append_entry_name(current_dir, sizeof current_dir, 1, cursor_index);
            current_path(path);
            if (std::strlen(current_dir) >= sizeof current_dir - 1 || dos_change_directory(path) != DOS_OK) {
                last_error = ERR_DRIVE_OR_PATH;
                std::memcpy(current_dir, saved_dir, sizeof current_dir);
            }
        }
    }
    beep();
    if (last_error == ERR_NONE)
        refresh_level = REFRESH_CURSOR_HOME;
    show_error_box(1);
}

void go_up() {
    cursor_index = home_row();
    enter_entry();
}

void go_to_parent() {
    if (last_error != ERR_NONE)
        return;
    char saved_dir[sizeof current_dir];
    std::memcpy(saved_dir, current_dir, sizeof saved_dir);
    // The last component, double-byte aware.
    const char* last_backslash = nullptr;
    for (const char* p = current_dir; *p; p += is_kanji_lead_byte(uint8_t(*p)) && p[1] ? 2 : 1)
        if (*p == '\\')
            last_backslash = p;
    if (!last_backslash || last_backslash[1] == 0)
        return;
    char component[13];
    copy_text(component, last_backslash + 1);
    current_dir[last_backslash - current_dir] = 0;
    if (current_dir[0] == 0)
        copy_text(current_dir, "\\");
    char path[PATH_BUFFER_SIZE];
    current_path(path);
    if (dos_change_directory(path) != DOS_OK) {
        last_error = ERR_DRIVE_OR_PATH;
        std::memcpy(current_dir, saved_dir, sizeof current_dir);
        return;
    }
    char ext[4];
    split_name_ext(component, ext);
    set_restore_name(component, ext, -1, 1);
}

void save_directory_slot(int k, int announce) {
    copy_text(directory_slots[k].drive, current_drive);
    copy_text(directory_slots[k].dir, current_dir);
    if (!announce)
        return;
    show_status_message("Current Directory is Saved.", "", 1, 40, 1, 0);
    beep();
}

void go_to_directory_slot(int k) {
    const DirectorySlot& slot = directory_slots[k];
    if (slot.drive[0] == 0) {
        double_beep();
        return;
    }
    char path[PATH_BUFFER_SIZE];
    copy_text(path, slot.drive);
    append_text(path, slot.dir);
    const int previous_drive = dos_get_current_drive();
    if (check_path(path, 0) < 0) {
        last_error = ERR_DRIVE_OR_PATH;
    } else {
        dos_select_drive(slot.drive[0] - 'A');
        copy_text(path, slot.drive);
        append_text(path, slot.dir);
        if (dos_change_directory(path) != DOS_OK) {
            last_error = ERR_DRIVE_OR_PATH;
            dos_select_drive(previous_drive);
        } else {
            read_current_directory();
            refresh_level = REFRESH_CURSOR_HOME;
        }
    }
    beep();
    saved_cursor = cursor_index;
    show_error_box(1);
}

void start_up(const char* argument) {
    char program[HOST_PATH_MAX];
    program_path(program, sizeof program);
    history_path_from_program(program);
    handoff_mode = 0;
    connect_list_view();
    connect_tree_picker();
    drive_count = int16_t(build_drive_table(drive_table));
    build_drive_rows(1);
    user_break_state = get_break_state();
    load_history();
    apply_archiver_conditions();
    save_key_set(user_key_set);
    build_program_key_set();
    leave_child_screen();
    read_current_directory();
    query_disk_space(current_drive[0], 0);
    take_start_place();
    if (argument && argument[0])
        start_in_argument(argument);
    refresh_level = REFRESH_CURSOR_HOME;
    flush_keyboard();
}

void quen_main(const char* argument) {
    start_up(argument);
    for (;;) {
        refresh_screen();
        put_clock(58, 0, 68, 0, config.color_clock);
        int bank = 0;
        const KeyCode held = read_held_key(bank);
        key_bank = int16_t(bank);
        draw_label_row(key_bank, mask_type);
        if (key_bank == GRPH_BANK && !grph_popup_open)
            open_grph_popup();
        else if (key_bank != GRPH_BANK && grph_popup_open)
            close_grph_popup();
        if (grph_popup_open) {
            const int row = grph_row_for_key(held);
            if (row >= 0)
                run_grph_row(row);
            else
                idle_for_key();
            continue;
        }
        bool function_key = false;
        for (KeyCode code : FUNCTION_KEY_CODES)
            function_key = function_key || held == code;
        for (KeyCode code : VF_KEY_CODES)
            function_key = function_key || held == code;
        if (function_key) {
            dispatch_function_key(held);
            continue;
        }
        const KeyCode ch = read_command_key(bank);
        key_bank = int16_t(bank);
        if (ch != 0) {
            dispatch_key(ch);
        } else if (directory_check_due() && directory_changed_since_read()) {
            follow_directory_changes();
        } else {
            idle_for_key();
        }
    }
}
