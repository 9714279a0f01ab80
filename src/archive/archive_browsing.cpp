// Archive browsing: its key loop, its screen, the listing of a level and the commands on
// members. Writes the file table (rows from 0 on with members, the spare row with the archive),
// entry_count, archive_dir, archive_browsing, drive_table_save, the cursor, the marks,
// saved_cursor and refresh_level; the drive table itself only when the mode ends.
#include "archive/archive_browsing.h"

#include "archive/archive_listing.h"
#include "archive/archive_state.h"
#include "archive/archive_steps.h"
#include "archive/archiver_table.h"
#include "browser/cursor_marks.h"
#include "browser/drive_figures.h"
#include "browser/file_table.h"
#include "browser/list_screen.h"
#include "config/config_block.h"
#include "console/fields.h"
#include "console/keyboard.h"
#include "console/refresh.h"
#include "console/text_buffers.h"
#include "console/text_screen.h"
#include "dialogs/line_input.h"
#include "dialogs/messages.h"
#include "launch/child_screen.h"
#include "launch/tool_command.h"
#include "platform/dos/command_interpreter.h"
#include "platform/dos/file_attributes.h"
#include "platform/text_encoding.h"

#include <cstring>
#include <string>

DriveTable& drive_table_save = archive_state.drive_table_save;

namespace {

constexpr int LEAVE = -1;   // what a key's action answers to end the mode
// A member's path quoted, with the pager suffix: a longer one has no room in a command line.
constexpr int QUOTED_MEMBER_SIZE = 2 * COMMAND_LINE_SIZE;

int& browsed_archiver = archive_state.browsed_archiver;   // the archive's archiver row, 2-6
bool& keep_marks_once = archive_state.keep_marks_once;    // the next redraw leaves the marks

bool has_levels(int a) {
    return a == ARCHIVER_LHA || a == ARCHIVER_PKZIP || a == ARCHIVER_ARJ || a == ARCHIVER_HOST_FORMATS;
}

char separator_of(int a) {
    return a == ARCHIVER_PKZIP || a == ARCHIVER_ARJ || a == ARCHIVER_HOST_FORMATS ? '/' : '\\';
}

bool cursor_on_directory() { return (file_table[cursor_index].attr & DOS_ATTR_DIRECTORY) != 0; }

const ArchiverEntry& archiver() { return archiver_entry(browsed_archiver); }

// The archive as a DOS path, for the readers.
void archive_path(char (&path)[PATH_BUFFER_SIZE]) {
    current_path(path);
    append_entry_name(path, sizeof path, ENTRY_NAME_IN_DIRECTORY, FILE_TABLE_SPARE_ROW);
}

// "NAME.EXT" of the archive, for the questions.
const char* archive_name(char (&name)[ROW_NAME_TEXT_SIZE]) { return row_name_text(FILE_TABLE_SPARE_ROW, name); }

void read_level() {
    char path[PATH_BUFFER_SIZE];
    archive_path(path);
    last_error = ERR_NONE;
    read_archive_listing(path, browsed_archiver);
}

// `path` without its last level (at its last separator, which for "\\" is never the second
// byte of a double-byte character); the root stays the root.
void cut_last_level(ArchivePath& path, char separator) {
    const char* last = separator == '\\' ? find_last_char(path.data(), separator) : std::strrchr(path.c_str(), separator);
    path.cut(last != nullptr ? size_t(last - path.c_str()) : 0);
}

// archive_dir without its last directory.
void cut_archive_dir() { cut_last_level(archive_dir, separator_of(browsed_archiver)); }

// archive_dir, the archive's separator and the whole name of row `row` as the archive stores
// them, quoted: the archiver gets it as one argument with exactly its characters, whatever
// the archive named its member. A UTF-8 name is spelt so that even the characters Shift-JIS
// lacks arrive as they are (café.txt, not caf?.txt); in a Shift-JIS name a byte of no
// character is spelt as the adapters' tools spell it ("%85"). False when it has no room in a
// command line.
bool member_argument(int row, char (&argument)[QUOTED_MEMBER_SIZE]) {
    std::string path = archive_dir.c_str();
    if (!path.empty())
        path += separator_of(browsed_archiver);
    path += member_stored_name(row);
    path = member_name_code(row) == NameCode::UTF8 ? dos_spelling_of_host_text(path) : spell_bytes_without_character(path);
    return quote_argument(path.c_str(), argument, sizeof argument);
}

// Whether the member of row `row` is a name alone: no separator, not "." or "..", so that a
// path joined to it ends exactly where the name begins.
bool is_name_alone(int row) {
    std::string name = member_name(row);
    return name.find('/') == std::string::npos && find_last_char(name.data(), '\\') == nullptr && name != "." &&
           name != "..";
}

// How the part before a member meets it: as an argument of its own, or joined to it as the
// head of one path (the destination of a PAK extraction).
enum class MemberJoin { APART, JOINED };

// Runs `program` on row `row`: program, the archive, `before`, the member. A member whose
// path has no room in a command line, or that is no name alone where `before` is joined to
// it, is refused with the double beep.
void run_on_member(const char* program, const char* before, int row, MemberJoin join) {
    char argument[QUOTED_MEMBER_SIZE];
    if (member_argument(row, argument) && (join == MemberJoin::APART || is_name_alone(row)))
        run_tool_command(program, "", "", FILE_TABLE_SPARE_ROW, before, argument);
    else
        double_beep();
}

// Runs `program` on each marked member in table order, or on the cursor row when none is
// marked: program, the archive, `before`, the member. False, after the double beep, for an
// empty template.
bool run_on_members(const char* program, const char* before, MemberJoin join = MemberJoin::APART) {
    if (program[0] == 0) {
        double_beep();
        return false;
    }
    if (marked_count == 0) {
        run_on_member(program, before, cursor_index, join);
        return true;
    }
    for (int row = 0; row < entry_count; ++row)
        if (file_table[row].mark >= 0)
            run_on_member(program, before, row, join);
    return true;
}

// The destination asked for (or the current path taken) and the extraction confirmed; false
// after ESC, "no", or a destination that fails its check, whose error is shown.
bool confirm_extraction(bool to_destination) {
    if (input_path_prompt(to_destination ? PathPrompt::ASKED : PathPrompt::CURRENT_PATH, PromptPrefix::NONE,
                          archive_prompt_text(PROMPT_EXTRACT_DRIVE), "") != 1) {
        show_error_box(BoxAfterwards::CLOSED);
        return false;
    }
    show_destination_free(input_buffer);
    char name[ROW_NAME_TEXT_SIZE];
    return ask_yes_no("[Extract]", nullptr, "from ", archive_name(name), " to ", input_buffer, 1) == 1;
}

bool mag_allowed() {
    return browsed_archiver == ARCHIVER_LHA && std::strcmp(file_table[cursor_index].ext, "MAG") == 0 &&
           !high_resolution && config.archive_mag_view != 0;
}

// archive_dir = the root, listed; false (with the double beep) when the listing fails, which
// leaves last_error set.
bool open_root() {
    archive_dir.clear();
    read_level();
    if (last_error != ERR_NONE) {
        double_beep();
        return false;
    }
    return true;
}

// ---- the actions of the keys: each answers the next redraw, or LEAVE ----

int leave_key() { return LEAVE; }

int not_here() {
    double_beep();
    return REDRAW_NOTHING;
}

int delete_key() {
    delete_members();
    return reread_archive_level(browsed_archiver, LevelToList::THIS_OR_ABOVE) ? REDRAW_FULL : LEAVE;
}

int extract_key() {
    extract_members();
    return REDRAW_FULL;
}

int type_key() {
    if (cursor_on_directory())
        double_beep();
    else
        view_member();
    return REDRAW_FULL;
}

int enter_level() {
    const char separator = separator_of(browsed_archiver);
    if (!archive_dir.empty())
        archive_dir += separator;
    archive_dir += member_stored_name(cursor_index);
    if (!reread_archive_level(browsed_archiver, LevelToList::THIS_OR_ABOVE))
        return LEAVE;
    cursor_index = 0;
    return REDRAW_LIST;
}

int return_key() {
    if (cursor_on_directory())
        return enter_level();
    if (mag_allowed())
        show_mag_from_archive();
    else
        view_member();
    return REDRAW_FULL;
}

struct HeldKeyRow {
    KeyCode code;
    int (*action)();
};

constexpr HeldKeyRow HELD_KEYS[] = {
    {KEY_ESC, leave_key},       {letter_key('Q'), leave_key}, {KEY_F5, leave_key},
    {KEY_F1, delete_key},       {letter_key('D'), delete_key},
    {KEY_F3, extract_key},      {letter_key('E'), extract_key}, {letter_key('U'), extract_key},
    {KEY_F4, type_key},         {letter_key('T'), type_key},
    {KEY_RETURN, return_key},
    {KEY_F2, not_here},         {KEY_F6, not_here}, {KEY_F7, not_here}, {KEY_F8, not_here},
    {KEY_F9, not_here},         {KEY_F10, not_here},
};

int root_key(bool) {
    if (!has_levels(browsed_archiver))
        return REDRAW_NOTHING;
    if (marked_count != 0) {
        double_beep();
        return REDRAW_NOTHING;
    }
    if (!open_root())
        return LEAVE;
    cursor_index = 0;
    return REDRAW_LIST;
}

int up_key(bool) {
    return reread_archive_level(browsed_archiver, LevelToList::ONE_UP) ? REDRAW_LIST : LEAVE;
}

// A cursor or mark operation of the list, which draws what it changes.
template <void (*Operation)()>
int list_key(bool) {
    Operation();
    return REDRAW_NOTHING;
}

int up_or_next_page(bool shift) {
    if (shift)
        next_page();
    else
        cursor_up();
    return REDRAW_NOTHING;
}

int down_or_previous_page(bool shift) {
    if (shift)
        previous_page();
    else
        cursor_down();
    return REDRAW_NOTHING;
}

void mark_all() { clear_or_mark_all(); }

int flush_and_beep(bool) {
    flush_keyboard();
    beep();
    return REDRAW_NOTHING;
}

int picture_key(bool) {
    if (!mag_allowed())
        return REDRAW_NOTHING;
    show_mag_from_archive();
    return REDRAW_FULL;
}

int listing_key(bool) {
    config.detail_view = int16_t(config.detail_view ? 0 : 1);
    compute_layout();
    return REDRAW_PAGE;
}

// A key of HELD_KEYS that was typed: the character comes when the key was pressed between
// the look at the held keys and the read of the type-ahead, and it is up by the next look.
template <int (*Action)()>
int typed(bool) {
    return Action();
}

struct CharacterKeyRow {
    KeyCode ch;
    int (*action)(bool shift);
};

constexpr CharacterKeyRow CHARACTER_KEYS[] = {
    {0x1B, typed<leave_key>},
    {'Q', typed<leave_key>},
    {'D', typed<delete_key>},
    {'E', typed<extract_key>},
    {'U', typed<extract_key>},
    {'T', typed<type_key>},
    {0x0D, typed<return_key>},
    {'\\', root_key},
    {0x08, up_key},
    {KEY_ROLL_DOWN, list_key<previous_page>},
    {KEY_RIGHT, list_key<cursor_right>},
    {KEY_UP, up_or_next_page},
    {KEY_ROLL_UP, list_key<next_page>},
    {KEY_LEFT, list_key<cursor_left>},
    {KEY_DOWN, down_or_previous_page},
    {'\t', list_key<toggle_mark_and_redraw>},
    {' ', list_key<toggle_mark_and_step>},
    {KEY_HOME_CLR, list_key<mark_all>},
    {'*', list_key<mark_all>},
    {KEY_SHIFT_HOME_CLR, list_key<invert_marks>},
    {'/', list_key<invert_marks>},
    {0x0E, flush_and_beep},
    {0x10, flush_and_beep},
    {'G', picture_key},
    {'Z', listing_key},
};

// The next redraw for the key that is down or typed; REDRAW_NOTHING when there is none.
int handle_key() {
    int bank = 0;
    const KeyCode held = read_held_key(bank);
    for (const HeldKeyRow& row : HELD_KEYS)
        if (held == row.code) {
            flush_keyboard();   // the character the key typed
            return row.action();
        }
    KeyCode ch = read_key_char(bank);
    if (ch == 0) {
        idle_for_key();
        return REDRAW_NOTHING;
    }
    if (ch >= 'a' && ch <= 'z')
        ch = KeyCode(ch - 'a' + 'A');
    for (const CharacterKeyRow& row : CHARACTER_KEYS)
        if (ch == row.ch)
            return row.action(bank == KEY_BANK_SHIFT);
    return REDRAW_NOTHING;
}

void run_key_loop() {
    int mode = REDRAW_FULL;
    while (mode != LEAVE) {
        archive_browse_redraw(mode);
        put_clock(58, 0, 68, 0, config.color_clock);
        show_long_name(cursor_index, member_name(cursor_index));
        saved_cursor = cursor_index;
        last_error = ERR_NONE;   // what a command left is shown by it, or ends the mode
        mode = handle_key();
    }
}

// The drive table and rows back, the real directory read again with the cursor on the
// archive; the error that ended the mode in its box.
void leave_archive(int32_t archive_row) {
    archive_browsing = false;
    std::memcpy(drive_table, drive_table_save, sizeof drive_table);
    build_drive_rows(0);
    compute_rows();
    finish_on_row(FILE_TABLE_SPARE_ROW);
    cursor_index = archive_row;
    saved_cursor = archive_row;
    pause_frames(10);
    show_error_box(BoxAfterwards::CLOSED);
}

}  // namespace

void browse_archive() {
    pause_frames(5);
    const int32_t archive_row = cursor_index;
    saved_cursor = cursor_index;
    archive_browsing = true;
    std::memcpy(drive_table_save, drive_table, sizeof drive_table_save);
    file_table[FILE_TABLE_SPARE_ROW] = file_table[cursor_index];
    browsed_archiver = archive_reader_for_file(cursor_index);
    keep_marks_once = false;
    const bool readable =
        (browsed_archiver >= ARCHIVER_LHA && browsed_archiver <= ARCHIVER_ZOO) || browsed_archiver == ARCHIVER_HOST_FORMATS;
    if (!readable || marked_count != 0) {
        double_beep();
    } else if (open_root()) {
        pause_frames(5);
        cursor_index = 0;
        run_key_loop();
    }
    leave_archive(archive_row);
}

void archive_browse_redraw(int mode) {
    if (mode == REDRAW_NOTHING)
        return;
    if (mode == REDRAW_FULL) {
        clear_screen();
        draw_frame();
        draw_archiver_banner();
    }
    if (mode == REDRAW_FULL || mode == REDRAW_LIST) {
        if (cursor_index >= entry_count)
            cursor_index = entry_count - 1;
        if (cursor_index < 0)
            cursor_index = 0;
        if (!keep_marks_once)
            clear_marks();
        keep_marks_once = false;
        compute_layout();   // the pages of this level
        draw_disk_status();
    }
    if (entry_count != 0) {
        draw_page(cursor_index);
        draw_cursor(cursor_index, CursorBar::TURN_TO_PAGE);
    }
    draw_label_row(KEY_BANK_ARCHIVE_BROWSING, mask_type);
    pause_frames(10);
}

bool reread_archive_level(int a, LevelToList level) {
    browsed_archiver = a;
    if (level == LevelToList::ONE_UP)
        cut_archive_dir();
    read_level();
    if (level == LevelToList::THIS_OR_ABOVE && (last_error == ERR_DRIVE_OR_PATH || last_error == ERR_NO_ARCHIVED_FILES)) {
        const int16_t shown = last_error;
        archive_browse_redraw(REDRAW_FULL);
        show_error_box(BoxAfterwards::KEPT);
        cut_archive_dir();
        read_level();
        if (last_error == shown) {
            // Said once already: the mode ends without saying it again.
            last_error = ERR_NONE;
            return false;
        }
    }
    return last_error == ERR_NONE;
}

void view_member() {
    if (marked_count != 0) {
        double_beep();
        return;
    }
    const ArchiverEntry& row = archiver();
    if (row.print_cmd[0] == 0) {
        double_beep();
        return;
    }
    char argument[QUOTED_MEMBER_SIZE];
    if (!member_argument(cursor_index, argument) || (row.print_paged && !append_text(argument, config.pager_suffix))) {
        double_beep();
        return;
    }
    pause_frames(1);
    enter_child_screen(ChildBackground::AS_CONFIGURED);
    run_tool_command(row.print_cmd, "", "", FILE_TABLE_SPARE_ROW, " ", argument);
    pause_frames(5);
    wait_any_key();
    leave_child_screen();
    pause_frames(10);
}

void delete_members() {
    if ((marked_count == 0 && cursor_on_directory()) || archiver().delete_cmd[0] == 0) {
        double_beep();
        return;
    }
    char name[ROW_NAME_TEXT_SIZE];
    if (ask_yes_no("[Delete]", nullptr, "", "from ", archive_name(name), "", 1) == 1) {
        prepare_child_output();
        run_on_members(archiver().delete_cmd, " ");
        leave_child_screen();
        marked_count = 0;
    }
    pause_frames(5);
}

void extract_members() {
    if (marked_count == 0 && cursor_on_directory()) {
        double_beep();
        return;
    }
    const ArchiverEntry& row = archiver();
    const bool to_destination = takes_destination_directory(row);
    if (confirm_extraction(to_destination)) {
        add_trailing_backslash(input_buffer, sizeof input_buffer);
        // PAK takes the destination joined to the member; the others as an argument of its own.
        const MemberJoin join = browsed_archiver == ARCHIVER_PAK ? MemberJoin::JOINED : MemberJoin::APART;
        char head[PATH_BUFFER_SIZE + 2] = " ";
        if (to_destination)
            append_text(head, input_buffer);
        if (join == MemberJoin::APART)
            append_text(head, " ");
        prepare_child_output();
        if (run_on_members(row.extract_cmd, head, join) && marked_count != 0)
            keep_marks_once = true;
        leave_child_screen();
    }
    pause_frames(5);
}

void show_mag_from_archive() {
    keep_marks_once = true;
    enter_child_screen(ChildBackground::RESET);
    run_tool_command("team -k -u", "", "", FILE_TABLE_SPARE_ROW, "", "");
    leave_child_screen();
}
