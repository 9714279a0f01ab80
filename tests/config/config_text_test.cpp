// The configuration text reader, the palette lines and their rewrite, and the two shipped
// configuration texts.
#include "config/config_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// --- lines and values -------------------------------------------------------------------

struct LineCase {
    const char* text;
    LineClass expected;
    std::vector<std::string> values;
};

TEST(ConfigText, ClassifiesLinesAndCutsValues) {
    const LineCase cases[] = {
        {"15,15,15 ;comment", LINE_DATA, {"15", "15", "15 "}},
        {";15,15,15", LINE_COMMENT, {}},
        {" ;15", LINE_DATA, {" "}},
        {"   ", LINE_DATA, {"   "}},
        {"", LINE_EMPTY, {}},
        {"\r\n", LINE_EMPTY, {}},
        {"\n", LINE_EMPTY, {}},
        {"A,,B\r\n", LINE_DATA, {"A", "", "B"}},
        {"A,B,", LINE_DATA, {"A", "B"}},
        {",0,1", LINE_DATA, {"", "0", "1"}},
        {"*.OBJ ,OBJ", LINE_DATA, {"*.OBJ ", "OBJ"}},
        {"\x82\xA0\x82\xA2,B", LINE_DATA, {"\x82\xA0\x82\xA2", "B"}},
    };
    for (const LineCase& c : cases) {
        ConfigLine line;
        EXPECT_EQ(classify_line(line, c.text, std::strlen(c.text)), c.expected) << c.text;
        std::vector<std::string> values;
        const char* value;
        int length;
        while (c.expected == LINE_DATA && next_value(line, value, length))
            values.emplace_back(value, size_t(length));
        EXPECT_EQ(values, c.values) << c.text;
    }
}

TEST(ConfigText, ReadsNumbersAsTheirLeadingDigits) {
    const std::pair<const char*, int16_t> cases[] = {
        {"-3x", -3}, {"abc", 0}, {"", 0}, {" \t+12", 12}, {"400   ", 400}, {"-1", -1},
        {"1 5", 1}, {"32767", 32767}, {"-32768", -32768}, {"0000000000000000000007", 7},
    };
    for (const auto& [text, expected] : cases) {
        int16_t number = 99;
        EXPECT_TRUE(number_value(text, number)) << text;
        EXPECT_EQ(number, expected) << text;
    }
}

TEST(ConfigText, RefusesNumbersOutsideAWord) {
    for (const char* text : {"32768", "65535", "65536", "70000", "-32769", "-65536",
                             "99999999999999999999", "4294967297"}) {
        int16_t number = 99;
        EXPECT_FALSE(number_value(text, number)) << text;
        EXPECT_EQ(number, 99) << text;
    }
}

TEST(ConfigText, FlagsWeighTheirPlace) {
    EXPECT_EQ(flags_from_values({0, 0, 1, 0, 1, 1, 1, 0}), 0x74);
    EXPECT_EQ(flags_from_values({1, 0, 0, 0, 0, 0, 0, 1}), 0x81);
}

// --- whole texts ------------------------------------------------------------------------

// A complete text, one list of lines per section; a test replaces the sections it examines.
using Sections = std::map<int, std::vector<std::string>>;

Sections minimal_sections() {
    Sections s;
    s[1] = {"1,0,5"};
    s[2] = {"0,0,5"};
    s[3] = {"4,2,1,5,7,13,12,5,6,6,7,7,6,7,5,7,6,14,7,6"};
    s[4] = {"edit,miel,grep, | more"};
    s[5] = {"0,1,2,1,0,0,0,4,0,1,0,400,1,1,1,-1,1,1,0,0,1,1,25,25,1,1,1"};
    s[6] = {"C,ASM"};
    s[7] = {"DOC"};
    s[8] = {"COM,EXE,BAT"};
    s[9] = {"*.OBJ ,OBJ"};
    s[10] = {"*.BAK ,BAK"};
    for (int r = 0; r < 10; ++r)
        s[11].push_back("  F" + std::to_string(r) + "  ,CMD" + std::to_string(r) + ",0,0,0,0,0,0,0,0");
    for (int r = 0; r < 26; ++r)
        s[12].push_back(",0,0,0,0,0,1,1,0");
    s[13] = {"UP,edit,0,0,1,0,1,1,1", ""};
    s[14] = {"GIF,xv,,,0,0,1,0,0,0,0", ""};
    s[15] = {"MID,,play,,0,0,1,0,0,0,0", ""};
    for (int r = 0; r < 7; ++r)
        s[16].push_back("u" + std::to_string(r) + ",e,l,p,1,0");
    return s;
}

std::string join(const Sections& sections) {
    std::string text;
    for (const auto& [number, lines] : sections)
        for (const std::string& line : lines)
            text += line + "\r\n";
    return text;
}

ConfigTextReport read_text(const std::string& text, ConfigBlock& image) {
    return read_configuration_text(text.data(), text.size(), image);
}

ConfigBlock zero_image() {
    ConfigBlock image;
    std::memset(&image, 0, sizeof image);
    return image;
}

bool same_block(const ConfigBlock& a, const ConfigBlock& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(ConfigText, ReadsEveryKindOfSection) {
    Sections s = minimal_sections();
    s[11][3] = "  F3  ,LS -L,1,0,1,0,0,0,0,1";
    ConfigBlock image = zero_image();
    ASSERT_EQ(read_text(join(s), image).result, CONFIG_TEXT_OK);
    EXPECT_EQ(image.back_palette_a.blue, 5);
    EXPECT_EQ(image.color_current_drive, 6);
    EXPECT_STREQ(image.pager_suffix, " | more");
    EXPECT_EQ(image.sort_dir_last, -1);
    EXPECT_EQ(image.skip_copy_beeps, 1);
    EXPECT_EQ(image.source_ext_count, 2);
    EXPECT_STREQ(image.source_exts[1], "ASM");
    EXPECT_EQ(image.executable_ext_count, 3);
    EXPECT_STREQ(image.key_labels[0][7], "*.OBJ ");
    EXPECT_STREQ(image.mask_b_exts[0], "BAK");
    EXPECT_STREQ(image.key_labels[3][3], "  F3  ");
    EXPECT_STREQ(image.key_commands[3].command, "LS -L");
    EXPECT_EQ(image.key_commands[3].flags, 0x85);
    EXPECT_EQ(image.key_commands[35].flags, 0x60);
    EXPECT_EQ(image.ext_command_count, 1);
    EXPECT_EQ(image.ext_commands[0].flags, 0x74);
    EXPECT_EQ(image.viewer_count, 1);
    EXPECT_STREQ(image.viewers[0].program, "xv");
    EXPECT_EQ(image.player_count, 1);
    EXPECT_STREQ(image.players[0].player, "play");
    EXPECT_STREQ(image.archivers[2].unpack_cmd, "u0");
    EXPECT_STREQ(image.archivers[8].unpack_cmd, "u6");
    EXPECT_EQ(image.archivers[8].takes_dest_dir, 1);
    EXPECT_EQ(image.archive_ext_count, 0);   // never set by the text
    EXPECT_STREQ(image.archivers[9].unpack_cmd, "");
}

// Two ways of writing the same sections give the same image.
struct SameCase {
    const char* what;
    Sections (*first)();
    Sections (*second)();
};

TEST(ConfigText, LayoutsOfTheSameValuesGiveTheSameImage) {
    const SameCase cases[] = {
        {"colours on two lines",
         [] { return minimal_sections(); },
         [] {
             Sections s = minimal_sections();
             s[3] = {"4,2,1,5,7,13,12,5,6,6", "7,7,6,7,5,7,6,14,7,6"};
             return s;
         }},
        {"comments and empty lines between values of counted sections",
         [] { return minimal_sections(); },
         [] {
             Sections s = minimal_sections();
             s[1] = {"", "; palette", "1,0", "", "5"};
             s[5].insert(s[5].begin(), {"; options", ""});
             s[16].insert(s[16].begin() + 3, {"", "; more"});
             return s;
         }},
        {"a key row spread over two lines",
         [] { return minimal_sections(); },
         [] {
             Sections s = minimal_sections();
             s[11][4] = "  F4  ,CMD4,0,0,0";
             s[11].insert(s[11].begin() + 5, "0,0,0,0,0");
             return s;
         }},
        {"two letter rows on one line",
         [] { return minimal_sections(); },
         [] {
             Sections s = minimal_sections();
             s[12][0] = ",0,0,0,0,0,1,1,0,,0,0,0,0,0,1,1,0";
             s[12].erase(s[12].begin() + 1);
             return s;
         }},
        {"lone LF line ends and a 1Ah after the end",
         [] { return minimal_sections(); },
         [] {
             Sections s = minimal_sections();
             s[16].push_back("\x1A" "garbage,after,the,end");
             return s;
         }},
    };
    for (const SameCase& c : cases) {
        ConfigBlock a = zero_image();
        ConfigBlock b = zero_image();
        ASSERT_EQ(read_text(join(c.first()), a).result, CONFIG_TEXT_OK) << c.what;
        std::string second = join(c.second());
        if (std::strstr(c.what, "lone LF") != nullptr)
            for (size_t at; (at = second.find("\r\n")) != std::string::npos;)
                second.erase(at, 1);
        ASSERT_EQ(read_text(second, b).result, CONFIG_TEXT_OK) << c.what;
        EXPECT_TRUE(same_block(a, b)) << c.what;
    }
}

// A list of `count` extensions E0, E1, ... (after `label` when one is given).
std::string extension_list(int count, const std::string& label = "") {
    std::string line = label;
    for (int i = 0; i < count; ++i)
        line += (i || !label.empty() ? "," : "") + std::string("E") + std::to_string(i);
    return line;
}

TEST(ConfigText, ListsFillToTheirSizeAndMasksKeepTheirLabel) {
    Sections s = minimal_sections();
    s[6] = {extension_list(20)};
    s[7] = {extension_list(6)};
    s[9] = {"*.OBJ "};
    s[10] = {extension_list(4, "*.BAK ")};
    ConfigBlock image = zero_image();
    ASSERT_EQ(read_text(join(s), image).result, CONFIG_TEXT_OK);
    EXPECT_EQ(image.source_ext_count, 20);
    EXPECT_STREQ(image.source_exts[19], "E19");
    EXPECT_EQ(image.document_ext_count, 6);
    EXPECT_STREQ(image.key_labels[0][7], "*.OBJ ");
    EXPECT_EQ(image.mask_a_ext_count, 0);
    EXPECT_EQ(image.mask_b_ext_count, 4);
    EXPECT_STREQ(image.mask_b_exts[3], "E3");
}

TEST(ConfigText, EmptyLinesEndTheExtensionTables) {
    // An empty line right after the last letter key: no commands by extension.
    Sections s = minimal_sections();
    s[13] = {""};
    ConfigBlock image = zero_image();
    image.ext_command_count = 9;
    ASSERT_EQ(read_text(join(s), image).result, CONFIG_TEXT_OK);
    EXPECT_EQ(image.ext_command_count, 0);
    EXPECT_EQ(image.viewer_count, 1);

    // Twenty complete rows end section 13 by themselves; the empty line then ends 14.
    s = minimal_sections();
    s[13].clear();
    for (int r = 0; r < 20; ++r)
        s[13].push_back("X" + std::to_string(r) + ",cmd,0,0,1,0,0,0,0");
    s[14] = {""};
    image = zero_image();
    ASSERT_EQ(read_text(join(s), image).result, CONFIG_TEXT_OK);
    EXPECT_EQ(image.ext_command_count, 20);
    EXPECT_EQ(image.viewer_count, 0);
    EXPECT_EQ(image.player_count, 1);
    EXPECT_STREQ(image.players[0].player, "play");

    // A row cut short by the empty line is not counted and leaves its row as it was.
    s = minimal_sections();
    s[14] = {"GIF,xv,,,0,0,1,0,0,0,0", "PNG,xv,-a", ""};
    image = zero_image();
    ASSERT_EQ(read_text(join(s), image).result, CONFIG_TEXT_OK);
    EXPECT_EQ(image.viewer_count, 1);
    EXPECT_STREQ(image.viewers[1].ext, "");
    EXPECT_STREQ(image.viewers[1].option, "");
}

// Texts that are refused: the image is left exactly as it was.
struct RefusedCase {
    const char* what;
    int section;
    std::vector<std::string> lines;
    ConfigTextResult result;
};

TEST(ConfigText, RefusedTextsLeaveTheImageUntouched) {
    const std::string long_line(127, 'x');
    const RefusedCase cases[] = {
        {"ends before the archivers", 16, {"u,e,l,p,1,0"}, CONFIG_TEXT_ENDS_EARLY},
        {"ends inside the viewers", 14, {"GIF,xv,,,0,0,1,0,0,0,0"}, CONFIG_TEXT_ENDS_EARLY},
        {"a program name too long", 4, {"editorname,miel,grep, | more"}, CONFIG_TEXT_VALUE_TOO_LONG},
        {"an extension of four letters", 6, {"C,JPEG"}, CONFIG_TEXT_VALUE_TOO_LONG},
        {"a mask label of seven", 9, {"*.OBJ  ,OBJ"}, CONFIG_TEXT_VALUE_TOO_LONG},
        {"a viewer option too long", 14, {"GIF,xv,0123456789,,0,0,1,0,0,0,0", ""},
         CONFIG_TEXT_VALUE_TOO_LONG},
        {"a palette with a fourth value", 1, {"1,0,5,7"}, CONFIG_TEXT_EXTRA_VALUES},
        {"a 21st source extension", 6, {extension_list(21)}, CONFIG_TEXT_EXTRA_VALUES},
        {"a 7th document extension", 7, {extension_list(7)}, CONFIG_TEXT_EXTRA_VALUES},
        {"a 4th executable extension", 8, {extension_list(4)}, CONFIG_TEXT_EXTRA_VALUES},
        {"a 5th extension of mask B", 10, {extension_list(5, "*.BAK ")}, CONFIG_TEXT_EXTRA_VALUES},
        {"a value after the last archiver", 16,
         {"u,e,l,p,1,0", "u,e,l,p,1,0", "u,e,l,p,1,0", "u,e,l,p,1,0", "u,e,l,p,1,0",
          "u,e,l,p,1,0", "u,e,l,p,1,0,x"},
         CONFIG_TEXT_EXTRA_VALUES},
        {"a flag of 2", 11,
         {"  F0  ,A:,2,0,0,0,0,0,0,0", "x,,0,0,0,0,0,0,0,0", "x,,0,0,0,0,0,0,0,0",
          "x,,0,0,0,0,0,0,0,0", "x,,0,0,0,0,0,0,0,0", "x,,0,0,0,0,0,0,0,0", "x,,0,0,0,0,0,0,0,0",
          "x,,0,0,0,0,0,0,0,0", "x,,0,0,0,0,0,0,0,0", "x,,0,0,0,0,0,0,0,0"},
         CONFIG_TEXT_BAD_FLAG},
        {"a line of 127 characters", 3, {long_line}, CONFIG_TEXT_LINE_TOO_LONG},
        {"a NUL inside the editor's name", 4, {std::string("edi\0tor,miel,grep, | more", 25)},
         CONFIG_TEXT_NUL_IN_TEXT},
        {"a NUL inside a viewer's option", 14, {std::string("GIF,xv,-\0a,,0,0,1,0,0,0,0", 25), ""},
         CONFIG_TEXT_NUL_IN_TEXT},
        {"a debug flag of twenty nines", 5,
         {"99999999999999999999,1,2,1,0,0,0,4,0,1,0,400,1,1,1,-1,1,1,0,0,1,1,25,25,1,1,1"},
         CONFIG_TEXT_NUMBER_OUT_OF_RANGE},
        {"a colour of 65536", 3, {"65536,2,1,5,7,13,12,5,6,6,7,7,6,7,5,7,6,14,7,6"},
         CONFIG_TEXT_NUMBER_OUT_OF_RANGE},
        {"a palette value below a word", 2, {"0,-32769,5"}, CONFIG_TEXT_NUMBER_OUT_OF_RANGE},
        {"a flag of 65537", 13, {"UP,edit,0,0,1,0,1,1,65537", ""},
         CONFIG_TEXT_NUMBER_OUT_OF_RANGE},
        {"an archiver switch of 32768", 16,
         {"u,e,l,p,1,0", "u,e,l,p,1,0", "u,e,l,p,32768,0", "u,e,l,p,1,0", "u,e,l,p,1,0",
          "u,e,l,p,1,0", "u,e,l,p,1,0"},
         CONFIG_TEXT_NUMBER_OUT_OF_RANGE},
    };
    for (const RefusedCase& c : cases) {
        Sections s = minimal_sections();
        s[c.section] = c.lines;
        if (c.result == CONFIG_TEXT_ENDS_EARLY)
            for (int later = c.section + 1; later <= CONFIG_SECTIONS; ++later)
                s.erase(later);
        ConfigBlock image;
        std::memset(&image, 0xA5, sizeof image);
        const ConfigBlock before = image;
        const ConfigTextReport report = read_text(join(s), image);
        EXPECT_EQ(report.result, c.result) << c.what;
        EXPECT_EQ(report.section, c.section) << c.what;
        EXPECT_GT(report.line, 0) << c.what;
        EXPECT_TRUE(same_block(image, before)) << c.what;
    }
}

TEST(ConfigText, TwentyOneCommandsByExtensionOnTheLastLineAreRefused) {
    Sections s = minimal_sections();
    s[13].clear();
    for (int r = 0; r < 19; ++r)
        s[13].push_back("X" + std::to_string(r) + ",cmd,0,0,1,0,0,0,0");
    s[13].push_back("Y,cmd,0,0,1,0,0,0,0,Z,cmd,0,0,1,0,0,0,0");
    s[13].push_back("");
    ConfigBlock image = zero_image();
    const ConfigTextReport report = read_text(join(s), image);
    EXPECT_EQ(report.result, CONFIG_TEXT_EXTRA_VALUES);
    EXPECT_EQ(report.section, 13);
}

// --- the shipped texts --------------------------------------------------------------------

std::string cnf_file(const char* name) {
    std::ifstream in(std::string(QUEN_CNF_DIR) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The spans the installer writes: steps 1-12 of its plan and the archiver fields of rows 2-8.
std::vector<std::pair<size_t, size_t>> installed_spans() {
    std::vector<std::pair<size_t, size_t>> spans = {
        {0x0000, 52}, {0x0034, 36}, {0x006C, 54}, {0x00A2, 104}, {0x014E, 44}, {0x017A, 18},
        {0x01BD, 14}, {0x025E, 70}, {0x02EA, 792}, {0x0602, 440}, {0x07BA, 1920}, {0x0F3A, 1144},
    };
    for (size_t r = 2; r <= 8; ++r) {
        const size_t row = 0x13B2 + 126 * r;
        for (const auto& [at, length] : {std::pair<size_t, size_t>{20, 17}, {37, 14}, {60, 11},
                                         {104, 18}, {122, 2}, {124, 2}})
            spans.emplace_back(row + at, length);
    }
    return spans;
}

TEST(ConfigText, DefaultTextGivesTheCompiledBlock) {
    const std::string text = cnf_file("QUEN-DEFAULT.CNF");
    ASSERT_FALSE(text.empty());
    ConfigBlock image;
    clear_installation_image(image);
    ASSERT_EQ(read_text(text, image).result, CONFIG_TEXT_OK);
    const auto* got = reinterpret_cast<const uint8_t*>(&image);
    const auto* want = reinterpret_cast<const uint8_t*>(&program_data.config);
    for (const auto& [offset, length] : installed_spans())
        for (size_t i = offset; i < offset + length; ++i)
            ASSERT_EQ(got[i], want[i]) << "offset 0x" << std::hex << i;

    // Read over the compiled block, it changes no byte at all.
    ConfigBlock over = program_data.config;
    ASSERT_EQ(read_text(text, over).result, CONFIG_TEXT_OK);
    EXPECT_TRUE(same_block(over, program_data.config));
}

TEST(ConfigText, DefaultTextCutShortIsRefused) {
    const std::string text = cnf_file("QUEN-DEFAULT.CNF");
    const size_t archivers = text.find("ZOO e//");
    ASSERT_NE(archivers, std::string::npos);
    ConfigBlock image = zero_image();
    const ConfigTextReport report = read_text(text.substr(0, archivers), image);
    EXPECT_EQ(report.result, CONFIG_TEXT_ENDS_EARLY);
    EXPECT_EQ(report.section, 16);
    EXPECT_TRUE(same_block(image, zero_image()));
}

TEST(ConfigText, HostTextReadsAndNamesTheAdapters) {
    const std::string text = cnf_file("QUEN.CNF");
    ASSERT_FALSE(text.empty());
    ConfigBlock image;
    clear_installation_image(image);
    const ConfigTextReport report = read_text(text, image);
    ASSERT_EQ(report.result, CONFIG_TEXT_OK)
        << config_text_result_text(report.result) << " at line " << report.line;
    EXPECT_STREQ(image.editor_command, "edit");
    EXPECT_STREQ(image.viewer_command, "miel");
    EXPECT_STREQ(image.grep_command, "grep");
    EXPECT_EQ(image.viewer_list_option, 0);
    EXPECT_GT(image.viewer_count, 0);
    EXPECT_GT(image.player_count, 0);
    for (int r = 0; r < image.viewer_count; ++r) {
        EXPECT_STREQ(image.viewers[r].program, "xdg-open") << r;
        EXPECT_EQ(image.viewers[r].flags, ROW_FILE_ARG | ROW_ANY_DISPLAY) << r;
    }
    for (int r = 0; r < image.player_count; ++r)
        EXPECT_EQ(image.players[r].flags, ROW_FILE_ARG | ROW_ANY_DISPLAY) << r;
    // The DOS lines of the adapters; every one but GZIP's takes a destination.
    const char* unpack[] = {"LHA e -a1x1c1", "PAK e", "PKUNZIP -d -Jhsr", "ARJ x", "ZOO e//", "TAR -xvf",
                            "GZIP -dvN"};
    for (int r = 2; r <= 8; ++r) {
        EXPECT_STREQ(image.archivers[r].unpack_cmd, unpack[r - 2]) << r;
        EXPECT_EQ(image.archivers[r].takes_dest_dir, r == 8 ? 0 : 1) << r;
    }
    // The palette lines are in the form the colour run rewrites.
    std::string copy = text;
    EXPECT_EQ(rewrite_palette_lines(copy.data(), copy.size(), image.back_palette_a,
                                    image.back_palette_b).result,
              CONFIG_TEXT_OK);
    EXPECT_EQ(copy, text);
}

// --- palette lines ------------------------------------------------------------------------

TEST(ConfigText, PaletteLinesReadAndRewriteInPlace) {
    const std::string text = cnf_file("QUEN-DEFAULT.CNF");
    PaletteTriple a{}, b{};
    ASSERT_EQ(read_palette_lines(text.data(), text.size(), a, b).result, CONFIG_TEXT_OK);
    EXPECT_EQ(a.green, 1);
    EXPECT_EQ(a.blue, 5);
    EXPECT_EQ(b.green, 0);

    std::string copy = text;
    a = {3, 0, 12};
    ASSERT_EQ(rewrite_palette_lines(copy.data(), copy.size(), a, b).result, CONFIG_TEXT_OK);
    const size_t at = text.find("1,0,5");
    EXPECT_EQ(copy.substr(at, 22), "3,0,12" + std::string(14, ' ') + "\r\n");
    EXPECT_EQ(copy.substr(0, at), text.substr(0, at));
    EXPECT_EQ(copy.substr(at + 22), text.substr(at + 22));
    PaletteTriple again_a{}, again_b{};
    ASSERT_EQ(read_palette_lines(copy.data(), copy.size(), again_a, again_b).result,
              CONFIG_TEXT_OK);
    EXPECT_EQ(again_a.blue, 12);
}

TEST(ConfigText, PaletteLinesOutOfTheirFormAreNotRewritten) {
    const std::string line_a = "1,0,5" + std::string(15, ' ');
    const std::string line_b = "0,0,5" + std::string(15, ' ');
    const std::pair<const char*, std::string> cases[] = {
        {"an empty line before", ";c\r\n\r\n" + line_a + "\r\n" + line_b + "\r\n"},
        {"a short line", ";c\r\n1,0,5\r\n" + line_b + "\r\n"},
        {"lone LF", line_a + "\n" + line_b + "\n"},
        {"a comment between", line_a + "\r\n;c\r\n" + line_b + "\r\n"},
        {"the file ends", ";c\r\n" + line_a + "\r\n" + line_b},
        {"only comments", ";c\r\n;d"},
    };
    for (const auto& [what, text] : cases) {
        std::string copy = text;
        EXPECT_EQ(rewrite_palette_lines(copy.data(), copy.size(), {3, 0, 12}, {1, 1, 1}).result,
                  CONFIG_TEXT_BAD_PALETTE_LINES)
            << what;
        EXPECT_EQ(copy, text) << what;
    }
}

}  // namespace
