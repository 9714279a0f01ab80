// The configuration block: every setting of the program in one fixed byte image. It lives in
// the program's initialised data right after the NUL of the start-up banner; the values
// compiled in are the defaults, the installer rewrites them inside the program file at fixed
// positions, and the option menus change some of them in memory for the current run only.
//
// Words are 16-bit little-endian; char[n] is a NUL-terminated text padded with NULs (at most
// n-1 characters); a colour word holds a ColourNumber (0-7 colour, +8 reverse, +16 blink,
// +32 underline); a flags word is a RowFlags word.
//
//   OFFSET  SIZE        FIELD                        MEANING
//   0x0000  3 words     back_palette_a               green, red, blue 0-15 of the background,
//                                                    displays with the display-type bit set
//   0x0006  3 words     back_palette_b               the same, display-type bit clear
//   0x000C  20 words    color_file ...               colours of the list, labels, frame, title,
//           (to 0x0033)   color_current_drive        status, clock, input, dialogs, progress
//   0x0034  char[9]     editor_command               text editor program
//   0x003D  char[9]     viewer_command               text viewer program
//   0x0046  char[9]     grep_command                 search program
//   0x004F  char[9]     pager_suffix                 appended to a paged archive type command
//   0x0058  10 words    working_state                not configuration; never installed
//   0x006C  27 words    debug_flag ...               option words, 0 off / 1 on unless a range
//           (to 0x00A1)   skip_copy_beeps            is given at the field
//   0x00A2  20 x char[4] source_exts                 " TEXT " mask; RETURN opens the editor
//   0x00F2  6 x char[4]  document_exts               "Docmnt" mask
//   0x010A  17 x char[4] archive_exts                "Packed" mask; archive type; never installed
//   0x014E  3 x char[4]  executable_exts             "ComExe" mask; RETURN runs the file
//   0x015A  4 x char[4]  mask_a_exts                 user mask 7
//   0x016A  4 x char[4]  mask_b_exts                 user mask 8
//   0x017A  9 words     source_ext_count ...         used rows of the lists and tables above and
//           (to 0x018B)   player_count               below; rows past a count are ignored
//   0x018C  5x10 char[7] key_labels                  function-key labels, five banks of ten;
//                                                    label k of bank b at 0x018C + 70b + 7k
//   0x02EA  36 x 22     key_commands                 GRPH key rows: 0-9 f1-f10, 10-35 A-Z
//   0x0602  20 x 22     ext_commands                 commands by extension
//   0x07BA  60 x 32     viewers                      picture viewers by extension
//   0x0F3A  26 x 44     players                      music players by extension
//   0x13B2  13 x 126    archivers                    ISH MAJ LHA PAK PKZIP ARJ ZOO TAR GZIP
//                                                    BDIFF LDIFF WSP DIET
//   0x1A18              (end)
#pragma once

#include "config/row_flags.h"
#include "console/background.h"

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the block's words are little-endian");

constexpr int CONFIG_BLOCK_SIZE = 0x1A18;

constexpr int PROGRAM_NAME_SIZE = 9;
constexpr int EXT_SIZE = 4;
constexpr int SOURCE_EXT_ROWS = 20;
constexpr int DOCUMENT_EXT_ROWS = 6;
constexpr int ARCHIVE_EXT_ROWS = 17;
constexpr int EXECUTABLE_EXT_ROWS = 3;
constexpr int MASK_EXT_ROWS = 4;
constexpr int KEY_LABEL_BANKS = 5;
constexpr int KEY_LABELS_PER_BANK = 10;
constexpr int KEY_LABEL_SIZE = 7;
constexpr int KEY_COMMAND_ROWS = 36;
constexpr int EXT_COMMAND_ROWS = 20;
constexpr int VIEWER_ROWS = 60;
constexpr int PLAYER_ROWS = 26;
constexpr int ARCHIVER_ROWS = 13;

//   +0  char[20] command  drive name "A:" or a command line; empty in a letter row = that drive
//   +20 flags
struct __attribute__((packed)) KeyCommandEntry {
    char command[20];
    RowFlags flags;
};
static_assert(sizeof(KeyCommandEntry) == 22);
static_assert(offsetof(KeyCommandEntry, flags) == 20);

//   +0  char[4]  ext      upper case, no dot
//   +4  char[16] command
//   +20 flags    bits 0-6
struct __attribute__((packed)) ExtCommandEntry {
    char ext[4];
    char command[16];
    RowFlags flags;
};
static_assert(sizeof(ExtCommandEntry) == 22);
static_assert(offsetof(ExtCommandEntry, command) == 4);
static_assert(offsetof(ExtCommandEntry, flags) == 20);

//   +0  char[4]  ext
//   +4  char[9]  program
//   +13 char[10] option   between the program and the file name
//   +23 char[7]  option2  after the file name
//   +30 flags    bits 0-6
struct __attribute__((packed)) ViewerEntry {
    char ext[4];
    char program[9];
    char option[10];
    char option2[7];
    RowFlags flags;
};
static_assert(sizeof(ViewerEntry) == 32);
static_assert(offsetof(ViewerEntry, program) == 4);
static_assert(offsetof(ViewerEntry, option) == 13);
static_assert(offsetof(ViewerEntry, option2) == 23);
static_assert(offsetof(ViewerEntry, flags) == 30);

//   +0  char[4]  ext
//   +4  char[12] driver   run before the player; empty for none
//   +16 char[16] player   receives the file name
//   +32 char[10] release  run after the player; empty for none
//   +42 flags    bits 0-6
struct __attribute__((packed)) PlayerEntry {
    char ext[4];
    char driver[12];
    char player[16];
    char release[10];
    RowFlags flags;
};
static_assert(sizeof(PlayerEntry) == 44);
static_assert(offsetof(PlayerEntry, driver) == 4);
static_assert(offsetof(PlayerEntry, player) == 16);
static_assert(offsetof(PlayerEntry, release) == 32);
static_assert(offsetof(PlayerEntry, flags) == 42);

// An empty template: the archiver has no such command.
//   +0   char[20] freeze_cmd       add files; its first word is the archiver's name
//   +20  char[17] unpack_cmd       extract the whole archive with its directories
//   +37  char[14] extract_cmd      extract named members
//   +51  char[9]  delete_cmd       delete named members
//   +60  char[11] list_cmd         list the contents
//   +71  char[11] sfx_cmd          make a self-extracting program
//   +82  char[22] tree_freeze_cmd  add a directory with its subdirectories
//   +104 char[18] print_cmd        print one member to the screen
//   +122 word     takes_dest_dir   non-zero: unpack and extract take a destination directory
//   +124 word     print_paged      non-zero: print_cmd output goes through pager_suffix
struct __attribute__((packed)) ArchiverEntry {
    char freeze_cmd[20];
    char unpack_cmd[17];
    char extract_cmd[14];
    char delete_cmd[9];
    char list_cmd[11];
    char sfx_cmd[11];
    char tree_freeze_cmd[22];
    char print_cmd[18];
    int16_t takes_dest_dir;
    int16_t print_paged;
};
static_assert(sizeof(ArchiverEntry) == 126);
static_assert(offsetof(ArchiverEntry, unpack_cmd) == 20);
static_assert(offsetof(ArchiverEntry, extract_cmd) == 37);
static_assert(offsetof(ArchiverEntry, delete_cmd) == 51);
static_assert(offsetof(ArchiverEntry, list_cmd) == 60);
static_assert(offsetof(ArchiverEntry, sfx_cmd) == 71);
static_assert(offsetof(ArchiverEntry, tree_freeze_cmd) == 82);
static_assert(offsetof(ArchiverEntry, print_cmd) == 104);
static_assert(offsetof(ArchiverEntry, takes_dest_dir) == 122);
static_assert(offsetof(ArchiverEntry, print_paged) == 124);

struct __attribute__((packed)) ConfigBlock {
    // 0x0000 background palettes
    PaletteTriple back_palette_a;
    PaletteTriple back_palette_b;

    // 0x000C colours
    int16_t color_file;              // plain file entry
    int16_t color_file_readonly;     // read-only or volume-label entry
    int16_t color_file_hidden;       // hidden or system entry
    int16_t color_parent_entry;      // drive rows, "." and ".."
    int16_t color_directory;
    int16_t color_fkey_label;
    int16_t color_fkey_highlight;    // current mask in bank 0, label of the command started
    int16_t color_frame;
    int16_t color_title;             // banner line, page label, archiver banner
    int16_t color_status_label;
    int16_t color_status_value;
    int16_t color_mark_number;
    int16_t color_clock;
    int16_t color_input;             // line-input field
    int16_t color_dialog_frame;
    int16_t color_dialog_title;      // headings and labels in dialogs and menus
    int16_t color_dialog_text;       // plain dialog text, errors, the choice not selected
    int16_t color_dialog_choice;     // the selected choice
    int16_t color_progress;          // progress lines of copy, move and split
    int16_t color_current_drive;     // current drive's entry while the cursor is elsewhere

    // 0x0034 outside programs
    char editor_command[PROGRAM_NAME_SIZE];
    char viewer_command[PROGRAM_NAME_SIZE];
    char grep_command[PROGRAM_NAME_SIZE];
    char pager_suffix[PROGRAM_NAME_SIZE];

    // 0x0058 not configuration: the installer never writes it; unused here, zero
    int16_t working_state[10];

    // 0x006C option words
    int16_t debug_flag;              // show each command line before running it
    int16_t detail_view;             // 1 two columns with size, date, time; 0 six of names
    int16_t current_archiver;        // row of archivers, 0-12
    int16_t verify_copy;
    int16_t preserve_attrib;
    int16_t stepwise_asking;
    int16_t drive_free_space;        // free space shown in the drive list
    int16_t tab_size;                // 1-16
    int16_t restore_by_maj;
    int16_t lha_header_level;        // -1 to 2
    int16_t high_speed_pkzip;
    int16_t ish_volume_size;         // 100-4000 in steps of 100
    int16_t back_color;
    int16_t child_color;
    int16_t viewer_list_option;      // RETURN on LZH/LZS: the viewer's list switch
    int16_t sort_dir_last;           // -1 yes, 1 no
    int16_t file_mark_symbol;        // 1 a symbol, 0 the mark number
    int16_t delete_default_yes;
    int16_t delete_marked_default_yes;
    int16_t catenate_delete_default_yes;
    int16_t split_kbyte_1024;        // 1 a Kbyte is 1024 bytes, 0 1000
    int16_t split_count_lf;          // split by lines counts LF (1) or CR (0)
    int16_t screen_lines;            // after a child; 0 = as the BIOS reports
    int16_t screen_lines_alt;        // high-resolution display: 31 selects 31, else 25
    int16_t archive_mag_view;        // MAG pictures inside archives may be shown
    int16_t beep_at_list_end;
    int16_t skip_copy_beeps;         // beeps when a file is not copied

    // 0x00A2 extension lists
    char source_exts[SOURCE_EXT_ROWS][EXT_SIZE];
    char document_exts[DOCUMENT_EXT_ROWS][EXT_SIZE];
    char archive_exts[ARCHIVE_EXT_ROWS][EXT_SIZE];
    char executable_exts[EXECUTABLE_EXT_ROWS][EXT_SIZE];
    char mask_a_exts[MASK_EXT_ROWS][EXT_SIZE];
    char mask_b_exts[MASK_EXT_ROWS][EXT_SIZE];

    // 0x017A used rows
    int16_t source_ext_count;
    int16_t document_ext_count;
    int16_t archive_ext_count;
    int16_t executable_ext_count;
    int16_t mask_a_ext_count;
    int16_t mask_b_ext_count;
    int16_t ext_command_count;
    int16_t viewer_count;
    int16_t player_count;

    // 0x018C function-key labels: banks none, SHIFT, CTRL, GRPH, archive browsing
    char key_labels[KEY_LABEL_BANKS][KEY_LABELS_PER_BANK][KEY_LABEL_SIZE];

    // 0x02EA tables
    KeyCommandEntry key_commands[KEY_COMMAND_ROWS];
    ExtCommandEntry ext_commands[EXT_COMMAND_ROWS];      // 0x0602
    ViewerEntry viewers[VIEWER_ROWS];                    // 0x07BA
    PlayerEntry players[PLAYER_ROWS];                    // 0x0F3A
    ArchiverEntry archivers[ARCHIVER_ROWS];              // 0x13B2
};

static_assert(sizeof(ConfigBlock) == CONFIG_BLOCK_SIZE);
static_assert(alignof(ConfigBlock) == 1);
static_assert(offsetof(ConfigBlock, back_palette_a) == 0x0000);
static_assert(offsetof(ConfigBlock, back_palette_b) == 0x0006);
static_assert(offsetof(ConfigBlock, color_file) == 0x000C);
static_assert(offsetof(ConfigBlock, color_file_readonly) == 0x000E);
static_assert(offsetof(ConfigBlock, color_file_hidden) == 0x0010);
static_assert(offsetof(ConfigBlock, color_parent_entry) == 0x0012);
static_assert(offsetof(ConfigBlock, color_directory) == 0x0014);
static_assert(offsetof(ConfigBlock, color_fkey_label) == 0x0016);
static_assert(offsetof(ConfigBlock, color_fkey_highlight) == 0x0018);
static_assert(offsetof(ConfigBlock, color_frame) == 0x001A);
static_assert(offsetof(ConfigBlock, color_title) == 0x001C);
static_assert(offsetof(ConfigBlock, color_status_label) == 0x001E);
static_assert(offsetof(ConfigBlock, color_status_value) == 0x0020);
static_assert(offsetof(ConfigBlock, color_mark_number) == 0x0022);
static_assert(offsetof(ConfigBlock, color_clock) == 0x0024);
static_assert(offsetof(ConfigBlock, color_input) == 0x0026);
static_assert(offsetof(ConfigBlock, color_dialog_frame) == 0x0028);
static_assert(offsetof(ConfigBlock, color_dialog_title) == 0x002A);
static_assert(offsetof(ConfigBlock, color_dialog_text) == 0x002C);
static_assert(offsetof(ConfigBlock, color_dialog_choice) == 0x002E);
static_assert(offsetof(ConfigBlock, color_progress) == 0x0030);
static_assert(offsetof(ConfigBlock, color_current_drive) == 0x0032);
static_assert(offsetof(ConfigBlock, editor_command) == 0x0034);
static_assert(offsetof(ConfigBlock, viewer_command) == 0x003D);
static_assert(offsetof(ConfigBlock, grep_command) == 0x0046);
static_assert(offsetof(ConfigBlock, pager_suffix) == 0x004F);
static_assert(offsetof(ConfigBlock, working_state) == 0x0058);
static_assert(offsetof(ConfigBlock, debug_flag) == 0x006C);
static_assert(offsetof(ConfigBlock, detail_view) == 0x006E);
static_assert(offsetof(ConfigBlock, current_archiver) == 0x0070);
static_assert(offsetof(ConfigBlock, verify_copy) == 0x0072);
static_assert(offsetof(ConfigBlock, preserve_attrib) == 0x0074);
static_assert(offsetof(ConfigBlock, stepwise_asking) == 0x0076);
static_assert(offsetof(ConfigBlock, drive_free_space) == 0x0078);
static_assert(offsetof(ConfigBlock, tab_size) == 0x007A);
static_assert(offsetof(ConfigBlock, restore_by_maj) == 0x007C);
static_assert(offsetof(ConfigBlock, lha_header_level) == 0x007E);
static_assert(offsetof(ConfigBlock, high_speed_pkzip) == 0x0080);
static_assert(offsetof(ConfigBlock, ish_volume_size) == 0x0082);
static_assert(offsetof(ConfigBlock, back_color) == 0x0084);
static_assert(offsetof(ConfigBlock, child_color) == 0x0086);
static_assert(offsetof(ConfigBlock, viewer_list_option) == 0x0088);
static_assert(offsetof(ConfigBlock, sort_dir_last) == 0x008A);
static_assert(offsetof(ConfigBlock, file_mark_symbol) == 0x008C);
static_assert(offsetof(ConfigBlock, delete_default_yes) == 0x008E);
static_assert(offsetof(ConfigBlock, delete_marked_default_yes) == 0x0090);
static_assert(offsetof(ConfigBlock, catenate_delete_default_yes) == 0x0092);
static_assert(offsetof(ConfigBlock, split_kbyte_1024) == 0x0094);
static_assert(offsetof(ConfigBlock, split_count_lf) == 0x0096);
static_assert(offsetof(ConfigBlock, screen_lines) == 0x0098);
static_assert(offsetof(ConfigBlock, screen_lines_alt) == 0x009A);
static_assert(offsetof(ConfigBlock, archive_mag_view) == 0x009C);
static_assert(offsetof(ConfigBlock, beep_at_list_end) == 0x009E);
static_assert(offsetof(ConfigBlock, skip_copy_beeps) == 0x00A0);
static_assert(offsetof(ConfigBlock, source_exts) == 0x00A2);
static_assert(offsetof(ConfigBlock, document_exts) == 0x00F2);
static_assert(offsetof(ConfigBlock, archive_exts) == 0x010A);
static_assert(offsetof(ConfigBlock, executable_exts) == 0x014E);
static_assert(offsetof(ConfigBlock, mask_a_exts) == 0x015A);
static_assert(offsetof(ConfigBlock, mask_b_exts) == 0x016A);
static_assert(offsetof(ConfigBlock, source_ext_count) == 0x017A);
static_assert(offsetof(ConfigBlock, document_ext_count) == 0x017C);
static_assert(offsetof(ConfigBlock, archive_ext_count) == 0x017E);
static_assert(offsetof(ConfigBlock, executable_ext_count) == 0x0180);
static_assert(offsetof(ConfigBlock, mask_a_ext_count) == 0x0182);
static_assert(offsetof(ConfigBlock, mask_b_ext_count) == 0x0184);
static_assert(offsetof(ConfigBlock, ext_command_count) == 0x0186);
static_assert(offsetof(ConfigBlock, viewer_count) == 0x0188);
static_assert(offsetof(ConfigBlock, player_count) == 0x018A);
static_assert(offsetof(ConfigBlock, key_labels) == 0x018C);
static_assert(offsetof(ConfigBlock, key_commands) == 0x02EA);
static_assert(offsetof(ConfigBlock, ext_commands) == 0x0602);
static_assert(offsetof(ConfigBlock, viewers) == 0x07BA);
static_assert(offsetof(ConfigBlock, players) == 0x0F3A);
static_assert(offsetof(ConfigBlock, archivers) == 0x13B2);

// The banner and the block as one object of the initialised data, so that the block starts
// right after the banner's NUL wherever the program is stored. Not const: the option menus
// change fields at run time. Code that shows the banner uses program_data.banner.
struct __attribute__((packed)) ProgramData {
    char banner[sizeof " << QUEN Ver 4.30 by Q.Zandoval >> "];
    ConfigBlock config;
};
static_assert(offsetof(ProgramData, config) == sizeof ProgramData::banner);

extern ProgramData program_data;
inline ConfigBlock& config = program_data.config;
