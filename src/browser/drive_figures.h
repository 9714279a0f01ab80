// Disk figures: the current drive's total, free and used bytes, the last query of any drive,
// directory-size walks, and the figures drawn on the cursor row and the list bottom rule.
// Byte figures are 64-bit, as the host's disks and files are; a failed query is told by
// query_failed / cur_failed (its free and used figures then read FIGURE_FAILED).
#pragma once

#include "console/text_screen.h"

#include <cstdint>

constexpr uint64_t FIGURE_FAILED = UINT64_MAX;
constexpr uint64_t FIGURE_MAX = UINT64_MAX;

extern uint32_t &cur_cluster_size, &query_cluster_size;
extern uint64_t &cur_free, &cur_total, &cur_used;
extern uint64_t &query_free, &query_total, &query_used;
extern int16_t& cur_failed;          // 1 when the current drive's figures come from a failed query
extern int16_t& query_failed;        // 1 when the last query failed
extern int16_t& figure_on_display;   // 0 none, 1 size or use, 2 free space on the cursor row
extern uint64_t& dir_size_clusters;

// clusters x cluster_size bytes, FIGURE_MAX when the product does not fit 64 bits.
constexpr uint64_t clusters_to_bytes(uint64_t clusters, uint32_t cluster_size) {
    return clusters != 0 && cluster_size > FIGURE_MAX / clusters ? FIGURE_MAX : clusters * cluster_size;
}
// Whole clusters a file of `size` bytes takes (size itself for a cluster size of 0).
constexpr uint64_t clusters_for(uint64_t size, uint32_t cluster_size) {
    return cluster_size == 0 ? size : size / cluster_size + (size % cluster_size != 0 ? 1 : 0);
}
// The bytes a file of `size` bytes allocates: rounded up to whole clusters.
constexpr uint64_t allocated_bytes(uint64_t size, uint32_t cluster_size) {
    return cluster_size == 0 ? size : clusters_to_bytes(clusters_for(size, cluster_size), cluster_size);
}

// A figure right-aligned in `width` cells (scaled with a unit when its digits do not fit),
// or " MediaErr " there when `failed`.
void put_figure(uint64_t value, int failed, int width, int column, int row, ColourNumber colour);

// The figures of the file system that holds drive `letter`'s current directory. Returns
// query_used, FIGURE_FAILED on failure (then query_failed is 1).
uint64_t query_disk_space(char letter, int query_only);
// The same for the file system that holds `path` ("X:\DIR", a file, or a directory not
// made yet: its nearest existing parent).
uint64_t query_path_space(const char* path, int query_only);
// Adds the clusters of the tree at `path` (a buffer of path_size bytes, restored on return)
// to dir_size_clusters and returns dir_size_clusters x query_cluster_size. A directory the walk
// is inside already (reached again through a link or a mount) is not walked again.
uint64_t directory_size(char* path, int path_size);
void show_directory_size(int query);
void show_free_space(int query);
void toggle_drive_free_space();
void update_drive_figures(char letter);
// The drive figures of `path`'s drive brought up to date, and the free space of the file
// system that holds `path` on the list bottom rule.
void show_destination_free(const char* path);
void erase_destination_free();
