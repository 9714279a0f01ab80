// The terminal frontend: renders the virtual text screen on the real terminal and turns the
// terminal's key events into PC-98 key taps and held modifiers.
#pragma once

#include "platform/frontend.h"
#include "platform/term/input_decoder.h"
#include "platform/term/renderer.h"
#include "platform/term/terminal.h"

#include <memory>
#include <string>
#include <vector>

class TerminalFrontend : public Frontend {
public:
    explicit TerminalFrontend(TerminalFeatures features, std::vector<DecodedEvent> early_events);

    void poll_keyboard() override;
    void present() override;
    void idle() override;
    void bell() override;
    void terminate(int exit_code) override;
    void release_terminal() override;
    void take_terminal() override;
    void set_user_console(bool on) override;
    void console_text(const char* bytes, int count) override;

    // Shows the current screen now if it changed.
    void render();

    // Takes the real terminal (signal handlers, alternate screen, a probe of what it can)
    // and makes the frontend over it; null with a message in `error` when there is none.
    static std::unique_ptr<TerminalFrontend> open(std::string& error);

private:
    void take_input(const std::string& bytes);
    void handle(const DecodedEvent& event);
    void handle_modifier_key(const DecodedEvent& event);
    void tap(uint8_t scan, uint8_t shift_bits);
    void type_codepoint(uint32_t codepoint, uint8_t shift_bits);
    void poll_linux_shift_state();
    // The screen fits the terminal: keys reach the program only then, so nothing runs
    // while the notice of a too small terminal is up.
    bool screen_fits() const;

    TerminalFeatures features_;
    InputDecoder decoder_;
    Renderer renderer_;
    uint8_t held_keys_ = 0;        // modifier keys the terminal reports as held (shift bits)
    bool grph_latched_ = false;    // the next key goes with GRPH (Ctrl+])
    bool user_console_ = false;    // plain terminal: console text shown as it comes
    std::string pending_lead_;     // first byte of a double-byte character not yet shown
    uint64_t last_render_retrace_ = ~uint64_t(0);
};
