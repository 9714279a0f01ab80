// The progress of one long item: the figure's text for fixed amounts, where and when it
// stands on the message line as the item runs, and ESC or STOP asking the item to stop.
#include "dialogs/work_progress.h"

#include "config/config_block.h"
#include "console/keyboard.h"
#include "console/screen_rows.h"
#include "console/text_screen.h"
#include "platform/frontend.h"
#include "platform/machine.h"
#include "platform/pc98/keyboard.h"
#include "platform/pc98/retrace.h"
#include "support/key_feeder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

constexpr uint64_t KB = 1024;
constexpr uint64_t MB = 1024 * KB;
constexpr uint64_t GB = 1024 * MB;
constexpr double RETRACE_SECONDS = 1.0 / 56.4;

struct FigureCase {
    uint64_t done;
    uint64_t total;
    const char* figure;
};

TEST(WorkFigure, TextAtFixedAmounts) {
    const FigureCase cases[] = {
        {GB * 9 / 4, 6 * GB, "37%  2.2G/6.0G"},
        {0, 4 * MB, "0%  0.0K/4.0M"},
        {4 * MB, 4 * MB, "100%  4.0M/4.0M"},
        {999 * KB, 10 * GB, "0%  999K/10G"},
        {1000 * KB, 10 * GB, "0%  0.9M/10G"},             // never four digits: the next unit, cut
        {10 * GB - 1, 10 * GB, "99%  9.9G/10G"},          // never rounded up to what is not done
        {512, 1000, "51%  0.5K/0.9K"},
        {700 * MB, 0, "700M"},                            // no length known (a pipe)
        {5 * MB, 4 * MB, "5.0M"},                         // the source grew past its length
        {UINT64_MAX / 2, UINT64_MAX, "49%  7.9E/15E"},    // no product overflows
    };
    for (const FigureCase& c : cases) {
        char figure[WORK_FIGURE_SIZE];
        format_work_figure({c.done, c.total}, figure);
        EXPECT_STREQ(figure, c.figure) << c.done << " of " << c.total;
    }
}

class ItemProgressTest : public ::testing::Test {
protected:
    KeyFeeder feeder;

    void SetUp() override {
        MachineSettings settings;
        settings.clock = ClockMode::Virtual;
        machine_power_on(settings);
        build_program_key_set();
        load_key_set(program_key_set);
        line_count = 25;
        compute_rows();
        set_frontend(&feeder);
    }
    void TearDown() override { set_frontend(nullptr); }

    static std::string message_line() {
        std::string line = text_at(capture_screen(), 0, message_row, SCREEN_COLUMNS);
        return line.substr(0, line.find_last_not_of(' ') + 1);
    }
    static void show(const char* text) {
        clear_message_line();
        put_text(STATUS_LINE_COLUMN, message_row, config.color_progress, text);
    }
    // `retraces` pass, then the item is told it has `done` of `total` bytes.
    static bool run_for(ItemProgress& item, int retraces, uint64_t done, uint64_t total) {
        pass_time(retraces * RETRACE_SECONDS);
        return item.stop_asked([&] { return WorkAmount{done, total}; });
    }
};

TEST_F(ItemProgressTest, TheFigureFollowsTheLineAfterHalfASecondAFewTimesASecond) {
    show("Copying BIG.BIN to B:\\");
    ItemProgress item;
    EXPECT_FALSE(run_for(item, 27, 1 * MB, 8 * MB));
    EXPECT_EQ(message_line(), "  Copying BIG.BIN to B:\\") << "nothing new before half a second";
    EXPECT_FALSE(run_for(item, 1, 1 * MB, 8 * MB));
    EXPECT_EQ(message_line(), "  Copying BIG.BIN to B:\\  12%  1.0M/8.0M");
    EXPECT_FALSE(run_for(item, 13, 2 * MB, 8 * MB));
    EXPECT_EQ(message_line(), "  Copying BIG.BIN to B:\\  12%  1.0M/8.0M") << "at most four figures a second";
    EXPECT_FALSE(run_for(item, 1, 2 * MB, 8 * MB));
    EXPECT_EQ(message_line(), "  Copying BIG.BIN to B:\\  25%  2.0M/8.0M");
    // A shorter figure leaves nothing of the longer one.
    EXPECT_FALSE(run_for(item, 14, 5 * MB, 10 * GB));
    EXPECT_EQ(message_line(), "  Copying BIG.BIN to B:\\  0%  5.0M/10G");
    // The line's own text changed meanwhile: the figure goes after the new text.
    show("Making split file B:\\BIG.001");
    EXPECT_FALSE(run_for(item, 14, 6 * MB, 10 * GB));
    EXPECT_EQ(message_line(), "  Making split file B:\\BIG.001  0%  6.0M/10G");
    // Cleared, the line stays clear until the next figure, which then starts the line.
    clear_message_line();
    EXPECT_FALSE(run_for(item, 1, 7 * MB, 10 * GB));
    EXPECT_EQ(message_line(), "");
    EXPECT_FALSE(run_for(item, 13, 7 * MB, 10 * GB));
    EXPECT_EQ(message_line(), "  0%  7.0M/10G");
}

TEST_F(ItemProgressTest, TheFigureIsCutToTheLine) {
    ASSERT_EQ(STATUS_LINE_COLUMN + STATUS_LINE_CELLS, 78);
    const std::string text(68, 'x');   // columns 2-69: the figure has columns 72-77
    show(text.c_str());
    ItemProgress item;
    run_for(item, 28, GB * 9 / 4, 6 * GB);
    EXPECT_EQ(message_line(), "  " + text + "  37%") << "the percent alone";
    const std::string full(76, 'y');
    show(full.c_str());
    run_for(item, 14, 3 * GB, 6 * GB);
    EXPECT_EQ(message_line(), "  " + full) << "no room, no figure";
}

TEST_F(ItemProgressTest, EscOrStopAskTheItemToStopOtherKeysDoNot) {
    struct KeyCase {
        Key key;
        bool stops;
    };
    for (const KeyCase& c : {KeyCase{ESC, true}, KeyCase{Key{SCAN_STOP, 0}, true}, KeyCase{key_of('a'), false},
                             KeyCase{RETURN, false}}) {
        ItemProgress item;
        feeder.keys.push_back(c.key);
        EXPECT_FALSE(item.stop_asked([] { return WorkAmount{}; })) << "no look within the retrace the item began in";
        EXPECT_EQ(feeder.keys.size(), 1u);
        EXPECT_EQ(run_for(item, 1, 0, 0), c.stops) << "scan " << int(c.key.scan);
        EXPECT_TRUE(feeder.keys.empty());
        feeder.keys.clear();
        pass_time(RETRACE_SECONDS);
        flush_keyboard();
    }
}

}  // namespace
