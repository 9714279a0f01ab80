// Key mapping and rendering for the terminal frontend.
//   F1-F10 = f·1-f·10, F11-F15 = vf·1-vf·5, Alt = GRPH, PageDown = ROLL UP, PageUp = ROLL DOWN,
//   Insert = INS, Delete = DEL, Home = HOME/CLR, End = HELP.
//   Ctrl+] holds GRPH for the next key (for terminals that cannot report a held Alt); Ctrl+]
//   then 1-5 is vf·1-vf·5 (for keyboards without F13-F15); ESC after it cancels it.
//   Ctrl+Z suspends the program, as in the shell.
#include "platform/term/terminal_frontend.h"

#include "platform/pc98/keyboard.h"
#include "platform/pc98/retrace.h"
#include "platform/screen.h"
#include "platform/text_encoding.h"

#include <cctype>
#include <chrono>

namespace {

struct KeyMapping {
    HostKey key;
    uint8_t scan;
};

constexpr KeyMapping KEY_MAP[] = {
    {HostKey::Escape, SCAN_ESC}, {HostKey::Enter, SCAN_RETURN}, {HostKey::Tab, SCAN_TAB},
    {HostKey::Backspace, SCAN_BS}, {HostKey::Insert, SCAN_INS}, {HostKey::Delete, SCAN_DEL},
    {HostKey::Home, SCAN_HOME_CLR}, {HostKey::End, SCAN_HELP}, {HostKey::PageDown, SCAN_ROLL_UP},
    {HostKey::PageUp, SCAN_ROLL_DOWN}, {HostKey::Up, SCAN_UP}, {HostKey::Down, SCAN_DOWN},
    {HostKey::Left, SCAN_LEFT}, {HostKey::Right, SCAN_RIGHT},
    {HostKey::F1, SCAN_F1}, {HostKey::F2, SCAN_F2}, {HostKey::F3, SCAN_F3}, {HostKey::F4, SCAN_F4},
    {HostKey::F5, SCAN_F5}, {HostKey::F6, SCAN_F6}, {HostKey::F7, SCAN_F7}, {HostKey::F8, SCAN_F8},
    {HostKey::F9, SCAN_F9}, {HostKey::F10, SCAN_F10}, {HostKey::F11, SCAN_VF1},
    {HostKey::F12, SCAN_VF2}, {HostKey::F13, SCAN_VF3}, {HostKey::F14, SCAN_VF4},
    {HostKey::F15, SCAN_VF5},
};

struct ModifierMapping {
    HostKey key;
    uint8_t bit;
};

constexpr ModifierMapping MODIFIER_KEYS[] = {
    {HostKey::LeftShift, SHIFT_BIT_SHIFT}, {HostKey::RightShift, SHIFT_BIT_SHIFT},
    {HostKey::LeftControl, SHIFT_BIT_CTRL}, {HostKey::RightControl, SHIFT_BIT_CTRL},
    {HostKey::LeftAlt, SHIFT_BIT_GRPH}, {HostKey::RightAlt, SHIFT_BIT_GRPH},
};

constexpr uint32_t GRPH_LATCH_CHARACTER = ']';
constexpr uint32_t SUSPEND_CHARACTER = 'z';   // with Ctrl

uint8_t shift_bits_for(uint8_t host_modifiers) {
    uint8_t bits = 0;
    if (host_modifiers & HOST_MOD_SHIFT)
        bits |= SHIFT_BIT_SHIFT;
    if (host_modifiers & HOST_MOD_CTRL)
        bits |= SHIFT_BIT_CTRL;
    if (host_modifiers & HOST_MOD_ALT)
        bits |= SHIFT_BIT_GRPH;
    return bits;
}

double now_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string utf8_of(uint32_t c) {
    std::string s;
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | c >> 6);
        s += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += char(0xE0 | c >> 12);
        s += char(0x80 | (c >> 6 & 0x3F));
        s += char(0x80 | (c & 0x3F));
    } else {
        s += char(0xF0 | c >> 18);
        s += char(0x80 | (c >> 12 & 0x3F));
        s += char(0x80 | (c >> 6 & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
    return s;
}

}  // namespace

TerminalFrontend::TerminalFrontend(TerminalFeatures features, std::vector<DecodedEvent> early_events)
    : features_(features),
      renderer_(TerminalCapabilities{features.truecolor, features.synchronized_output}) {
    decoder_.set_linux_console(features.linux_console);
    for (const DecodedEvent& e : early_events)
        handle(e);
}

std::unique_ptr<TerminalFrontend> TerminalFrontend::open(std::string& error) {
    if (!terminal_open(error))
        return nullptr;
    terminal_install_signal_handlers();
    terminal_enter();
    InputDecoder probe_decoder;
    std::vector<DecodedEvent> early;
    const TerminalFeatures features = terminal_probe(probe_decoder, early);
    return std::make_unique<TerminalFrontend>(features, std::move(early));
}

void TerminalFrontend::render() {
    if (user_console_)
        return;
    if (terminal_take_repaint_request())
        renderer_.invalidate();
    int columns, rows;
    terminal_size(columns, rows);
    const std::string bytes = renderer_.frame(capture_screen(), columns, rows);
    if (!bytes.empty())
        terminal_write(bytes);
    last_render_retrace_ = retrace_count();
}

void TerminalFrontend::poll_keyboard() {
    if (!terminal_entered())
        return;
    take_input(terminal_read(0));
    if (features_.linux_console)
        poll_linux_shift_state();
    present();
}

void TerminalFrontend::present() {
    // A program busy drawing still shows its screen about once per retrace.
    if (terminal_entered() && retrace_count() != last_render_retrace_)
        render();
}

void TerminalFrontend::idle() {
    if (!terminal_entered())
        return;
    render();
    double wait = seconds_to_next_retrace();
    if (decoder_.waiting() && wait * 1000.0 > InputDecoder::ESCAPE_TIMEOUT_MS)
        wait = InputDecoder::ESCAPE_TIMEOUT_MS / 1000.0;
    take_input(terminal_read(wait));
}

void TerminalFrontend::bell() {
    if (terminal_entered())
        terminal_write("\a");
}

void TerminalFrontend::terminate(int exit_code) {
    (void)exit_code;
    terminal_leave();
}

void TerminalFrontend::release_terminal() { terminal_leave(); }

void TerminalFrontend::take_terminal() {
    if (user_console_) {
        terminal_enter_plain();
        return;
    }
    terminal_enter();
    renderer_.invalidate();
    render();
}

void TerminalFrontend::set_user_console(bool on) {
    user_console_ = on;
    if (!terminal_entered())
        return;   // a child program has the terminal; take_terminal follows
    take_terminal();
}

void TerminalFrontend::console_text(const char* bytes, int count) {
    if (!user_console_ || !terminal_entered())
        return;
    std::string out;
    for (int i = 0; i < count; ++i) {
        const uint8_t b = uint8_t(bytes[i]);
        if (!pending_lead_.empty()) {
            std::string utf8;
            if (shift_jis_to_utf8(pending_lead_ + char(b), utf8))
                out += utf8;
            pending_lead_.clear();
        } else if (is_shift_jis_lead_byte(b)) {
            pending_lead_.assign(1, char(b));
        } else if (b == 0x1A) {
            out += "\x1b[H\x1b[2J";
        } else if (b == 0x07 || b == '\r' || b == '\n' || b == '\b' || b == '\t' || (b >= 0x20 && b < 0x7F)) {
            out += char(b);
        } else if (b >= 0xA1 && b <= 0xDF) {
            std::string utf8;
            if (shift_jis_to_utf8(std::string(1, char(b)), utf8))
                out += utf8;
        }
    }
    terminal_write(out);
}

void TerminalFrontend::take_input(const std::string& bytes) {
    const double now = now_ms();
    if (!bytes.empty())
        decoder_.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), now);
    decoder_.tick(now);
    for (const DecodedEvent& e : decoder_.take_events())
        handle(e);
}

void TerminalFrontend::poll_linux_shift_state() {
    const int state = terminal_linux_shift_state();
    if (state < 0)
        return;
    uint8_t bits = 0;
    if (state & 0x01)
        bits |= SHIFT_BIT_SHIFT;
    if (state & 0x04)
        bits |= SHIFT_BIT_CTRL;
    if (state & 0x08)
        bits |= SHIFT_BIT_GRPH;
    held_keys_ = bits;
    keyboard_set_held_modifiers(uint8_t(held_keys_ | (grph_latched_ ? SHIFT_BIT_GRPH : 0)));
}

void TerminalFrontend::handle_modifier_key(const DecodedEvent& event) {
    for (const ModifierMapping& m : MODIFIER_KEYS) {
        if (m.key != event.key)
            continue;
        if (event.action == KeyAction::Release)
            held_keys_ = uint8_t(held_keys_ & ~m.bit);
        else
            held_keys_ = uint8_t(held_keys_ | m.bit);
    }
    keyboard_set_held_modifiers(uint8_t(held_keys_ | (grph_latched_ ? SHIFT_BIT_GRPH : 0)));
}

void TerminalFrontend::tap(uint8_t scan, uint8_t shift_bits) {
    if (grph_latched_) {
        grph_latched_ = false;
        keyboard_set_held_modifiers(held_keys_);
        shift_bits |= SHIFT_BIT_GRPH;
    }
    keyboard_tap(scan, shift_bits);
}

void TerminalFrontend::type_codepoint(uint32_t codepoint, uint8_t shift_bits) {
    uint8_t scan, implied_shift;
    if (codepoint < 0x80 && std::isalpha(int(codepoint)) && (shift_bits & (SHIFT_BIT_CTRL | SHIFT_BIT_GRPH))) {
        key_for_character(uint8_t(std::tolower(int(codepoint))), scan, implied_shift);
        tap(scan, shift_bits);
        return;
    }
    if (codepoint < 0x80 && key_for_character(uint8_t(codepoint), scan, implied_shift)) {
        // The host's SHIFT on a character our keyboard types without it (SHIFT+2 typing @ on
        // a US keyboard) would type the key's other character: the character comes as text.
        const bool shift_held = (shift_bits | held_keys_) & SHIFT_BIT_SHIFT;
        if (shift_held && !(implied_shift & SHIFT_BIT_SHIFT)) {
            const uint8_t character = uint8_t(codepoint);
            keyboard_type_text(&character, 1);
            return;
        }
        tap(scan, uint8_t(shift_bits | implied_shift));
        return;
    }
    std::string shift_jis;
    if (utf8_to_shift_jis(utf8_of(codepoint), shift_jis))
        keyboard_type_text(reinterpret_cast<const uint8_t*>(shift_jis.data()), shift_jis.size());
}

bool TerminalFrontend::screen_fits() const {
    if (user_console_)
        return true;
    int columns, rows;
    terminal_size(columns, rows);
    return columns >= SCREEN_COLUMNS && rows >= capture_screen().lines;
}

void TerminalFrontend::handle(const DecodedEvent& event) {
    if (event.kind != DecodedKind::Key)
        return;
    if (event.key >= HostKey::LeftShift) {
        handle_modifier_key(event);
        return;
    }
    if (event.action == KeyAction::Release)
        return;
    if (event.key == HostKey::Char && event.codepoint == SUSPEND_CHARACTER && event.modifiers == HOST_MOD_CTRL) {
        terminal_suspend();
        // Modifiers released while stopped were never reported.
        held_keys_ = 0;
        grph_latched_ = false;
        keyboard_set_held_modifiers(0);
        return;
    }
    if (!screen_fits()) {
        bell();
        return;
    }
    const uint8_t shift_bits = shift_bits_for(event.modifiers);
    if (event.key == HostKey::Char) {
        const bool latch_key = event.codepoint == GRPH_LATCH_CHARACTER && (event.modifiers & HOST_MOD_CTRL);
        if (latch_key) {
            grph_latched_ = !grph_latched_;
            keyboard_set_held_modifiers(uint8_t(held_keys_ | (grph_latched_ ? SHIFT_BIT_GRPH : 0)));
            return;
        }
        if (grph_latched_ && event.codepoint >= '1' && event.codepoint <= '5') {
            grph_latched_ = false;
            keyboard_set_held_modifiers(held_keys_);
            keyboard_tap(uint8_t(SCAN_VF1 + (event.codepoint - '1')), uint8_t(shift_bits & ~SHIFT_BIT_SHIFT));
            return;
        }
        type_codepoint(event.codepoint, shift_bits);
        return;
    }
    if (event.key == HostKey::Escape && grph_latched_) {
        grph_latched_ = false;
        keyboard_set_held_modifiers(held_keys_);
        return;
    }
    for (const KeyMapping& m : KEY_MAP)
        if (m.key == event.key) {
            tap(m.scan, shift_bits);
            return;
        }
}
