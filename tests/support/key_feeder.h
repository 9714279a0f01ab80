// A frontend for unit tests that types queued keys one per keyboard poll, and helpers that
// read cells back from a screen snapshot.
#pragma once

#include "platform/frontend.h"
#include "platform/pc98/keyboard.h"
#include "platform/screen.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// A key and the shift bits held with it; a key with scan SCAN_NONE types `text` instead
// (a double-byte character, as an input method delivers it).
struct Key {
    uint8_t scan;
    uint8_t shift;
    std::string text = {};
};

// The key that types the ASCII character (a test failure when there is none).
Key key_of(char character);
// Shift-JIS bytes typed without a key.
Key text_key(const std::string& sjis);
// The keys that type the ASCII `text`, one by one.
std::vector<Key> typed(const std::string& text);
// Two lists of keys, one after the other.
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b);

inline const Key UP{SCAN_UP, 0, {}};
inline const Key DOWN{SCAN_DOWN, 0, {}};
inline const Key LEFT{SCAN_LEFT, 0, {}};
inline const Key RIGHT{SCAN_RIGHT, 0, {}};
inline const Key RETURN{SCAN_RETURN, 0, {}};
inline const Key ESC{SCAN_ESC, 0, {}};
inline const Key BS{SCAN_BS, 0, {}};
inline const Key TAB{SCAN_TAB, 0, {}};
inline const Key INS{SCAN_INS, 0, {}};
inline const Key DEL{SCAN_DEL, 0, {}};
inline const Key HOME_CLR{SCAN_HOME_CLR, 0, {}};
inline const Key SHIFT_HOME_CLR{SCAN_HOME_CLR, SHIFT_BIT_SHIFT, {}};
inline const Key HELP{SCAN_HELP, 0, {}};
inline const Key ROLL_UP{SCAN_ROLL_UP, 0, {}};
inline const Key ROLL_DOWN{SCAN_ROLL_DOWN, 0, {}};

// Delivers queued keys one per keyboard poll, each once the previous one has been read, and
// keeps the screen as it was when each key came. A program that waits with nothing left to
// deliver is stopped with an exception.
class KeyFeeder : public Frontend {
public:
    std::deque<Key> keys;
    std::vector<ScreenSnapshot> seen;   // the screen at each key delivered
    int polls = 0;
    int bells = 0;

    void poll_keyboard() override;
    void idle() override;
    void bell() override { ++bells; }

private:
    int idle_without_keys = 0;
};

uint16_t code_at(const ScreenSnapshot& s, int column, int row);
uint8_t attr_at(const ScreenSnapshot& s, int column, int row);
// `length` cells from (column, row) as UTF-8 text; the cells of a double-byte character
// give its glyph once.
std::string text_at(const ScreenSnapshot& s, int column, int row, int length);
