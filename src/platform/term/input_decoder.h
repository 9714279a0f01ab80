// Turns the bytes a terminal sends into key events and terminal replies. Table driven: one
// table of CSI/SS3 final bytes and numbers covers xterm, tmux, the Linux console and the
// kitty keyboard protocol. Pure: no I/O, time is passed in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class HostKey : uint16_t {
    None,
    Char,        // a text key; `codepoint` says which
    Escape, Enter, Tab, Backspace,
    Insert, Delete, Home, End, PageUp, PageDown,
    Up, Down, Left, Right,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, F14, F15,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
};

enum HostModifier : uint8_t {
    HOST_MOD_SHIFT = 1,
    HOST_MOD_ALT = 2,
    HOST_MOD_CTRL = 4,
};

enum class KeyAction : uint8_t { Press, Repeat, Release };

enum class DecodedKind : uint8_t {
    Key,
    KittyFlagsReply,     // CSI ? flags u: the terminal speaks the kitty keyboard protocol
    SyncOutputReply,     // CSI ? 2026 ; Ps $ y: `value` is Ps (1 or 2 = supported)
    DeviceAttributes,    // CSI ? ... c: the end of the start-up queries
};

struct DecodedEvent {
    DecodedKind kind = DecodedKind::Key;
    HostKey key = HostKey::None;
    // For HostKey::Char: the Unicode character the key types, shift applied where the
    // terminal says so ('A' for Shift+a). A control byte 0x01-0x1A arrives as the letter
    // ('a'..'z') with HOST_MOD_CTRL.
    uint32_t codepoint = 0;
    uint8_t modifiers = 0;              // HostModifier bits
    KeyAction action = KeyAction::Press;
    bool modifiers_known = false;       // the event states every modifier (kitty, xterm CSI 1;m)
    int value = 0;                      // reply payload
};

class InputDecoder {
public:
    // Bytes as read from the terminal, at time `now_ms` (any monotonic clock).
    void feed(const uint8_t* bytes, size_t count, double now_ms);
    // Called when no byte arrived: a lone ESC (or an incomplete sequence) older than the
    // timeout is delivered as the keys it stands for.
    void tick(double now_ms);
    // True while bytes are held back waiting for the rest of a sequence.
    bool waiting() const;
    // Events decoded so far, oldest first; the internal list is emptied.
    std::vector<DecodedEvent> take_events();
    // Treat the terminal as the Linux console (TERM=linux): its F13-F20 codes are Shift+F1..F8.
    void set_linux_console(bool on);

    static constexpr double ESCAPE_TIMEOUT_MS = 25.0;

private:
    enum class State : uint8_t {
        Ground,     // text and control bytes (possibly inside a UTF-8 character)
        Escape,     // after ESC
        Sequence,   // after ESC [ or ESC O, collecting `sequence_`
        Overlong,   // skipping the rest of a sequence that grew too long
        Paste,      // inside bracketed paste, watching for its end marker
    };
    struct KeyState {
        uint8_t modifiers = 0;
        KeyAction action = KeyAction::Press;
        bool known = false;
    };
    struct Parsed;

    void push(uint8_t byte, double now_ms);
    void ground(uint8_t byte, double now_ms);
    void after_escape(uint8_t byte, double now_ms);
    void in_sequence(uint8_t byte, double now_ms);
    void in_overlong(uint8_t byte, double now_ms);
    void in_paste(uint8_t byte);
    void paste_text(uint8_t byte);
    uint32_t utf8(uint8_t byte, bool& reread);
    void expire();

    void finish_sequence();
    void letter_key(const Parsed& p);
    void tilde_key(const Parsed& p);
    void code_key(int code, int shifted, int text, KeyState state);
    void reply(const Parsed& p);
    bool table_key(uint8_t form, int code, KeyState state);
    KeyState key_state(const Parsed& p, int field) const;

    void emit(HostKey key, uint32_t codepoint, KeyState state);
    void emit_reply(DecodedKind kind, int value);
    uint8_t take_alt();

    std::vector<DecodedEvent> events_;
    State state_ = State::Ground;
    double since_ = 0;              // arrival of the first byte held back
    bool alt_ = false;              // an ESC prefix waits for the character it modifies
    bool linux_console_ = false;
    bool kitty_ = false;            // the terminal answered the kitty keyboard query
    uint8_t introducer_ = 0;        // '[' (CSI) or 'O' (SS3)
    std::string sequence_;          // bytes after the introducer
    uint32_t utf8_code_ = 0;
    uint32_t utf8_min_ = 0;         // smallest code point the lead byte may encode
    int utf8_need_ = 0;             // continuation bytes still to come
    size_t paste_matched_ = 0;      // bytes of the paste end marker seen so far
};
