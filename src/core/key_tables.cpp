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

// What a key needs before its command runs: the current directory still there
// (check_current_directory), always or in some cases only.
enum class Gate : uint8_t {
    NONE,
    CURRENT_DIRECTORY,
    UNLESS_ON_CONTAINER,   // unless the cursor row is a directory or a drive
    UNSHIFTED,             // in every bank but SHIFT
    SHIFTED,               // with SHIFT only
};

bool needs_current_directory(Gate gate) {
    switch (gate) {
    case Gate::NONE: return false;
    case Gate::CURRENT_DIRECTORY: return true;
    case Gate::UNLESS_ON_CONTAINER: return !cursor_row_is_container();
    case Gate::UNSHIFTED: return key_bank != KEY_BANK_SHIFT;
    case Gate::SHIFTED: return key_bank == KEY_BANK_SHIFT;
    }
    return false;
}

// The commands of a function key in the banks none, SHIFT and CTRL; with GRPH the pop-up has it.
struct FunctionKeyRow {
    KeyCode code;
    Gate gate;
    Command banks[KEY_BANK_GRPH];
};

template <int K> void mask_command() { set_mask(K); }
void directory_size_command() { show_directory_size(1); }
void copy_command_plain() { copy_command(COPY_KIND_COPY); }
void make_dir_copy_command() { copy_command(COPY_KIND_MAKE_DIR); }
void move_command() { copy_command(COPY_KIND_MOVE); }
void freeze_command() { freeze_files(FreezeScope::FILES); }
void tree_freeze_command() { freeze_files(FreezeScope::TREE); }
void undo_self_extracting_command() {
    pause_frames(5);
    select_kanji_mode();
    undo_self_extracting();
}
void grep_after_pause() {
    pause_frames(5);
    grep_files();
}

constexpr Gate ALWAYS = Gate::CURRENT_DIRECTORY;

constexpr FunctionKeyRow FUNCTION_KEYS[10] = {
    {KEY_F1, Gate::UNSHIFTED, {mask_command<0>, current_change_command, freeze_command}},
    {KEY_F2, ALWAYS, {mask_command<1>, make_dir_command, tree_freeze_command}},
    {KEY_F3, ALWAYS, {mask_command<2>, copy_command_plain, make_self_extracting}},
    {KEY_F4, ALWAYS, {mask_command<3>, make_dir_copy_command, list_archive}},
    {KEY_F5, ALWAYS, {mask_command<4>, delete_command, unpack_archives}},
    {KEY_F6, ALWAYS, {mask_command<5>, show_pictures, browse_archive}},
    {KEY_F7, ALWAYS, {mask_command<6>, play_marked, undo_self_extracting_command}},
    {KEY_F8, ALWAYS, {mask_command<7>, rename_command, grep_after_pause}},
    {KEY_F9, ALWAYS, {mask_command<8>, move_command, edit_file}},
    {KEY_F10, ALWAYS, {input_wild_mask, directory_size_command, sort_menu}},
};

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
        open_entry();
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
    open_entry();
}

bool shifted() { return key_bank == KEY_BANK_SHIFT; }

// The commands of plain keys that give a command its argument, or run another one with
// SHIFT or CTRL.
void up_key() { shifted() ? next_page() : cursor_up(); }
void down_key() { shifted() ? previous_page() : cursor_down(); }
void tab_key() {
    if (key_bank == KEY_BANK_SHIFT)
        tab_command(TAB_DETAB);
    else if (key_bank == KEY_BANK_CTRL)
        tab_command(TAB_ENTAB);
    else
        toggle_mark_and_redraw();
}
void mark_all_key() { clear_or_mark_all(); }
template <int SLOT> void directory_slot_key() {
    if (shifted())
        save_directory_slot(SLOT, SlotSaving::ANNOUNCED);
    else
        go_to_directory_slot(SLOT);
}
void save_slot_2_key() { save_directory_slot(1, SlotSaving::ANNOUNCED); }
void attributes_key() { shifted() ? option_menu() : attribute_command(); }
void background_key() {
    if (shifted())
        toggle_background();
}
void copy_key() { shifted() ? make_dir_copy_command() : copy_command_plain(); }
void freeze_key() { shifted() ? show_free_space(1) : freeze_files(FreezeScope::FILES); }
void grep_key() { shifted() ? show_pictures() : grep_files(); }
void typed_command_key() { run_typed_command(key_bank); }
void drive_free_space_key() {
    if (shifted())
        toggle_drive_free_space();
}
void sort_key() { shifted() ? show_directory_size(1) : sort_menu(); }
void view_key() { view_text(LzhListing::OFF); }
void recursive_freeze_key() { freeze_files(FreezeScope::TREE); }
void previous_archiver_key() { cycle_archiver(ArchiverStep::PREVIOUS); }
void next_archiver_key() { cycle_archiver(ArchiverStep::NEXT); }
void refused_key() {
    flush_keyboard();
    beep();
}
void gate_only_key() {}
void show_key_help();

struct Highlight {
    KeyBank bank;
    int k;   // -1: none
};

// What a plain key does to the list: a command, or only a move of the cursor or the page
// (which needs nothing of the rows read first).
enum class KeyKind : uint8_t { COMMAND, CURSOR_MOVE };

// Every plain key of the list: its code, gate, labels, what the key help says of it, its
// command and its kind. A key without a row beeps.
struct PlainKeyRow {
    uint16_t ch;
    Gate gate;
    Highlight plain;
    Highlight shifted;
    const char* help;   // null: not listed in the key help
    Command command;
    KeyKind kind = KeyKind::COMMAND;
};

constexpr Highlight NONE = {KEY_BANK_NONE, -1};

// The console character of CTRL with a letter: 01h for A to 1Ah for Z.
constexpr uint16_t ctrl_key(char letter) { return uint16_t(letter - 'A' + 1); }

constexpr Gate NO_GATE = Gate::NONE;
constexpr KeyKind CURSOR_MOVE = KeyKind::CURSOR_MOVE;

constexpr PlainKeyRow PLAIN_KEYS[] = {
    {KEY_UP, NO_GATE, NONE, NONE, "cursor up; SHIFT: next page", up_key, CURSOR_MOVE},
    {KEY_DOWN, NO_GATE, NONE, NONE, "cursor down; SHIFT: previous page", down_key, CURSOR_MOVE},
    {KEY_LEFT, NO_GATE, NONE, NONE, "cursor one column left", cursor_left, CURSOR_MOVE},
    {KEY_RIGHT, NO_GATE, NONE, NONE, "cursor one column right", cursor_right, CURSOR_MOVE},
    {KEY_ROLL_UP, NO_GATE, NONE, NONE, "next page", next_page, CURSOR_MOVE},
    {KEY_ROLL_DOWN, NO_GATE, NONE, NONE, "previous page", previous_page, CURSOR_MOVE},
    {CHAR_RETURN, Gate::UNLESS_ON_CONTAINER, NONE, NONE, "open, or go in; SHIFT or CTRL: browse an archive", return_key},
    {CHAR_BS, ALWAYS, NONE, NONE, "up to the parent directory", go_up},
    {'\\', ALWAYS, NONE, NONE, "to the root directory", change_to_root},
    {' ', NO_GATE, NONE, NONE, "mark or unmark, then cursor down", toggle_mark_and_step},
    {CHAR_TAB, ALWAYS, NONE, NONE, "mark or unmark; SHIFT: detab; CTRL: entab", tab_key},
    {KEY_HOME_CLR, NO_GATE, NONE, NONE, "clear all marks, or mark all files", mark_all_key},
    {'*', NO_GATE, NONE, NONE, "clear all marks, or mark all files", mark_all_key},
    {KEY_SHIFT_HOME_CLR, NO_GATE, NONE, NONE, "invert the marks", invert_marks},
    {'/', NO_GATE, NONE, NONE, "invert the marks", invert_marks},
    {'1', NO_GATE, NONE, NONE, "saved directory 1 (to 5); SHIFT: save this one there", directory_slot_key<0>},
    {'2', NO_GATE, NONE, NONE, nullptr, directory_slot_key<1>},
    {'3', NO_GATE, NONE, NONE, nullptr, directory_slot_key<2>},
    {'4', NO_GATE, NONE, NONE, nullptr, directory_slot_key<3>},
    {'5', NO_GATE, NONE, NONE, nullptr, directory_slot_key<4>},
    // SHIFT+2 of a US keyboard, sent as the character.
    {'@', NO_GATE, NONE, NONE, "save the current directory as saved directory 2", save_slot_2_key},
    {'A', Gate::UNSHIFTED, NONE, NONE, "attributes and time stamps; SHIFT: option menu", attributes_key},
    {'B', NO_GATE, NONE, NONE, "SHIFT: background colour on or off", background_key},
    {'C', ALWAYS, {KEY_BANK_SHIFT, 2}, {KEY_BANK_SHIFT, 3}, "copy; SHIFT: make-directory copy", copy_key},
    {'D', ALWAYS, {KEY_BANK_SHIFT, 4}, {KEY_BANK_SHIFT, 4}, "delete", delete_command},
    {'E', ALWAYS, {KEY_BANK_CTRL, 8}, {KEY_BANK_CTRL, 8}, "edit", edit_file},
    {'F', ALWAYS, {KEY_BANK_CTRL, 0}, NONE, "freeze into an archive; SHIFT: free space of the drive row", freeze_key},
    {'G', ALWAYS, {KEY_BANK_CTRL, 7}, NONE, "grep; SHIFT: show the pictures", grep_key},
    {'H', ALWAYS, NONE, NONE, "DOS command line", typed_command_key},
    {'K', ALWAYS, NONE, NONE, "catenate or split", catenate_split_menu},
    {'L', NO_GATE, {KEY_BANK_SHIFT, 0}, {KEY_BANK_SHIFT, 0}, "change drive and directory", current_change_command},
    {'M', ALWAYS, {KEY_BANK_SHIFT, 1}, {KEY_BANK_SHIFT, 1}, "make directory", make_dir_command},
    {'N', NO_GATE, NONE, NONE, "SHIFT: free space on the drive rows on or off", drive_free_space_key},
    {'P', ALWAYS, {KEY_BANK_SHIFT, 6}, {KEY_BANK_SHIFT, 6}, "play the music", play_marked},
    {'R', ALWAYS, {KEY_BANK_SHIFT, 7}, {KEY_BANK_SHIFT, 7}, "rename", rename_command},
    {'S', Gate::SHIFTED, {KEY_BANK_CTRL, 9}, NONE, "sort menu; SHIFT: directory size", sort_key},
    {'T', ALWAYS, NONE, NONE, "view as text", view_key},
    {'U', ALWAYS, {KEY_BANK_CTRL, 4}, {KEY_BANK_CTRL, 4}, "unpack archives", unpack_archives},
    {'V', ALWAYS, {KEY_BANK_SHIFT, 8}, {KEY_BANK_SHIFT, 8}, "move", move_command},
    {'W', ALWAYS, {KEY_BANK_NONE, 9}, {KEY_BANK_NONE, 9}, "wild-card mask", input_wild_mask},
    {'X', Gate::UNLESS_ON_CONTAINER, NONE, NONE, "execute the program", execute_cursor},
    {'Z', NO_GATE, {KEY_BANK_SHIFT, 9}, {KEY_BANK_SHIFT, 9}, "full or brief listing", toggle_detail_view},
    {ctrl_key('A'), NO_GATE, NONE, NONE, "archiver conditions", archiver_conditions_menu},
    {ctrl_key('B'), ALWAYS, NONE, NONE, "MS-DOS disk copy", disk_copy_command},
    {ctrl_key('F'), ALWAYS, {KEY_BANK_CTRL, 1}, {KEY_BANK_CTRL, 1}, "recursive freeze", recursive_freeze_key},
    {KEY_INS, NO_GATE, NONE, NONE, "previous archiver", previous_archiver_key},
    {KEY_DEL, NO_GATE, NONE, NONE, "next archiver", next_archiver_key},
    {ctrl_key('N'), NO_GATE, NONE, NONE, nullptr, refused_key},
    {ctrl_key('P'), NO_GATE, NONE, NONE, nullptr, refused_key},
    {ctrl_key('U'), ALWAYS, NONE, NONE, nullptr, gate_only_key},
    {KEY_HELP, NO_GATE, NONE, NONE, "this list of keys", show_key_help},
    {'?', NO_GATE, NONE, NONE, "this list of keys", show_key_help},
    {CHAR_ESC, NO_GATE, NONE, NONE, "quit; SHIFT: quit in this directory", quit_program},
    {'Q', NO_GATE, NONE, NONE, "quit", quit_program},
};

// No key has two rows: the first would hide the second.
constexpr bool each_key_once() {
    constexpr size_t rows = sizeof PLAIN_KEYS / sizeof PLAIN_KEYS[0];
    for (size_t i = 0; i < rows; ++i)
        for (size_t j = i + 1; j < rows; ++j)
            if (PLAIN_KEYS[i].ch == PLAIN_KEYS[j].ch)
                return false;
    return true;
}
static_assert(each_key_once());

// ---- the key help (HELP or "?") ----

// How the key help names a plain key: the PC-98 key (with the terminal key in brackets where
// they differ), CTRL+ a letter, or the character.
void plain_key_name(uint16_t ch, char (&name)[20]) {
    struct Named {
        uint16_t ch;
        const char* name;
    };
    constexpr Named NAMED[] = {
        {KEY_UP, "UP"},
        {KEY_DOWN, "DOWN"},
        {KEY_LEFT, "LEFT"},
        {KEY_RIGHT, "RIGHT"},
        {KEY_ROLL_UP, "ROLL UP (PgDn)"},
        {KEY_ROLL_DOWN, "ROLL DOWN (PgUp)"},
        {CHAR_RETURN, "RETURN"},
        {CHAR_BS, "BS"},
        {CHAR_TAB, "TAB"},
        {KEY_HOME_CLR, "HOME/CLR (Home)"},
        {KEY_SHIFT_HOME_CLR, "SHIFT+HOME/CLR"},
        {KEY_INS, "INS (Insert)"},
        {KEY_DEL, "DEL (Delete)"},
        {KEY_HELP, "HELP (End)"},
        {CHAR_ESC, "ESC"},
        {' ', "SPACE"},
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
        if (key == CHAR_ESC)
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

}  // namespace

bool moves_cursor_only(uint16_t ch) {
    const PlainKeyRow* row = plain_key_row(ch);
    return row != nullptr && row->kind == KeyKind::CURSOR_MOVE;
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
        if (needs_current_directory(FUNCTION_KEYS[k].gate) && !check_current_directory())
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
    if (!row) {
        beep();
        return;
    }
    const Highlight h = key_bank == KEY_BANK_SHIFT ? row->shifted : row->plain;
    if (h.k >= 0)
        highlight_label(h.bank, h.k);
    if (needs_current_directory(row->gate) && !check_current_directory())
        return;
    row->command();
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
