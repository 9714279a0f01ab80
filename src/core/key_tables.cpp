// The key tables and the GRPH pop-up. Writes saved_cursor, the pop-up's box and the two view
// switches of config (background, detail view); the commands write what they own. Runs no
// command of its own beyond those switches.
#include "core/key_tables.h"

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
#include "console/screen_rows.h"
#include "console/text_buffers.h"
#include "console/text_screen.h"
#include "core/core_state.h"
#include "core/directory_slots.h"
#include "core/main_loop.h"
#include "core/navigation.h"
#include "core/option_menu.h"
#include "core/quit.h"
#include "dialogs/messages.h"
#include "disk/floppy_copy.h"
#include "fileops/attributes_dialog.h"
#include "fileops/catenate_split.h"
#include "fileops/copy_move.h"
#include "fileops/delete_rename.h"
#include "fileops/tab_conversion.h"
#include "launch/program_commands.h"
#include "launch/tables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int POPUP_WIDTH = 48;
constexpr int POPUP_HEIGHT = 13;

bool& grph_popup_open = core_state.grph_popup_open;

// ---- GRPH pop-up ----

constexpr KeyCode FUNCTION_KEY_CODES[10] = {
    KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F10,
};

constexpr KeyCode VF_KEY_CODES[5] = {KEY_VF1, KEY_VF2, KEY_VF3, KEY_VF4, KEY_VF5};

// ---- function keys ----

using Command = void (*)();

// The commands of a function key in the banks none, SHIFT and CTRL; with GRPH the pop-up has it.
struct FunctionKeyRow {
    KeyCode code;
    bool gate;
    Command banks[KEY_BANK_GRPH];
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
bool function_key_gated(int k, KeyBank bank) {
    if (k == 0)
        return bank == KEY_BANK_NONE || bank == KEY_BANK_CTRL;
    return FUNCTION_KEYS[k].gate;
}

void dispatch_vf_key(int k) {
    if (key_bank == KEY_BANK_SHIFT)
        save_directory_slot(k, SlotSaving::ANNOUNCED);
    else
        go_to_directory_slot(k);
}

// ---- plain keys ----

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
    if (key_bank == KEY_BANK_NONE) {
        open_entry(1);
        return;
    }
    constexpr const char* BROWSABLE[] = {"LZS", "LZH", "ARC", "PAK", "ZIP", "ARJ", "ZOO"};
    for (const char* ext : BROWSABLE)
        if (is_plain_file(cursor_index) && std::strcmp(file_table[cursor_index].ext, ext) == 0) {
            browse_archive();
            return;
        }
    if (is_plain_file(cursor_index) && archive_reader_for_file(cursor_index) == ARCHIVER_HOST_FORMATS) {
        browse_archive();
        return;
    }
    open_entry(0);
}

struct Highlight {
    KeyBank bank;
    int k;   // -1: none
};

// Every plain key of the list: its gate, its labels and what the key help says of it; the
// action is in dispatch_plain_key, which takes no key without a row here.
struct PlainKeyRow {
    uint16_t ch;
    bool gate;
    Highlight plain;
    Highlight shifted;
    const char* help;   // null: not listed in the key help
};

constexpr Highlight NONE = {KEY_BANK_NONE, -1};

constexpr PlainKeyRow PLAIN_KEYS[] = {
    {0x05, false, NONE, NONE, "cursor up; SHIFT: next page"},
    {0x18, false, NONE, NONE, "cursor down; SHIFT: previous page"},
    {0x13, false, NONE, NONE, "cursor one column left"},
    {0x04, false, NONE, NONE, "cursor one column right"},
    {0x12, false, NONE, NONE, "next page"},
    {0x03, false, NONE, NONE, "previous page"},
    {0x0D, false, NONE, NONE, "open, or go in; SHIFT or CTRL: browse an archive"},
    {0x08, true, NONE, NONE, "up to the parent directory"},
    {'\\', true, NONE, NONE, "to the root directory"},
    {' ', false, NONE, NONE, "mark or unmark, then cursor down"},
    {0x09, true, NONE, NONE, "mark or unmark; SHIFT: detab; CTRL: entab"},
    {0x0F, false, NONE, NONE, "clear all marks, or mark all files"},
    {'*', false, NONE, NONE, "clear all marks, or mark all files"},
    {0x11, false, NONE, NONE, "invert the marks"},
    {'/', false, NONE, NONE, "invert the marks"},
    {'1', false, NONE, NONE, "saved directory 1 (to 5); SHIFT: save this one there"},
    {'2', false, NONE, NONE, nullptr},
    {'3', false, NONE, NONE, nullptr},
    {'4', false, NONE, NONE, nullptr},
    {'5', false, NONE, NONE, nullptr},
    {'@', false, NONE, NONE, "save the current directory as saved directory 2"},
    {'A', false, NONE, NONE, "attributes and time stamps; SHIFT: option menu"},
    {'B', false, NONE, NONE, "SHIFT: background colour on or off"},
    {'C', true, {KEY_BANK_SHIFT, 2}, {KEY_BANK_SHIFT, 3}, "copy; SHIFT: make-directory copy"},
    {'D', true, {KEY_BANK_SHIFT, 4}, {KEY_BANK_SHIFT, 4}, "delete"},
    {'E', true, {KEY_BANK_CTRL, 8}, {KEY_BANK_CTRL, 8}, "edit"},
    {'F', true, {KEY_BANK_CTRL, 0}, NONE, "freeze into an archive; SHIFT: free space of the drive row"},
    {'G', true, {KEY_BANK_CTRL, 7}, NONE, "grep; SHIFT: show the pictures"},
    {'H', true, NONE, NONE, "DOS command line"},
    {'K', true, NONE, NONE, "catenate or split"},
    {'L', false, {KEY_BANK_SHIFT, 0}, {KEY_BANK_SHIFT, 0}, "change drive and directory"},
    {'M', true, {KEY_BANK_SHIFT, 1}, {KEY_BANK_SHIFT, 1}, "make directory"},
    {'N', false, NONE, NONE, "SHIFT: free space on the drive rows on or off"},
    {'P', true, {KEY_BANK_SHIFT, 6}, {KEY_BANK_SHIFT, 6}, "play the music"},
    {'R', true, {KEY_BANK_SHIFT, 7}, {KEY_BANK_SHIFT, 7}, "rename"},
    {'S', false, {KEY_BANK_CTRL, 9}, NONE, "sort menu; SHIFT: directory size"},
    {'T', true, NONE, NONE, "view as text"},
    {'U', true, {KEY_BANK_CTRL, 4}, {KEY_BANK_CTRL, 4}, "unpack archives"},
    {'V', true, {KEY_BANK_SHIFT, 8}, {KEY_BANK_SHIFT, 8}, "move"},
    {'W', true, {KEY_BANK_NONE, 9}, {KEY_BANK_NONE, 9}, "wild-card mask"},
    {'X', false, NONE, NONE, "execute the program"},
    {'Z', false, {KEY_BANK_SHIFT, 9}, {KEY_BANK_SHIFT, 9}, "full or brief listing"},
    {0x01, false, NONE, NONE, "archiver conditions"},
    {0x02, true, NONE, NONE, "MS-DOS disk copy"},
    {0x06, true, {KEY_BANK_CTRL, 1}, {KEY_BANK_CTRL, 1}, "recursive freeze"},
    {0x0A, false, NONE, NONE, "previous archiver"},
    {0x0B, false, NONE, NONE, "next archiver"},
    {0x0E, false, NONE, NONE, nullptr},
    {0x10, false, NONE, NONE, nullptr},
    {0x15, true, NONE, NONE, nullptr},   // the gate check alone
    {0x0C, false, NONE, NONE, "this list of keys"},
    {'?', false, NONE, NONE, "this list of keys"},
    {0x1B, false, NONE, NONE, "quit; SHIFT: quit in this directory"},
    {'Q', false, NONE, NONE, "quit"},
};

// ---- the key help (HELP or "?") ----

// How the key help names a plain key: the PC-98 key (with the terminal key in brackets where
// they differ), CTRL+ a letter, or the character.
void plain_key_name(uint16_t ch, char (&name)[20]) {
    struct Named {
        uint16_t ch;
        const char* name;
    };
    constexpr Named NAMED[] = {
        {0x05, "UP"}, {0x18, "DOWN"}, {0x13, "LEFT"}, {0x04, "RIGHT"},
        {0x12, "ROLL UP (PgDn)"}, {0x03, "ROLL DOWN (PgUp)"}, {0x0D, "RETURN"}, {0x08, "BS"},
        {0x09, "TAB"}, {0x0F, "HOME/CLR (Home)"}, {0x11, "SHIFT+HOME/CLR"}, {0x0A, "INS (Insert)"},
        {0x0B, "DEL (Delete)"}, {0x0C, "HELP (End)"}, {0x1B, "ESC"}, {' ', "SPACE"},
    };
    for (const Named& n : NAMED)
        if (n.ch == ch) {
            copy_text(name, n.name);
            return;
        }
    if (ch < 0x20) {
        copy_text(name, "CTRL+");
        const char letter[2] = {char('A' + ch - 1), 0};
        append_text(name, letter);
        return;
    }
    const char key[2] = {char(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch), 0};
    copy_text(name, key);
}

constexpr int HELP_BOX_WIDTH = 76;
constexpr int HELP_KEY_CELLS = 17;
constexpr int HELP_LINE_SIZE = HELP_BOX_WIDTH + 1;
// The function keys, the vf keys, GRPH and the plain keys with help: the most lines there are.
constexpr int HELP_LINES_MAX = 10 + 1 + 1 + int(sizeof PLAIN_KEYS / sizeof PLAIN_KEYS[0]);
using HelpLine = char[HELP_LINE_SIZE];

// A line of the key help: the key's name in its column, then what it does.
void help_line(HelpLine& line, const char* key, const char* text) {
    std::memset(line, ' ', HELP_KEY_CELLS);
    const size_t key_length = std::min(std::strlen(key), size_t(HELP_KEY_CELLS - 1));
    std::memcpy(line, key, key_length);
    line[HELP_KEY_CELLS] = 0;
    append_text(line, HELP_LINE_SIZE, text);
}

// The lines of the key help, from the tables the keys are dispatched by; returns their count.
int key_help_lines(HelpLine (&lines)[HELP_LINES_MAX]) {
    int count = 0;
    for (int k = 0; k < 10; ++k) {
        char key[8];
        std::snprintf(key, sizeof key, "f%d", k + 1);
        char text[HELP_LINE_SIZE] = "";
        for (int bank = KEY_BANK_NONE; bank < KEY_BANK_GRPH; ++bank) {
            if (bank != KEY_BANK_NONE)
                append_text(text, bank == KEY_BANK_SHIFT ? " | SHIFT:" : " | CTRL:");
            append_text(text, config.key_labels[bank][k]);
        }
        help_line(lines[count++], key, text);
    }
    help_line(lines[count++], "vf1-vf5", "go to saved directory 1 to 5; SHIFT: save this one there");
    help_line(lines[count++], "GRPH+f1-f10, A-Z", "the key commands (listed while GRPH is held)");
    for (const PlainKeyRow& row : PLAIN_KEYS) {
        if (row.help == nullptr)
            continue;
        char key[20];
        plain_key_name(row.ch, key);
        help_line(lines[count++], key, row.help);
    }
    return count;
}

// The key help box, paged by ROLL UP and ROLL DOWN (or DOWN and UP), closed with ESC.
void show_key_help() {
    HelpLine lines[HELP_LINES_MAX];
    const int count = key_help_lines(lines);
    // As tall as the list allows: the box ends above the list's bottom rule.
    int height = rows_per_column;
    while (height > 2 && (line_count + 4) / 2 - height / 2 + height >= list_bottom_rule)
        --height;
    const int per_page = height - 1;
    const int pages = (count + per_page - 1) / per_page;
    saved_cursor = cursor_index;
    open_box(HELP_BOX_WIDTH, height);
    set_cursor_visible(0);
    int page = 0;
    for (;;) {
        for (int i = 0; i < height; ++i)
            put_blanks(box_left, box_top + i, HELP_BOX_WIDTH, 7);
        char title[HELP_LINE_SIZE];
        std::snprintf(title, sizeof title, " Keys of the List  %d/%d  ROLL UP/DOWN: Page  ESC: Close", page + 1, pages);
        put_field(box_left + 1, box_top, config.color_dialog_title, title, HELP_BOX_WIDTH - 2);
        for (int i = 0; i < per_page && page * per_page + i < count; ++i)
            put_field(box_left + 1, box_top + 1 + i, config.color_dialog_text, lines[page * per_page + i],
                      HELP_BOX_WIDTH - 2);
        const KeyCode key = wait_for_command_key();
        if (key == 0x1B)
            break;
        if ((key == KEY_ROLL_UP || key == KEY_DOWN) && page + 1 < pages)
            ++page;
        else if ((key == KEY_ROLL_DOWN || key == KEY_UP) && page > 0)
            --page;
    }
    close_box(height);
}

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
        return key_bank != KEY_BANK_SHIFT;
    if (ch == 'S')
        return key_bank == KEY_BANK_SHIFT;
    return row && row->gate;
}

void dispatch_plain_key(uint16_t ch) {
    const bool shift = key_bank == KEY_BANK_SHIFT;
    switch (ch) {
    case 0x03: previous_page(); break;
    case 0x04: cursor_right(); break;
    case 0x05: if (shift) next_page(); else cursor_up(); break;
    case 0x08: go_up(); break;
    case 0x09:
        if (key_bank == KEY_BANK_SHIFT)
            tab_command(TAB_DETAB);
        else if (key_bank == KEY_BANK_CTRL)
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
        if (shift) save_directory_slot(ch - '1', SlotSaving::ANNOUNCED); else go_to_directory_slot(ch - '1');
        break;
    case '@': save_directory_slot(1, SlotSaving::ANNOUNCED); break;   // SHIFT+2 of a US keyboard, sent as the character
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
    case 'X': execute_cursor(key_bank == KEY_BANK_NONE ? 1 : 0); break;
    case 'P': play_marked(); break;
    case 'N': if (shift) toggle_drive_free_space(); break;
    case 'S': if (shift) show_directory_size(1); else sort_menu(); break;
    case 'W': input_wild_mask(); break;
    case 'Z': toggle_detail_view(); break;
    case '\\': change_to_root(); break;
    case 0x06: freeze_files(1); break;
    case 'U': unpack_archives(); break;
    case 0x02: disk_copy_command(); break;
    case 0x0C:
    case '?': show_key_help(); break;
    default: beep(); break;
    }
}

}  // namespace

bool moves_cursor_only(uint16_t ch) {
    switch (ch) {
    case KEY_ROLL_DOWN: case KEY_ROLL_UP: case KEY_UP: case KEY_DOWN: case KEY_LEFT: case KEY_RIGHT: return true;
    default: return false;
    }
}

bool is_function_key(KeyCode code) {
    for (KeyCode function_key : FUNCTION_KEY_CODES)
        if (code == function_key)
            return true;
    for (KeyCode vf_key : VF_KEY_CODES)
        if (code == vf_key)
            return true;
    return false;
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
        const KeyBank bank = key_bank;
        if (bank == KEY_BANK_GRPH)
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
    for (int i = 0; key_bank == KEY_BANK_SHIFT && i < 5; ++i)
        if (ch == uint8_t(SHIFTED_DIGITS[i]))
            ch = uint16_t('1' + i);
    const PlainKeyRow* row = plain_key_row(ch);
    if (row) {
        const Highlight h = key_bank == KEY_BANK_SHIFT ? row->shifted : row->plain;
        if (h.k >= 0)
            highlight_label(h.bank, h.k);
    }
    if (!row) {
        beep();
        return;
    }
    if (plain_key_gated(ch, row) && !check_current_directory())
        return;
    dispatch_plain_key(ch);
}

bool grph_popup_is_open() { return grph_popup_open; }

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

void run_grph_row(int row) {
    if (row == 3 || row == 5 || row == 6) {
        pause_frames(5);
        select_kanji_mode();
    }
    close_grph_popup();
    run_key_command(row);
}
