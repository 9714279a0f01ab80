// The file list screen: frame, status values, pages of rows, the file line and the label
// row. Writes only the screen and the page state.
#include "browser/list_screen.h"

#include "browser/browser_state.h"
#include "browser/cursor_marks.h"
#include "browser/drive_figures.h"
#include "browser/file_table.h"
#include "browser/sorting.h"
#include "config/config_block.h"
#include "console/drive_table.h"
#include "console/fields.h"
#include "console/text_buffers.h"
#include "console/refresh.h"
#include "console/screen_rows.h"
#include "console/text_screen.h"
#include "dialogs/list_view.h"
#include "platform/dos/file_attributes.h"
#include "platform/dos/files.h"

#include <algorithm>
#include <cstring>

int16_t& columns_per_page = browser_state.columns_per_page;
int16_t& column_width = browser_state.column_width;
int16_t& column_gap = browser_state.column_gap;
int16_t& items_per_page = browser_state.items_per_page;
int32_t& current_page = browser_state.current_page;
int32_t& last_page = browser_state.last_page;
bool& long_name_shown = browser_state.long_name_shown;
RowCodes& long_name_cells = browser_state.long_name_cells;
char (&host_name_path)[80] = browser_state.host_name_path;
char (&host_name)[80] = browser_state.host_name;

namespace {

constexpr ColourNumber BLANK_COLOUR = 7;
constexpr int HEADER_BOTTOM = 4;
constexpr int PATH_FIELD = 50;
constexpr int MASK_FIELD = 12;
constexpr int MASK_FIELD_END = 78;
constexpr int WILD_MASK = 9;
constexpr int STATUS_ROW = 1;
// The marked count: at least 5 cells ending at column 78; a longer count moves its label
// left, keeping one blank after the used figure (which ends at column 57).
constexpr int MARKED_LABEL_COLUMN = 61;
constexpr int MARKED_COUNT_CELLS = 5;
constexpr int MARKED_COUNT_END = 78;
constexpr int MARKED_LEFTMOST = 59;
// The page numbers "current / last" end at column 74, each in at least 2 cells; more digits
// move them and their label left over the header's bottom rule.
constexpr int PAGE_ROW = HEADER_BOTTOM;
constexpr int PAGE_NUMBER_CELLS = 2;
constexpr int PAGE_FIELD_END = 74;
constexpr int PAGE_LABEL_CELLS = 7;   // " Page: " and a blank that the field's first cell takes
// Full listing: the size field starts one cell after a three-letter extension.
constexpr int SIZE_OFFSET = 13;
constexpr int SIZE_CELLS = 8;
constexpr int FILE_LINE_SIZE_COLUMN = 22;
constexpr int FILE_LINE_SIZE_CELLS = 10;
constexpr int LONG_NAME_COLUMN = 2;
constexpr int LONG_NAME_CELLS = 78;

bool full_listing() { return config.detail_view != 0; }

// True when `long_name` is the 8.3 name `shown` itself, or `shown` in lower case (as most host
// names are written): nothing the list does not already say.
bool is_name_or_lower_case(const char* long_name, const char* shown) {
    if (std::strcmp(long_name, shown) == 0)
        return true;
    size_t i = 0;
    for (; shown[i] != 0 && long_name[i] != 0; ++i) {
        const uint8_t c = uint8_t(shown[i]);
        if (is_kanji_lead_byte(c) && shown[i + 1] != 0) {
            if (long_name[i] != shown[i] || long_name[i + 1] != shown[i + 1])
                return false;
            ++i;
            continue;
        }
        const char lower = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c);
        if (long_name[i] != lower)
            return false;
    }
    return shown[i] == 0 && long_name[i] == 0;
}

// What the size column shows for rows that have no size, or null for a size.
const char* size_marker(int row) {
    const FileEntry& e = file_table[row];
    if (e.attr == ATTR_PARENT_ENTRY)
        return "<mother> ";
    if (e.attr == ATTR_SELF_ENTRY)
        return " <child> ";
    if (e.attr & DOS_ATTR_DIRECTORY)
        return " < dir > ";
    if (e.attr & DOS_ATTR_VOLUME)
        return " <label> ";
    return nullptr;
}

bool is_drive_row(int row) { return !archive_browsing && file_table[row].attr == ATTR_DRIVE_ENTRY; }

const char* device_name_of(int row) {
    const int type = drive_table[row].device_type;
    return type >= 0 && type < DEVICE_TYPE_COUNT ? DEVICE_NAMES[type] : DEVICE_NAMES[DEVICE_UNKNOWN];
}

void draw_drive_free_space(int row, int x, int y, ColourNumber colour) {
    query_disk_space(file_table[row].name[0], 1);
    put_figure(query_free, query_failed, 10, x + 21, y, colour);
    put_text(x + 32, y, colour, "bytes");
}

int label_column(int k) { return 4 + 7 * k + 3 * (k / 5); }

int digit_count(uint32_t value) {
    int count = 1;
    for (; value >= 10; value /= 10)
        ++count;
    return count;
}

void draw_name_and_ext(int row, int x, int y, ColourNumber colour, int ext_offset, bool with_dot) {
    const FileEntry& e = file_table[row];
    put_text(x, y, colour, e.name);
    if (e.ext[0] != 0) {
        if (with_dot)
            put_text(x + 8, y, colour, ".");
        put_text(x + ext_offset, y, colour, e.ext);
    }
}

}  // namespace

void compute_layout() {
    if (full_listing()) {
        columns_per_page = 2;
        column_width = 37;
        column_gap = 3;
    } else {
        columns_per_page = 6;
        column_width = 11;
        column_gap = 2;
    }
    items_per_page = int16_t(columns_per_page * rows_per_column);
    current_page = cursor_index / items_per_page;
    last_page = entry_count > 0 ? (entry_count - 1) / items_per_page : 0;
}

void row_position(int row, int& x, int& y) {
    const int within = row % items_per_page;
    x = 2 + within / rows_per_column * (column_width + column_gap);
    y = LIST_FIRST_ROW + within % rows_per_column;
}

int row_color(int row) {
    read_stored_bits(row);
    const uint8_t attr = file_table[row].attr;
    if (attr & ATTR_PSEUDO_ENTRY)
        return config.color_parent_entry;
    if ((attr & (DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM)) || (!archive_browsing && file_table.dot_name(row)))
        return config.color_file_hidden;
    if (attr & (DOS_ATTR_READ_ONLY | DOS_ATTR_VOLUME))
        return config.color_file_readonly;
    if (attr & DOS_ATTR_DIRECTORY)
        return config.color_directory;
    return config.color_file;
}

void draw_frame() {
    draw_box(0, 0, 79, HEADER_BOTTOM, config.color_frame);
    draw_horizontal_line(0, list_bottom_rule, 79, config.color_frame);
    put_text(17, 0, config.color_title, program_data.banner);
    const int label = config.color_status_label;
    put_text(1, 1, label, " Total:");
    put_text(22, 1, label, "Free:");
    put_text(41, 1, label, "Used:");
    put_text(1, 2, label, " Path =");
    put_text(61, 2, label, "Bytes:");
    put_text(1, 3, label, " File: ");
    put_text(61, 3, label, "Mask: ");
    // "Marked Files:" and " Page:" move with their figures: draw_mark_status, draw_page_numbers.
}

void draw_disk_status() {
    const int value = config.color_status_value;
    put_figure(cur_total, 0, 11, 9, 1, value);
    put_figure(cur_free, cur_failed, 11, 28, 1, value);
    put_figure(cur_used, cur_failed, 11, 47, 1, value);
    draw_mark_status();
    draw_mask_name();
    put_blanks(9, 2, PATH_FIELD, value);
    const size_t length = std::strlen(current_dir);
    char shown[PATH_FIELD + 1];
    copy_text(shown, current_drive);
    if (length < PATH_FIELD - 1) {
        append_text(shown, current_dir);
    } else {
        // Drop leading components until the rest fits after "X:\...\".
        constexpr size_t ELIDED_TAIL = PATH_FIELD - 7;
        const char* rest = current_dir;
        while (std::strlen(rest) > ELIDED_TAIL) {
            const char* separator = find_first_char(rest, '\\');
            if (separator == nullptr)
                break;
            rest = separator + 1;
        }
        append_text(shown, "\\...\\");
        append_text(shown, rest);
    }
    put_field(9, 2, value, shown, PATH_FIELD);
}

void draw_mark_status() {
    const int cells = std::max(MARKED_COUNT_CELLS, digit_count(uint32_t(marked_count)));
    const int label_column = MARKED_LABEL_COLUMN - (cells - MARKED_COUNT_CELLS);
    put_blanks(MARKED_LEFTMOST, STATUS_ROW, label_column - MARKED_LEFTMOST, BLANK_COLOUR);
    put_text(label_column, STATUS_ROW, config.color_status_label, "Marked Files:");
    put_number(uint32_t(marked_count), cells, MARKED_COUNT_END + 1 - cells, STATUS_ROW, config.color_status_value);
    put_figure(marked_bytes, 0, 11, 68, 2, config.color_status_value);
}

void draw_mask_name() {
    put_blanks(MASK_FIELD_END - MASK_FIELD + 1, 3, MASK_FIELD, config.color_status_value);
    char text[MASK_FIELD + 1] = "";
    if (mask_type == WILD_MASK) {
        copy_text(text, wild_name);
        append_text(text, ".");
        append_text(text, wild_ext);
    } else if (mask_type >= 0 && mask_type < KEY_LABELS_PER_BANK) {
        copy_text(text, config.key_labels[0][mask_type]);
    }
    const int length = int(std::strlen(text));
    put_text(MASK_FIELD_END + 1 - length, 3, config.color_status_value, text);
}

void draw_page(int row) {
    current_page = row / items_per_page;
    clear_list_area();
    const int first = current_page * items_per_page;
    for (int r = first; r < first + items_per_page && r < entry_count; ++r)
        draw_row(r, 0);
    draw_page_numbers();
}

void draw_row(int row, int highlighted) {
    int x, y;
    row_position(row, x, y);
    const ColourNumber colour = row_color(row) + (highlighted ? 8 : 0);
    draw_mark_column(row);
    if (!full_listing()) {
        draw_name_and_ext(row, x, y, colour, 8, false);
        return;
    }
    draw_name_and_ext(row, x, y, colour, 9, true);
    const FileEntry& e = file_table[row];
    if (is_drive_row(row)) {
        put_text(x + 12, y, colour, device_name_of(row));
        if (config.drive_free_space)
            draw_drive_free_space(row, x, y, colour);
        return;
    }
    if (const char* marker = size_marker(row))
        put_text(x + 12, y, colour, marker);
    else
        put_scaled_number(file_table.host_size(row), SIZE_CELLS, x + SIZE_OFFSET, y, colour);
    put_date(e.date, x + 23, y, colour);
    put_time(e.time, 5, x + 32, y, colour);
}

void draw_cursor(int row, CursorBar bar) {
    if (row < 0 || row >= entry_count)
        return;
    const bool highlighted = bar != CursorBar::REMOVED;
    if (row / items_per_page != current_page) {
        if (bar != CursorBar::TURN_TO_PAGE)
            return;
        draw_page(row);
    }
    int x, y;
    row_position(row, x, y);
    put_blanks(x, y, column_width, highlighted ? row_color(row) + 8 : BLANK_COLOUR);
    draw_row(row, highlighted);
    draw_file_line(archive_browsing ? FILE_TABLE_SPARE_ROW : row);
    const int drive_row = drive_row_index(current_drive[0]);
    if (highlighted && !archive_browsing && current_page == 0 && drive_row != row && drive_row < drive_count) {
        int dx, dy;
        row_position(drive_row, dx, dy);
        put_text(dx, dy, config.color_current_drive, file_table[drive_row].name);
        if (full_listing())
            put_text(dx + 12, dy, config.color_current_drive, device_name_of(drive_row));
    }
    if (figure_on_display == 1)
        show_directory_size(0);
    else if (figure_on_display == 2)
        show_free_space(0);
    figure_on_display = 0;
}

void draw_file_line(int row) {
    const ColourNumber colour = row_color(row);
    put_blanks(9, 3, PATH_FIELD, colour);
    const FileEntry& e = file_table[row];
    put_text(9, 3, colour, e.name);
    if (e.ext[0] != 0) {
        put_text(17, 3, colour, ".");
        put_text(18, 3, colour, e.ext);
    }
    if (is_drive_row(row)) {
        put_text(22, 3, colour, device_name_of(row));
    } else {
        if (const char* marker = size_marker(row))
            put_text(22, 3, colour, marker);
        else
            put_scaled_number(file_table.host_size(row), FILE_LINE_SIZE_CELLS, FILE_LINE_SIZE_COLUMN, 3, colour);
        put_date(e.date, 34, 3, colour);
        put_time(e.time, 8, 43, 3, colour);
    }
    const bool pseudo = (e.attr & ATTR_PSEUDO_ENTRY) != 0;
    const bool no_rh = pseudo || (e.attr & DOS_ATTR_VOLUME);
    put_text(52, 3, colour, !no_rh && (e.attr & DOS_ATTR_READ_ONLY) ? "R" : "_");
    put_text(54, 3, colour, !no_rh && (e.attr & DOS_ATTR_HIDDEN) ? "H" : "_");
    put_text(56, 3, colour, !pseudo && (e.attr & DOS_ATTR_SYSTEM) ? "S" : "_");
    put_text(58, 3, colour, !pseudo && (e.attr & DOS_ATTR_ARCHIVE) ? "A" : "_");
}

void draw_page_numbers() {
    const int cells = std::max(PAGE_NUMBER_CELLS, digit_count(uint32_t(last_page + 1)));
    const int start = PAGE_FIELD_END + 1 - (2 * cells + 4);   // "cc / ll "
    const int label_column = start - PAGE_LABEL_CELLS;
    const int leftmost = PAGE_FIELD_END + 1 - (2 * digit_count(FILE_TABLE_ROW_LIMIT) + 4) - PAGE_LABEL_CELLS;
    if (label_column > leftmost)
        draw_horizontal_line(leftmost, PAGE_ROW, label_column - 1, config.color_frame);
    put_text(label_column, PAGE_ROW, config.color_title, " Page:  ");
    const int value = config.color_status_value;
    put_blanks(start, PAGE_ROW, 2 * cells + 4, value);
    put_text(start + cells + 1, PAGE_ROW, value, "/");
    put_number(uint32_t(current_page + 1), cells, start, PAGE_ROW, value);
    put_number(uint32_t(last_page + 1), cells, start + cells + 3, PAGE_ROW, value);
}

void draw_label_row(KeyBank bank, int mask) {
    for (int k = 0; k < KEY_LABELS_PER_BANK; ++k) {
        const bool lit = bank == KEY_BANK_NONE && k == mask;
        put_text(label_column(k), label_row, lit ? config.color_fkey_highlight : config.color_fkey_label,
                 config.key_labels[bank][k]);
    }
    put_text(78, label_row, config.color_file, sort_order != SORT_NONE ? "S" : " ");
}

void highlight_label(KeyBank bank, int k) {
    put_text(label_column(k), label_row, config.color_fkey_highlight, config.key_labels[bank][k]);
}

void draw_mark_column(int row) {
    int x, y;
    row_position(row, x, y);
    const int mark = file_table[row].mark;
    if (mark < 0)
        put_text(x - 2, y, config.color_mark_number, "  ");
    else if (config.file_mark_symbol == 1)
        put_text(x - 2, y, config.color_mark_number, " *");
    else
        put_number(uint32_t(mark), 2, x - 2, y, config.color_mark_number);
}

void redraw_mark_columns() {
    const int first = current_page * items_per_page;
    for (int r = first; r < first + items_per_page && r < entry_count; ++r)
        draw_mark_column(r);
}

namespace {

int cursor_row() { return cursor_index; }

void cursor_name(char name[9], char ext[4]) {
    const FileEntry& entry = file_table[cursor_index];
    std::memcpy(name, entry.name, FILE_NAME_SIZE);
    name[FILE_NAME_SIZE - 1] = '\0';
    std::memcpy(ext, entry.ext, FILE_EXT_SIZE);
    ext[FILE_EXT_SIZE - 1] = '\0';
}

void redraw_rows(int top, int bottom) {
    if (items_per_page > 0) {
        const int first = current_page * items_per_page;
        int end = first + items_per_page;
        if (end > entry_count)
            end = entry_count;
        for (int row = first; row < end; ++row) {
            int x = 0, y = 0;
            row_position(row, x, y);
            if (y >= top && y <= bottom)
                draw_row(row, 0);
        }
    }
    draw_cursor(saved_cursor, CursorBar::TURN_TO_PAGE);
}

}  // namespace

void show_long_name(int row, const char* long_name) {
    char shown[ROW_NAME_TEXT_SIZE];
    const bool differs = long_name[0] != 0 && !is_name_or_lower_case(long_name, row_name_text(row, shown));
    const RowCodes now = row_codes(message_row);
    if (!now.blank() && !(long_name_shown && now == long_name_cells))
        return;   // a command's message
    if (long_name_shown && !differs)
        clear_message_line();
    long_name_shown = differs;
    if (!differs)
        return;
    char text[LONG_NAME_CELLS + 1];
    copy_text(text, long_name);
    clear_message_line();
    put_text(LONG_NAME_COLUMN, message_row, row_color(row), text);
    long_name_cells = row_codes(message_row);
}

void show_cursor_host_name() {
    const int row = cursor_index;
    char path[PATH_BUFFER_SIZE] = "";
    if (row >= drive_count && row < entry_count && !(file_table[row].attr & ATTR_PSEUDO_ENTRY)) {
        current_path(path);
        append_entry_name(path, sizeof path, ENTRY_NAME_IN_DIRECTORY, row);
    }
    if (std::strcmp(path, host_name_path) != 0) {
        copy_text(host_name_path, path);
        if (path[0] == 0 || !dos_host_name(path, host_name, sizeof host_name - 1))
            host_name[0] = 0;
    }
    show_long_name(row, host_name);
}

void forget_host_names() {
    host_name_path[0] = 0;
    host_name[0] = 0;
}

void connect_list_view() {
    list_view.cursor_row = cursor_row;
    list_view.cursor_name = cursor_name;
    list_view.redraw_rows = redraw_rows;
}
