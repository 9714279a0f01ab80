// Sorting of the file table and the sort menu. Writes file_table (row order), sort_order and,
// through the menu, refresh_level and the restore request.
#include "browser/sorting.h"

#include "browser/browser_state.h"
#include "browser/cursor_marks.h"
#include "browser/file_table.h"
#include "config/config_block.h"
#include "console/refresh.h"
#include "console/text_screen.h"
#include "dialogs/messages.h"
#include "platform/dos/file_attributes.h"

#include <cstdint>

int16_t& sort_order = browser_state.sort_order;

namespace {

// Rank of each row kind in a sorted list; directories and files share the last two places,
// in the order sort_dir_last gives them.
enum Rank {
    RANK_DRIVE = 0,
    RANK_LABEL = 1,
    RANK_SELF = 2,
    RANK_PARENT = 3,
    RANK_GROUP = 4,
};

constexpr int KIND_FILE = 0;
constexpr int KIND_LABEL = 8;
constexpr int KIND_DIRECTORY = 16;

int row_kind(const FileEntry& e) {
    if (e.attr & DOS_ATTR_DIRECTORY)
        return KIND_DIRECTORY;
    if (e.attr & DOS_ATTR_VOLUME)
        return KIND_LABEL;
    if (e.attr & ATTR_PSEUDO_ENTRY)
        return e.attr;
    return KIND_FILE;
}

int kind_rank(int kind) {
    switch (kind) {
    case ATTR_DRIVE_ENTRY: return RANK_DRIVE;
    case KIND_LABEL: return RANK_LABEL;
    case ATTR_SELF_ENTRY: return RANK_SELF;
    case ATTR_PARENT_ENTRY: return RANK_PARENT;
    default: return RANK_GROUP;   // directories, plain files and unknown pseudo rows
    }
}

// Byte by byte, unsigned, within the field; the NUL that ends the shorter text is smaller.
int compare_text(const char* a, const char* b, int size) {
    for (int i = 0; i < size; ++i) {
        const uint8_t ca = uint8_t(a[i]);
        const uint8_t cb = uint8_t(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
    return 0;
}

int compare_names(const FileEntry& a, const FileEntry& b) { return compare_text(a.name, b.name, FILE_NAME_SIZE); }
int compare_exts(const FileEntry& a, const FileEntry& b) { return compare_text(a.ext, b.ext, FILE_EXT_SIZE); }

// The later time stamp first.
int compare_stamps(const FileEntry& a, const FileEntry& b) {
    const uint16_t da = a.date, db = b.date;
    if (da != db)
        return da > db ? -1 : 1;
    const uint16_t ta = a.time, tb = b.time;
    if (ta != tb)
        return ta > tb ? -1 : 1;
    return 0;
}

int compare_keys(const FileEntry& a, const FileEntry& b, int order, bool directories) {
    int r;
    if (order == SORT_BY_TIME) {
        r = compare_stamps(a, b);
        return r ? r : compare_names(a, b);
    }
    if (order == SORT_BY_EXTENSION && !directories) {
        r = compare_exts(a, b);
        return r ? r : compare_names(a, b);
    }
    r = compare_names(a, b);
    return r ? r : compare_exts(a, b);
}

// Heap sort: in place, no memory beyond one row, and safe whatever the comparison says. With
// `keep_marks` the marks stay on their table positions instead of travelling with the rows.
void swap_rows(int i, int j, bool keep_marks) {
    file_table.swap_rows(i, j);
    if (keep_marks) {
        const int32_t mark = file_table[i].mark;
        file_table[i].mark = file_table[j].mark;
        file_table[j].mark = mark;
    }
}

void sift_down(int root, int count, int order, bool keep_marks) {
    for (;;) {
        int child = 2 * root + 1;
        if (child >= count)
            return;
        if (child + 1 < count && compare_rows(file_table[child], file_table[child + 1], order) < 0)
            ++child;
        if (compare_rows(file_table[root], file_table[child], order) >= 0)
            return;
        swap_rows(root, child, keep_marks);
        root = child;
    }
}

void sort_rows(int count, int order, bool keep_marks) {
    for (int i = count / 2 - 1; i >= 0; --i)
        sift_down(i, count, order, keep_marks);
    for (int end = count - 1; end > 0; --end) {
        swap_rows(0, end, keep_marks);
        sift_down(0, end, order, keep_marks);
    }
}

const char* const SORT_CHOICES[] = {
    "Sort by File Name",
    "Sort by File Extension",
    "Sort by Time Stamp",
    "Quit Sortting Display",
};
constexpr int SORT_CHOICE_COUNT = 4;
constexpr int SORT_BOX_WIDTH = 30;
constexpr int SORT_BOX_HEIGHT = 8;

}  // namespace

int compare_rows(const FileEntry& a, const FileEntry& b, int order) {
    const int kind_a = row_kind(a);
    const int kind_b = row_kind(b);
    const int rank_a = kind_rank(kind_a);
    const int rank_b = kind_rank(kind_b);
    if (rank_a != rank_b)
        return rank_a < rank_b ? -1 : 1;
    switch (rank_a) {
    case RANK_DRIVE:
        return drive_row_index(a.name[0]) - drive_row_index(b.name[0]);
    case RANK_LABEL:
    case RANK_SELF:
    case RANK_PARENT:
        return 0;
    default:
        break;
    }
    const bool dir_a = kind_a == KIND_DIRECTORY;
    const bool dir_b = kind_b == KIND_DIRECTORY;
    if (dir_a != dir_b) {
        // -1 puts the directories after the files; any other value before them.
        const int directory_side = config.sort_dir_last < 0 ? 1 : -1;
        return dir_a ? directory_side : -directory_side;
    }
    return compare_keys(a, b, order, dir_a);
}

void sort_table(int order) {
    if (sort_order == SORT_NONE)
        return;
    if (restore_request == 2)
        set_restore_name("", "", cursor_index, 2);
    if (order != SORT_BY_NAME && order != SORT_BY_EXTENSION && order != SORT_BY_TIME)
        return;
    // While a show or play list of marked files runs, the marks stay on their table
    // positions instead of travelling with the rows.
    const bool keep_marks = marked_run_in_progress() && marked_count > 0;
    sort_rows(entry_count, order, keep_marks);
}

void sort_menu() {
    saved_cursor = cursor_index;
    open_box(SORT_BOX_WIDTH, SORT_BOX_HEIGHT);
    set_cursor_visible(0);
    const int x = box_left;
    const int y = box_top;
    put_text(x + 2, y, config.color_dialog_title, "Choose File Sort Condition");
    draw_menu_hints(x + 2, y + 1);
    const int choice = run_choice_menu(SORT_CHOICES, SORT_CHOICE_COUNT, x + 4, y + 4, 0, MenuEnds::WRAP);
    close_box(SORT_BOX_HEIGHT);
    if (choice < 0)
        return;
    sort_order = int16_t(choice);
    sort_table(choice);
    refresh_level = choice == SORT_NONE ? REFRESH_MARKS : REFRESH_LAYOUT;
    restore_request = choice == SORT_NONE ? 3 : 2;
    sort_table(choice);
}
