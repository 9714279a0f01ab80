// Disk figures and directory sizes. Writes the figures of this module, the size of a drive's
// row (its free bytes), drive_free_space, and the screen cells of the figures it draws.
#include "browser/drive_figures.h"

#include "browser/browser_state.h"
#include "browser/cursor_marks.h"
#include "browser/deep_directories.h"
#include "browser/directory_walk.h"
#include "browser/file_table.h"
#include "browser/list_screen.h"
#include "config/config_block.h"
#include "console/drive_table.h"
#include "console/fields.h"
#include "console/refresh.h"
#include "console/text_screen.h"
#include "dialogs/messages.h"
#include "platform/dos/file_attributes.h"
#include "platform/dos/files.h"

#include <cstdint>
#include <cstring>

uint32_t& cur_cluster_size = browser_state.cur_cluster_size;
uint64_t& cur_free = browser_state.cur_free;
uint64_t& cur_total = browser_state.cur_total;
uint64_t& cur_used = browser_state.cur_used;
uint32_t& query_cluster_size = browser_state.query_cluster_size;
uint64_t& query_free = browser_state.query_free;
uint64_t& query_total = browser_state.query_total;
uint64_t& query_used = browser_state.query_used;
int16_t& cur_failed = browser_state.cur_failed;
int16_t& query_failed = browser_state.query_failed;
int16_t& figure_on_display = browser_state.figure_on_display;
uint64_t& dir_size_clusters = browser_state.dir_size_clusters;

namespace {

constexpr uint32_t DIRECTORY_ENTRY_BYTES = 32;

constexpr int WAIT_COLUMN = 38;
constexpr ColourNumber WAIT_COLOUR = 26;
constexpr ColourNumber BLANK_COLOUR = 7;
constexpr int ROW_FIGURE_OFFSET = 21;
constexpr int ROW_FIGURE_WIDTH = 10;
constexpr int ROW_BYTES_OFFSET = 32;
constexpr int HEADER_ROW = 1;
constexpr int HEADER_FREE_COLUMN = 28;
constexpr int HEADER_USED_COLUMN = 47;
constexpr int HEADER_FIGURE_WIDTH = 11;
constexpr int DESTINATION_COLUMN = 22;
constexpr int DESTINATION_FIGURE_COLUMN = 35;
constexpr int DESTINATION_TAIL_COLUMN = 46;
constexpr int DESTINATION_END_COLUMN = 58;

constexpr char MEDIA_ERROR[] = " MediaErr ";
constexpr int MEDIA_ERROR_CELLS = int(sizeof MEDIA_ERROR) - 1;

// The figure last drawn on the cursor row, for drawing it again without a new query.
uint64_t& row_figure = browser_state.row_figure;
int& row_figure_failed = browser_state.row_figure_failed;

DirectoryWalk size_walk;

char upper(char letter) { return letter >= 'a' && letter <= 'z' ? char(letter - 'a' + 'A') : letter; }

// The drive-table cell of the letter, or -1.
int drive_cell(char letter) {
    const char wanted = upper(letter);
    for (int i = 0; i < DRIVE_TABLE_ROWS && drive_table[i].letter != 0; ++i)
        if (upper(drive_table[i].letter) == wanted)
            return i;
    return -1;
}

bool is_network_drive(char letter) {
    const int cell = drive_cell(letter);
    return cell >= 0 && drive_table[cell].device_type == DEVICE_REMOTE;
}

bool full_listing() { return config.detail_view != 0; }

uint64_t add_clusters(uint64_t count, uint64_t more) { return more > FIGURE_MAX - count ? FIGURE_MAX : count + more; }

// 1 when the path ends in a backslash that is not the trail byte of a double-byte character.
bool ends_in_separator(const char* path) {
    bool last_was_separator = false;
    for (size_t i = 0; path[i] != 0; ++i) {
        if (is_kanji_lead_byte(uint8_t(path[i])) && path[i + 1] != 0) {
            ++i;
            last_was_separator = false;
        } else {
            last_was_separator = path[i] == '\\';
        }
    }
    return last_was_separator;
}

// path + "\" (not doubled) + component; false, with the path unchanged, when it does not fit.
bool append_component(char* path, int path_size, const char* component) {
    const size_t length = std::strlen(path);
    const size_t separator = ends_in_separator(path) ? 0 : 1;
    const size_t added = std::strlen(component);
    if (length + separator + added + 1 > size_t(path_size))
        return false;
    if (separator)
        path[length] = '\\';
    std::memcpy(path + length + separator, component, added + 1);
    return true;
}

// A directory walk under the critical-error guard. A break or path error of the walk itself
// stays in last_error; otherwise a critical error caught on the way takes its place.
uint64_t guarded_directory_size(char* path, int path_size) {
    install_error_guard();
    const uint64_t bytes = directory_size(path, path_size);
    const int16_t walk_error = last_error;
    collect_critical_error();
    if (walk_error != ERR_NONE)
        last_error = walk_error;
    return bytes;
}

void draw_row_figure(int row, uint64_t figure, int failed, ColourNumber colour) {
    int x, y;
    row_position(row, x, y);
    put_figure(figure, failed, ROW_FIGURE_WIDTH, x + ROW_FIGURE_OFFSET, y, colour);
    put_text(x + ROW_BYTES_OFFSET, y, colour, "bytes");
}

void draw_cursor_figure(int query) {
    const int row = cursor_index;
    const ColourNumber colour = row_color(row) + (query ? 8 : 0);
    draw_row_figure(row, row_figure, row_figure_failed, colour);
}

bool is_drive_row(int row) { return row >= 0 && row < entry_count && file_table[row].attr == ATTR_DRIVE_ENTRY; }

bool is_directory_row(int row) {
    return row >= 0 && row < entry_count && (file_table[row].attr & DOS_ATTR_DIRECTORY) != 0;
}

}  // namespace

void put_figure(uint64_t value, int failed, int width, int column, int row, ColourNumber colour) {
    if (!failed) {
        put_scaled_number(value, width, column, row, colour);
        return;
    }
    const int pad = width > MEDIA_ERROR_CELLS ? width - MEDIA_ERROR_CELLS : 0;
    put_blanks(column, row, pad, colour);
    put_field(column + pad, row, colour, MEDIA_ERROR, width - pad);
}

uint64_t query_disk_space(char letter, int query_only) {
    const char drive[] = {letter, ':', 0};
    return query_path_space(drive, query_only);
}

uint64_t query_path_space(const char* path, int query_only) {
    const char letter = path[0];
    DiskFreeSpace space {};
    install_error_guard();
    const DosError error = dos_get_free_space_of_path(path, space);
    collect_critical_error();
    if (error == DOS_OK) {
        query_cluster_size = uint32_t(space.sectors_per_cluster) * space.bytes_per_sector;
        const uint64_t used_clusters =
            space.total_clusters > space.free_clusters ? space.total_clusters - space.free_clusters : 0;
        query_free = clusters_to_bytes(space.free_clusters, query_cluster_size);
        query_total = clusters_to_bytes(space.total_clusters, query_cluster_size);
        query_used = clusters_to_bytes(used_clusters, query_cluster_size);
        query_failed = 0;
    } else {
        query_free = FIGURE_FAILED;
        query_used = FIGURE_FAILED;
        query_failed = 1;
    }
    if (!query_only) {
        cur_cluster_size = query_cluster_size;
        cur_free = query_free;
        cur_total = query_total;
        cur_used = query_used;
        cur_failed = query_failed;
        const int cell = drive_cell(letter);
        if (cell >= 0 && cell < drive_count)
            file_table.set_size(cell, query_free);
    }
    return query_used;
}

namespace {

// One level of directory_size, on a path short enough for a level more.
uint64_t directory_size_here(char* path, int path_size) {
    const uint32_t cluster = query_cluster_size ? query_cluster_size : 1;
    if (!enter_directory(size_walk, path))
        return clusters_to_bytes(dir_size_clusters, cluster);
    put_text(WAIT_COLUMN, label_row, WAIT_COLOUR, "Wait");
    const size_t base = std::strlen(path);
    FindData* const caller_area = dos_get_transfer_area();
    FindData found;
    dos_set_transfer_area(&found);

    if (!append_component(path, path_size, "*.*"))
        last_error = ERR_DRIVE_OR_PATH;
    if (last_error == ERR_NONE) {
        for (DosError e = dos_find_first(path, DOS_SEARCH_FILES_AND_DIRECTORIES); e == DOS_OK;
             e = dos_find_next()) {
            poll_user_break();
            if (last_error != ERR_NONE)
                break;
            if (found.name[0] == '.' || !(found.attribute & DOS_ATTR_DIRECTORY))
                continue;
            path[base] = 0;
            if (!append_component(path, path_size, found.name)) {
                last_error = ERR_DRIVE_OR_PATH;
                break;
            }
            dir_size_clusters = add_clusters(dir_size_clusters, 1);
            directory_size(path, path_size);
            dos_set_transfer_area(&found);
            if (last_error != ERR_NONE)
                break;
        }
    }

    path[base] = 0;
    uint64_t counted = 0;
    if (last_error == ERR_NONE && append_component(path, path_size, "*.*")) {
        for (DosError e = dos_find_first(path, DOS_SEARCH_ALL); e == DOS_OK && last_error == ERR_NONE; e = dos_find_next()) {
            if (found.attribute & (DOS_ATTR_DIRECTORY | DOS_ATTR_VOLUME))
                continue;
            dir_size_clusters = add_clusters(dir_size_clusters, clusters_for(dos_found_size(found), cluster));
            ++counted;
        }
        dir_size_clusters = add_clusters(dir_size_clusters, counted * DIRECTORY_ENTRY_BYTES / cluster);
    }

    path[base] = 0;
    dos_set_transfer_area(caller_area);
    leave_directory(size_walk);
    put_text(WAIT_COLUMN, label_row, BLANK_COLOUR, "    ");
    return clusters_to_bytes(dir_size_clusters, cluster);
}

}  // namespace

uint64_t directory_size(char* path, int path_size) {
    // Deeper than a DOS path: on through a drive of its own.
    WalkRoot root;
    reroot_deep_walk(path, size_t(path_size), root);
    const uint64_t bytes = directory_size_here(path, path_size);
    end_deep_walk(path, size_t(path_size), root);
    return bytes;
}

void show_directory_size(int query) {
    if (!full_listing()) {
        if (query)
            double_beep();
        return;
    }
    if (query) {
        const int row = cursor_index;
        if (is_drive_row(row)) {
            const char letter = file_table[row].name[0];
            row_figure = query_disk_space(letter, 1);
            row_figure_failed = query_failed;
            if (is_network_drive(letter) && !query_failed) {
                char path[PATH_BUFFER_SIZE] = {letter, ':', '\\', 0};
                dir_size_clusters = 0;
                row_figure = guarded_directory_size(path, PATH_BUFFER_SIZE);
            }
        } else if (is_directory_row(row)) {
            query_disk_space(current_drive[0], 1);
            if (last_error == ERR_NONE && query_failed) {
                // No cluster size to count with.
                row_figure = FIGURE_FAILED;
                row_figure_failed = 1;
            } else if (last_error == ERR_NONE) {
                char path[PATH_BUFFER_SIZE];
                current_path(path);
                append_entry_name(path, sizeof path, ENTRY_NAME_IN_DIRECTORY, row);
                dir_size_clusters = 1;
                row_figure = guarded_directory_size(path, PATH_BUFFER_SIZE);
                row_figure_failed = 0;
            }
        } else {
            double_beep();
            return;
        }
        if (last_error != ERR_NONE) {
            saved_cursor = cursor_index;
            show_error_box(BoxAfterwards::CLOSED);
            return;
        }
    }
    draw_cursor_figure(query);
    figure_on_display = 1;
    if (query)
        last_error = ERR_NONE;
}

void show_free_space(int query) {
    if (!full_listing() || !is_drive_row(cursor_index)) {
        if (query)
            double_beep();
        return;
    }
    if (query) {
        query_disk_space(file_table[cursor_index].name[0], 1);
        row_figure = query_free;
        row_figure_failed = query_failed;
    }
    draw_cursor_figure(query);
    figure_on_display = 2;
    if (query)
        last_error = ERR_NONE;
}

void toggle_drive_free_space() {
    config.drive_free_space = config.drive_free_space ? 0 : 1;
    if (current_page == 0) {
        for (int row = 0; row < drive_count && row < entry_count && row < items_per_page; ++row) {
            int x, y;
            row_position(row, x, y);
            put_blanks(x, y, column_width, BLANK_COLOUR);
            draw_row(row, 0);
        }
    }
    draw_cursor(cursor_index, CursorBar::ON_PAGE_ONLY);
}

void update_drive_figures(char letter) {
    if (is_network_drive(letter) || last_error != ERR_NONE)
        return;
    query_disk_space(letter, 1);
    if (upper(letter) == upper(current_drive[0])) {
        put_figure(query_free, query_failed, HEADER_FIGURE_WIDTH, HEADER_FREE_COLUMN, HEADER_ROW,
                   config.color_status_value);
        put_figure(query_used, query_failed, HEADER_FIGURE_WIDTH, HEADER_USED_COLUMN, HEADER_ROW,
                   config.color_status_value);
    }
    if (config.drive_free_space && current_page == 0 && full_listing()) {
        const int row = drive_cell(letter);
        if (row >= 0 && row < drive_count && row < entry_count && row < items_per_page)
            draw_row_figure(row, query_free, query_failed, row_color(row));
    }
}

void show_destination_free(const char* path) {
    const char letter = path[0];
    if (is_network_drive(letter) || last_error != ERR_NONE)
        return;
    update_drive_figures(letter);
    query_path_space(path, 1);
    const int y = list_bottom_rule;
    put_text(DESTINATION_COLUMN, y, config.color_title, " Destination ");
    put_figure(query_free, query_failed, HEADER_FIGURE_WIDTH, DESTINATION_FIGURE_COLUMN, y, config.color_title);
    put_text(DESTINATION_TAIL_COLUMN, y, config.color_title, " bytes Free ");
}

void erase_destination_free() {
    draw_horizontal_line(DESTINATION_COLUMN, list_bottom_rule, DESTINATION_END_COLUMN, config.color_frame);
}
