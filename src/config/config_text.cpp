// The configuration text reader, the palette lines and their rewrite.
#include "config/config_text.h"

#include "console/text_screen.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

constexpr char END_OF_TEXT = 0x1A;

// The first `c` at or after `from` that is not the second byte of a double-byte character;
// `length` when there is none.
int find_separator(const char* text, int length, int from, char c) {
    for (int i = from; i < length; i += int(char_length(text, length, i)))
        if (text[i] == c)
            return i;
    return length;
}

uint8_t* bytes_of(ConfigBlock& block) { return reinterpret_cast<uint8_t*>(&block); }

void put_word(ConfigBlock& block, size_t offset, int16_t value) {
    std::memcpy(bytes_of(block) + offset, &value, sizeof value);
}

// The text reader: a cursor over the bytes, the current line and the first fault.
struct Reader {
    const char* text;
    size_t size;
    size_t position;
    int line_number;
    int section;
    ConfigLine line;
    LineClass line_class;
    ConfigTextReport fault;
};

bool fail(Reader& r, ConfigTextResult result) {
    if (r.fault.result == CONFIG_TEXT_OK)
        r.fault = {result, r.line_number, r.section};
    return false;
}

// The next line of the text into r.line; false at the end of the text or on a fault.
bool read_line(Reader& r) {
    if (r.position >= r.size || r.text[r.position] == END_OF_TEXT)
        return false;
    const size_t start = r.position;
    size_t end = start;
    while (end < r.size && r.text[end] != '\n' && r.text[end] != END_OF_TEXT)
        ++end;
    r.position = end < r.size && r.text[end] == '\n' ? end + 1 : end;
    ++r.line_number;
    size_t length = end - start;
    if (length > 0 && r.text[start + length - 1] == '\r')
        --length;
    if (length > size_t(CONFIG_LINE_MAX))
        return fail(r, CONFIG_TEXT_LINE_TOO_LONG);
    r.line_class = classify_line(r.line, r.text + start, length);
    return true;
}

// The next line that is not a comment, and with `skip_empty` not empty either. At the end of
// the text: the fault that the text ends early.
bool read_data_line(Reader& r, bool skip_empty) {
    for (;;) {
        if (!read_line(r))
            return fail(r, CONFIG_TEXT_ENDS_EARLY);
        if (r.line_class == LINE_DATA || (r.line_class == LINE_EMPTY && !skip_empty))
            return true;
    }
}

// A text into a char[n] field, NUL-padded; a text longer than n - 1 or holding a NUL is
// refused.
bool store_text(Reader& r, char* field, size_t size, const char* value, int length) {
    if (size_t(length) >= size)
        return fail(r, CONFIG_TEXT_VALUE_TOO_LONG);
    if (std::memchr(value, 0, size_t(length)) != nullptr)
        return fail(r, CONFIG_TEXT_NUL_IN_TEXT);
    std::memset(field, 0, size);
    std::memcpy(field, value, size_t(length));
    return true;
}

bool word_value(Reader& r, const char* value, int16_t& word) {
    return number_value(value, word) || fail(r, CONFIG_TEXT_NUMBER_OUT_OF_RANGE);
}

bool flag_value(Reader& r, const char* value, int16_t& flag) {
    return word_value(r, value, flag) && (flag == 0 || flag == 1 || fail(r, CONFIG_TEXT_BAD_FLAG));
}

// A number into the word at `offset` of the block.
bool store_word(Reader& r, ConfigBlock& block, size_t offset, const char* value) {
    int16_t word = 0;
    if (!word_value(r, value, word))
        return false;
    put_word(block, offset, word);
    return true;
}

// One value of a counted section or table row: `field` is its place in the row (for the
// sections without rows, in the section), `flags` the row's flags gathered so far.
using StoreValue = bool (*)(Reader& r, ConfigBlock& block, int row, int field, const char* value,
                            int length, int16_t (&flags)[8]);

// Sections whose end is a number of values: `rows` rows of `per_row` values. The line that
// completes the section holds nothing after its last value.
bool read_counted(Reader& r, ConfigBlock& block, int rows, int per_row, StoreValue store) {
    int row = 0;
    int field = 0;
    int16_t flags[8] = {};
    while (row < rows) {
        if (!read_data_line(r, true))
            return false;
        const char* value;
        int length;
        while (next_value(r.line, value, length)) {
            if (row == rows)
                return fail(r, CONFIG_TEXT_EXTRA_VALUES);
            if (!store(r, block, row, field, value, length, flags))
                return false;
            if (++field == per_row) {
                field = 0;
                ++row;
                std::memset(flags, 0, sizeof flags);
            }
        }
    }
    return true;
}

// Sections 13-15: rows until an empty line or `limit` rows; the complete rows are counted.
// A row cut short by the empty line keeps the bytes it had before.
bool read_table(Reader& r, ConfigBlock& block, const ConfigBlock& before, size_t table_offset,
                size_t row_size, int limit, int per_row, StoreValue store, int& count) {
    int row = 0;
    int field = 0;
    int16_t flags[8] = {};
    while (row < limit) {
        if (!read_data_line(r, false))
            return false;
        if (r.line_class == LINE_EMPTY)
            break;
        const char* value;
        int length;
        while (next_value(r.line, value, length)) {
            if (row == limit)
                return fail(r, CONFIG_TEXT_EXTRA_VALUES);
            if (!store(r, block, row, field, value, length, flags))
                return false;
            if (++field == per_row) {
                field = 0;
                ++row;
                std::memset(flags, 0, sizeof flags);
            }
        }
    }
    if (field != 0) {
        const size_t offset = table_offset + row_size * size_t(row);
        std::memcpy(bytes_of(block) + offset, reinterpret_cast<const uint8_t*>(&before) + offset,
                    row_size);
    }
    count = row;
    return true;
}

// Sections 6-10: exactly one data line; a mask line begins with its label. A value past the
// list's size is refused.
bool read_list(Reader& r, char (*list)[EXT_SIZE], int limit, int16_t& count, char* label) {
    if (!read_data_line(r, true))
        return false;
    const char* value;
    int length;
    if (label != nullptr && next_value(r.line, value, length) &&
        !store_text(r, label, KEY_LABEL_SIZE, value, length))
        return false;
    int stored = 0;
    while (next_value(r.line, value, length)) {
        if (stored == limit)
            return fail(r, CONFIG_TEXT_EXTRA_VALUES);
        if (!store_text(r, list[stored], EXT_SIZE, value, length))
            return false;
        ++stored;
    }
    count = int16_t(stored);
    return true;
}

bool store_palette(Reader& r, ConfigBlock& block, int, int field, const char* value, int,
                   int16_t (&)[8]) {
    return store_word(r, block, offsetof(ConfigBlock, back_palette_a) + 2 * size_t(field), value);
}

bool store_palette_b(Reader& r, ConfigBlock& block, int, int field, const char* value, int,
                     int16_t (&)[8]) {
    return store_word(r, block, offsetof(ConfigBlock, back_palette_b) + 2 * size_t(field), value);
}

bool store_colour(Reader& r, ConfigBlock& block, int, int field, const char* value, int,
                  int16_t (&)[8]) {
    return store_word(r, block, offsetof(ConfigBlock, color_file) + 2 * size_t(field), value);
}

bool store_program(Reader& r, ConfigBlock& block, int, int field, const char* value, int length,
                   int16_t (&)[8]) {
    char* names[] = {block.editor_command, block.viewer_command, block.grep_command,
                     block.pager_suffix};
    return store_text(r, names[field], PROGRAM_NAME_SIZE, value, length);
}

bool store_option(Reader& r, ConfigBlock& block, int, int field, const char* value, int,
                  int16_t (&)[8]) {
    return store_word(r, block, offsetof(ConfigBlock, debug_flag) + 2 * size_t(field), value);
}

// Flag `k` of a row; after the last one the row's flags word goes to `target`.
bool store_flag(Reader& r, int16_t (&flags)[8], int k, int last, const char* value,
                RowFlags& target) {
    if (!flag_value(r, value, flags[k]))
        return false;
    if (k == last)
        target = flags_from_values(flags);
    return true;
}

// store_flag into a row's packed flags word.
template <typename Row>
bool store_row_flag(Reader& r, int16_t (&flags)[8], int k, int last, const char* value, Row& entry) {
    RowFlags word = entry.flags;
    const bool ok = store_flag(r, flags, k, last, value, word);
    entry.flags = word;
    return ok;
}

// label, command, 8 flags
bool store_user_key(Reader& r, ConfigBlock& block, int row, int field, const char* value,
                    int length, int16_t (&flags)[8]) {
    KeyCommandEntry& entry = block.key_commands[row];
    if (field == 0)
        return store_text(r, block.key_labels[3][row], KEY_LABEL_SIZE, value, length);
    if (field == 1)
        return store_text(r, entry.command, sizeof entry.command, value, length);
    return store_row_flag(r, flags, field - 2, 7, value, entry);
}

// command, 8 flags
bool store_letter_key(Reader& r, ConfigBlock& block, int row, int field, const char* value,
                      int length, int16_t (&flags)[8]) {
    KeyCommandEntry& entry = block.key_commands[10 + row];
    if (field == 0)
        return store_text(r, entry.command, sizeof entry.command, value, length);
    return store_row_flag(r, flags, field - 1, 7, value, entry);
}

// ext, command, 7 flags
bool store_ext_command(Reader& r, ConfigBlock& block, int row, int field, const char* value,
                       int length, int16_t (&flags)[8]) {
    ExtCommandEntry& entry = block.ext_commands[row];
    if (field == 0)
        return store_text(r, entry.ext, sizeof entry.ext, value, length);
    if (field == 1)
        return store_text(r, entry.command, sizeof entry.command, value, length);
    return store_row_flag(r, flags, field - 2, 6, value, entry);
}

// ext, program, option, option2, 7 flags
bool store_viewer(Reader& r, ConfigBlock& block, int row, int field, const char* value,
                  int length, int16_t (&flags)[8]) {
    ViewerEntry& entry = block.viewers[row];
    switch (field) {
    case 0: return store_text(r, entry.ext, sizeof entry.ext, value, length);
    case 1: return store_text(r, entry.program, sizeof entry.program, value, length);
    case 2: return store_text(r, entry.option, sizeof entry.option, value, length);
    case 3: return store_text(r, entry.option2, sizeof entry.option2, value, length);
    default: break;
    }
    return store_row_flag(r, flags, field - 4, 6, value, entry);
}

// ext, driver, player, release, 7 flags
bool store_player(Reader& r, ConfigBlock& block, int row, int field, const char* value,
                  int length, int16_t (&flags)[8]) {
    PlayerEntry& entry = block.players[row];
    switch (field) {
    case 0: return store_text(r, entry.ext, sizeof entry.ext, value, length);
    case 1: return store_text(r, entry.driver, sizeof entry.driver, value, length);
    case 2: return store_text(r, entry.player, sizeof entry.player, value, length);
    case 3: return store_text(r, entry.release, sizeof entry.release, value, length);
    default: break;
    }
    return store_row_flag(r, flags, field - 4, 6, value, entry);
}

// unpack, extract, list, print, takes_dest_dir, print_paged of archiver rows 2-8
bool store_archiver(Reader& r, ConfigBlock& block, int row, int field, const char* value,
                    int length, int16_t (&)[8]) {
    ArchiverEntry& entry = block.archivers[2 + row];
    switch (field) {
    case 0: return store_text(r, entry.unpack_cmd, sizeof entry.unpack_cmd, value, length);
    case 1: return store_text(r, entry.extract_cmd, sizeof entry.extract_cmd, value, length);
    case 2: return store_text(r, entry.list_cmd, sizeof entry.list_cmd, value, length);
    case 3: return store_text(r, entry.print_cmd, sizeof entry.print_cmd, value, length);
    default: break;
    }
    int16_t word = 0;
    if (!word_value(r, value, word))
        return false;
    if (field == 4)
        entry.takes_dest_dir = word;
    else
        entry.print_paged = word;
    return true;
}

Reader make_reader(const char* text, size_t size) {
    Reader r{};
    r.text = text;
    r.size = size;
    r.fault = {CONFIG_TEXT_OK, 0, 0};
    return r;
}

bool read_palettes(Reader& r, ConfigBlock& block) {
    r.section = 1;
    if (!read_counted(r, block, 1, 3, store_palette))
        return false;
    r.section = 2;
    return read_counted(r, block, 1, 3, store_palette_b);
}

bool read_all_sections(Reader& r, ConfigBlock& block, const ConfigBlock& before) {
    if (!read_palettes(r, block))
        return false;
    r.section = 3;
    if (!read_counted(r, block, 1, 20, store_colour))
        return false;
    r.section = 4;
    if (!read_counted(r, block, 1, 4, store_program))
        return false;
    r.section = 5;
    if (!read_counted(r, block, 1, 27, store_option))
        return false;

    int16_t count = 0;
    r.section = 6;
    if (!read_list(r, block.source_exts, SOURCE_EXT_ROWS, count, nullptr))
        return false;
    block.source_ext_count = count;
    r.section = 7;
    if (!read_list(r, block.document_exts, DOCUMENT_EXT_ROWS, count, nullptr))
        return false;
    block.document_ext_count = count;
    r.section = 8;
    if (!read_list(r, block.executable_exts, EXECUTABLE_EXT_ROWS, count, nullptr))
        return false;
    block.executable_ext_count = count;
    r.section = 9;
    if (!read_list(r, block.mask_a_exts, MASK_EXT_ROWS, count, block.key_labels[0][7]))
        return false;
    block.mask_a_ext_count = count;
    r.section = 10;
    if (!read_list(r, block.mask_b_exts, MASK_EXT_ROWS, count, block.key_labels[0][8]))
        return false;
    block.mask_b_ext_count = count;

    r.section = 11;
    if (!read_counted(r, block, 10, 10, store_user_key))
        return false;
    r.section = 12;
    if (!read_counted(r, block, 26, 9, store_letter_key))
        return false;

    int rows = 0;
    r.section = 13;
    if (!read_table(r, block, before, offsetof(ConfigBlock, ext_commands), sizeof(ExtCommandEntry),
                    EXT_COMMAND_ROWS, 9, store_ext_command, rows))
        return false;
    block.ext_command_count = int16_t(rows);
    r.section = 14;
    if (!read_table(r, block, before, offsetof(ConfigBlock, viewers), sizeof(ViewerEntry),
                    VIEWER_ROWS, 11, store_viewer, rows))
        return false;
    block.viewer_count = int16_t(rows);
    r.section = 15;
    if (!read_table(r, block, before, offsetof(ConfigBlock, players), sizeof(PlayerEntry),
                    PLAYER_ROWS, 11, store_player, rows))
        return false;
    block.player_count = int16_t(rows);

    r.section = 16;
    return read_counted(r, block, 7, 6, store_archiver);
}

// A palette line: the triple in decimal joined by ",", blanks to 20 characters.
void format_palette_line(const PaletteTriple& triple, char (&line)[PALETTE_LINE_WIDTH + 1]) {
    char digits[32];
    const int length = std::snprintf(digits, sizeof digits, "%u,%u,%u", unsigned(triple.green),
                                     unsigned(triple.red), unsigned(triple.blue));
    std::memset(line, ' ', PALETTE_LINE_WIDTH);
    line[PALETTE_LINE_WIDTH] = 0;
    std::memcpy(line, digits, size_t(length < PALETTE_LINE_WIDTH ? length : PALETTE_LINE_WIDTH));
}

// Whether the line at `start` is 20 characters, none of them a line end or 1Ah, then CR LF.
bool is_palette_line(const char* text, size_t size, size_t start) {
    if (start + PALETTE_LINE_WIDTH + 2 > size)
        return false;
    for (size_t i = start; i < start + PALETTE_LINE_WIDTH; ++i)
        if (text[i] == '\r' || text[i] == '\n' || text[i] == END_OF_TEXT)
            return false;
    return text[start] != ';' && text[start + PALETTE_LINE_WIDTH] == '\r' &&
           text[start + PALETTE_LINE_WIDTH + 1] == '\n';
}

}  // namespace

LineClass classify_line(ConfigLine& line, const char* bytes, size_t length) {
    if (length > 0 && bytes[length - 1] == '\n')
        --length;
    if (length > 0 && bytes[length - 1] == '\r')
        --length;
    if (length > size_t(CONFIG_LINE_MAX + 1))
        length = CONFIG_LINE_MAX + 1;
    std::memcpy(line.text, bytes, length);
    line.text[length] = 0;
    line.length = int(length);
    line.next = line.length + 1;
    if (length == 0)
        return LINE_EMPTY;
    if (line.text[0] == ';')
        return LINE_COMMENT;
    line.length = find_separator(line.text, line.length, 0, ';');
    line.text[line.length] = 0;
    line.next = 0;
    return LINE_DATA;
}

bool next_value(ConfigLine& line, const char*& value, int& value_length) {
    // A "," at the very end leaves next == length: no further value.
    if (line.next >= line.length)
        return false;
    const int end = find_separator(line.text, line.length, line.next, ',');
    value = line.text + line.next;
    value_length = end - line.next;
    line.text[end] = 0;
    line.next = end < line.length ? end + 1 : line.length + 1;
    return true;
}

RowFlags flags_from_values(const int16_t (&values)[8]) {
    unsigned sum = 0;
    for (int k = 0; k < 8; ++k)
        sum += unsigned(uint16_t(values[k])) << k;
    return RowFlags(sum);
}

bool number_value(const char* value, int16_t& number) {
    while (*value == ' ' || *value == '\t')
        ++value;
    bool negative = false;
    if (*value == '+' || *value == '-')
        negative = *value++ == '-';
    const int32_t limit = negative ? 32768 : 32767;
    int32_t magnitude = 0;
    for (; *value >= '0' && *value <= '9'; ++value) {
        magnitude = magnitude * 10 + (*value - '0');
        if (magnitude > limit)
            return false;
    }
    number = int16_t(negative ? -magnitude : magnitude);
    return true;
}

const char* config_text_result_text(ConfigTextResult result) {
    switch (result) {
    case CONFIG_TEXT_OK: return "read without fault";
    case CONFIG_TEXT_CANNOT_OPEN: return "the file cannot be read";
    case CONFIG_TEXT_TOO_LARGE: return "the file is too large";
    case CONFIG_TEXT_ENDS_EARLY: return "the text ends before its last section";
    case CONFIG_TEXT_LINE_TOO_LONG: return "a line is longer than 126 characters";
    case CONFIG_TEXT_VALUE_TOO_LONG: return "a text is longer than its field";
    case CONFIG_TEXT_NUL_IN_TEXT: return "a text holds a NUL byte";
    case CONFIG_TEXT_EXTRA_VALUES: return "values stand after the last one of the section";
    case CONFIG_TEXT_BAD_FLAG: return "a flag is neither 0 nor 1";
    case CONFIG_TEXT_NUMBER_OUT_OF_RANGE: return "a number is outside -32768 to 32767";
    case CONFIG_TEXT_BAD_PALETTE_LINES:
        return "the palette lines are not the first two lines of 20 characters";
    }
    return "unknown fault";
}

ConfigTextReport read_configuration_text(const char* text, size_t size, ConfigBlock& image) {
    static ConfigBlock work;
    work = image;
    Reader r = make_reader(text, size);
    if (!read_all_sections(r, work, image))
        return r.fault;
    image = work;
    return r.fault;
}

ConfigTextReport read_palette_lines(const char* text, size_t size, PaletteTriple& palette_a,
                                    PaletteTriple& palette_b) {
    static ConfigBlock work;
    std::memset(&work, 0, sizeof work);
    Reader r = make_reader(text, size);
    if (!read_palettes(r, work))
        return r.fault;
    palette_a = work.back_palette_a;
    palette_b = work.back_palette_b;
    return r.fault;
}

ConfigTextReport rewrite_palette_lines(char* text, size_t size, const PaletteTriple& palette_a,
                                       const PaletteTriple& palette_b) {
    // The first line not beginning with ";" (an empty line counts and is refused below).
    size_t start = 0;
    int line_number = 1;
    while (start < size && text[start] == ';') {
        while (start < size && text[start] != '\n')
            ++start;
        if (start == size)
            return {CONFIG_TEXT_BAD_PALETTE_LINES, line_number, 1};
        ++start;
        ++line_number;
    }
    if (!is_palette_line(text, size, start))
        return {CONFIG_TEXT_BAD_PALETTE_LINES, line_number, 1};
    const size_t second = start + PALETTE_LINE_WIDTH + 2;
    if (!is_palette_line(text, size, second))
        return {CONFIG_TEXT_BAD_PALETTE_LINES, line_number + 1, 2};
    char line[PALETTE_LINE_WIDTH + 1];
    format_palette_line(palette_a, line);
    std::memcpy(text + start, line, PALETTE_LINE_WIDTH);
    format_palette_line(palette_b, line);
    std::memcpy(text + second, line, PALETTE_LINE_WIDTH);
    return {CONFIG_TEXT_OK, 0, 0};
}

void clear_installation_image(ConfigBlock& image) {
    std::memset(&image, 0, sizeof image);
    image.source_ext_count = 13;
    image.document_ext_count = 4;
    image.archive_ext_count = 17;
    image.executable_ext_count = 3;
    image.mask_a_ext_count = 1;
    image.mask_b_ext_count = 1;
    image.ext_command_count = 1;
    image.viewer_count = 44;
    image.player_count = 20;
}

namespace {

constexpr int FIRST_INSTALLED_ARCHIVER = 2;   // LHA
constexpr int LAST_INSTALLED_ARCHIVER = 8;    // GZIP
constexpr BlockSpan ARCHIVER_FIELDS[] = {
    {offsetof(ArchiverEntry, unpack_cmd), sizeof ArchiverEntry::unpack_cmd},
    {offsetof(ArchiverEntry, extract_cmd), sizeof ArchiverEntry::extract_cmd},
    {offsetof(ArchiverEntry, list_cmd), sizeof ArchiverEntry::list_cmd},
    {offsetof(ArchiverEntry, print_cmd), sizeof ArchiverEntry::print_cmd},
    {offsetof(ArchiverEntry, takes_dest_dir), sizeof ArchiverEntry::takes_dest_dir},
    {offsetof(ArchiverEntry, print_paged), sizeof ArchiverEntry::print_paged},
};
static_assert(std::size(ARCHIVER_FIELDS) * (LAST_INSTALLED_ARCHIVER - FIRST_INSTALLED_ARCHIVER + 1) + 12 ==
              INSTALLED_SPAN_COUNT);

constexpr std::array<BlockSpan, INSTALLED_SPAN_COUNT> installed_spans() {
    std::array<BlockSpan, INSTALLED_SPAN_COUNT> spans = {{
        {0x0000, 52}, {0x0034, 36}, {0x006C, 54}, {0x00A2, 104}, {0x014E, 44}, {0x017A, 18},
        {0x01BD, 14}, {0x025E, 70}, {0x02EA, 792}, {0x0602, 440}, {0x07BA, 1920}, {0x0F3A, 1144},
    }};
    size_t next = 12;
    for (int row = FIRST_INSTALLED_ARCHIVER; row <= LAST_INSTALLED_ARCHIVER; ++row) {
        const size_t row_offset = offsetof(ConfigBlock, archivers) + sizeof(ArchiverEntry) * size_t(row);
        for (const BlockSpan& field : ARCHIVER_FIELDS)
            spans[next++] = {uint16_t(row_offset + field.offset), field.length};
    }
    return spans;
}

}  // namespace

constinit const std::array<BlockSpan, INSTALLED_SPAN_COUNT> INSTALLED_SPANS = installed_spans();

void install_image(const ConfigBlock& image, ConfigBlock& block) {
    const auto* from = reinterpret_cast<const uint8_t*>(&image);
    for (const BlockSpan& span : INSTALLED_SPANS)
        std::memcpy(bytes_of(block) + span.offset, from + span.offset, span.length);
}
