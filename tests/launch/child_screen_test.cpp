// The pause after a child's output.
#include "console/keyboard.h"
#include "launch/child_screen.h"

#include "platform/dos/console.h"
#include "platform/frontend.h"
#include "platform/machine.h"
#include "platform/pc98/keyboard.h"
#include "platform/screen.h"

#include <gtest/gtest.h>

namespace {

// Types one key at the console read's third idle wait.
class LateKeyFrontend : public Frontend {
public:
    void idle() override {
        if (++idles == 3)
            typeahead_push('q');
    }
    int idles = 0;
};

TEST(ChildScreen, WaitAnyKeyPromptsAndWaitsForOneKey) {
    MachineSettings settings;
    settings.clock = ClockMode::Virtual;
    machine_power_on(settings);
    LateKeyFrontend late;
    set_frontend(&late);
    typeahead_push('x');   // typed before the prompt: the pause throws it away
    const unsigned long bells = console_state().bells;
    wait_any_key();
    set_frontend(nullptr);

    EXPECT_EQ(late.idles, 3) << "returns only once a key has come";
    EXPECT_EQ(typeahead_count(), 0u);
    EXPECT_EQ(console_state().bells, bells + 1);
    const ScreenSnapshot screen = capture_screen();
    EXPECT_EQ(row_text(screen, 0), "Hit Any Key !");
    EXPECT_EQ(console_state().cursor_row, 1);
    EXPECT_EQ(console_state().cursor_column, 0);
}

}  // namespace
