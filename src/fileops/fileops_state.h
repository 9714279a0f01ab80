// Every mutable global of the file operations in one record, so that all of it is saved and
// given back by one copy. The names the code uses are references into it, declared in the
// headers of their modules; the fields give the start-up values.
#pragma once

#include "fileops/copy_move.h"
#include "fileops/directory_tree.h"

#include <cstdint>

struct FileopsState {
    // copy_move.h
    int16_t same_name_choice = CHOICE_NOT_CHOSEN;
    int16_t target_abnormal = 0;

    // directory_tree.h
    TreeLine* tree_lines = nullptr;
    uint8_t tree_depth[TREE_MAX_LINES + 1] = {};
    int16_t tree_length = 0;
    char tree_result[TREE_PATH_SIZE] = {};
    unsigned tree_drives = 0;   // the drives of their own the tree's lines lie on, bit 0 for A
};

inline constinit FileopsState fileops_state;
