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

// Gate and label of the plain keys; the action is in dispatch_plain_key.
struct PlainKeyRow {
    uint16_t ch;
    bool gate;
    Highlight plain;
    Highlight shifted;
};

constexpr Highlight NONE = {KEY_BANK_NONE, -1};

constexpr PlainKeyRow PLAIN_KEYS[] = {
    {0x02, true, NONE, NONE},                                 // ^B disk copy
    {0x06, true, {KEY_BANK_CTRL, 1}, {KEY_BANK_CTRL, 1}},     // ^F recursive freeze
    {0x08, true, NONE, NONE},                                 // BS
    {0x09, true, NONE, NONE},                                 // TAB
    {0x15, true, NONE, NONE},                                 // ^U gate check only
    {'C', true, {KEY_BANK_SHIFT, 2}, {KEY_BANK_SHIFT, 3}},
    {'D', true, {KEY_BANK_SHIFT, 4}, {KEY_BANK_SHIFT, 4}},
    {'E', true, {KEY_BANK_CTRL, 8}, {KEY_BANK_CTRL, 8}},
    {'F', true, {KEY_BANK_CTRL, 0}, NONE},
    {'G', true, {KEY_BANK_CTRL, 7}, NONE},
    {'H', true, NONE, NONE},
    {'K', true, NONE, NONE},
    {'L', false, {KEY_BANK_SHIFT, 0}, {KEY_BANK_SHIFT, 0}},
    {'M', true, {KEY_BANK_SHIFT, 1}, {KEY_BANK_SHIFT, 1}},
    {'P', true, {KEY_BANK_SHIFT, 6}, {KEY_BANK_SHIFT, 6}},
    {'R', true, {KEY_BANK_SHIFT, 7}, {KEY_BANK_SHIFT, 7}},
    {'S', false, {KEY_BANK_CTRL, 9}, NONE},
    {'T', true, NONE, NONE},
    {'U', true, {KEY_BANK_CTRL, 4}, {KEY_BANK_CTRL, 4}},
    {'V', true, {KEY_BANK_SHIFT, 8}, {KEY_BANK_SHIFT, 8}},
    {'W', true, {KEY_BANK_NONE, 9}, {KEY_BANK_NONE, 9}},
    {'Z', false, {KEY_BANK_SHIFT, 9}, {KEY_BANK_SHIFT, 9}},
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
    default: beep(); break;
    }
}

}  // namespace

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
