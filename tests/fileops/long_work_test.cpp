// The engine on files that take long, on drives that take writes at a slow disk's rate (in
// virtual time): the progress figure after the message line's text, and ESC or STOP stopping
// every routine in the middle of a file, leaving nothing of its work.
#include "fileops/copy_engine.h"

#include "config/config_block.h"
#include "console/keyboard.h"
#include "console/screen_rows.h"
#include "console/text_screen.h"
#include "dialogs/messages.h"
#include "platform/dos/files.h"
#include "platform/frontend.h"
#include "platform/pc98/keyboard.h"
#include "platform/pc98/retrace.h"
#include "support/fat_images.h"
#include "support/key_feeder.h"
#include "support/temp_drive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr uint64_t RATE = 1 << 20;   // bytes a second the drives take
constexpr double RETRACES_PER_SECOND = 56.4;
constexpr const char* LINE_TEXT = "Copying BIG.DAT to A:\\OUT\\";

std::string pattern_bytes(size_t size) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i)
        s[i] = char((i * 13 + i / 4093) & 0xFF);
    // Tabs and spaces, so that the conversions have work to do.
    for (size_t i = 0; i < size; i += 97)
        s[i] = i % 2 ? '\t' : ' ';
    return s;
}

std::string message_line() {
    std::string line = text_at(capture_screen(), 0, message_row, SCREEN_COLUMNS);
    return line.substr(0, line.find_last_not_of(' ') + 1);
}

// Keeps the message line as each keyboard poll finds it, when it changed, with the retrace;
// taps `stop_key` at the first poll that finds a figure on it.
class LineWatcher : public Frontend {
public:
    // The line as a command shows it before its work, nothing seen yet.
    void start() {
        clear_message_line();
        put_text(STATUS_LINE_COLUMN, message_row, config.color_progress, LINE_TEXT);
        lines.clear();
        polls.clear();
        stopped_at.reset();
    }

    struct Seen {
        uint64_t retrace;
        std::string line;
    };
    std::vector<Seen> lines;
    std::vector<uint64_t> polls;
    std::optional<uint8_t> stop_key;
    std::optional<uint64_t> stopped_at;

    void poll_keyboard() override {
        polls.push_back(retrace_count());
        const std::string line = message_line();
        if (lines.empty() || lines.back().line != line)
            lines.push_back({retrace_count(), line});
        if (stop_key && !stopped_at && line.find("%  ") != std::string::npos) {
            keyboard_tap(*stop_key, 0);
            stopped_at = retrace_count();
        }
    }
};

class LongWork : public ::testing::Test {
protected:
    TempDrive drive;
    LineWatcher watcher;

    void SetUp() override {
        line_count = 25;
        compute_rows();
        drive.make_directory("out");
        set_frontend(&watcher);
        inject_host_write_rate(RATE);
    }
    void TearDown() override {
        inject_host_write_rate(0);
        set_frontend(nullptr);
    }

    std::vector<std::string> names_in(const std::string& relative) const {
        std::vector<std::string> names;
        DIR* d = opendir(drive.host(relative).c_str());
        while (const dirent* e = d ? readdir(d) : nullptr)
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.emplace_back(e->d_name);
        if (d)
            closedir(d);
        std::sort(names.begin(), names.end());
        return names;
    }
};

// What a copy of `size` bytes showed: the keyboard looked at every tenth of a second or
// sooner, and the figures, each after the line's text, the first once half a second had
// passed, a quarter of a second or more apart, each telling the bytes written by then.
void expect_figures(const LineWatcher& watcher, uint64_t began, size_t size, const char* total) {
    uint64_t previous_poll = began;
    for (const uint64_t poll : watcher.polls) {
        EXPECT_LE(poll - previous_poll, 6u) << "a look at the keyboard at least every tenth of a second";
        previous_poll = poll;
    }
    EXPECT_GE(double(watcher.polls.size()), double(size) / double(RATE) * 10);
    const std::vector<LineWatcher::Seen>& lines = watcher.lines;
    int figures = 0;
    uint64_t last = 0;
    for (const LineWatcher::Seen& seen : lines) {
        const size_t at = seen.line.find("%  ");
        if (at == std::string::npos)
            continue;
        SCOPED_TRACE(seen.line);
        ++figures;
        const uint64_t elapsed = seen.retrace - began;
        EXPECT_GE(elapsed, 28u) << "no figure before half a second";
        if (figures == 1)
            EXPECT_LE(elapsed, 30u) << "the figure comes once it is due";
        else
            EXPECT_GE(seen.retrace - last, 14u) << "at most four figures a second";
        last = seen.retrace;
        const std::string prefix = std::string("  ") + LINE_TEXT + "  ";
        ASSERT_EQ(seen.line.rfind(prefix, 0), 0u) << "the figure follows the line's text";
        const unsigned percent = unsigned(std::atoi(seen.line.c_str() + prefix.size()));
        const double written = double(elapsed) / RETRACES_PER_SECOND * double(RATE);
        EXPECT_NEAR(percent, written * 100 / double(size), 2.0) << "the bytes written by then";
        EXPECT_NE(seen.line.find(std::string("/") + total), std::string::npos);
    }
    EXPECT_GE(figures, 4);
}

TEST_F(LongWork, ALongCopyShowsHowFarItIs) {
    const size_t size = 3 * RATE;
    drive.write_file("big.dat", pattern_bytes(size));
    for (const uint8_t verify : {uint8_t(0), uint8_t(1)}) {
        SCOPED_TRACE(int(verify));
        watcher.start();
        const uint64_t began = retrace_count();
        ASSERT_EQ(copy_file("A:\\BIG.DAT", "A:\\OUT\\", {.verify = verify}), ERR_NONE);
        EXPECT_TRUE(drive.read_file("out/big.dat") == pattern_bytes(size));
        expect_figures(watcher, began, size, "3.0M");
        ASSERT_EQ(dos_delete("A:\\OUT\\BIG.DAT"), DOS_OK);
    }
}

TEST_F(LongWork, CopiesIntoAndOutOfAnImageShowHowFarTheyAre) {
    const size_t size = 2 * RATE;
    drive.write_file("big.dat", pattern_bytes(size));
    const FatImage image = map_fat_image(FatKind::HARD_DISK_16, drive.root());
    set_frontend(&watcher);
    inject_host_write_rate(RATE);
    watcher.start();
    uint64_t began = retrace_count();
    ASSERT_EQ(copy_file("A:\\BIG.DAT", "B:\\", {}), ERR_NONE);
    expect_figures(watcher, began, size, "2.0M");
    watcher.start();
    began = retrace_count();
    ASSERT_EQ(copy_file("B:\\BIG.DAT", "A:\\OUT\\", {}), ERR_NONE);
    expect_figures(watcher, began, size, "2.0M");
    EXPECT_TRUE(drive.read_file("out/big.dat") == pattern_bytes(size));
}

TEST_F(LongWork, ShortFilesShowNothingNew) {
    drive.write_file("small.dat", pattern_bytes(RATE / 4));   // a quarter of a second
    watcher.start();
    ASSERT_EQ(copy_file("A:\\SMALL.DAT", "A:\\OUT\\", {.verify = 1}), ERR_NONE);
    for (const LineWatcher::Seen& seen : watcher.lines)
        EXPECT_EQ(seen.line, std::string("  ") + LINE_TEXT);
}

// One routine of the engine on BIG.DAT (1.5 s of writing), and what it must leave when stopped.
struct Routine {
    const char* name;
    std::function<ErrorCode()> run;
    std::vector<std::string> root_after;    // the drive's root, "out" aside
    std::vector<std::string> out_after;     // the directory OUT
};

TEST_F(LongWork, EscOrStopEndsEveryRoutineWithinATenthOfASecondLeavingNothing) {
    const std::string source = pattern_bytes(3 * RATE / 2);
    const std::string old = "the old target";
    const std::vector<Routine> routines = {
        {"copy", [] { return copy_file("A:\\BIG.DAT", "A:\\OUT\\", {}); }, {"big.dat"}, {"old.dat"}},
        {"copy with verify", [] { return copy_file("A:\\BIG.DAT", "A:\\OUT\\", {.verify = 1}); }, {"big.dat"}, {"old.dat"}},
        {"copy onto a file", [] { return copy_file("A:\\BIG.DAT", "A:\\OUT\\OLD.DAT", {.target_exists = 9}); },
         {"big.dat"}, {"old.dat"}},
        {"copy without unnamed files",
         [] {
             inject_no_unnamed_files(true);
             const ErrorCode error = copy_file("A:\\BIG.DAT", "A:\\OUT\\OLD.DAT", {.target_exists = 9});
             inject_no_unnamed_files(false);
             return error;
         },
         {"big.dat"}, {"old.dat"}},
        {"binary append", [] { return append_file("A:\\BIG.DAT", "A:\\OUT\\OLD.DAT", 1); }, {"big.dat"}, {"old.dat"}},
        {"text append to a new file", [] { return append_file("A:\\BIG.DAT", "A:\\OUT\\NEW.DAT", 0); }, {"big.dat"},
         {"old.dat"}},
        {"detab", [] { return detab_file("A:\\BIG.DAT", "A:\\OUT\\NEW.DAT", 8); }, {"big.dat"}, {"old.dat"}},
        {"entab", [] { return entab_file("A:\\BIG.DAT", "A:\\OUT\\NEW.DAT", 8); }, {"big.dat"}, {"old.dat"}},
    };
    for (const uint8_t key : {uint8_t(SCAN_ESC), uint8_t(SCAN_STOP)}) {
        for (const Routine& routine : routines) {
            SCOPED_TRACE(std::string(routine.name) + (key == SCAN_ESC ? " / ESC" : " / STOP"));
            drive.write_file("big.dat", source);
            drive.write_file("out/old.dat", old);
            watcher.start();
            watcher.stop_key = key;
            EXPECT_EQ(routine.run(), ERR_USER_BREAK);
            ASSERT_TRUE(watcher.stopped_at.has_value()) << "the figure showed";
            EXPECT_LE(retrace_count() - *watcher.stopped_at, 6u) << "stopped within a tenth of a second";
            std::vector<std::string> root = names_in("");
            root.erase(std::remove(root.begin(), root.end(), "out"), root.end());
            EXPECT_EQ(root, routine.root_after);
            EXPECT_EQ(names_in("out"), routine.out_after);
            EXPECT_EQ(drive.read_file("out/old.dat"), old);
            EXPECT_TRUE(drive.read_file("big.dat") == source);
            flush_keyboard();
        }
    }
}

}  // namespace
