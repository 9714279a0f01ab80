// The configuration block: its place behind the banner, its byte image at the installer's
// offsets, and the compiled-in defaults.
#include "config/config_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>

namespace {

const uint8_t* block_bytes() { return reinterpret_cast<const uint8_t*>(&config); }

int word_at(int offset) {
    return int16_t(block_bytes()[offset] | block_bytes()[offset + 1] << 8);
}

// The text at an offset of the image, up to its NUL or the field's end.
std::string text_at(int offset, int size) {
    const char* p = reinterpret_cast<const char*>(block_bytes() + offset);
    return std::string(p, strnlen(p, size_t(size)));
}

// The field holds the text, a NUL, and NULs to its end.
::testing::AssertionResult holds_text(const char* field, int size, const char* text) {
    const size_t length = std::strlen(text);
    if (length >= size_t(size))
        return ::testing::AssertionFailure() << "\"" << text << "\" does not fit " << size;
    if (std::memcmp(field, text, length) != 0)
        return ::testing::AssertionFailure()
               << "holds \"" << std::string(field, strnlen(field, size_t(size))) << "\"";
    for (int i = int(length); i < size; ++i)
        if (field[i] != 0)
            return ::testing::AssertionFailure() << "byte " << i << " after the text is not NUL";
    return ::testing::AssertionSuccess();
}

TEST(ConfigBlock, FollowsTheBannerNul) {
    const char expected[] = " << QUEN Ver 4.30 by Q.Zandoval >> ";
    ASSERT_EQ(sizeof program_data.banner, sizeof expected);
    EXPECT_EQ(std::memcmp(program_data.banner, expected, sizeof expected), 0);
    const uint8_t* banner = reinterpret_cast<const uint8_t*>(program_data.banner);
    EXPECT_EQ(banner + sizeof expected, block_bytes());
    EXPECT_EQ(sizeof program_data, sizeof expected + 0x1A18);
}

// A word and a text field in each group, read through the image by offset as the installer
// sees it, and the same field by name.
TEST(ConfigBlock, DefaultWordsAtTheirOffsets) {
    struct Case {
        const char* name;
        int offset;
        int by_name;
        int expected;
    };
    const Case cases[] = {
        {"back_palette_a.green", 0x0000, config.back_palette_a.green, 1},
        {"back_palette_a.blue", 0x0004, config.back_palette_a.blue, 5},
        {"back_palette_b.green", 0x0006, config.back_palette_b.green, 0},
        {"back_palette_b.blue", 0x000A, config.back_palette_b.blue, 5},
        {"color_file", 0x000C, config.color_file, 4},
        {"color_fkey_label", 0x0016, config.color_fkey_label, 13},
        {"color_dialog_choice", 0x002E, config.color_dialog_choice, 14},
        {"color_current_drive", 0x0032, config.color_current_drive, 6},
        {"debug_flag", 0x006C, config.debug_flag, 0},
        {"current_archiver", 0x0070, config.current_archiver, 2},
        {"tab_size", 0x007A, config.tab_size, 4},
        {"lha_header_level", 0x007E, config.lha_header_level, 1},
        {"ish_volume_size", 0x0082, config.ish_volume_size, 400},
        {"sort_dir_last", 0x008A, config.sort_dir_last, -1},
        {"screen_lines_alt", 0x009A, config.screen_lines_alt, 25},
        {"skip_copy_beeps", 0x00A0, config.skip_copy_beeps, 1},
        {"source_ext_count", 0x017A, config.source_ext_count, 13},
        {"archive_ext_count", 0x017E, config.archive_ext_count, 17},
        {"viewer_count", 0x0188, config.viewer_count, 44},
        {"player_count", 0x018A, config.player_count, 20},
        {"key_commands[0].flags", 0x02EA + 20, config.key_commands[0].flags, 0},
        {"key_commands[12].flags", 0x02EA + 22 * 12 + 20, config.key_commands[12].flags, 0x60},
        {"ext_commands[0].flags", 0x0602 + 20, config.ext_commands[0].flags, 0x74},
        {"viewers[31].flags", 0x07BA + 32 * 31 + 30, config.viewers[31].flags, 0x06},
        {"players[19].flags", 0x0F3A + 44 * 19 + 42, config.players[19].flags, 0x05},
        {"archivers[2].print_paged", 0x13B2 + 126 * 2 + 124, config.archivers[2].print_paged, 1},
        {"archivers[12].takes_dest_dir", 0x13B2 + 126 * 12 + 122, config.archivers[12].takes_dest_dir, 1},
        {"archivers[12].print_paged", 0x1A16, config.archivers[12].print_paged, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(word_at(c.offset), c.expected) << c.name;
        EXPECT_EQ(c.by_name, c.expected) << c.name;
    }
}

TEST(ConfigBlock, DefaultTextsAtTheirOffsets) {
    struct Case {
        const char* name;
        int offset;
        const char* field;
        int size;
        const char* expected;
    };
    const Case cases[] = {
        {"editor_command", 0x0034, config.editor_command, 9, "edit"},
        {"viewer_command", 0x003D, config.viewer_command, 9, "miel"},
        {"grep_command", 0x0046, config.grep_command, 9, "grep"},
        {"pager_suffix", 0x004F, config.pager_suffix, 9, " | more"},
        {"source_exts[12]", 0x00A2 + 4 * 12, config.source_exts[12], 4, "LOG"},
        {"source_exts[13]", 0x00A2 + 4 * 13, config.source_exts[13], 4, ""},
        {"document_exts[3]", 0x00F2 + 4 * 3, config.document_exts[3], 4, "HLP"},
        {"archive_exts[10]", 0x010A + 4 * 10, config.archive_exts[10], 4, "Z"},
        {"archive_exts[16]", 0x010A + 4 * 16, config.archive_exts[16], 4, "WUP"},
        {"executable_exts[2]", 0x014E + 4 * 2, config.executable_exts[2], 4, "BAT"},
        {"mask_a_exts[0]", 0x015A, config.mask_a_exts[0], 4, "OBJ"},
        {"mask_b_exts[0]", 0x016A, config.mask_b_exts[0], 4, "BAK"},
        {"key_labels[0][0]", 0x018C, config.key_labels[0][0], 7, " *.*  "},
        {"key_labels[0][7]", 0x01BD, config.key_labels[0][7], 7, "*.OBJ "},
        {"key_labels[1][8]", 0x018C + 70 + 7 * 8, config.key_labels[1][8], 7, " moVe "},
        {"key_labels[2][6]", 0x018C + 140 + 7 * 6, config.key_labels[2][6], 7, "unSlfx"},
        {"key_labels[3][0]", 0x025E, config.key_labels[3][0], 7, "  A:  "},
        {"key_labels[4][3]", 0x018C + 280 + 7 * 3, config.key_labels[4][3], 7, " Type "},
        {"key_labels[4][9]", 0x018C + 280 + 7 * 9, config.key_labels[4][9], 7, "      "},
        {"key_commands[9].command", 0x02EA + 22 * 9, config.key_commands[9].command, 20, "J:"},
        {"ext_commands[0].ext", 0x0602, config.ext_commands[0].ext, 4, "UP"},
        {"ext_commands[0].command", 0x0606, config.ext_commands[0].command, 16, "edit"},
        {"viewers[31].ext", 0x07BA + 32 * 31, config.viewers[31].ext, 4, "MAG"},
        {"viewers[31].option", 0x07BA + 32 * 31 + 13, config.viewers[31].option, 10, " -k"},
        {"viewers[41].option2", 0x07BA + 32 * 41 + 23, config.viewers[41].option2, 7, "1 4"},
        {"viewers[43].program", 0x07BA + 32 * 43 + 4, config.viewers[43].program, 9, "MASL"},
        {"players[2].driver", 0x0F3A + 44 * 2 + 4, config.players[2].driver, 12, "FMP s -#16"},
        {"players[12].player", 0x0F3A + 44 * 12 + 16, config.players[12].player, 16, "MXP"},
        {"players[12].release", 0x0F3A + 44 * 12 + 32, config.players[12].release, 10, "MXDRV -R"},
        {"archivers[0].freeze_cmd", 0x13B2, config.archivers[0].freeze_cmd, 20, "ISH"},
        {"archivers[4].tree_freeze_cmd", 0x13B2 + 126 * 4 + 82, config.archivers[4].tree_freeze_cmd, 22,
         "PKZIP -a-whs-Jr-en-rp"},
        {"archivers[5].print_cmd", 0x13B2 + 126 * 5 + 104, config.archivers[5].print_cmd, 18,
         "ARJ p -jp -jv -r"},
        {"archivers[6].sfx_cmd", 0x13B2 + 126 * 6 + 71, config.archivers[6].sfx_cmd, 11, ""},
        {"archivers[12].list_cmd", 0x13B2 + 126 * 12 + 60, config.archivers[12].list_cmd, 11, "DIET -d"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text_at(c.offset, c.size), c.expected) << c.name;
        EXPECT_TRUE(holds_text(c.field, c.size, c.expected)) << c.name;
    }
}

TEST(ConfigBlock, WorkingStateSpanIsZero) {
    for (int offset = 0x0058; offset < 0x006C; ++offset)
        EXPECT_EQ(block_bytes()[offset], 0) << std::hex << offset;
}

// Each list or table holds exactly its count of rows; the rows after it are zero.
TEST(ConfigDefaults, CountsMatchTheRowsGiven) {
    struct Case {
        const char* name;
        int count;
        const void* rows;
        int row_size;
        int capacity;
    };
    const Case cases[] = {
        {"source_exts", config.source_ext_count, config.source_exts, 4, SOURCE_EXT_ROWS},
        {"document_exts", config.document_ext_count, config.document_exts, 4, DOCUMENT_EXT_ROWS},
        {"archive_exts", config.archive_ext_count, config.archive_exts, 4, ARCHIVE_EXT_ROWS},
        {"executable_exts", config.executable_ext_count, config.executable_exts, 4, EXECUTABLE_EXT_ROWS},
        {"mask_a_exts", config.mask_a_ext_count, config.mask_a_exts, 4, MASK_EXT_ROWS},
        {"mask_b_exts", config.mask_b_ext_count, config.mask_b_exts, 4, MASK_EXT_ROWS},
        {"ext_commands", config.ext_command_count, config.ext_commands, 22, EXT_COMMAND_ROWS},
        {"viewers", config.viewer_count, config.viewers, 32, VIEWER_ROWS},
        {"players", config.player_count, config.players, 44, PLAYER_ROWS},
    };
    for (const Case& c : cases) {
        const char* rows = static_cast<const char*>(c.rows);
        for (int r = 0; r < c.capacity; ++r) {
            const char* row = rows + r * c.row_size;
            if (r < c.count) {
                EXPECT_NE(row[0], 0) << c.name << " row " << r << " should have an extension";
            } else {
                for (int i = 0; i < c.row_size; ++i)
                    ASSERT_EQ(row[i], 0) << c.name << " row " << r << " should be empty";
            }
        }
    }
}

// A row behind an earlier one with the same extension would never be found.
TEST(ConfigDefaults, ExtensionsOfEachTableAreDistinct) {
    std::set<std::string> viewer_exts, player_exts, archive_exts;
    for (int r = 0; r < config.viewer_count; ++r)
        EXPECT_TRUE(viewer_exts.insert(config.viewers[r].ext).second) << "viewer row " << r;
    for (int r = 0; r < config.player_count; ++r)
        EXPECT_TRUE(player_exts.insert(config.players[r].ext).second) << "player row " << r;
    for (int r = 0; r < config.archive_ext_count; ++r)
        EXPECT_TRUE(archive_exts.insert(config.archive_exts[r]).second) << "archive ext " << r;
}

// No default viewer or player runs on a high-resolution display; the "UP" command does.
TEST(ConfigDefaults, RowFlagsOfTheTables) {
    for (int r = 0; r < config.viewer_count; ++r) {
        EXPECT_EQ(config.viewers[r].flags & ROW_ANY_DISPLAY, 0) << "viewer row " << r;
        EXPECT_NE(config.viewers[r].flags & ROW_FILE_ARG, 0) << "viewer row " << r;
    }
    for (int r = 0; r < config.player_count; ++r) {
        EXPECT_EQ(config.players[r].flags & ROW_ANY_DISPLAY, 0) << "player row " << r;
        EXPECT_NE(config.players[r].flags & ROW_FILE_ARG, 0) << "player row " << r;
    }
    EXPECT_EQ(config.ext_commands[0].flags,
              ROW_FILE_ARG | ROW_CHILD_COLORS | ROW_RELOAD | ROW_ANY_DISPLAY);
    EXPECT_EQ(config.viewers[25].flags, ROW_FILE_ARG | ROW_STRIP_EXT | ROW_PAUSE);   // CND
    EXPECT_EQ(config.viewers[32].flags, ROW_FILE_ARG | ROW_STRIP_EXT | ROW_LOADER);  // ANM
}

// Rows 0-9 are the drives of the GRPH labels, the letter rows are empty: each key changes
// to its drive.
TEST(ConfigDefaults, KeyCommandsChangeDrives) {
    for (int r = 0; r < 10; ++r) {
        const char drive[3] = {char('A' + r), ':', 0};
        EXPECT_STREQ(config.key_commands[r].command, drive) << "row " << r;
        EXPECT_EQ(config.key_commands[r].flags, 0) << "row " << r;
        const std::string label = config.key_labels[3][r];
        EXPECT_EQ(label, std::string("  ") + drive + "  ") << "GRPH label " << r;
    }
    for (int r = 10; r < KEY_COMMAND_ROWS; ++r) {
        EXPECT_STREQ(config.key_commands[r].command, "") << "letter " << char('A' + r - 10);
        EXPECT_EQ(config.key_commands[r].flags, ROW_RELOAD | ROW_ANY_DISPLAY)
            << "letter " << char('A' + r - 10);
    }
}

// Every label is six characters wide, so the label row lines up.
TEST(ConfigDefaults, KeyLabelsAreSixCharacters) {
    for (int b = 0; b < KEY_LABEL_BANKS; ++b)
        for (int k = 0; k < KEY_LABELS_PER_BANK; ++k)
            EXPECT_EQ(std::strlen(config.key_labels[b][k]), 6u) << "bank " << b << " label " << k;
}

// The archiver conditions overwrite fixed positions of the compiled templates.
TEST(ConfigDefaults, ArchiverTemplatesCarryTheConditionTexts) {
    struct Case {
        const char* text;
        int position;
        const char* expected;
    };
    const ArchiverEntry& lha = config.archivers[2];
    const ArchiverEntry& pkzip = config.archivers[4];
    const Case cases[] = {
        {lha.freeze_cmd, 9, "1h0"},
        {lha.tree_freeze_cmd, 9, "1h0"},
        {pkzip.freeze_cmd, 15, "-en"},
        {pkzip.tree_freeze_cmd, 15, "-en"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(c.text + c.position, 3), c.expected) << c.text;
    // The display name is the first word of the freeze template, in row order.
    const char* names[ARCHIVER_ROWS] = {"ISH", "MAJ", "LHA", "PAK", "PKZIP", "ARJ", "ZOO",
                                        "TAR", "GZIP", "BDIFF", "LDIFF", "WSP", "DIET"};
    for (int r = 0; r < ARCHIVER_ROWS; ++r) {
        const std::string freeze = config.archivers[r].freeze_cmd;
        EXPECT_EQ(freeze.substr(0, freeze.find(' ')), names[r]) << "row " << r;
    }
}

// The option menus change the block in memory.
TEST(ConfigBlock, FieldsCanBeChangedAtRunTime) {
    const int16_t saved = config.tab_size;
    config.tab_size = 8;
    EXPECT_EQ(word_at(0x007A), 8);
    config.tab_size = saved;
}

}  // namespace
