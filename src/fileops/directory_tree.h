// The directory tree: a full-screen picker over the list area that shows the directories of
// one drive as an indented tree, the files of the directory under the cursor beside it, and
// the drive rows of the file table at the top for a change of drive.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int TREE_PATH_SIZE = 67;
constexpr int TREE_TEXT_SIZE = 61;

// One line, 128 bytes; line k lies at byte k x 128 of the large block.
struct TreeLine {
    char path[TREE_PATH_SIZE];   // full path with a trailing backslash ("A:\" for a drive)
    char text[TREE_TEXT_SIZE];   // the line as displayed
};
static_assert(sizeof(TreeLine) == 128);

constexpr int TREE_MAX_LINES = 509;   // 509 x 128 bytes fit the large block
constexpr int TREE_MAX_DEPTH = 9;     // deeper directories are scanned, not listed

// Rule characters, Shift-JIS, two bytes each.
constexpr uint16_t TREE_VERTICAL = 0x86A4;      // a continuing line of an outer level
constexpr uint16_t TREE_BRANCH = 0x86BE;        // to an entry with later siblings
constexpr uint16_t TREE_LAST_BRANCH = 0x86B6;   // to the last entry of its parent

// The lines while the picker runs (the large block), null otherwise.
extern TreeLine*& tree_lines;
// Depth of every line; 0 after the last line marks the end.
extern uint8_t (&tree_depth)[TREE_MAX_LINES + 1];
// Lines in use: the drive lines, the root of the chosen drive (depth 1), then the
// directories depth first.
extern int16_t& tree_length;
// The path chosen, empty when the picker was left without a choice.
extern char (&tree_result)[TREE_PATH_SIZE];

// Number of single-byte backslashes in `path` minus 1: "A:\SUB\" is 1.
int tree_path_depth(const char* path);

// Runs the picker on the drive `drive_letter` (the current drive when it has no drive row or
// is not ready). The choice is left in tree_result and in command_line.
void directory_tree(char drive_letter);
// Lets the line editor run the picker on TAB at a path prompt.
void connect_tree_picker();
// The root of drive line `drive_line` and its directories after the drive lines.
void build_tree(int drive_line);
// Appends the directories under `path` (with its trailing backslash), depth first. A directory
// the scan is inside already (reached again through a link or a mount) is listed, not scanned.
// Where the lines below would be too long for their paths, the scan goes on from a drive of
// its own, which stays while the tree is open (and after it, for the path chosen on it).
void scan_directory(const char* path);
// The same for a directory of depth `depth_of_directory` (0 for a root), whatever its path.
void scan_directory(const char* directory, int depth_of_directory);
// The last child of every parent gets TREE_LAST_BRANCH and its subtree loses the vertical
// rule of that level.
void finish_branches();
// previous -1: the whole page from line `first`; else only lines `previous` and `cursor`.
// Then the files of the cursor's directory beside the tree and its path on the message line.
void draw_tree(int cursor, int first, int previous);
