// Delete, make directory, change drive and directory by input, and rename; and the two
// file-system steps other commands share: deleting one file and making a directory path.
// Every MS-DOS call runs under the critical-error guard; a failure ends in last_error.
#pragma once

// The Delete key: the marked files, or the file or empty directory under the cursor.
void delete_command();
// Deletes the marked rows in table order after one question (RETURN answers yes when
// default_yes is 1). ESC between files stops with ERR_USER_BREAK.
void delete_marked(int default_yes);
// Deletes dir + name when row is -1, else the row's file in the current directory (a row
// whose attribute is neither 0 nor 0x20 is refused with ERR_ABNORMAL_ATTRIBUTE). 0 when
// deleted, -1 when not; a refusal without a device error leaves last_error at ERR_NONE.
int delete_file(const char* dir, const char* name, int row);

void make_dir_command();
// "X:\DIR\SUB": every missing level is made. 1 when the last level was made (or failed
// for another reason than being there), 3 when it was there already, -1 with last_error set.
int make_directory_path(const char* path);
// One level: a directory in the existing `directory` ("X:\DIR") with the host name of the
// directory `source` (dos_make_directory_after); answers as make_directory_path.
int make_directory_after(const char* directory, const char* source);

// Change drive and directory to a typed path.
void current_change_command();
// The drive letter that begins `path` becomes the current MS-DOS drive.
void select_drive(const char* path);
// -1 when MS-DOS answers "path not found" or "access denied" (a directory the user may not
// read), else 1.
int change_directory(const char* path);

// Rename the file, directory or volume label under the cursor.
void rename_command();
