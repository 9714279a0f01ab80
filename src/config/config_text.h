// The configuration text QUEN.CNF: a fixed sequence of sections of comma-separated values,
// read into an image of the configuration block; and its two palette lines, read and
// rewritten in place by the colour run.
//
// Lines end with CR LF or a lone LF; a 1Ah byte ends the text; a line holds at most 126
// characters. A line is a comment when its first character is ";", empty when nothing stands
// before its end, otherwise data: a ";" further on ends its data. Values are cut at "," and
// never trimmed; a "," at the very end gives no further value. The searches step over
// Shift-JIS double-byte characters.
//
//   #   CONTENT                 VALUES PER ROW                                  TARGET
//   1   palette A               3 numbers (green, red, blue)                    back_palette_a
//   2   palette B               3 numbers                                       back_palette_b
//   3   colours                 20 numbers                                      color_file ...
//   4   program names           4 texts                                         editor_command ...
//   5   options                 27 numbers                                      debug_flag ...
//   6   source extensions       one line, up to 20                              source_exts
//   7   document extensions     one line, up to 6                               document_exts
//   8   executable extensions   one line, up to 3                               executable_exts
//   9   mask A                  one line: label, up to 4 extensions             label 7 of bank 0
//   10  mask B                  the same                                        label 8 of bank 0
//   11  user keys               10 rows: label, command, 8 flags                bank 3, rows 0-9
//   12  letter keys A-Z         26 rows: command, 8 flags                       rows 10-35
//   13  commands by extension   up to 20 rows: ext, command, 7 flags            ext_commands
//   14  picture viewers         up to 60 rows: ext, program, option, option2,   viewers
//                               7 flags
//   15  music players           up to 26 rows: ext, driver, player, release,    players
//                               7 flags
//   16  archivers LHA-GZIP      7 rows: unpack, extract, list, print,           archivers 2-8
//                               takes_dest_dir, print_paged
//
// Comment and empty lines are skipped, except that in sections 13-15 an empty line ends the
// section. Counted sections (1-5, 11, 12, 16) may spread over lines and a row may continue
// on the next line; the line that completes such a section holds nothing after its last
// value. Sections 6-10 are exactly one data line each.
#pragma once

#include "config/config_block.h"
#include "console/background.h"

#include <array>
#include <cstddef>
#include <cstdint>

constexpr int CONFIG_LINE_MAX = 126;          // characters before the line end
constexpr size_t CONFIG_TEXT_MAX = 65536;     // largest configuration text accepted
constexpr int PALETTE_LINE_WIDTH = 20;        // a palette line before its CR LF
constexpr int CONFIG_SECTIONS = 16;

enum LineClass : int {
    LINE_COMMENT = 0,   // the first character is ";"
    LINE_EMPTY = 1,     // nothing before the line end
    LINE_DATA = 2,      // anything else; a ";" further on ends the data
};

// One line of the text and the place of its next value.
struct ConfigLine {
    char text[CONFIG_LINE_MAX + 2];   // the line without its end; a data line cut at ";"
    int length;
    int next;                         // start of the next value; > length when used up
};

// Takes the `length` bytes of one line (its LF and a CR before it are removed; the caller
// gives at most CONFIG_LINE_MAX + 2 bytes) and classifies it.
LineClass classify_line(ConfigLine& line, const char* bytes, size_t length);
// The next value of a data line, cut at the next ",": `value` points into `line.text` and
// is NUL-terminated there, `value_length` is its length. False when the line is used up.
bool next_value(ConfigLine& line, const char*& value, int& value_length);
// Sum of values[k] x 2^k: the flags word of a table row (the 8th of a 7-flag row is 0).
RowFlags flags_from_values(const int16_t (&values)[8]);
// A decimal number: blanks and tabs skipped, an optional sign, digits up to the first other
// character; no digits give 0. False, with `number` unchanged, when it lies outside a word's
// range, -32768 to 32767.
bool number_value(const char* value, int16_t& number);

enum ConfigTextResult : int {
    CONFIG_TEXT_OK = 0,
    CONFIG_TEXT_CANNOT_OPEN,      // the file cannot be read
    CONFIG_TEXT_TOO_LARGE,        // more than CONFIG_TEXT_MAX bytes
    CONFIG_TEXT_ENDS_EARLY,       // ends before the last section is complete
    CONFIG_TEXT_LINE_TOO_LONG,    // a line of more than CONFIG_LINE_MAX characters
    CONFIG_TEXT_VALUE_TOO_LONG,   // a text longer than its field
    CONFIG_TEXT_NUL_IN_TEXT,      // a text holding a NUL byte, which would end it early
    CONFIG_TEXT_EXTRA_VALUES,     // values after a section's last value, a list's last row or
                                  // a table's last row
    CONFIG_TEXT_BAD_FLAG,         // a flag value other than 0 or 1
    CONFIG_TEXT_NUMBER_OUT_OF_RANGE,   // a number outside -32768 to 32767
    CONFIG_TEXT_BAD_PALETTE_LINES,   // palette lines not two lines of 20 characters + CR LF
};

// The outcome of a read: where it stopped when it failed (line numbers from 1, 0 for the
// whole file; section 1-16, 0 when none).
struct ConfigTextReport {
    ConfigTextResult result;
    int line;
    int section;
};

// A short English text for a result ("the text ends before its last section").
const char* config_text_result_text(ConfigTextResult result);

// Reads sections 1-16 of `text` into `image`. Only the fields the text sets are written,
// every count except archive_ext_count included; table rows past the ones given are left as
// they were (the installer starts from zeros). Nothing at all is written unless the whole
// text reads without fault: a text that ends early or holds a value that does not fit
// leaves `image` unchanged.
ConfigTextReport read_configuration_text(const char* text, size_t size, ConfigBlock& image);

// Reads sections 1 and 2 only into the two triples; unchanged on failure.
ConfigTextReport read_palette_lines(const char* text, size_t size, PaletteTriple& palette_a,
                                    PaletteTriple& palette_b);

// Writes the two triples over the palette lines of `text`, in place: each triple in decimal
// joined by "," and filled with blanks to 20 characters; no other byte changes. The two lines
// must be the first two lines not beginning with ";", each exactly 20 characters followed by
// CR LF, with no empty line before them; otherwise CONFIG_TEXT_BAD_PALETTE_LINES and `text`
// is untouched. Three 16-bit values always fit in 20 characters.
ConfigTextReport rewrite_palette_lines(char* text, size_t size, const PaletteTriple& palette_a,
                                       const PaletteTriple& palette_b);

// The installer's starting image: every byte zero except the nine counts, which hold
// 13, 4, 17, 3, 1, 1, 1, 44 and 20.
void clear_installation_image(ConfigBlock& image);

// A run of bytes of the block, from its start.
struct BlockSpan {
    uint16_t offset;
    uint16_t length;
};
// The spans the text sets, in the installer's order of writing: the palettes and colours,
// program names, option words, the extension lists, the counts, the two mask labels, label
// bank 3, the key commands, commands by extension, viewers and players; then, for each of
// the archiver rows LHA to GZIP, its unpack, extract, list and print commands and its two
// words. No other byte of the block comes from the text.
constexpr int INSTALLED_SPAN_COUNT = 12 + 7 * 6;
extern const std::array<BlockSpan, INSTALLED_SPAN_COUNT> INSTALLED_SPANS;
// Copies the spans the text sets from `image` (read into an installation image) into `block`:
// in memory, what an installation run writes into the program file.
void install_image(const ConfigBlock& image, ConfigBlock& block);
