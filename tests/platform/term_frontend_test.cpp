// The terminal frontend turns the terminal's key events into the characters the program reads.
#include "platform/term/terminal_frontend.h"

#include "platform/dos/console.h"
#include "platform/machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

DecodedEvent key_event(HostKey key, uint32_t codepoint, uint8_t modifiers) {
    DecodedEvent e;
    e.key = key;
    e.codepoint = codepoint;
    e.modifiers = modifiers;
    e.modifiers_known = true;
    return e;
}

// The characters the program reads after the frontend handled `events`.
std::string typed_after(const std::vector<DecodedEvent>& events) {
    MachineSettings settings;
    settings.clock = ClockMode::Virtual;
    machine_power_on(settings);
    TerminalFrontend frontend(TerminalFeatures{}, events);
    std::string typed;
    for (int i = 0; i < 16; ++i)
        if (const uint8_t c = dos_direct_console_input())
            typed += char(c);
    return typed;
}

// A terminal that reports the modifier keys (the kitty protocol) sends SHIFT before the
// character it types with it: the character is what arrives, whatever our keyboard's key for it
// types with SHIFT.
TEST(TerminalFrontendKeys, ShiftedCharactersArriveAsTheTerminalTypedThem) {
    const DecodedEvent shift_down = key_event(HostKey::LeftShift, 0, HOST_MOD_SHIFT);
    struct Case {
        uint32_t codepoint;
        uint8_t modifiers;
        const char* typed;
    };
    const Case cases[] = {
        {'@', HOST_MOD_SHIFT, "@"},   // SHIFT+2 of a US keyboard; our @ key types ~ with SHIFT
        {':', HOST_MOD_SHIFT, ":"},   // SHIFT+; of a US keyboard; our : key types *
        {'!', HOST_MOD_SHIFT, "!"},   // our SHIFT+1
        {'A', HOST_MOD_SHIFT, "A"},
        {'@', 0, "@"},
        {'=', 0, "="},                // our SHIFT+-
    };
    for (const Case& c : cases) {
        std::vector<DecodedEvent> events;
        if (c.modifiers & HOST_MOD_SHIFT)
            events.push_back(shift_down);
        events.push_back(key_event(HostKey::Char, c.codepoint, c.modifiers));
        EXPECT_EQ(typed_after(events), c.typed) << char(c.codepoint);
    }
}

}  // namespace
