// Copy, make-directory-and-copy and move of the cursor file or the marked files: the
// same-name condition, the free-space test, the progress lines, the rename copy and the
// delete of a moved source.
#pragma once

#include <cstdint>

enum CopyKind : int {
    COPY_KIND_COPY = 1,       // "[Copy]"
    COPY_KIND_MAKE_DIR = 2,   // "[Make Dir Copy]"
    COPY_KIND_MOVE = 3,       // "[Move]"
};

// One answer for a whole command; CHOICE_NOT_CHOSEN when a command starts.
enum SameNameChoice : int {
    CHOICE_NOT_CHOSEN = -1,
    CHOICE_NEWER = 0,         // "Newer     Copy"
    CHOICE_RENAME = 1,        // "Rename    Copy"
    CHOICE_OVERWRITE = 2,     // "Overwrite Copy"
    CHOICE_SKIP = 3,          // "Does not  Copy"
    CHOICE_ONTO_FILE = 8,     // the single file onto the existing file the user named
    CHOICE_NEW_NAME = 16,     // the single file under the name the user typed
};

// Source against the target of the same name.
enum SameNameState : int {
    STATE_DIRECTORY_IN_WAY = -1,   // ERR_DRIVE_OR_PATH is set
    STATE_NO_TARGET = 0,           // no such target, or no such source
    STATE_TARGET_NOT_OLDER = 5,
    STATE_TARGET_OLDER = 9,
};
// Whether the state is one of a target of the same name.
constexpr bool has_namesake(SameNameState state) {
    return state == STATE_TARGET_NOT_OLDER || state == STATE_TARGET_OLDER;
}

extern int16_t& same_name_choice;   // a SameNameChoice
extern int16_t& target_abnormal;    // the last compared target's attribute is neither 0 nor 0x20

// The command of the key dispatch; kind is a CopyKind.
void copy_command(int kind);
// 1 when the file was dealt with without error, else 0. index: the file's table row, or -1
// from a directory scan. target: a directory, or the full target path under
// CHOICE_ONTO_FILE and CHOICE_NEW_NAME. Into a directory the copy keeps the source's host name,
// and the file of that host name there (dos_find_namesake) is the one of the same name.
int copy_one(const char* source_dir, const char* target, const char* name, int index, int kind);
// The state of the file `name` of `source_dir` against its namesake in `target_dir`; also sets
// target_abnormal.
SameNameState same_name_state(const char* source_dir, const char* target_dir, const char* name);
// 0-3, or -1 after ESC (ERR_USER_BREAK set).
int choose_copy_condition(const char* name);
// Rename Copy's new name as typed, and its NUL.
constexpr int NEW_NAME_SIZE = 27;
// 1 with the accepted name in new_name (NEW_NAME_SIZE bytes), as typed, or -1 (ERR_USER_BREAK
// set).
int input_new_name(const char* name, const char* target_dir, char* new_name);
// 1 when `name` is a new name as one is typed: the 8.3 form (1-12 characters, 1-8 before a
// dot and at most 3 after it), or any name in double quotes without a control character, '"',
// '\', '/', '*' or '?' (a host drive's long name; an image drive refuses it).
int check_name_form(int length, const char* name);
// 1 when the name has that form, no file of that name is in `dir` and an empty file of
// that name could be created there (it stays for the copy to replace).
int check_new_name(int length, const char* dir, const char* name);
// What a path names (path_kind).
enum PathKind : int {
    PATH_NOTHING = 0,
    PATH_DIRECTORY = 1,   // "X:\" always
    PATH_FILE = 3,
};
PathKind path_kind(const char* path);
// ERR_DISK_FULL when the target drive has too little room for the file; state is the
// file's SameNameState.
void check_free_space(const char* source_dir, const char* name, const char* target, SameNameState state);
// The end of a copy command: the destination's free space when `attempted`, the beep, the
// error box, the pause, the bottom rule and the message line, and the repaint request.
void finish_copy_command(int kind, int attempted);
