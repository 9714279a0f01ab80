// Sorting of the file table: the special rows first in a fixed order, directories before or
// after the files, each group by name, extension or time stamp.
#pragma once

#include "browser/file_table.h"

#include <cstdint>

constexpr int16_t SORT_BY_NAME = 0;
constexpr int16_t SORT_BY_EXTENSION = 1;
constexpr int16_t SORT_BY_TIME = 2;
constexpr int16_t SORT_NONE = 3;

extern int16_t& sort_order;   // starts as SORT_NONE

// Negative when a goes first, positive when b does, 0 when equal.
int compare_rows(const FileEntry& a, const FileEntry& b, int order);
void sort_table(int order);
void sort_menu();
