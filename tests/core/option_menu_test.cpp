// The option menu driven through the virtual keyboard: layout, movement and its wrap, the
// values and limits of every row, ESC, and the requests RETURN leaves behind.
#include "core/option_menu.h"

#include "browser/cursor_marks.h"
#include "browser/file_table.h"
#include "browser/list_screen.h"
#include "browser/sorting.h"
#include "config/config_block.h"
#include "console/background.h"
#include "console/keyboard.h"
#include "console/text_screen.h"
#include "core/main_loop.h"
#include "dialogs/messages.h"
#include "platform/machine.h"
#include "platform/pc98/display.h"
#include "platform/screen.h"
#include "support/key_feeder.h"
#include "support/list_setup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Row {
    const char* name;
    const char* ext;
    uint8_t attr;
};

// Not in name order, so that any sort moves rows.
const Row ROWS[] = {
    {"..", "", ATTR_PARENT_ENTRY},
    {"ZED", "TXT", 0x20},
    {"SUB", "", 0x10},
    {"ALPHA", "DAT", 0x20},
    {"BIN", "", 0x10},
};
constexpr int ROW_COUNT = int(sizeof ROWS / sizeof ROWS[0]);

const std::vector<std::string> UNSORTED = {"..", "ZED.TXT", "SUB", "ALPHA.DAT", "BIN"};

std::vector<std::string> table_labels() {
    std::vector<std::string> out;
    for (int i = 0; i < entry_count; ++i) {
        std::string s = file_table[i].name;
        if (file_table[i].ext[0])
            s += std::string(".") + file_table[i].ext;
        out.push_back(s);
    }
    return out;
}


// The keys that bring the cursor from row 0 to `row` the short way round.
std::vector<Key> go_to(int row) {
    if (row <= OPTION_ROWS / 2)
        return std::vector<Key>(size_t(row), DOWN);
    return std::vector<Key>(size_t(OPTION_ROWS - row), UP);
}

bool same_palette(const AnalogColour& c, const PaletteTriple& p) {
    return c.green == (p.green & 0xFF) && c.red == (p.red & 0xFF) && c.blue == (p.blue & 0xFF);
}

class OptionMenuTest : public ::testing::Test {
protected:
    KeyFeeder feeder;

    void SetUp() override {
        MachineSettings settings;
        settings.clock = ClockMode::Virtual;
        machine_power_on(settings);
        build_program_key_set();
        load_key_set(program_key_set);
        config.detail_view = 1;
        // A known starting point: everything off, tab size 8.
        for (int row = 0; row < OPTION_ROWS; ++row)
            set_option_value(row, 0);
        config.sort_dir_last = 1;
        config.tab_size = 8;
        config.back_palette_a = {3, 4, 5};
        config.back_palette_b = {6, 7, 8};
        line_count = 25;
        compute_rows();
        clear_file_table();
        for (int i = 0; i < ROW_COUNT; ++i) {
            std::strcpy(file_table[i].name, ROWS[i].name);
            std::strcpy(file_table[i].ext, ROWS[i].ext);
            file_table[i].attr = ROWS[i].attr;
            file_table[i].mark = -1;
        }
        entry_count = ROW_COUNT;
        drive_count = 0;
        cursor_index = 1;
        saved_cursor = 1;
        sort_order = SORT_BY_NAME;
        restore_request = 0;
        refresh_level = REFRESH_NONE;
        last_error = ERR_NONE;
        set_frontend(&feeder);
        compute_layout();
        draw_page(0);
        draw_cursor(1, CursorBar::TURN_TO_PAGE);
    }

    void TearDown() override {
        set_frontend(nullptr);
    }

    void run(const std::vector<Key>& keys) {
        feeder.keys.assign(keys.begin(), keys.end());
        feeder.seen.clear();
        option_menu();
        EXPECT_TRUE(feeder.keys.empty()) << "keys left over";
    }

    TextAttr colour(ColourNumber c) const { return attribute_for_colour(c, false); }
};

TEST_F(OptionMenuTest, DrawsHintsLabelsAndChoicesInATwentyEightByThirteenBox) {
    config.preserve_attrib = 1;
    config.sort_dir_last = -1;
    config.file_mark_symbol = 1;
    config.tab_size = 4;
    run({RETURN});
    ASSERT_EQ(feeder.seen.size(), 1u);
    const ScreenSnapshot& s = feeder.seen[0];
    const int x = box_left, y = box_top;
    EXPECT_EQ(x, 40 - OPTION_BOX_WIDTH / 2);
    EXPECT_EQ(text_at(s, x - 1, y + OPTION_BOX_HEIGHT - 1, 1), "│");
    EXPECT_EQ(text_at(s, x - 1, y + OPTION_BOX_HEIGHT, 1), "└");
    EXPECT_EQ(text_at(s, x + OPTION_BOX_WIDTH, y + OPTION_BOX_HEIGHT, 1), "┘");
    EXPECT_EQ(text_at(s, x + 2, y, 24), "Use Cursor Key to Change");
    EXPECT_EQ(text_at(s, x + 2, y + 1, 23), "Ret to Go, ESC to Abort");
    EXPECT_EQ(attr_at(s, x + 2, y), colour(config.color_dialog_title));

    const char* const labels[OPTION_ROWS] = {
        "Verify Copy", "Preserve Attrib", "Stepwise Asking", "Back Color", "Child Color",
        "MIEL -L", "Sort Dir Last", "Debug Flag", "File Mark Symbol", "Detab, Entab Size",
    };
    for (int row = 0; row < OPTION_ROWS; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(text_at(s, x + 2, y + 3 + row, int(std::strlen(labels[row]))), labels[row]);
        EXPECT_EQ(attr_at(s, x + 2, y + 3 + row), colour(config.color_dialog_title));
        if (row == OPTION_TAB_ROW)
            continue;
        const bool on = row == 1 || row == 6 || row == 8;
        EXPECT_EQ(text_at(s, x + 20, y + 3 + row, 3), row == 8 ? "*  " : "YES");
        EXPECT_EQ(text_at(s, x + 25, y + 3 + row, 3), row == 8 ? "Num" : "NO ");
        EXPECT_EQ(attr_at(s, x + 20, y + 3 + row), colour(on ? config.color_dialog_choice : config.color_dialog_text));
        EXPECT_EQ(attr_at(s, x + 25, y + 3 + row), colour(on ? config.color_dialog_text : config.color_dialog_choice));
    }
    EXPECT_EQ(text_at(s, x + 25, y + 12, 2), " 4");
    EXPECT_EQ(attr_at(s, x + 26, y + 12), colour(config.color_dialog_choice));
    // Row 0 is off: the cursor waits on "NO".
    EXPECT_EQ(s.cursor_column, x + 25);
    EXPECT_EQ(s.cursor_row, y + 3);
    EXPECT_TRUE(s.cursor_visible);
}

TEST_F(OptionMenuTest, CursorMovesWithWrapAndSitsOnTheChoiceInForce) {
    config.verify_copy = 1;
    config.sort_dir_last = -1;
    config.debug_flag = 1;
    config.viewer_list_option = 2;   // shown as "YES", but not the value LEFT gives
    config.tab_size = 1;
    // The cursor before each key: (row, on the left choice).
    struct Step {
        Key key;
        int row;
        bool left;
    };
    const Step steps[] = {
        {UP, 0, true},      // row 0 on
        {DOWN, 9, false},   // wrapped up to the tab size, always on its number
        {UP, 0, true},      // wrapped down again
        {UP, 9, false},
        {UP, 8, false},
        {UP, 7, true},
        {UP, 6, true},      // -1 is on
        {LEFT, 5, false},   // 2: on the right
        {RIGHT, 5, true},
        {ESC, 5, false},
    };
    std::vector<Key> keys;
    for (const Step& step : steps)
        keys.push_back(step.key);
    run(keys);
    ASSERT_EQ(feeder.seen.size(), std::size(steps));
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(feeder.seen[i].cursor_row, box_top + 3 + steps[i].row);
        EXPECT_EQ(feeder.seen[i].cursor_column, box_left + (steps[i].left ? 20 : 25));
    }
}

TEST_F(OptionMenuTest, EachRowTakesItsValuesWithinItsLimits) {
    struct Case {
        int row;
        int16_t start;
        std::vector<Key> keys;
        int16_t result;
    };
    std::vector<Case> cases;
    for (int row : {0, 1, 2, 4, 5, 7, 8}) {
        cases.push_back({row, 0, {LEFT}, 1});
        cases.push_back({row, 0, {LEFT, LEFT}, 1});
        cases.push_back({row, 1, {RIGHT}, 0});
        cases.push_back({row, 1, {RIGHT, RIGHT}, 0});
        cases.push_back({row, 1, {RIGHT, LEFT}, 1});
        cases.push_back({row, 2, {LEFT}, 1});   // any other value: LEFT makes it 1
    }
    cases.push_back({6, 1, {LEFT}, -1});
    cases.push_back({6, 1, {LEFT, LEFT}, -1});
    cases.push_back({6, -1, {RIGHT}, 1});
    cases.push_back({6, -1, {RIGHT, RIGHT}, 1});
    cases.push_back({6, 0, {RIGHT}, 1});
    cases.push_back({9, 8, {LEFT}, 7});
    cases.push_back({9, 8, {RIGHT, RIGHT}, 10});
    cases.push_back({9, 16, {RIGHT}, 16});
    cases.push_back({9, 15, {RIGHT, RIGHT, RIGHT}, 16});
    cases.push_back({9, 1, {LEFT}, 1});
    cases.push_back({9, 2, {LEFT, LEFT, LEFT}, 1});
    cases.push_back({9, 16, {LEFT}, 15});
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + " from " + std::to_string(c.start) + " after " +
                     std::to_string(c.keys.size()) + " keys");
        SetUp();
        set_option_value(c.row, c.start);
        run(go_to(c.row) + c.keys + std::vector<Key>{RETURN});
        EXPECT_EQ(option_value(c.row), c.result);
        for (int other = 0; other < OPTION_ROWS; ++other) {
            if (other != c.row) {
                EXPECT_EQ(option_value(other), other == 6 ? 1 : other == 9 ? 8 : 0) << "row " << other;
            }
        }
        TearDown();
    }
}

TEST_F(OptionMenuTest, ChangesAreRedrawnAsTheyAreMade) {
    config.tab_size = 16;
    run({DOWN, LEFT, UP, UP, RIGHT, LEFT, LEFT, ESC});
    const int x = box_left, y = box_top;
    // After LEFT on row 1: "YES" chosen.
    const ScreenSnapshot& yes = feeder.seen[2];
    EXPECT_EQ(attr_at(yes, x + 20, y + 4), colour(config.color_dialog_choice));
    EXPECT_EQ(attr_at(yes, x + 25, y + 4), colour(config.color_dialog_text));
    EXPECT_EQ(attr_at(yes, x + 20, y + 3), colour(config.color_dialog_text));   // row 0 untouched
    // The tab size: RIGHT at 16 keeps 16, then two LEFTs.
    EXPECT_EQ(text_at(feeder.seen[5], x + 25, y + 12, 2), "16");
    EXPECT_EQ(text_at(feeder.seen[6], x + 25, y + 12, 2), "15");
    EXPECT_EQ(text_at(feeder.seen[7], x + 25, y + 12, 2), "14");
}

TEST_F(OptionMenuTest, EscapeChangesNothing) {
    config.back_color = 1;
    set_background(BACKGROUND_ON, config.back_palette_a, config.back_palette_b);
    const ConfigBlock before = config;
    const AnalogColour palette_before = analog_palette(0);
    std::vector<Key> keys;
    for (int row = 0; row < OPTION_ROWS; ++row)
        keys = keys + std::vector<Key>{option_value(row) == 0 || row == 6 ? LEFT : RIGHT, DOWN};
    run(keys + std::vector<Key>{ESC});
    EXPECT_EQ(std::memcmp(&config, &before, sizeof config), 0);
    EXPECT_EQ(refresh_level, REFRESH_NONE);
    EXPECT_EQ(table_labels(), UNSORTED);
    const AnalogColour palette_after = analog_palette(0);
    EXPECT_EQ(palette_after.green, palette_before.green);
    EXPECT_EQ(palette_after.red, palette_before.red);
    EXPECT_EQ(palette_after.blue, palette_before.blue);
    // The box is gone and the list is back.
    const ScreenSnapshot s = capture_screen();
    EXPECT_EQ(text_at(s, box_left + 2, box_top, 24).find("Use Cursor"), std::string::npos);
}

TEST_F(OptionMenuTest, EscapeAfterChangingOnlyTheTabSizeKeepsIt) {
    run(go_to(9) + std::vector<Key>{LEFT, LEFT, ESC});
    EXPECT_EQ(config.tab_size, 8);
}

TEST_F(OptionMenuTest, ReturnWithoutChangeRequestsNothing) {
    config.back_color = 1;
    config.sort_dir_last = -1;
    config.file_mark_symbol = 1;
    set_background(BACKGROUND_ON, {1, 1, 1}, {1, 1, 1});
    const ConfigBlock before = config;
    run({DOWN, DOWN, RETURN});
    EXPECT_EQ(std::memcmp(&config, &before, sizeof config), 0);
    EXPECT_EQ(refresh_level, REFRESH_NONE);
    EXPECT_EQ(table_labels(), UNSORTED);
    EXPECT_TRUE(same_palette(analog_palette(0), {1, 1, 1}));
}

TEST_F(OptionMenuTest, MarkSymbolChangeRequestsARedrawWithoutSorting) {
    run(go_to(8) + std::vector<Key>{LEFT, RETURN});
    EXPECT_EQ(config.file_mark_symbol, 1);
    EXPECT_EQ(refresh_level, REFRESH_LAYOUT);
    EXPECT_EQ(table_labels(), UNSORTED);
}

TEST_F(OptionMenuTest, SortDirLastChangeResortsWithTheCurrentOrder) {
    struct Case {
        int16_t order;
        int16_t start;
        Key key;
        std::vector<std::string> result;
    };
    const Case cases[] = {
        {SORT_BY_NAME, 1, LEFT, {"..", "ALPHA.DAT", "ZED.TXT", "BIN", "SUB"}},
        {SORT_BY_NAME, -1, RIGHT, {"..", "BIN", "SUB", "ALPHA.DAT", "ZED.TXT"}},
        {SORT_NONE, 1, LEFT, UNSORTED},   // sorting off: the table keeps its order
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.start));
        SetUp();
        sort_order = c.order;
        config.sort_dir_last = c.start;
        run(go_to(6) + std::vector<Key>{c.key, RETURN});
        EXPECT_EQ(config.sort_dir_last, -c.start);
        EXPECT_EQ(refresh_level, REFRESH_LAYOUT);
        EXPECT_EQ(table_labels(), c.result);
        EXPECT_EQ(sort_order, c.order);
        TearDown();
    }
}

TEST_F(OptionMenuTest, BackColorSwitchesTheBackground) {
    // On: palette colour 0 takes the normal display's triple and the graphics are shown.
    run(go_to(3) + std::vector<Key>{LEFT, RETURN});
    EXPECT_EQ(config.back_color, 1);
    EXPECT_TRUE(same_palette(analog_palette(0), config.back_palette_a));
    EXPECT_TRUE(graphics_shown());
    EXPECT_EQ(refresh_level, REFRESH_NONE);

    // Off: the default palette again, colour 0 black.
    run(go_to(3) + std::vector<Key>{RIGHT, RETURN});
    EXPECT_EQ(config.back_color, 0);
    EXPECT_TRUE(same_palette(analog_palette(0), {0, 0, 0}));
    EXPECT_TRUE(same_palette(analog_palette(7), {15, 15, 15}));
}

TEST_F(OptionMenuTest, BackColorOnUsesTheHighResolutionTriple) {
    MachineSettings settings;
    settings.clock = ClockMode::Virtual;
    settings.high_resolution = true;
    machine_power_on(settings);
    build_program_key_set();
    load_key_set(program_key_set);
    compute_layout();
    run(go_to(3) + std::vector<Key>{LEFT, RETURN});
    EXPECT_TRUE(same_palette(analog_palette(0), config.back_palette_b));
}

}  // namespace
