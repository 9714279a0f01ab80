// Copy of a whole tree: a drive row or a directory row copied below a typed directory, every
// file through the per-file step of copy and move.
#pragma once

// The cursor row is a drive row or a directory. A target that is a file, or a tree whose copy
// would need directory paths longer than MS-DOS keeps, is refused with ERR_DRIVE_OR_PATH before
// anything is written.
void directory_copy(int row);
// Copies the tree below source_dir to target_dir; both buffers (PATH_BUFFER_SIZE bytes) grow
// and shrink with the depth and hold their entry values again on return. A symbolic link is
// copied as a link; a directory the copy is inside already (reached again through a mount) is
// not copied into itself. Returns the last directory-search result.
int copy_tree(char* source_dir, char* target_dir);
// "Directory " + path + " is Made." (made 1) or "Directory Copy Success" (made 0).
void directory_notice(const char* path, int made);
