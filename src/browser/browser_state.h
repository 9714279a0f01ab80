// Every mutable global of the browser in one record, so that all of it is saved and given back
// by one copy. The names the code uses are references into it, declared in the headers of
// their modules (the private ones in their .cpp); the fields give the start-up values.
#pragma once

#include "browser/file_table.h"
#include "browser/sorting.h"
#include "console/text_screen.h"

#include <cstdint>

struct BrowserState {
    // file_table.h
    FileTable file_table = {};
    int32_t entry_count = 0;
    int16_t drive_count = 0;
    bool archive_browsing = false;
    char current_drive[3] = "A:";
    char current_dir[65] = "\\";
    char parsed_drive[3] = "A:";
    char parsed_dir[66] = "\\";
    char restore_name[9] = "";
    char restore_ext[4] = "";
    int16_t restore_request = 0;
    uint64_t listed_version = 0;   // of the current directory when it was last read

    // cursor_marks.h
    int32_t cursor_index = 0;
    int32_t marked_count = 0;
    int32_t mark_sequence = 0;
    uint64_t marked_bytes = 0;
    int32_t saved_marked_count = 0;
    int16_t mask_type = 0;
    char wild_name[9] = "*";
    char wild_ext[4] = "*";
    int32_t show_position = 0;
    int32_t play_position = 0;

    // list_screen.h: the full listing
    int16_t columns_per_page = 2;
    int16_t column_width = 37;
    int16_t column_gap = 3;
    int16_t items_per_page = 34;
    int32_t current_page = 0;
    int32_t last_page = 0;
    // list_screen.h: the long name of the cursor row on the message line
    bool long_name_shown = false;
    RowCodes long_name_cells = {};   // the message line as the long name left it
    char host_name_path[80] = "";    // the row whose host name host_name holds
    char host_name[80] = "";

    // sorting.h
    int16_t sort_order = SORT_NONE;

    // drive_figures.h, and the figure last drawn on the cursor row
    uint32_t cur_cluster_size = 0;
    uint64_t cur_free = 0;
    uint64_t cur_total = 0;
    uint64_t cur_used = 0;
    uint32_t query_cluster_size = 0;
    uint64_t query_free = 0;
    uint64_t query_total = 0;
    uint64_t query_used = 0;
    int16_t cur_failed = 0;
    int16_t query_failed = 0;
    int16_t figure_on_display = 0;
    uint64_t dir_size_clusters = 0;
    uint64_t row_figure = 0;
    int row_figure_failed = 0;
};

inline constinit BrowserState browser_state;
