// The archiver of a file, the default extension, the conditions patched into the templates
// and the prompt texts.
#include "archive/archiver_table.h"

#include "browser/file_table.h"
#include "config/config_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class ArchiverTableTest : public ::testing::Test {
protected:
    static int archiver_of_ext(const char* ext) {
        std::memset(&file_table[0], 0, sizeof file_table[0]);
        std::strcpy(file_table[0].name, "FILE");
        std::strcpy(file_table[0].ext, ext);
        return archiver_for_file(0);
    }
};

TEST_F(ArchiverTableTest, EveryArchiveExtensionGivesItsRow) {
    config.current_archiver = ARCHIVER_LHA;
    const struct {
        const char* ext;
        int row;
    } cases[] = {
        {"ISH", 0}, {"MAJ", 1}, {"LZS", 2}, {"LZH", 2}, {"ARC", 3}, {"PAK", 3}, {"ZIP", 4},
        {"ARJ", 5}, {"ZOO", 6}, {"TAR", 7}, {"Z", 8},   {"GZ", 8},  {"TGZ", 8}, {"TAZ", 8},
        {"BDF", 9}, {"LZD", 10}, {"WUP", 11},
    };
    for (const auto& c : cases)
        EXPECT_EQ(archiver_of_ext(c.ext), c.row) << c.ext;
}

TEST_F(ArchiverTableTest, OtherFilesAreIshOrMajCandidatesAndProgramsSelfExtracting) {
    const struct {
        int current;
        const char* ext;
        int row;
    } cases[] = {
        {ARCHIVER_LHA, "TXT", ARCHIVER_ISH}, {ARCHIVER_LHA, "", ARCHIVER_ISH},
        {ARCHIVER_MAJ, "TXT", ARCHIVER_MAJ}, {ARCHIVER_DIET, "TXT", ARCHIVER_DIET},
        {ARCHIVER_DIET, "LZH", ARCHIVER_DIET}, {ARCHIVER_LHA, "EXE", -1},
        {ARCHIVER_LHA, "COM", -1},           {ARCHIVER_MAJ, "EXE", -1},
    };
    for (const auto& c : cases) {
        config.current_archiver = int16_t(c.current);
        EXPECT_EQ(archiver_of_ext(c.ext), c.row) << c.current << " " << c.ext;
    }
}

TEST_F(ArchiverTableTest, DefaultExtensionReplacesOnlyTheFilePartsExtension) {
    const struct {
        const char* typed;
        int row;
        const char* result;
    } cases[] = {
        {"A:\\WORK\\SRC.OLD", ARCHIVER_LHA, "A:\\WORK\\SRC.LZH"},
        {"A:\\WORK\\SRC", ARCHIVER_PKZIP, "A:\\WORK\\SRC.ZIP"},
        // A dot of a directory is no extension of the file.
        {"A:\\V1.2\\NOTES", ARCHIVER_LHA, "A:\\V1.2\\NOTES.LZH"},
        {"B:V1.2", ARCHIVER_GZIP, "B:V1.Z"},
        {"A:\\X.TAR.GZ", ARCHIVER_DIET, "A:\\X.TAR.COM"},
        // 0x5C as the second byte of a double-byte character is not a separator.
        {"A:\\\x95\x5C.TXT", ARCHIVER_ARJ, "A:\\\x95\x5C.ARJ"},
    };
    for (const auto& c : cases) {
        char path[PATH_BUFFER_SIZE];
        std::strcpy(path, c.typed);
        apply_archive_default_ext(path, sizeof path, c.row);
        EXPECT_STREQ(path, c.result) << c.typed;
    }
    const char* const exts[ARCHIVER_ROWS] = {"ISH", "MAJ", "LZH", "PAK", "ZIP", "ARJ", "ZOO",
                                             "TAR", "Z",   "BDF", "LZD", "WUP", "COM"};
    for (int row = 0; row < ARCHIVER_ROWS; ++row)
        EXPECT_STREQ(archive_default_ext(row), exts[row]);
}

TEST_F(ArchiverTableTest, ConditionsPatchTheLhaLevelAndThePkzipSpeed) {
    const struct {
        int16_t level;
        int16_t speed;
        const char* lha;
        const char* lha_tree;
        const char* pkzip;
        const char* pkzip_tree;
    } cases[] = {
        {1, 0, "LHA a -ao0h1", "LHA a -ao0h1 -r2x", "PKZIP -a-whs-Jr-en", "PKZIP -a-whs-Jr-en-rp"},
        {-1, 1, "LHA a -ao1h0", "LHA a -ao1h0 -r2x", "PKZIP -a-whs-Jr-es", "PKZIP -a-whs-Jr-es-rp"},
        {0, 0, "LHA a -ao0h0", "LHA a -ao0h0 -r2x", "PKZIP -a-whs-Jr-en", "PKZIP -a-whs-Jr-en-rp"},
        {2, 1, "LHA a -ao0h2", "LHA a -ao0h2 -r2x", "PKZIP -a-whs-Jr-es", "PKZIP -a-whs-Jr-es-rp"},
    };
    for (const auto& c : cases) {
        config.lha_header_level = c.level;
        config.high_speed_pkzip = c.speed;
        apply_archiver_conditions();
        EXPECT_STREQ(config.archivers[ARCHIVER_LHA].freeze_cmd, c.lha);
        EXPECT_STREQ(config.archivers[ARCHIVER_LHA].tree_freeze_cmd, c.lha_tree);
        EXPECT_STREQ(config.archivers[ARCHIVER_PKZIP].freeze_cmd, c.pkzip);
        EXPECT_STREQ(config.archivers[ARCHIVER_PKZIP].tree_freeze_cmd, c.pkzip_tree);
    }
}

TEST_F(ArchiverTableTest, ConditionsWriteAtTheirPlacesEvenInAShortenedTemplate) {
    ArchiverEntry& lha = config.archivers[ARCHIVER_LHA];
    std::memset(lha.freeze_cmd, 0, sizeof lha.freeze_cmd);
    std::strcpy(lha.freeze_cmd, "LHA a");
    config.lha_header_level = 2;
    apply_archiver_conditions();
    EXPECT_STREQ(lha.freeze_cmd, "LHA a");
    EXPECT_EQ(std::string(lha.freeze_cmd + 9, 3), "0h2");
    // A level outside -1..2 from a damaged configuration stays inside the option table.
    config.lha_header_level = 7;
    apply_archiver_conditions();
    EXPECT_EQ(std::string(config.archivers[ARCHIVER_LHA].tree_freeze_cmd + 9, 3), "0h2");
}

TEST_F(ArchiverTableTest, PromptTextsOfEveryKind) {
    const char* const prompts[] = {
        "",
        "[Unpack] Input Drive, File Name > ",
        "[Freeze File] Input Drive, File Name > ",
        "[Compress File] Input Drive, File Name > ",
        "Make [Self Extract] Input Drive, File Name > ",
        "Make [Self Extract] Input  File Name > ",
        "Make [Self Extract] Input Old File Name > ",
        "Make [BDiff File] Input Old File Name > ",
        "Make [LDiff File] Input Old File Name > ",
        "Make [WDiff File] Input Old File Name > ",
        "[Unpack] Input Drive > ",
        "Make [Self Extract] Input Drive > ",
        "[Extract] Input Drive > ",
        "",
    };
    for (int kind = 0; kind <= 13; ++kind)
        EXPECT_STREQ(archive_prompt_text(kind), prompts[kind]) << kind;
}

}  // namespace
