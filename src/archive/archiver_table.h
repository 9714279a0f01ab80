// The archiver table: the current archiver, the rows that fit a file, the names, extensions
// and prompt texts derived from the rows, and the conditions patched into the templates.
#pragma once

#include <cstddef>

constexpr int ARCHIVER_NAME_SIZE = 21;   // longest freeze or unpack template and NUL

// Rows of config.archivers.
enum ArchiverRow : int {
    ARCHIVER_ISH = 0,
    ARCHIVER_MAJ = 1,
    ARCHIVER_LHA = 2,
    ARCHIVER_PAK = 3,
    ARCHIVER_PKZIP = 4,
    ARCHIVER_ARJ = 5,
    ARCHIVER_ZOO = 6,
    ARCHIVER_TAR = 7,
    ARCHIVER_GZIP = 8,
    ARCHIVER_BDIFF = 9,
    ARCHIVER_LDIFF = 10,
    ARCHIVER_WSP = 11,
    ARCHIVER_DIET = 12,
};

// The archives of today's hosts (tar and compressed tars, 7z, ISO 9660 images, cpio, RAR, CAB,
// a single compressed file), read by the host's archive library and handled by the HOSTARC
// lines of QUEN's own data: beside the archiver table, never a current archiver.
constexpr int ARCHIVER_HOST_FORMATS = 13;

// The archiver row for file-table row `row`: every file is DIET's while DIET is current;
// else the row its extension has in archive_exts; -1 for COM and EXE (self-extracting);
// else MAJ while MAJ is current, otherwise ISH.
int archiver_for_file(int row);
// The reader of file-table row `row` for browsing, listing and unpacking: the row its
// extension gives where that row's archives QUEN reads itself (LHA, PAK, PKZIP, ARJ, ZOO);
// else ARCHIVER_HOST_FORMATS when its content is an archive of the host formats (tar, 7z, ISO
// 9660, cpio, RAR, CAB; never a disk image), or a compressed file that the extension gives no
// GZIP row; else as archiver_for_file.
int archive_reader_for_file(int row);
// The lines of archiver row `row`: config.archivers, or the HOSTARC lines for
// ARCHIVER_HOST_FORMATS.
struct ArchiverEntry;
const ArchiverEntry& archiver_entry(int row);
// The row's unpack and extract commands take a destination directory: its takes_dest_dir
// switch is set (any value but 0, as QUEN.CNF may give it).
bool takes_destination_directory(const ArchiverEntry& entry);
// The command line of an archiver row that archiver_program_name reads.
enum class ArchiverLine { FREEZE, UNPACK };
// freeze_cmd or unpack_cmd of the row, cut at its first blank ("LHA", "PKZIP"). The text
// lives until the next call.
const char* archiver_program_name(int row, ArchiverLine which);
// The extension an archive of the row gets ("LZH", "ZIP", "COM" for DIET); "" for no row.
const char* archive_default_ext(int row);
// Cuts the extension off the file part of `path`; a dot in a directory part is not one.
void remove_file_extension(char* path);
// Gives the file part of `path` (a buffer of `size` bytes) the row's extension: an
// extension it has is replaced, else one is added. A dot in a directory part is not an
// extension. What does not fit is cut.
void apply_archive_default_ext(char* path, size_t size, int row);
// Writes the LHA header-level option (lha_header_level) and the PKZIP speed option
// (high_speed_pkzip) into their fixed places in the freeze templates of rows 2 and 4.
void apply_archiver_conditions();
enum class ArchiverStep { PREVIOUS, NEXT };
// The current archiver moved to the next row (12 wraps to 0) or the previous (0 wraps to
// 12); asks for the archiver banner to be redrawn and beeps.
void cycle_archiver(ArchiverStep step);
// " [[ ARCHIVER = NAME ]] " in the header box, the name padded to a fixed width.
void draw_archiver_banner();
// The prompts of the archive commands.
enum ArchivePrompt : int {
    PROMPT_UNPACK_FILE = 1,          // "[Unpack] Input Drive, File Name > "
    PROMPT_FREEZE_FILE = 2,          // "[Freeze File] Input Drive, File Name > "
    PROMPT_COMPRESS_FILE = 3,        // "[Compress File] Input Drive, File Name > "
    PROMPT_SELF_EXTRACT_FILE = 4,    // "Make [Self Extract] Input Drive, File Name > "
    PROMPT_SELF_EXTRACT_NAME = 5,    // "Make [Self Extract] Input  File Name > "
    PROMPT_SELF_EXTRACT_OLD = 6,     // "Make [Self Extract] Input Old File Name > "
    PROMPT_BDIFF_OLD = 7,            // "Make [BDiff File] Input Old File Name > "
    PROMPT_LDIFF_OLD = 8,            // "Make [LDiff File] ..."
    PROMPT_WDIFF_OLD = 9,            // "Make [WDiff File] ..."
    PROMPT_UNPACK_DRIVE = 10,        // "[Unpack] Input Drive > "
    PROMPT_SELF_EXTRACT_DRIVE = 11,  // "Make [Self Extract] Input Drive > "
    PROMPT_EXTRACT_DRIVE = 12,       // "[Extract] Input Drive > "
};
// The text of prompt `kind` (ArchivePrompt); "" for any other number. The text lives until
// the next call.
const char* archive_prompt_text(int kind);
