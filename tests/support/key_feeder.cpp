// The key-typing test frontend and the screen cell helpers.
#include "support/key_feeder.h"

#include <gtest/gtest.h>

#include <stdexcept>

Key key_of(char character) {
    Key k{};
    EXPECT_TRUE(key_for_character(uint8_t(character), k.scan, k.shift)) << int(character);
    return k;
}

Key text_key(const std::string& sjis) { return Key{SCAN_NONE, 0, sjis}; }

void KeyFeeder::poll_keyboard() {
    ++polls;
    if (keys.empty() || keyboard_tap_pending())
        return;
    seen.push_back(capture_screen());
    const Key& k = keys.front();
    if (k.scan == SCAN_NONE)
        keyboard_type_text(reinterpret_cast<const uint8_t*>(k.text.data()), k.text.size());
    else
        keyboard_tap(k.scan, k.shift);
    keys.pop_front();
}

std::vector<Key> typed(const std::string& text) {
    std::vector<Key> keys;
    for (char c : text)
        keys.push_back(key_of(c));
    return keys;
}

std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void KeyFeeder::idle() {
    if (keys.empty() && !keyboard_tap_pending() && ++idle_without_keys > 2000)
        throw std::runtime_error("waiting for a key that is never typed");
}

uint16_t code_at(const ScreenSnapshot& s, int column, int row) {
    return s.code[row * SCREEN_COLUMNS + column];
}

uint8_t attr_at(const ScreenSnapshot& s, int column, int row) {
    return s.attr[row * SCREEN_COLUMNS + column];
}

std::string text_at(const ScreenSnapshot& s, int column, int row, int length) {
    const std::vector<CellGlyph> glyphs = row_glyphs(s, row);
    std::string text;
    for (int c = column; c < column + length && c < SCREEN_COLUMNS; ++c)
        if (!glyphs[size_t(c)].continuation)
            text += glyphs[size_t(c)].utf8;
    return text;
}
