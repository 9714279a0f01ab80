// The headless frontend hands a script token over only at an idle wait, never at a console
// read between pieces of work.
#include "platform/headless/headless_frontend.h"

#include "platform/dos/console.h"
#include "platform/machine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

class HeadlessDelivery : public ::testing::Test {
protected:
    void start(const std::string& script) {
        MachineSettings settings;
        settings.clock = ClockMode::Virtual;
        machine_power_on(settings);
        std::vector<ScriptToken> tokens;
        std::string error;
        ASSERT_TRUE(parse_key_script(script, tokens, error)) << error;
        out_ = std::tmpfile();
        ASSERT_NE(out_, nullptr);
        frontend_ = std::make_unique<HeadlessFrontend>(std::move(tokens), false, out_);
        set_frontend(frontend_.get());
    }

    void TearDown() override {
        set_frontend(nullptr);
        if (out_)
            std::fclose(out_);
    }

    // What the program's wait for a key does: read, and idle while nothing came.
    static uint8_t wait_for_character() {
        for (int i = 0; i < 1000; ++i) {
            if (const uint8_t c = dos_direct_console_input())
                return c;
            dos_idle();
        }
        return 0;
    }

    // The ESC check between files: reads that find nothing, `count` times.
    static int characters_at_checks(int count) {
        int found = 0;
        for (int i = 0; i < count; ++i)
            found += dos_direct_console_input() != 0;
        return found;
    }

    std::string printed() {
        std::fflush(out_);
        std::rewind(out_);
        std::string text;
        for (int c; (c = std::fgetc(out_)) != EOF;)
            text += char(c);
        return text;
    }

    std::FILE* out_ = nullptr;
    std::unique_ptr<HeadlessFrontend> frontend_;
};

TEST_F(HeadlessDelivery, ChecksBetweenWorkTakeNoKeyAndAFlushLosesNone) {
    start("x y");
    for (char expected : {'x', 'y'}) {
        EXPECT_EQ(characters_at_checks(200), 0) << "a check between pieces of work found a key";
        dos_flush_input();
        EXPECT_EQ(wait_for_character(), uint8_t(expected));
    }
}

TEST_F(HeadlessDelivery, ScreenPrintsWhatIsDrawnBeforeTheWait) {
    start("SCREEN z");
    for (char c : std::string("work"))
        dos_character_output(uint8_t(c));
    characters_at_checks(10);
    for (char c : std::string(" done"))
        dos_character_output(uint8_t(c));
    EXPECT_EQ(printed(), "") << "SCREEN was taken before the program waited";
    EXPECT_EQ(wait_for_character(), uint8_t('z'));
    const std::string text = printed();
    EXPECT_EQ(text.substr(0, text.find('\n')), "work done");
}

}  // namespace
