// The user's QUEN.CNF applied at start-up: its values in memory, the rest of the block as the
// program holds it, and a file that cannot be used leaving every byte as it was.
#include "config/user_settings.h"
#include "support/saved_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

class UserSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quen-settings-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        before = config;
    }
    void TearDown() override {
        ASSERT_EQ(std::system(("rm -rf '" + root + "'").c_str()), 0);
    }
    std::string file() const { return root + "/config/quen/QUEN.CNF"; }
    void write_settings(const std::string& text) const {
        mkdir((root + "/config").c_str(), 0755);
        mkdir((root + "/config/quen").c_str(), 0755);
        std::ofstream(file(), std::ios::binary) << text;
    }
    // The shipped QUEN.CNF with each `from` line replaced by its `to`.
    static std::string shipped_with(const std::vector<std::pair<std::string, std::string>>& changes) {
        std::ifstream in(std::string(QUEN_CNF_DIR) + "/QUEN.CNF", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        std::string text = s.str();
        for (const auto& [from, to] : changes) {
            const size_t at = text.find("\n" + from + "\r\n");
            EXPECT_NE(at, std::string::npos) << from;
            if (at != std::string::npos)
                text.replace(at + 1, from.size(), to);
        }
        return text;
    }
    bool unchanged() const { return std::memcmp(&config, &before, sizeof config) == 0; }

    SavedEnvironment environment{"XDG_CONFIG_HOME", "HOME"};
    std::string root;
    ConfigBlock before{};
    char path[HOST_PATH_MAX] = "";
    ConfigTextReport report{};
};

TEST_F(UserSettingsTest, WithoutTheFileNothingChanges) {
    EXPECT_EQ(apply_user_settings(path, report), USER_SETTINGS_NONE);
    EXPECT_EQ(std::string(path), file());
    EXPECT_TRUE(unchanged());

    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", (root + "/home").c_str(), 1);
    EXPECT_EQ(apply_user_settings(path, report), USER_SETTINGS_NONE);
    EXPECT_EQ(std::string(path), root + "/home/.config/quen/QUEN.CNF") << "the default under the home directory";
}

// Its values stand in memory as the installer would write them into the program file; the
// fields the text never sets keep the program's values.
TEST_F(UserSettingsTest, TheValuesOfTheFileStandInMemory) {
    write_settings(shipped_with({{"edit,miel,grep, | miel", "vi,less,rg, | less"},
                                 {"0,1,2,1,0,0,0,8,0,1,0,400,1,1,0,-1,1,1,0,0,1,1,25,25,1,1,1",
                                  "1,1,5,0,0,0,0,3,0,1,0,400,1,1,0,-1,1,1,0,0,1,1,31,25,1,1,1"},
                                 {"*.O   ,O,OBJ,A,SO", "*.LOG ,LOG"}}));
    std::strcpy(config.archivers[0].freeze_cmd, "never set");
    before = config;
    ASSERT_EQ(apply_user_settings(path, report), USER_SETTINGS_APPLIED)
        << "line " << report.line << ": " << config_text_result_text(report.result);
    EXPECT_STREQ(config.editor_command, "vi");
    EXPECT_STREQ(config.viewer_command, "less");
    EXPECT_STREQ(config.grep_command, "rg");
    EXPECT_EQ(config.debug_flag, 1);
    EXPECT_EQ(config.current_archiver, 5);
    EXPECT_EQ(config.verify_copy, 0);
    EXPECT_EQ(config.tab_size, 3);
    EXPECT_EQ(config.screen_lines, 31);
    EXPECT_EQ(std::string(config.key_labels[0][7], 6), "*.LOG ");
    EXPECT_STREQ(config.mask_a_exts[0], "LOG");
    EXPECT_EQ(config.mask_a_ext_count, 1);
    EXPECT_EQ(config.archive_ext_count, 17);
    EXPECT_STREQ(config.archivers[0].freeze_cmd, "never set") << "a field the text does not set";
    EXPECT_EQ(std::memcmp(config.archive_exts, before.archive_exts, sizeof config.archive_exts), 0);
    EXPECT_EQ(std::memcmp(config.key_labels[1], before.key_labels[1], sizeof config.key_labels[1]), 0);
}

// A file that cannot be used changes nothing and tells where it stopped.
TEST_F(UserSettingsTest, AFileThatCannotBeUsedChangesNothing) {
    struct Case {
        const char* what;
        std::string text;
        ConfigTextResult result;
        int line;   // 0: any
    };
    const std::string shipped = shipped_with({});
    const size_t colours = shipped.find("4,2,1,5,7,13,12,5,6,6");
    const int colour_line = int(std::count(shipped.begin(), shipped.begin() + long(colours), '\n')) + 1;
    const Case cases[] = {
        {"a flag of 2", shipped_with({{"  A:  ,A:,0,0,0,0,0,0,0,0", "  A:  ,A:,2,0,0,0,0,0,0,0"}}), CONFIG_TEXT_BAD_FLAG, 0},
        {"a word too large", shipped_with({{"4,2,1,5,7,13,12,5,6,6", "4,2,1,5,7,13,12,5,6,99999"}}),
         CONFIG_TEXT_NUMBER_OUT_OF_RANGE, colour_line},
        {"cut short", shipped.substr(0, shipped.size() / 2), CONFIG_TEXT_ENDS_EARLY, 0},
        {"too large", std::string(CONFIG_TEXT_MAX + 1, ';'), CONFIG_TEXT_TOO_LARGE, 0},
    };
    for (const Case& c : cases) {
        write_settings(c.text);
        EXPECT_EQ(apply_user_settings(path, report), USER_SETTINGS_REFUSED) << c.what;
        EXPECT_EQ(report.result, c.result) << c.what;
        if (c.line > 0) {
            EXPECT_EQ(report.line, c.line) << c.what;
        }
        EXPECT_TRUE(unchanged()) << c.what;
    }
    std::remove(file().c_str());
    mkdir(file().c_str(), 0755);
    EXPECT_EQ(apply_user_settings(path, report), USER_SETTINGS_REFUSED) << "a directory of that name";
    EXPECT_EQ(report.result, CONFIG_TEXT_CANNOT_OPEN);
    EXPECT_TRUE(unchanged());
}

}  // namespace
