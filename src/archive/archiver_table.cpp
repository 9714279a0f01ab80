// The archiver table's derived names, extensions and prompts, the current archiver and the
// archiver conditions. Writes config.current_archiver and, through the conditions, the
// freeze templates of the LHA and PKZIP rows.
#include "archive/archiver_table.h"

#include "browser/file_table.h"
#include "config/config_block.h"
#include "console/refresh.h"
#include "console/text_buffers.h"
#include "console/text_screen.h"
#include "launch/tool_command.h"
#include "platform/host_archives.h"

#include <algorithm>
#include <cstring>

namespace {

char name_buffer[ARCHIVER_NAME_SIZE];
char prompt_buffer[64];

// The archiver row of each position of archive_exts.
constexpr int ARCHIVER_OF_EXT[ARCHIVE_EXT_ROWS] = {
    ARCHIVER_ISH, ARCHIVER_MAJ, ARCHIVER_LHA, ARCHIVER_LHA, ARCHIVER_PAK, ARCHIVER_PAK,
    ARCHIVER_PKZIP, ARCHIVER_ARJ, ARCHIVER_ZOO, ARCHIVER_TAR, ARCHIVER_GZIP, ARCHIVER_GZIP,
    ARCHIVER_GZIP, ARCHIVER_GZIP, ARCHIVER_BDIFF, ARCHIVER_LDIFF, ARCHIVER_WSP,
};

constexpr const char* DEFAULT_EXTS[ARCHIVER_ROWS] = {
    "ISH", "MAJ", "LZH", "PAK", "ZIP", "ARJ", "ZOO", "TAR", "Z", "BDF", "LZD", "WUP", "COM",
};

// The lines of the host formats: list, print, extract and unpack; no freeze and no delete.
constexpr ArchiverEntry HOST_FORMATS_LINES = {
    .freeze_cmd = "",
    .unpack_cmd = "HOSTARC x",
    .extract_cmd = "HOSTARC e",
    .delete_cmd = "",
    .list_cmd = "HOSTARC l",
    .sfx_cmd = "",
    .tree_freeze_cmd = "",
    .print_cmd = "HOSTARC p",
    .takes_dest_dir = 1,
    .print_paged = 1,
};

bool read_by_quen(int archiver) { return archiver >= ARCHIVER_LHA && archiver <= ARCHIVER_ZOO; }

// The option texts of the conditions, in QUEN's own data: LHA header levels -1 to 2, then
// PKZIP normal and high speed.
constexpr char ARCHIVER_OPTIONS[6][4] = {"1h0", "0h0", "0h1", "0h2", "-en", "-es"};
constexpr int LHA_LEVEL_OPTION = 1;    // option row of header level 0; level -1 is row 0
constexpr int PKZIP_SPEED_OPTION = 4;
constexpr int LHA_OPTION_AT = 9;       // after "LHA a -ao"
constexpr int PKZIP_OPTION_AT = 15;    // after "PKZIP -a-whs-Jr"
constexpr int OPTION_CHARS = 3;

template <size_t N>
void write_option(char (&command)[N], int at, const char* option) {
    static_assert(N > size_t(PKZIP_OPTION_AT + OPTION_CHARS), "the option must lie inside the template");
    std::memcpy(command + at, option, OPTION_CHARS);
}

// The first "." in the last component of `path`, or null; a double-byte character's second
// byte is never a separator.
char* extension_dot(char* path) {
    char* dot = nullptr;
    for (char* p = path; *p != 0; p += is_kanji_lead_byte(uint8_t(*p)) && p[1] != 0 ? 2 : 1) {
        if (*p == '\\' || *p == ':')
            dot = nullptr;
        else if (*p == '.')
            dot = p;
    }
    return dot;
}

}  // namespace

int archiver_for_file(int row) {
    if (config.current_archiver == ARCHIVER_DIET)
        return ARCHIVER_DIET;
    for (int i = 0; i < ARCHIVE_EXT_ROWS; ++i)
        if (std::strncmp(file_table[row].ext, config.archive_exts[i], EXT_SIZE) == 0)
            return ARCHIVER_OF_EXT[i];
    if (is_com_or_exe(row))
        return -1;
    return config.current_archiver == ARCHIVER_MAJ ? ARCHIVER_MAJ : ARCHIVER_ISH;
}

int archive_reader_for_file(int row) {
    const int archiver = archiver_for_file(row);
    if (read_by_quen(archiver))
        return archiver;
    char path[PATH_BUFFER_SIZE];
    current_path(path);
    append_entry_name(path, sizeof path, ENTRY_NAME_IN_DIRECTORY, row);
    switch (host_archive_kind(path)) {
    case HostArchiveKind::ARCHIVE: return ARCHIVER_HOST_FORMATS;
    // A compressed file of the GZIP row's extensions stays the GZIP row's.
    case HostArchiveKind::COMPRESSED_FILE: return archiver == ARCHIVER_GZIP ? archiver : ARCHIVER_HOST_FORMATS;
    case HostArchiveKind::NONE: break;
    }
    return archiver;
}

const ArchiverEntry& archiver_entry(int row) {
    return row == ARCHIVER_HOST_FORMATS ? HOST_FORMATS_LINES : config.archivers[row];
}

bool takes_destination_directory(const ArchiverEntry& entry) { return entry.takes_dest_dir != 0; }

const char* archiver_program_name(int row, ArchiverLine which) {
    name_buffer[0] = 0;
    if (row < 0 || (row >= ARCHIVER_ROWS && row != ARCHIVER_HOST_FORMATS))
        return name_buffer;
    const ArchiverEntry& entry = archiver_entry(row);
    const bool freeze = which == ArchiverLine::FREEZE;
    const char* source = freeze ? entry.freeze_cmd : entry.unpack_cmd;
    const int size = freeze ? int(sizeof entry.freeze_cmd) : int(sizeof entry.unpack_cmd);
    int i = 0;
    while (i < size && i + 1 < ARCHIVER_NAME_SIZE && source[i] != 0 && source[i] != ' ') {
        name_buffer[i] = source[i];
        ++i;
    }
    name_buffer[i] = 0;
    return name_buffer;
}

const char* archive_default_ext(int row) {
    return row >= 0 && row < ARCHIVER_ROWS ? DEFAULT_EXTS[row] : "";
}

void remove_file_extension(char* path) {
    if (char* dot = extension_dot(path))
        *dot = 0;
}

void apply_archive_default_ext(char* path, size_t size, int row) {
    remove_file_extension(path);
    append_text(path, size, ".");
    append_text(path, size, archive_default_ext(row));
}

void apply_archiver_conditions() {
    const int level = std::clamp<int>(config.lha_header_level, -1, 2);
    const char* lha = ARCHIVER_OPTIONS[LHA_LEVEL_OPTION + level];
    ArchiverEntry& lha_row = config.archivers[ARCHIVER_LHA];
    write_option(lha_row.freeze_cmd, LHA_OPTION_AT, lha);
    write_option(lha_row.tree_freeze_cmd, LHA_OPTION_AT, lha);

    const char* speed = ARCHIVER_OPTIONS[PKZIP_SPEED_OPTION + (config.high_speed_pkzip != 0 ? 1 : 0)];
    ArchiverEntry& pkzip_row = config.archivers[ARCHIVER_PKZIP];
    write_option(pkzip_row.freeze_cmd, PKZIP_OPTION_AT, speed);
    write_option(pkzip_row.tree_freeze_cmd, PKZIP_OPTION_AT, speed);
}

void cycle_archiver(ArchiverStep step) {
    int row = config.current_archiver;
    if (step == ArchiverStep::NEXT)
        row = row >= ARCHIVER_ROWS - 1 ? 0 : row + 1;
    else
        row = row <= 0 ? ARCHIVER_ROWS - 1 : row - 1;
    config.current_archiver = int16_t(row);
    refresh_level = REFRESH_BANNER;
    beep();
}

void draw_archiver_banner() {
    char text[48];
    copy_text(text, " [[ ARCHIVER = ");
    append_text(text, archiver_program_name(config.current_archiver, ArchiverLine::FREEZE));
    while (std::strlen(text) < 24)
        append_text(text, " ");
    append_text(text, "]] ");
    put_text(3, 4, config.color_title, text);
}

const char* archive_prompt_text(int kind) {
    prompt_buffer[0] = 0;
    if (kind < 1 || kind > 12)
        return prompt_buffer;
    const char* head = "Make [";
    if (kind == 1 || kind == 10)
        head = "[Unpack";
    else if (kind == 2)
        head = "[Freeze File";
    else if (kind == 3)
        head = "[Compress File";
    else if (kind == 4 || kind == 11)
        head = "Make [Self Extract";
    else if (kind == 12)
        head = "[Extract";
    constexpr const char* OBJECTS[] = {"Self Extract", "Self Extract", "BDiff File", "LDiff File", "WDiff File"};
    const char* object = kind >= 5 && kind <= 9 ? OBJECTS[kind - 5] : "";
    const char* input = "";
    if (kind <= 4)
        input = "Drive,";
    else if (kind >= 6 && kind <= 9)
        input = "Old";
    else if (kind >= 10)
        input = "Drive";
    copy_text(prompt_buffer, head);
    append_text(prompt_buffer, object);
    append_text(prompt_buffer, "] Input ");
    append_text(prompt_buffer, input);
    if (kind < 10)
        append_text(prompt_buffer, " File Name");
    append_text(prompt_buffer, " > ");
    return prompt_buffer;
}
