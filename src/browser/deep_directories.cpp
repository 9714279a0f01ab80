// Drives of their own for directories deeper than a DOS path. Writes the current drive and
// directory, the drive table and drive rows (through file_table), the restore name and
// last_error; the drives themselves are made and given back by MS-DOS (function 71AAh).
#include "browser/deep_directories.h"

#include "browser/file_table.h"
#include "console/drive_table.h"
#include "console/text_buffers.h"
#include "console/text_screen.h"
#include "dialogs/messages.h"
#include "platform/dos/files.h"

#include <cstring>

namespace {

constexpr size_t DRIVE_PREFIX = 3;   // "X:\"

char drive_letter(int drive) { return char('A' + drive); }

// The drive that substitute drive `letter` was made on, or 0 when it is none.
char made_on(char letter) {
    char stands_for[DOS_PATH_MAX];
    return dos_query_subst(drive_number(letter) - 1, stands_for) == DOS_OK ? stands_for[0] : 0;
}

// Bit of a drive letter in a mask of letters.
unsigned letter_bit(char letter) { return 1u << unsigned(letter - 'A'); }

// The drive `letter` and the drives it was made on, however far back.
unsigned with_its_origins(char letter) {
    unsigned letters = 0;
    for (; letter >= 'A' && letter <= 'Z' && !(letters & letter_bit(letter)); letter = made_on(letter))
        letters |= letter_bit(letter);
    return letters;
}

}  // namespace

int too_deep_for_a_directory(const char* path) {
    const size_t length = std::strlen(path);
    return length > DRIVE_PREFIX && length - DRIVE_PREFIX > DOS_DIRECTORY_PATH_MAX ? 1 : 0;
}

int enter_deep_directory(const char* path) {
    int drive = 0;
    install_error_guard();
    DosError error = dos_create_subst(path, drive);
    char root[] = "X:\\";
    root[0] = drive_letter(drive);
    // A directory the user may not read is refused as on any drive.
    if (error == DOS_OK && (error = dos_change_directory(root)) != DOS_OK)
        dos_terminate_subst(drive);
    collect_critical_error();
    if (error != DOS_OK) {
        if (last_error == ERR_NONE)
            last_error = ERR_DRIVE_OR_PATH;
        return -1;
    }
    dos_select_drive(drive);
    ensure_drive_row(root[0]);
    read_current_directory();
    return 1;
}

int leave_deep_directory() {
    char stands_for[DOS_PATH_MAX];
    if (std::strcmp(current_dir, "\\") != 0 ||
        dos_query_subst(drive_number(current_drive[0]) - 1, stands_for) != DOS_OK)
        return 0;
    char* cut = find_last_char(stands_for, '\\');
    if (cut == nullptr)
        return 0;
    char left[FILE_NAME_SIZE + FILE_EXT_SIZE];
    copy_text(left, cut + 1);
    cut[cut - stands_for == 2 ? 1 : 0] = 0;   // "A:\DIR" leaves "A:\"
    const int previous = dos_get_current_drive();
    dos_select_drive(drive_number(stands_for[0]) - 1);
    install_error_guard();
    const DosError error = dos_change_directory(stands_for);
    collect_critical_error();
    if (error != DOS_OK) {
        dos_select_drive(previous);
        if (last_error == ERR_NONE)
            last_error = ERR_DRIVE_OR_PATH;
        return -1;
    }
    read_current_directory();
    char ext[FILE_EXT_SIZE];
    split_name_ext(left, ext);
    set_restore_name(left, ext, -1, 1);
    return 1;
}

int leave_vanished_deep_drive() {
    int moved = 0;
    for (;;) {
        const int drive = dos_get_current_drive();
        const char root[] = {drive_letter(drive), ':', '\\', 0};
        char stands_for[DOS_PATH_MAX];
        if (dos_query_subst(drive, stands_for) != DOS_OK || dos_change_directory(root) == DOS_OK)
            return moved;
        char* cut = find_last_char(stands_for, '\\');
        char left[FILE_NAME_SIZE + FILE_EXT_SIZE];
        if (cut == nullptr || !copy_text(left, cut + 1))
            return moved;
        cut[cut - stands_for == 2 ? 1 : 0] = 0;
        if (std::strlen(stands_for + 2) >= sizeof current_dir)
            return moved;
        dos_select_drive(drive_number(stands_for[0]) - 1);
        current_drive[0] = stands_for[0];
        copy_text(current_dir, stands_for + 2);
        char ext[FILE_EXT_SIZE];
        split_name_ext(left, ext);
        set_restore_name(left, ext, -1, 1);
        moved = 1;
    }
}

unsigned deep_drive_letters() {
    unsigned letters = 0;
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        if (made_on(letter) != 0)
            letters |= letter_bit(letter);
    return letters;
}

unsigned give_back_deep_drives(char also_kept) {
    const unsigned kept = with_its_origins(current_drive[0]) | with_its_origins(also_kept);
    unsigned given_back = 0;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if ((kept & letter_bit(letter)) || made_on(letter) == 0)
            continue;
        if (dos_terminate_subst(letter - 'A') == DOS_OK) {
            remove_drive_row(letter);
            given_back |= letter_bit(letter);
        }
    }
    return given_back;
}

void reroot_deep_walk(char* path, size_t size, WalkRoot& root) {
    root.drive = -1;
    // Room below for one more level: a backslash, an 8.3 name, and a search's "\*.*".
    constexpr size_t LEVEL = 1 + 12;
    constexpr size_t SEARCH = 4;
    const size_t length = std::strlen(path);
    const bool deep = length > DRIVE_PREFIX && length - DRIVE_PREFIX + LEVEL > DOS_DIRECTORY_PATH_MAX;
    if ((!deep && length + LEVEL + SEARCH < size) || !copy_text(root.path, path))
        return;
    int drive = 0;
    install_error_guard();
    const DosError error = dos_create_subst(path, drive);
    collect_critical_error();
    if (error != DOS_OK)
        return;   // the walk finds out where it cannot go on
    const char drive_root[] = {drive_letter(drive), ':', '\\', 0};
    copy_text(path, size, drive_root);
    root.drive = drive;
}

void end_deep_walk(char* path, size_t size, const WalkRoot& root) {
    if (root.drive < 0)
        return;
    copy_text(path, size, root.path);
    dos_terminate_subst(root.drive);
}
