// Terminal input decoder: a byte-at-a-time state machine in front of one key table.
//
// Choices worth knowing:
// - Malformed UTF-8 (a stray continuation byte, a bad lead byte, a character cut short, an
//   overlong form, a surrogate or a value past U+10FFFF) gives one U+FFFD per bad character.
// - An ESC prefix adds Alt to the one key that follows it. ESC [ and ESC O that time out, or
//   are followed by a byte that cannot continue a sequence, are Alt+[ and Alt+O. A longer
//   sequence that times out is dropped.
// - Pasted text arrives as Char events only, control characters included (Char U+000D, not
//   Enter), so a pasted line never acts as a key. A paste waits for its end marker and
//   never times out.
// - Modifier bit 8 is meta (read as Alt) in xterm's encoding but super (ignored) in the kitty
//   keyboard protocol. Once the terminal has answered the kitty query (CSI ? flags u) it is
//   read as super, and every key sequence counts as stating all modifiers.
// - With set_linux_console(true), CSI 25~ 26~ 28~ 29~ 31~ 32~ 33~ 34~ are Shift+F1..F8: the
//   console keymaps put F13-F20 on the shifted function keys. Otherwise 25~ 26~ 28~ are
//   F13-F15.
#include "platform/term/input_decoder.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

namespace {

constexpr uint8_t ESC = 0x1B;
constexpr uint32_t REPLACEMENT = 0xFFFD;
constexpr uint32_t PENDING = 0xFFFFFFFF;        // utf8(): the character is not complete yet
constexpr size_t MAX_SEQUENCE = 64;
constexpr int MAX_NUMBER = 9'999'999;           // parameters saturate here
constexpr int KITTY_FUNCTIONAL_FIRST = 57344;   // the private use area kitty numbers keys in
constexpr int KITTY_FUNCTIONAL_LAST = 63743;
constexpr int XTERM_META = 8;                   // modifier bits after subtracting 1
constexpr int KITTY_META = 32;
constexpr std::string_view PASTE_END = "\x1b[201~";

// The sequence form a key table entry is read from.
constexpr uint8_t FORM_CSI = 1;      // CSI [1;m] letter
constexpr uint8_t FORM_SS3 = 2;      // SS3 [m] letter
constexpr uint8_t FORM_LINUX = 4;    // CSI [ letter
constexpr uint8_t FORM_TILDE = 8;    // CSI n [;m] ~
constexpr uint8_t FORM_CODE = 16;    // CSI code ... u, CSI 27;m;code ~

enum class Console : uint8_t { Any, Linux, NotLinux };

// A range of final bytes or numbers; the n-th code of the range is the n-th key (or code
// point) from `key` (or `codepoint`) on.
struct KeyCode {
    uint8_t forms;
    int first;
    int last;
    HostKey key;
    uint32_t codepoint = 0;
    uint8_t modifiers = 0;           // held implicitly
    Console console = Console::Any;
};

constexpr KeyCode KEY_CODES[] = {
    {FORM_CSI | FORM_SS3, 'A', 'A', HostKey::Up},
    {FORM_CSI | FORM_SS3, 'B', 'B', HostKey::Down},
    {FORM_CSI | FORM_SS3, 'C', 'C', HostKey::Right},
    {FORM_CSI | FORM_SS3, 'D', 'D', HostKey::Left},
    {FORM_CSI | FORM_SS3, 'F', 'F', HostKey::End},
    {FORM_CSI | FORM_SS3, 'H', 'H', HostKey::Home},
    {FORM_CSI | FORM_SS3, 'P', 'S', HostKey::F1},
    {FORM_CSI, 'Z', 'Z', HostKey::Tab, 0, HOST_MOD_SHIFT},
    // keypad in application mode
    {FORM_SS3, 'M', 'M', HostKey::Enter},
    {FORM_SS3, 'X', 'X', HostKey::Char, '='},
    {FORM_SS3, 'j', 'j', HostKey::Char, '*'},
    {FORM_SS3, 'k', 'k', HostKey::Char, '+'},
    {FORM_SS3, 'l', 'l', HostKey::Char, ','},
    {FORM_SS3, 'm', 'o', HostKey::Char, '-'},       // - . /
    {FORM_SS3, 'p', 'y', HostKey::Char, '0'},
    {FORM_LINUX, 'A', 'E', HostKey::F1},
    {FORM_TILDE, 1, 1, HostKey::Home},
    {FORM_TILDE, 2, 2, HostKey::Insert},
    {FORM_TILDE, 3, 3, HostKey::Delete},
    {FORM_TILDE, 4, 4, HostKey::End},
    {FORM_TILDE, 5, 5, HostKey::PageUp},
    {FORM_TILDE, 6, 6, HostKey::PageDown},
    {FORM_TILDE, 7, 7, HostKey::Home},
    {FORM_TILDE, 8, 8, HostKey::End},
    {FORM_TILDE, 11, 15, HostKey::F1},
    {FORM_TILDE, 17, 21, HostKey::F6},
    {FORM_TILDE, 23, 24, HostKey::F11},
    {FORM_TILDE, 25, 26, HostKey::F13, 0, 0, Console::NotLinux},
    {FORM_TILDE, 28, 28, HostKey::F15, 0, 0, Console::NotLinux},
    {FORM_TILDE, 25, 26, HostKey::F1, 0, HOST_MOD_SHIFT, Console::Linux},
    {FORM_TILDE, 28, 29, HostKey::F3, 0, HOST_MOD_SHIFT, Console::Linux},
    {FORM_TILDE, 31, 34, HostKey::F5, 0, HOST_MOD_SHIFT, Console::Linux},
    {FORM_CODE, 8, 8, HostKey::Backspace},
    {FORM_CODE, 9, 9, HostKey::Tab},
    {FORM_CODE, 13, 13, HostKey::Enter},
    {FORM_CODE, 27, 27, HostKey::Escape},
    {FORM_CODE, 127, 127, HostKey::Backspace},
    {FORM_CODE, 57376, 57378, HostKey::F13},
    {FORM_CODE, 57399, 57408, HostKey::Char, '0'},  // keypad digits
    {FORM_CODE, 57409, 57409, HostKey::Char, '.'},
    {FORM_CODE, 57410, 57410, HostKey::Char, '/'},
    {FORM_CODE, 57411, 57411, HostKey::Char, '*'},
    {FORM_CODE, 57412, 57412, HostKey::Char, '-'},
    {FORM_CODE, 57413, 57413, HostKey::Char, '+'},
    {FORM_CODE, 57414, 57414, HostKey::Enter},
    {FORM_CODE, 57415, 57415, HostKey::Char, '='},
    {FORM_CODE, 57416, 57416, HostKey::Char, ','},
    {FORM_CODE, 57417, 57417, HostKey::Left},
    {FORM_CODE, 57418, 57418, HostKey::Right},
    {FORM_CODE, 57419, 57419, HostKey::Up},
    {FORM_CODE, 57420, 57420, HostKey::Down},
    {FORM_CODE, 57421, 57421, HostKey::PageUp},
    {FORM_CODE, 57422, 57422, HostKey::PageDown},
    {FORM_CODE, 57423, 57423, HostKey::Home},
    {FORM_CODE, 57424, 57424, HostKey::End},
    {FORM_CODE, 57425, 57425, HostKey::Insert},
    {FORM_CODE, 57426, 57426, HostKey::Delete},
    {FORM_CODE, 57441, 57441, HostKey::LeftShift},
    {FORM_CODE, 57442, 57442, HostKey::LeftControl},
    {FORM_CODE, 57443, 57443, HostKey::LeftAlt},
    {FORM_CODE, 57447, 57447, HostKey::RightShift},
    {FORM_CODE, 57448, 57448, HostKey::RightControl},
    {FORM_CODE, 57449, 57449, HostKey::RightAlt},
};

// UTF-8 lead bytes: how many continuation bytes follow, the payload bits of the lead, and the
// smallest code point that length may encode.
struct Utf8Lead {
    uint8_t first;
    uint8_t last;
    int continuation;
    uint8_t mask;
    uint32_t minimum;
};

constexpr Utf8Lead UTF8_LEADS[] = {
    {0xC2, 0xDF, 1, 0x1F, 0x80},
    {0xE0, 0xEF, 2, 0x0F, 0x800},
    {0xF0, 0xF4, 3, 0x07, 0x10000},
};

struct ByteKey {
    HostKey key;
    uint32_t codepoint;
    uint8_t modifiers;
};

// A byte below 0x80 other than ESC.
ByteKey byte_key(uint8_t byte) {
    switch (byte) {
    case 0x0D: return {HostKey::Enter, 0, 0};
    case 0x09: return {HostKey::Tab, 0, 0};
    case 0x08:
    case 0x7F: return {HostKey::Backspace, 0, 0};
    case 0x00: return {HostKey::Char, ' ', HOST_MOD_CTRL};
    default: break;
    }
    if (byte <= 0x1A) return {HostKey::Char, uint32_t{'a'} + byte - 1, HOST_MOD_CTRL};
    if (byte < 0x20) return {HostKey::Char, uint8_t("\\]^_"[byte - 0x1C]), HOST_MOD_CTRL};
    return {HostKey::Char, byte, 0};
}

bool is_scalar(uint32_t cp) {
    return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

// A code point a text key may type: a Unicode scalar value that is not a control character.
bool is_text(int cp) {
    return cp >= 0x20 && (cp < 0x7F || cp >= 0xA0) && is_scalar(uint32_t(cp));
}

}  // namespace

// A CSI or SS3 sequence split into its parts. Missing or empty parameters read as -1.
struct InputDecoder::Parsed {
    static constexpr int FIELDS = 4;
    static constexpr int SUBS = 3;
    char marker = 0;           // '?', '>', '<' or '='
    char intermediate = 0;     // e.g. '$'
    char final_byte = 0;
    int fields = 0;
    int value[FIELDS][SUBS];

    int get(int field, int sub = 0) const { return field < fields ? value[field][sub] : -1; }

    // False when the bytes do not form a sequence (a marker after the first byte, parameters
    // after an intermediate).
    bool read(std::string_view s) {
        for (auto& field : value) std::fill(std::begin(field), std::end(field), -1);
        final_byte = s.back();
        s.remove_suffix(1);
        if (!s.empty() && s[0] >= '<' && s[0] <= '?') {
            marker = s[0];
            s.remove_prefix(1);
        }
        int field = 0;
        int sub = 0;
        for (char c : s) {
            if (c >= 0x20 && c <= 0x2F) {
                intermediate = c;
                continue;
            }
            if (intermediate || c > ';') return false;
            if (c == ';') {
                ++field;
                sub = 0;
            } else if (c == ':') {
                ++sub;
            } else if (field < FIELDS && sub < SUBS) {
                int& v = value[field][sub];
                v = std::min(std::max(v, 0) * 10 + (c - '0'), MAX_NUMBER);
            }
            fields = std::min(field + 1, FIELDS);
        }
        return true;
    }
};

void InputDecoder::feed(const uint8_t* bytes, size_t count, double now_ms) {
    tick(now_ms);
    for (size_t i = 0; i < count; ++i) push(bytes[i], now_ms);
}

void InputDecoder::tick(double now_ms) {
    if (waiting() && now_ms - since_ >= ESCAPE_TIMEOUT_MS) expire();
}

// Bytes held in a paste do not count: only the terminal can complete them, tick() never
// releases them.
bool InputDecoder::waiting() const {
    return state_ != State::Paste && (state_ != State::Ground || utf8_need_ > 0);
}

std::vector<DecodedEvent> InputDecoder::take_events() {
    return std::exchange(events_, {});
}

void InputDecoder::set_linux_console(bool on) {
    linux_console_ = on;
}

void InputDecoder::push(uint8_t byte, double now_ms) {
    switch (state_) {
    case State::Ground: ground(byte, now_ms); break;
    case State::Escape: after_escape(byte, now_ms); break;
    case State::Sequence: in_sequence(byte, now_ms); break;
    case State::Overlong: in_overlong(byte, now_ms); break;
    case State::Paste: in_paste(byte); break;
    }
}

void InputDecoder::ground(uint8_t byte, double now_ms) {
    if (utf8_need_ == 0 && byte < 0x80) {
        if (byte == ESC) {
            state_ = State::Escape;
            since_ = now_ms;
            return;
        }
        const ByteKey k = byte_key(byte);
        emit(k.key, k.codepoint, KeyState{uint8_t(k.modifiers | take_alt())});
        return;
    }
    if (utf8_need_ == 0 && !alt_) since_ = now_ms;
    bool reread = false;
    const uint32_t cp = utf8(byte, reread);
    if (cp == PENDING) return;
    emit(HostKey::Char, cp, KeyState{take_alt()});
    if (reread) ground(byte, now_ms);
}

void InputDecoder::after_escape(uint8_t byte, double now_ms) {
    if (byte == ESC) {
        emit(HostKey::Escape, 0, {});
        since_ = now_ms;
        return;
    }
    if (byte == '[' || byte == 'O') {
        state_ = State::Sequence;
        introducer_ = byte;
        sequence_.clear();
        return;
    }
    state_ = State::Ground;
    alt_ = true;
    ground(byte, now_ms);
}

void InputDecoder::in_sequence(uint8_t byte, double now_ms) {
    if (byte < 0x20 || byte > 0x7E) {
        // Cannot continue a sequence: drop what came so far and read the byte on its own.
        if (sequence_.empty()) emit(HostKey::Char, introducer_, KeyState{HOST_MOD_ALT});
        state_ = State::Ground;
        push(byte, now_ms);
        return;
    }
    sequence_.push_back(char(byte));
    const bool linux_function = introducer_ == '[' && sequence_[0] == '[';
    if (linux_function && sequence_.size() == 1) return;   // ESC [ [ letter
    if (byte >= 0x40 || linux_function) {
        finish_sequence();
    } else if (sequence_.size() >= MAX_SEQUENCE) {
        state_ = State::Overlong;
    }
}

void InputDecoder::in_overlong(uint8_t byte, double now_ms) {
    if (byte >= 0x20 && byte <= 0x3F) return;
    state_ = State::Ground;
    if (byte < 0x20 || byte > 0x7E) push(byte, now_ms);   // not the final byte: read it again
}

void InputDecoder::in_paste(uint8_t byte) {
    if (byte == uint8_t(PASTE_END[paste_matched_])) {
        if (++paste_matched_ < PASTE_END.size()) return;
        if (utf8_need_ > 0) emit(HostKey::Char, REPLACEMENT, {});
        utf8_need_ = 0;
        paste_matched_ = 0;
        state_ = State::Ground;
        return;
    }
    // Not the end marker after all: the held bytes were text.
    for (size_t i = 0; i < paste_matched_; ++i) paste_text(uint8_t(PASTE_END[i]));
    paste_matched_ = 0;
    if (byte == ESC) {
        paste_matched_ = 1;
    } else {
        paste_text(byte);
    }
}

void InputDecoder::paste_text(uint8_t byte) {
    bool reread = false;
    const uint32_t cp = utf8(byte, reread);
    if (cp != PENDING) emit(HostKey::Char, cp, {});
    if (reread) paste_text(byte);
}

// Decodes UTF-8 a byte at a time: the code point once a character is complete, PENDING
// before that, U+FFFD for malformed input. Sets `reread` when `byte` cut a character short
// and has to be decoded again on its own.
uint32_t InputDecoder::utf8(uint8_t byte, bool& reread) {
    reread = false;
    if (utf8_need_ > 0) {
        if ((byte & 0xC0) != 0x80) {
            utf8_need_ = 0;
            reread = true;
            return REPLACEMENT;
        }
        utf8_code_ = utf8_code_ << 6 | (byte & 0x3Fu);
        if (--utf8_need_ > 0) return PENDING;
        return utf8_code_ >= utf8_min_ && is_scalar(utf8_code_) ? utf8_code_ : REPLACEMENT;
    }
    if (byte < 0x80) return byte;
    for (const Utf8Lead& lead : UTF8_LEADS) {
        if (byte < lead.first || byte > lead.last) continue;
        utf8_need_ = lead.continuation;
        utf8_code_ = byte & lead.mask;
        utf8_min_ = lead.minimum;
        return PENDING;
    }
    return REPLACEMENT;
}

// The held bytes are older than the timeout: deliver what they stand for.
void InputDecoder::expire() {
    if (state_ == State::Escape) {
        emit(HostKey::Escape, 0, {});
    } else if (state_ == State::Sequence && sequence_.empty()) {
        emit(HostKey::Char, introducer_, KeyState{HOST_MOD_ALT});
    } else if (state_ == State::Ground && utf8_need_ > 0) {
        emit(HostKey::Char, REPLACEMENT, KeyState{take_alt()});
    }
    state_ = State::Ground;
    utf8_need_ = 0;
    alt_ = false;
}

void InputDecoder::finish_sequence() {
    state_ = State::Ground;
    if (introducer_ == '[' && sequence_[0] == '[') {
        table_key(FORM_LINUX, sequence_[1], {});
        return;
    }
    Parsed p;
    if (!p.read(sequence_)) return;
    if (introducer_ == 'O') {
        table_key(FORM_SS3, p.final_byte, key_state(p, p.fields > 1 ? 1 : 0));
        return;
    }
    if (p.marker == '?') {
        reply(p);
        return;
    }
    if (p.marker || p.intermediate) return;   // mouse reports, secondary attributes and such
    if (p.final_byte == 'u') {
        KeyState state = key_state(p, 1);
        state.known = true;
        code_key(p.get(0), p.get(0, 1), p.get(2), state);
    } else if (p.final_byte == '~') {
        tilde_key(p);
    } else {
        letter_key(p);
    }
}

void InputDecoder::letter_key(const Parsed& p) {
    const int first = p.get(0);
    if (first != -1 && first != 1) return;   // CSI row;col R and other reports
    // CSI 1;1 R is the cursor at the top left; F3 with no modifier is never sent this way.
    if (p.final_byte == 'R' && p.get(1) < 2 && p.get(1, 1) < 0) return;
    table_key(FORM_CSI, p.final_byte, key_state(p, 1));
}

void InputDecoder::tilde_key(const Parsed& p) {
    const int number = p.get(0);
    if (number == 27 && p.fields >= 3) {   // xterm modifyOtherKeys: CSI 27 ; m ; code ~
        code_key(p.get(2), -1, -1, key_state(p, 1));
    } else if (number == 200) {
        state_ = State::Paste;
        paste_matched_ = 0;
    } else {
        table_key(FORM_TILDE, number, key_state(p, 1));
    }
}

// A key named by its code: a functional key from the table or the character typed, taken from
// the text field or, with Shift held, the shifted key when the terminal gives them.
void InputDecoder::code_key(int code, int shifted, int text, KeyState state) {
    if (table_key(FORM_CODE, code, state)) return;
    if (code >= KITTY_FUNCTIONAL_FIRST && code <= KITTY_FUNCTIONAL_LAST) return;
    int cp = code;
    if ((state.modifiers & HOST_MOD_SHIFT) && shifted > 0) cp = shifted;
    if (is_text(text)) cp = text;
    if (is_text(cp)) emit(HostKey::Char, uint32_t(cp), state);
}

void InputDecoder::reply(const Parsed& p) {
    const int first = std::max(p.get(0), 0);
    if (p.final_byte == 'u' && !p.intermediate) {
        kitty_ = true;
        emit_reply(DecodedKind::KittyFlagsReply, first);
    } else if (p.final_byte == 'y' && p.intermediate == '$' && first == 2026) {
        emit_reply(DecodedKind::SyncOutputReply, std::max(p.get(1), 0));
    } else if (p.final_byte == 'c' && !p.intermediate) {
        emit_reply(DecodedKind::DeviceAttributes, first);
    }
}

bool InputDecoder::table_key(uint8_t form, int code, KeyState state) {
    const Console excluded = linux_console_ ? Console::NotLinux : Console::Linux;
    for (const KeyCode& k : KEY_CODES) {
        if (!(k.forms & form) || code < k.first || code > k.last || k.console == excluded) continue;
        const int offset = code - k.first;
        state.modifiers |= k.modifiers;
        if (k.key == HostKey::Char) {
            emit(HostKey::Char, k.codepoint + uint32_t(offset), state);
        } else {
            emit(static_cast<HostKey>(static_cast<int>(k.key) + offset), 0, state);
        }
        return true;
    }
    return false;
}

// Modifiers and event type from a `mods[:event]` parameter.
InputDecoder::KeyState InputDecoder::key_state(const Parsed& p, int field) const {
    const int mods = p.get(field);
    const int event = p.get(field, 1);
    KeyState state;
    state.known = mods >= 0 || kitty_;
    state.action = event == 2 ? KeyAction::Repeat
                 : event == 3 ? KeyAction::Release
                              : KeyAction::Press;
    if (mods < 2) return state;
    const int bits = mods - 1;
    state.modifiers = uint8_t(bits & (HOST_MOD_SHIFT | HOST_MOD_ALT | HOST_MOD_CTRL));
    if ((bits & KITTY_META) || (!kitty_ && (bits & XTERM_META))) state.modifiers |= HOST_MOD_ALT;
    return state;
}

void InputDecoder::emit(HostKey key, uint32_t codepoint, KeyState state) {
    DecodedEvent e;
    e.key = key;
    e.codepoint = codepoint;
    e.modifiers = state.modifiers;
    e.action = state.action;
    e.modifiers_known = state.known;
    events_.push_back(e);
}

void InputDecoder::emit_reply(DecodedKind kind, int value) {
    DecodedEvent e;
    e.kind = kind;
    e.value = value;
    events_.push_back(e);
}

uint8_t InputDecoder::take_alt() {
    return std::exchange(alt_, false) ? HOST_MOD_ALT : 0;
}
