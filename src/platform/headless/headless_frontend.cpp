// Key-script delivery and screen printing for the headless frontend.
#include "platform/headless/headless_frontend.h"

#include "platform/dos/console.h"
#include "platform/pc98/keyboard.h"
#include "platform/pc98/retrace.h"
#include "platform/screen.h"

#include <cstdlib>

HeadlessFrontend::HeadlessFrontend(std::vector<ScriptToken> tokens, bool print_attributes, std::FILE* out)
    : tokens_(std::move(tokens)), print_attributes_(print_attributes), out_(out) {}

bool HeadlessFrontend::script_finished() const {
    return next_ >= tokens_.size() && !keyboard_tap_pending() && retrace_count() >= wait_until_;
}

void HeadlessFrontend::consume(const ScriptToken& token) {
    switch (token.kind) {
    case ScriptTokenKind::Key:
        keyboard_tap(token.scan, token.shift_bits);
        break;
    case ScriptTokenKind::Text:
        keyboard_type_text(reinterpret_cast<const uint8_t*>(token.text.data()), token.text.size());
        break;
    case ScriptTokenKind::Screen:
        print_screen();
        break;
    case ScriptTokenKind::Wait:
        wait_until_ = retrace_count() + uint64_t(token.frames);
        break;
    case ScriptTokenKind::ModifierDown:
        keyboard_set_held_modifiers(uint8_t(keyboard_held_modifiers() | token.shift_bits));
        break;
    case ScriptTokenKind::ModifierUp:
        keyboard_set_held_modifiers(uint8_t(keyboard_held_modifiers() & ~token.shift_bits));
        break;
    }
}

void HeadlessFrontend::idle() {
    advance_to_next_retrace();
    if (!script_finished()) {
        idle_waits_ = 0;
        if (!keyboard_tap_pending() && retrace_count() >= wait_until_ && next_ < tokens_.size())
            consume(tokens_[next_++]);
        return;
    }
    if (++idle_waits_ < IDLE_WAITS_BEFORE_END)
        return;
    print_screen();
    finished_ = true;
    std::fflush(out_);
    std::exit(0);
}

void HeadlessFrontend::terminate(int exit_code) {
    (void)exit_code;
    if (!finished_)
        print_screen();
    finished_ = true;
    std::fflush(out_);
}

void HeadlessFrontend::print_screen() {
    const ScreenSnapshot screen = capture_screen();
    for (int row = 0; row < screen.lines; ++row) {
        std::fprintf(out_, "%s\n", row_text(screen, row).c_str());
        if (!print_attributes_)
            continue;
        for (int column = 0; column < SCREEN_COLUMNS; ++column)
            std::fprintf(out_, "%02X", screen.attr[row * SCREEN_COLUMNS + column]);
        std::fputc('\n', out_);
    }
    const unsigned long bells = console_state().bells;
    std::fprintf(out_, "cursor %d %d %s\n", screen.cursor_column, screen.cursor_row,
                 screen.cursor_visible ? "visible" : "hidden");
    std::fprintf(out_, "beeps %lu\n\f\n", bells - bells_printed_);
    bells_printed_ = bells;
}
