// The archiver conditions dialog through the virtual keyboard: its texts, the cursor on each
// row, the limits of the values, ESC, and RETURN storing and applying them.
#include "archive/archiver_conditions.h"

#include "archive/archiver_table.h"
#include "browser/cursor_marks.h"
#include "browser/file_table.h"
#include "browser/list_screen.h"
#include "config/config_block.h"
#include "console/keyboard.h"
#include "console/refresh.h"
#include "console/text_screen.h"
#include "dialogs/messages.h"
#include "platform/machine.h"
#include "support/key_feeder.h"
#include "support/list_setup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class ArchiverConditionsTest : public ::testing::Test {
protected:
    KeyFeeder feeder;

    void SetUp() override {
        MachineSettings settings;
        settings.clock = ClockMode::Virtual;
        machine_power_on(settings);
        build_program_key_set();
        load_key_set(program_key_set);
        config.restore_by_maj = 0;
        config.high_speed_pkzip = 0;
        config.lha_header_level = 1;
        config.ish_volume_size = 400;
        apply_archiver_conditions();
        line_count = 25;
        compute_rows();
        clear_file_table();
        std::strcpy(file_table[0].name, "A.TXT");
        file_table[0].attr = 0x20;
        file_table[0].mark = -1;
        entry_count = 1;
        drive_count = 0;
        cursor_index = 0;
        set_frontend(&feeder);
        compute_layout();
        draw_page(0);
    }

    void TearDown() override {
        set_frontend(nullptr);
    }

    void run(const std::vector<Key>& keys) {
        feeder.keys.assign(keys.begin(), keys.end());
        feeder.seen.clear();
        archiver_conditions_menu();
        EXPECT_TRUE(feeder.keys.empty()) << "keys left over";
    }

    static TextAttr colour(ColourNumber c) { return attribute_for_colour(c, false); }
};

TEST_F(ArchiverConditionsTest, DrawsTheTextsAndValuesInAThirtyFiveByNineBox) {
    config.high_speed_pkzip = 1;
    config.lha_header_level = -1;
    run({ESC});
    ASSERT_EQ(feeder.seen.size(), 1u);
    const ScreenSnapshot& s = feeder.seen[0];
    const int x = box_left, y = box_top;
    EXPECT_EQ(x, 40 - CONDITIONS_BOX_WIDTH / 2);
    const struct {
        int column, row;
        const char* text;
    } texts[] = {
        {2, 0, "Archiver Condition Change"}, {2, 1, "Level -1 means LHARC compatible"},
        {4, 2, "Use Cursor Key to Change"},  {4, 3, "Ret to Go, ESC to Abort"},
        {4, 5, "Restore by MAJ"},            {4, 6, "High Speed PKZIP"},
        {4, 7, "Header Level of LHA"},       {4, 8, "Multi Vol of ISH"},
    };
    for (const auto& t : texts) {
        EXPECT_EQ(text_at(s, x + t.column, y + t.row, int(std::strlen(t.text))), t.text);
        EXPECT_EQ(attr_at(s, x + t.column, y + t.row), colour(config.color_dialog_title));
    }
    EXPECT_EQ(text_at(s, x + 25, y + 5, 8), "YES  NO ");
    EXPECT_EQ(attr_at(s, x + 25, y + 5), colour(config.color_dialog_text));
    EXPECT_EQ(attr_at(s, x + 30, y + 5), colour(config.color_dialog_choice));
    EXPECT_EQ(attr_at(s, x + 25, y + 6), colour(config.color_dialog_choice));
    EXPECT_EQ(attr_at(s, x + 30, y + 6), colour(config.color_dialog_text));
    EXPECT_EQ(text_at(s, x + 28, y + 7, 4), "  -1");
    EXPECT_EQ(text_at(s, x + 28, y + 8, 4), " 400");
    EXPECT_EQ(attr_at(s, x + 31, y + 8), colour(config.color_dialog_choice));
    // Row 0 holds NO: the cursor waits there.
    EXPECT_EQ(s.cursor_column, x + 30);
    EXPECT_EQ(s.cursor_row, y + 5);
}

TEST_F(ArchiverConditionsTest, CursorStopsAtTheEndsAndSitsOnTheChoiceInForce) {
    struct Step {
        Key key;
        int row;
        int column;
    };
    const Step steps[] = {
        {UP, 0, 30},    // stays on row 0
        {LEFT, 0, 30},  // YES
        {DOWN, 0, 25},
        {DOWN, 1, 30},
        {DOWN, 2, 28},
        {DOWN, 3, 28},
        {DOWN, 3, 28},  // stays on row 3
        {ESC, 3, 28},
    };
    std::vector<Key> keys;
    for (const Step& step : steps)
        keys.push_back(step.key);
    run(keys);
    ASSERT_EQ(feeder.seen.size(), std::size(steps));
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(feeder.seen[i].cursor_row, box_top + 5 + steps[i].row);
        EXPECT_EQ(feeder.seen[i].cursor_column, box_left + steps[i].column);
    }
}

TEST_F(ArchiverConditionsTest, ValuesStopAtTheirLimits) {
    std::vector<Key> keys = {LEFT, DOWN, LEFT, DOWN};
    keys.insert(keys.end(), 4, LEFT);    // level 1 down past -1
    keys.push_back(DOWN);
    keys.insert(keys.end(), 5, LEFT);    // 400 down past 100
    keys.push_back(RETURN);
    run(keys);
    EXPECT_EQ(config.restore_by_maj, 1);
    EXPECT_EQ(config.high_speed_pkzip, 1);
    EXPECT_EQ(config.lha_header_level, -1);
    EXPECT_EQ(config.ish_volume_size, 100);

    keys = {DOWN, DOWN};
    keys.insert(keys.end(), 5, RIGHT);   // -1 up past 2
    keys.push_back(DOWN);
    keys.insert(keys.end(), 45, RIGHT);  // 100 up past 4000
    keys.push_back(UP);
    keys.push_back(UP);
    keys.push_back(RIGHT);               // NO
    keys.push_back(RETURN);
    run(keys);
    EXPECT_EQ(config.restore_by_maj, 1);
    EXPECT_EQ(config.high_speed_pkzip, 0);
    EXPECT_EQ(config.lha_header_level, 2);
    EXPECT_EQ(config.ish_volume_size, 4000);
    const ScreenSnapshot& last = feeder.seen.back();
    EXPECT_EQ(text_at(last, box_left + 28, box_top + 7, 4), "   2");
    EXPECT_EQ(text_at(last, box_left + 28, box_top + 8, 4), "4000");
}

TEST_F(ArchiverConditionsTest, ReturnAppliesTheConditionsToTheTemplates) {
    run({DOWN, LEFT, DOWN, LEFT, LEFT, RETURN});
    EXPECT_EQ(config.lha_header_level, -1);
    EXPECT_STREQ(config.archivers[ARCHIVER_LHA].freeze_cmd, "LHA a -ao1h0");
    EXPECT_STREQ(config.archivers[ARCHIVER_LHA].tree_freeze_cmd, "LHA a -ao1h0 -r2x");
    EXPECT_STREQ(config.archivers[ARCHIVER_PKZIP].freeze_cmd, "PKZIP -a-whs-Jr-es");
    EXPECT_STREQ(config.archivers[ARCHIVER_PKZIP].tree_freeze_cmd, "PKZIP -a-whs-Jr-es-rp");
}

TEST_F(ArchiverConditionsTest, EscapeChangesNothing) {
    const ConfigBlock before = config;
    run({LEFT, DOWN, LEFT, DOWN, RIGHT, DOWN, RIGHT, ESC});
    EXPECT_EQ(std::memcmp(&before, &config, sizeof config), 0);
}

}  // namespace
