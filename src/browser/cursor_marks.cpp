// Cursor movement, marks and masks. Writes cursor_index, the marks and the mask state.
#include "browser/cursor_marks.h"

#include "browser/browser_state.h"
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
#include "dialogs/prompts.h"

#include <algorithm>
#include <cstring>
#include <vector>

int32_t& cursor_index = browser_state.cursor_index;
int32_t& marked_count = browser_state.marked_count;
int32_t& mark_sequence = browser_state.mark_sequence;
uint64_t& marked_bytes = browser_state.marked_bytes;
int32_t& saved_marked_count = browser_state.saved_marked_count;
int16_t& mask_type = browser_state.mask_type;
char (&wild_name)[9] = browser_state.wild_name;
char (&wild_ext)[4] = browser_state.wild_ext;
int32_t& show_position = browser_state.show_position;
int32_t& play_position = browser_state.play_position;

namespace {

constexpr int WILD_MASK = 9;

void move_cursor_to(int row) {
    draw_cursor(cursor_index, CursorBar::REMOVED);
    cursor_index = row;
    draw_cursor(cursor_index, CursorBar::TURN_TO_PAGE);
}

void beep_at_end() {
    if (config.beep_at_list_end)
        beep();
}

// An archive level has no drive rows: its first row stands in for the current drive's.
int current_drive_row() { return archive_browsing ? 0 : drive_row_index(current_drive[0]); }

constexpr size_t WILD_ANSWER_MAX = 12;

uint64_t allocation_size(int row) { return allocated_bytes(file_table.host_size(row), cur_cluster_size); }

void mark_row(int row) {
    file_table[row].mark = mark_sequence++;
    ++marked_count;
    marked_bytes += allocation_size(row);
}

void unmark_row(int row) {
    file_table[row].mark = -1;
    --marked_count;
    const uint64_t size = allocation_size(row);
    marked_bytes = marked_bytes >= size ? marked_bytes - size : 0;
}

// The row next_marked_row found last: marks given in table order are found again right after it.
int last_marked_found = -1;

bool ext_in_list(const char* ext, const char (*list)[EXT_SIZE], int count, int capacity) {
    if (count > capacity)
        count = capacity;
    for (int i = 0; i < count; ++i)
        if (wildcard_match(list[i], ext))
            return true;
    return false;
}

template <typename Row>
bool ext_in_rows(const char* ext, const Row* rows, int count, int capacity) {
    if (count > capacity)
        count = capacity;
    for (int i = 0; i < count; ++i)
        if (wildcard_match(rows[i].ext, ext))
            return true;
    return false;
}

bool is_one_of(const char* ext, const char* const* list) {
    for (; *list; ++list)
        if (std::strcmp(ext, *list) == 0)
            return true;
    return false;
}

bool document_accepts(const FileEntry& e) {
    if (ext_in_list(e.ext, config.document_exts, config.document_ext_count, DOCUMENT_EXT_ROWS))
        return true;
    constexpr const char* NOT_A_README[] = {"COM", "EXE", "BAT", "BAK", nullptr};
    if (std::strcmp(e.name, "README") == 0 && !is_one_of(e.ext, NOT_A_README))
        return true;
    return std::strcmp(e.name, "READ") == 0 && std::strcmp(e.ext, "ME") == 0;
}

}  // namespace

void cursor_up() { move_cursor_to(cursor_index > 0 ? cursor_index - 1 : entry_count - 1); }

void cursor_down() { move_cursor_to(cursor_index + 1 < entry_count ? cursor_index + 1 : 0); }

void cursor_right() {
    const int target = cursor_index + rows_per_column;
    if (target < entry_count) {
        move_cursor_to(target);
        return;
    }
    if (cursor_index / items_per_page == last_page)
        beep_at_end();
    else
        move_cursor_to(entry_count - 1);
}

void cursor_left() {
    if (cursor_index >= rows_per_column)
        move_cursor_to(cursor_index - rows_per_column);
    else
        beep_at_end();
}

void next_page() {
    const int page = cursor_index / items_per_page;
    if (page < last_page)
        move_cursor_to((page + 1) * items_per_page);
    else
        move_cursor_to(current_drive_row());
}

void previous_page() {
    flush_keyboard();
    const int page = cursor_index / items_per_page;
    if (page == 0 && last_page > 0)
        move_cursor_to(last_page * items_per_page);
    else if (page <= 1)
        move_cursor_to(current_drive_row());
    else
        move_cursor_to((page - 1) * items_per_page);
}

int home_row() {
    if (std::strcmp(current_dir, "\\") != 0)
        return drive_count + 1;   // pulled into range once the directory is read
    return current_drive_row();
}

void toggle_mark() {
    flush_keyboard();
    const int row = cursor_index;
    if (!is_plain_file(row)) {
        beep();
        return;
    }
    if (file_table[row].mark < 0)
        mark_row(row);
    else
        unmark_row(row);
}

void toggle_mark_and_redraw() {
    toggle_mark();
    draw_cursor(cursor_index, CursorBar::TURN_TO_PAGE);
    draw_mark_status();
}

void toggle_mark_and_step() {
    toggle_mark();
    draw_mark_status();
    cursor_down();
}

void clear_marks() {
    mark_sequence = 0;
    marked_bytes = 0;
    marked_count = 0;
    for (int row = 0; row < entry_count; ++row)
        file_table[row].mark = -1;
}

void clear_or_mark_all() {
    const bool none_marked = marked_count == 0;
    clear_marks();
    if (none_marked)
        for (int row = 0; row < entry_count; ++row)
            if (is_plain_file(row))
                mark_row(row);
    draw_mark_status();
    redraw_mark_columns();
}

void invert_marks() {
    for (int row = 0; row < entry_count; ++row) {
        if (!is_plain_file(row))
            continue;
        if (file_table[row].mark < 0)
            mark_row(row);
        else
            unmark_row(row);
    }
    draw_mark_status();
    redraw_mark_columns();
}

void read_directory_keeping_marks() {
    struct KeptMark {
        char name[FILE_NAME_SIZE];
        char ext[FILE_EXT_SIZE];
        int32_t mark;
    };
    const auto before = [](const KeptMark& a, const KeptMark& b) {
        const int by_name = std::strcmp(a.name, b.name);
        return by_name != 0 ? by_name < 0 : std::strcmp(a.ext, b.ext) < 0;
    };
    const auto kept_of = [](const FileEntry& e) {
        KeptMark k{};
        copy_text(k.name, e.name);
        copy_text(k.ext, e.ext);
        k.mark = e.mark;
        return k;
    };
    std::vector<KeptMark> kept;
    for (int row = 0; row < entry_count; ++row) {
        FileEntry& e = file_table[row];
        if (e.mark < 0)
            continue;
        kept.push_back(kept_of(e));
        e.mark = -1;
    }
    std::sort(kept.begin(), kept.end(), before);
    read_directory();
    marked_count = 0;
    marked_bytes = 0;
    for (int row = 0; !kept.empty() && row < entry_count; ++row) {
        if (!is_plain_file(row))
            continue;
        const KeptMark probe = kept_of(file_table[row]);
        const auto it = std::lower_bound(kept.begin(), kept.end(), probe, before);
        if (it == kept.end() || before(probe, *it))
            continue;
        file_table[row].mark = it->mark;
        ++marked_count;
        marked_bytes += allocation_size(row);
    }
}

void mark_cursor_if_none() {
    saved_marked_count = marked_count;
    if (marked_count == 0) {
        file_table[cursor_index].mark = 0;
        marked_count = 1;
        mark_sequence = 1;
    }
}

void unmark_cursor_if_none() {
    if (saved_marked_count != 0)
        return;
    file_table[cursor_index].mark = -1;
    draw_mark_column(cursor_index);
    marked_count = 0;
    mark_sequence = 0;
}

int next_marked_row(int after) {
    // Marks are unique, so the mark after + 1 is the answer as soon as it is met. The walk
    // starts after the row found last and goes round the table once.
    const int start = last_marked_found >= 0 && last_marked_found < entry_count ? last_marked_found + 1 : 0;
    int best = -1;
    for (int step = 0; step < entry_count; ++step) {
        const int row = (start + step) % entry_count;
        const int mark = file_table[row].mark;
        if (mark > after && (best < 0 || mark < file_table[best].mark)) {
            best = row;
            if (mark == after + 1)
                break;
        }
    }
    last_marked_found = best;
    return best;
}

int first_marked_row() { return next_marked_row(-1); }

void set_mask(int k) {
    set_restore_name(nullptr, nullptr, cursor_index, 1);
    mask_type = int16_t(k);
    refresh_level = REFRESH_MARKS;
}

void input_wild_mask() {
    flush_keyboard();
    const char* dot = nullptr;
    for (;;) {
        input_buffer[0] = 0;
        if (prompt_edit_line("[Wild card] Input Entry >", 0) == -1) {
            double_beep();
            return;
        }
        upcase_ascii(input_buffer);
        dot = find_first_char(input_buffer, '.');
        if (dot != nullptr && std::strlen(input_buffer) <= WILD_ANSWER_MAX)
            break;
        double_beep();
    }
    copy_text_before(wild_name, input_buffer, dot);
    copy_text(wild_ext, dot + 1);
    mask_type = WILD_MASK;
    refresh_level = REFRESH_MARKS;
}

int mask_accepts(int row) {
    const FileEntry& e = file_table[row];
    switch (mask_type) {
    case 0: return 1;
    case 1: return ext_in_list(e.ext, config.source_exts, config.source_ext_count, SOURCE_EXT_ROWS);
    case 2: return document_accepts(e);
    case 3: return ext_in_list(e.ext, config.archive_exts, config.archive_ext_count, ARCHIVE_EXT_ROWS);
    case 4: return ext_in_list(e.ext, config.executable_exts, config.executable_ext_count, EXECUTABLE_EXT_ROWS);
    case 5: return ext_in_rows(e.ext, config.viewers, config.viewer_count, VIEWER_ROWS);
    case 6: return ext_in_rows(e.ext, config.players, config.player_count, PLAYER_ROWS);
    case 7: return ext_in_list(e.ext, config.mask_a_exts, config.mask_a_ext_count, MASK_EXT_ROWS);
    case 8: return ext_in_list(e.ext, config.mask_b_exts, config.mask_b_ext_count, MASK_EXT_ROWS);
    case WILD_MASK: return wildcard_match(wild_name, e.name) && wildcard_match(wild_ext, e.ext);
    default: return 0;
    }
}

int marked_run_in_progress() { return show_position != 0 || play_position != 0 ? 1 : 0; }
