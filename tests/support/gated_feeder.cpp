#include "support/gated_feeder.h"

#include "platform/pc98/keyboard.h"

#include <stdexcept>

bool screen_shows(const ScreenSnapshot& s, const std::string& text) {
    for (int row = 0; row < s.lines; ++row)
        if (text_at(s, 0, row, SCREEN_COLUMNS).find(text) != std::string::npos)
            return true;
    return false;
}

void GatedFeeder::add(const std::string& gate, const std::vector<Key>& keys_after) {
    bool first = true;
    for (const Key& k : keys_after) {
        keys.push_back(GatedKey{first ? gate : std::string(), k});
        first = false;
    }
}

void GatedFeeder::answer(const std::string& gate, const std::string& text) {
    std::vector<Key> typed;
    for (char c : text)
        typed.push_back(key_of(c));
    typed.push_back(RETURN);
    add(gate, typed);
}

void GatedFeeder::poll_keyboard() {
    if (keys.empty() || keyboard_tap_pending())
        return;
    const GatedKey& next = keys.front();
    ScreenSnapshot screen = capture_screen();
    if (!next.gate.empty() && !screen_shows(screen, next.gate))
        return;
    seen.push_back(std::move(screen));
    if (next.key.scan == SCAN_NONE)
        keyboard_type_text(reinterpret_cast<const uint8_t*>(next.key.text.data()), next.key.text.size());
    else
        keyboard_tap(next.key.scan, next.key.shift);
    keys.pop_front();
    idle_without_keys = 0;
}

void GatedFeeder::idle() {
    if (!keyboard_tap_pending() && ++idle_without_keys > 2000) {
        const std::string gate = keys.empty() ? std::string("(no key left)") : keys.front().gate;
        throw std::runtime_error("waiting for a key that is never typed; next gate: " + gate);
    }
}
