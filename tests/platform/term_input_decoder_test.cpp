#include "platform/term/input_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

constexpr const char* KEY_NAMES[] = {
    "None", "Char", "Escape", "Enter", "Tab", "Backspace",
    "Insert", "Delete", "Home", "End", "PageUp", "PageDown",
    "Up", "Down", "Left", "Right",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "F13", "F14", "F15",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
};
static_assert(std::size(KEY_NAMES) == static_cast<size_t>(HostKey::RightAlt) + 1);

// An event as text: modifier prefixes C- A- S-, the key ('x' for printable ASCII, U+XXXX for
// other characters), then " repeat" / " release" and " known". Replies read "KittyFlags=15".
std::string describe(const DecodedEvent& e) {
    char buffer[32];
    switch (e.kind) {
    case DecodedKind::KittyFlagsReply: return "KittyFlags=" + std::to_string(e.value);
    case DecodedKind::SyncOutputReply: return "SyncOutput=" + std::to_string(e.value);
    case DecodedKind::DeviceAttributes: return "DeviceAttributes=" + std::to_string(e.value);
    case DecodedKind::Key: break;
    }
    std::string s;
    if (e.modifiers & HOST_MOD_CTRL) s += "C-";
    if (e.modifiers & HOST_MOD_ALT) s += "A-";
    if (e.modifiers & HOST_MOD_SHIFT) s += "S-";
    if (e.key != HostKey::Char) {
        s += KEY_NAMES[static_cast<size_t>(e.key)];
        if (e.codepoint != 0) s += " codepoint=" + std::to_string(e.codepoint);
    } else if (e.codepoint > 0x20 && e.codepoint < 0x7F) {
        s += "'"s + static_cast<char>(e.codepoint) + "'";
    } else {
        std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(e.codepoint));
        s += buffer;
    }
    if (e.action == KeyAction::Repeat) s += " repeat";
    if (e.action == KeyAction::Release) s += " release";
    if (e.modifiers_known) s += " known";
    return s;
}

std::vector<std::string> describe(const std::vector<DecodedEvent>& events) {
    std::vector<std::string> out;
    for (const DecodedEvent& e : events) out.push_back(describe(e));
    return out;
}

void feed(InputDecoder& decoder, const std::string& bytes, double now_ms) {
    decoder.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), now_ms);
}

struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> expected;
    bool linux_console = false;
};

// Feeds `bytes` in two pieces split at `split`, all at once in time, then lets every
// timeout run out.
std::vector<std::string> decode(const Case& c, size_t split) {
    InputDecoder decoder;
    decoder.set_linux_console(c.linux_console);
    feed(decoder, c.bytes.substr(0, split), 0);
    feed(decoder, c.bytes.substr(split), 0);
    decoder.tick(1000);
    return describe(decoder.take_events());
}

std::vector<std::string> decode(const Case& c) {
    return decode(c, c.bytes.size());
}

const std::vector<Case> TEXT_CASES = {
    {"ASCII", "aZ 9~", {"'a'", "'Z'", "U+0020", "'9'", "'~'"}},
    {"UTF-8 of every length", "\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80", {"U+00E9", "U+65E5", "U+1F600"}},
    {"stray continuation byte", "\x80" "a", {"U+FFFD", "'a'"}},
    {"bytes that never lead", "\xff\xc0", {"U+FFFD", "U+FFFD"}},
    {"character cut short", "\xe6\x97" "a", {"U+FFFD", "'a'"}},
    {"character cut short by ESC", "\xe6\033[A", {"U+FFFD", "Up"}},
    {"overlong form", "\xe0\x80\xaf", {"U+FFFD"}},
    {"surrogate", "\xed\xa0\x80", {"U+FFFD"}},
    {"beyond U+10FFFF", "\xf4\x90\x80\x80", {"U+FFFD"}},
    {"Enter Tab Backspace", "\r\t\177\b", {"Enter", "Tab", "Backspace", "Backspace"}},
    {"Ctrl+Space", "\0"s, {"C-U+0020"}},
    {"Ctrl+letters", "\001\n\032", {"C-'a'", "C-'j'", "C-'z'"}},
    {"Ctrl+punctuation", "\034\035\036\037", {"C-'\\'", "C-']'", "C-'^'", "C-'_'"}},
    {"ESC prefix makes meta", "\033a\033A\033 ", {"A-'a'", "A-'A'", "A-U+0020"}},
    {"ESC prefix on control keys", "\033\001\033\r\033\177", {"C-A-'a'", "A-Enter", "A-Backspace"}},
    {"ESC prefix on UTF-8", "\033\xc3\xa9", {"A-U+00E9"}},
    {"lone ESC", "\033", {"Escape"}},
    {"ESC ESC", "\033\033", {"Escape", "Escape"}},
    {"ESC before a sequence", "\033\033[A", {"Escape", "Up"}},
    {"Alt+[ and Alt+O", "\033[\r\033O\177", {"A-'['", "Enter", "A-'O'", "Backspace"}},
};

const std::vector<Case> XTERM_CASES = {
    {"xterm cursor keys", "\033[A\033[B\033[C\033[D\033[H\033[F",
     {"Up", "Down", "Right", "Left", "Home", "End"}},
    {"xterm application cursor keys", "\033OA\033OD\033OH\033OF", {"Up", "Left", "Home", "End"}},
    {"xterm modified cursor keys", "\033[1;2A\033[1;5D\033[1;3H\033[1;8F\033[1;9C",
     {"S-Up known", "C-Left known", "A-Home known", "C-A-S-End known", "A-Right known"}},
    {"xterm F1-F4", "\033OP\033OQ\033OR\033OS", {"F1", "F2", "F3", "F4"}},
    {"xterm modified F1-F4", "\033[1;2P\033[1;5Q\033[1;2R\033[1;6S",
     {"S-F1 known", "C-F2 known", "S-F3 known", "C-S-F4 known"}},
    {"xterm editing keys", "\033[2~\033[3~\033[5~\033[6~\033[3;5~",
     {"Insert", "Delete", "PageUp", "PageDown", "C-Delete known"}},
    {"xterm F5-F12", "\033[15~\033[17~\033[18~\033[19~\033[20~\033[21~\033[23~\033[24~",
     {"F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"}},
    {"xterm modified F5-F12", "\033[15;2~\033[24;7~", {"S-F5 known", "C-A-F12 known"}},
    {"xterm F13-F15, F16 unmapped", "\033[25~\033[26~\033[28~\033[29~", {"F13", "F14", "F15"}},
    {"xterm back tab", "\033[Z", {"S-Tab"}},
    {"rxvt Home End F1 F4", "\033[7~\033[8~\033[11~\033[14~", {"Home", "End", "F1", "F4"}},
    {"xterm application keypad", "\033OM\033Op\033Oy\033Oj\033Ok\033Om\033On\033Oo\033OX",
     {"Enter", "'0'", "'9'", "'*'", "'+'", "'-'", "'.'", "'/'", "'='"}},
    {"xterm modifyOtherKeys",
     "\033[27;5;97~\033[27;2;13~\033[27;5;9~\033[27;3;27~\033[27;5;127~\033[27;6;65~",
     {"C-'a' known", "S-Enter known", "C-Tab known", "A-Escape known", "C-Backspace known",
      "C-S-'A' known"}},
    {"xterm formatOtherKeys", "\033[97;5u\033[13;2u\033[59;5u",
     {"C-'a' known", "S-Enter known", "C-';' known"}},
    {"tmux Home End", "\033[1~\033[4~", {"Home", "End"}},
    {"tmux extended keys", "\033[27;5;105~\033[105;7u", {"C-'i' known", "C-A-'i' known"}},
    {"Linux console F1-F5", "\033[[A\033[[B\033[[C\033[[D\033[[E",
     {"F1", "F2", "F3", "F4", "F5"}, true},
    {"Linux console F6 F11 F12 Home End", "\033[17~\033[23~\033[24~\033[1~\033[4~",
     {"F6", "F11", "F12", "Home", "End"}, true},
    {"Linux console Shift+F1-F8", "\033[25~\033[26~\033[28~\033[29~\033[31~\033[32~\033[33~\033[34~",
     {"S-F1", "S-F2", "S-F3", "S-F4", "S-F5", "S-F6", "S-F7", "S-F8"}, true},
};

// kitty with flags 1|2|4|8.
const std::vector<Case> KITTY_CASES = {
    {"kitty text key events", "\033[97u\033[97;1:2u\033[97;1:3u",
     {"'a' known", "'a' repeat known", "'a' release known"}},
    {"kitty shifted key", "\033[97:65;2u\033[49:33;2u\033[97:65;6u\033[97:65:97;2;65u",
     {"S-'A' known", "S-'!' known", "C-S-'A' known", "S-'A' known"}},
    {"kitty shift without a shifted key", "\033[97;2u", {"S-'a' known"}},
    {"kitty base layout key is not the key", "\033[1092::97;5u", {"C-U+0444 known"}},
    {"kitty text field", "\033[0;;229u\033[97;3;229:97u", {"U+00E5 known", "A-U+00E5 known"}},
    {"kitty meta and lock modifiers", "\033[97;33u\033[97;65u\033[97;129u",
     {"A-'a' known", "'a' known", "'a' known"}},
    {"kitty Escape Enter Tab Backspace", "\033[27u\033[27;1:3u\033[13u\033[9;2u\033[127;5u",
     {"Escape known", "Escape release known", "Enter known", "S-Tab known",
      "C-Backspace known"}},
    {"kitty modifier keys",
     "\033[57441;2u\033[57441;1:3u\033[57447;2u\033[57442;5u\033[57448;5u\033[57443;3u"
     "\033[57449;3u",
     {"S-LeftShift known", "LeftShift release known", "S-RightShift known",
      "C-LeftControl known", "C-RightControl known", "A-LeftAlt known", "A-RightAlt known"}},
    {"kitty F13-F15", "\033[57376u\033[57377u\033[57378;2u",
     {"F13 known", "F14 known", "S-F15 known"}},
    {"kitty keypad",
     "\033[57399u\033[57408u\033[57409u\033[57410u\033[57411u\033[57412u\033[57413u"
     "\033[57414u\033[57415u\033[57416u",
     {"'0' known", "'9' known", "'.' known", "'/' known", "'*' known", "'-' known", "'+' known",
      "Enter known", "'=' known", "',' known"}},
    {"kitty keypad navigation",
     "\033[57417u\033[57418u\033[57419u\033[57420u\033[57421u\033[57422u\033[57423u"
     "\033[57424u\033[57425u\033[57426;5u",
     {"Left known", "Right known", "Up known", "Down known", "PageUp known", "PageDown known",
      "Home known", "End known", "Insert known", "C-Delete known"}},
    {"kitty keys without a HostKey", "\033[57358u\033[57362u\033[57427u\033[57444;9u\033[57379u",
     {}},
    {"kitty legacy forms with events", "\033[1;1:3A\033[1;5:2D\033[1;1:3P\033[1;3:1H",
     {"Up release known", "C-Left repeat known", "F1 release known", "A-Home known"}},
    {"kitty tilde forms with events", "\033[13;1:3~\033[13;2~\033[5;5:2~",
     {"F3 release known", "S-F3 known", "C-PageUp repeat known"}},
};

// Replies, and sequences that must not become keys; the trailing x shows the decoder is back
// to reading keys.
const std::vector<Case> REPLY_AND_MALFORMED_CASES = {
    {"kitty flags reply", "\033[?15u\033[?u", {"KittyFlags=15", "KittyFlags=0"}},
    {"synchronized output reply", "\033[?2026;2$y\033[?2026;0$y", {"SyncOutput=2", "SyncOutput=0"}},
    {"primary device attributes", "\033[?62;22c\033[?6c", {"DeviceAttributes=62", "DeviceAttributes=6"}},
    {"cursor position reports", "\033[12;40R\033[1;1R\033[?12;40Rx", {"'x'"}},
    {"other replies", "\033[?25;1$y\033[>41;380;0c\033[I\033[O\033[<0;12;5Mx", {"'x'"}},
    {"unknown final byte", "\033[1;5Xx", {"'x'"}},
    {"unknown numbers", "\033[99~\033[201~\033OZ\033[[1x", {"'x'"}},
    {"codes that are no characters", "\033[99999999999999999999u\033[55296u\033[1ux", {"'x'"}},
    {"marker inside parameters", "\033[1;?5Ax", {"'x'"}},
    {"parameter after intermediate", "\033[1$5yx", {"'x'"}},
    {"cursor key with another first parameter", "\033[2;5Ax", {"'x'"}},
    {"sequence cut by a control byte", "\033[1;5\001x", {"C-'a'", "'x'"}},
    {"sequence cut by ESC", "\033[1;5\033[Bx", {"Down", "'x'"}},
    {"sequence cut by UTF-8", "\033[1;5\xc3\xa9x", {"U+00E9", "'x'"}},
    {"long sequence within bound", "\033[" + std::string(60, '0') + "1;5A", {"C-Up known"}},
    {"overlong sequence", "\033[" + std::string(100, '0') + "1;5Ax", {"'x'"}},
    {"overlong sequence cut by a control byte", "\033[" + std::string(100, ';') + "\r", {"Enter"}},
};

const std::vector<Case> PASTE_CASES = {
    {"paste delivers control bytes as text", "\033[200~a\r\n\t\177\033[201~\r",
     {"'a'", "U+000D", "U+000A", "U+0009", "U+007F", "Enter"}},
    {"paste keeps escape sequences as text", "\033[200~\033[A\033[20x\033[201~",
     {"U+001B", "'['", "'A'", "U+001B", "'['", "'2'", "'0'", "'x'"}},
    {"paste decodes UTF-8", "\033[200~\xe6\x97\xa5\xc3\033[201~", {"U+65E5", "U+FFFD"}},
    {"paste with a broken character before ESC", "\033[200~\xc3\033[2x\033[201~",
     {"U+FFFD", "U+001B", "'['", "'2'", "'x'"}},
    {"paste ending after ESC", "\033[200~\033\033[201~a", {"U+001B", "'a'"}},
};

std::vector<Case> all_cases() {
    std::vector<Case> all;
    for (const auto* table : {&TEXT_CASES, &XTERM_CASES, &KITTY_CASES, &REPLY_AND_MALFORMED_CASES,
                              &PASTE_CASES}) {
        all.insert(all.end(), table->begin(), table->end());
    }
    return all;
}

void expect_table(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode(c), c.expected);
    }
}

TEST(InputDecoder, TextAndControlBytes) { expect_table(TEXT_CASES); }
TEST(InputDecoder, XtermTmuxAndLinuxConsoleSequences) { expect_table(XTERM_CASES); }
TEST(InputDecoder, KittyKeyboardProtocol) { expect_table(KITTY_CASES); }
TEST(InputDecoder, RepliesAndMalformedInput) { expect_table(REPLY_AND_MALFORMED_CASES); }
TEST(InputDecoder, BracketedPaste) { expect_table(PASTE_CASES); }

TEST(InputDecoder, AnySplitOfTheBytesDecodesTheSame) {
    for (const Case& c : all_cases()) {
        SCOPED_TRACE(c.name);
        for (size_t split = 1; split < c.bytes.size(); ++split) {
            SCOPED_TRACE(split);
            EXPECT_EQ(decode(c, split), c.expected);
        }
        InputDecoder decoder;
        decoder.set_linux_console(c.linux_console);
        for (char b : c.bytes) feed(decoder, std::string(1, b), 0);
        decoder.tick(1000);
        EXPECT_EQ(describe(decoder.take_events()), c.expected) << "byte by byte";
    }
}

TEST(InputDecoder, LinuxConsoleModeChangesOnlyItsShiftedFunctionKeys) {
    const std::string bytes = "\033[25~\033[28~\033[34~\033[23~\033[[A";
    EXPECT_EQ(decode({"xterm", bytes, {}, false}),
              (std::vector<std::string>{"F13", "F15", "F11", "F1"}));
    EXPECT_EQ(decode({"linux", bytes, {}, true}),
              (std::vector<std::string>{"S-F1", "S-F3", "S-F8", "F11", "F1"}));
}

TEST(InputDecoder, LoneEscapeWaitsForTheTimeout) {
    InputDecoder decoder;
    feed(decoder, "\033", 100);
    EXPECT_TRUE(decoder.take_events().empty());
    EXPECT_TRUE(decoder.waiting());
    decoder.tick(100 + InputDecoder::ESCAPE_TIMEOUT_MS - 0.1);
    EXPECT_TRUE(decoder.take_events().empty());
    decoder.tick(100 + InputDecoder::ESCAPE_TIMEOUT_MS);
    EXPECT_EQ(describe(decoder.take_events()), std::vector<std::string>{"Escape"});
    EXPECT_FALSE(decoder.waiting());
}

TEST(InputDecoder, KeyAfterEscapeIsMetaOnlyBeforeTheTimeout) {
    InputDecoder early;
    feed(early, "\033", 100);
    feed(early, "a", 100 + InputDecoder::ESCAPE_TIMEOUT_MS - 1);
    EXPECT_EQ(describe(early.take_events()), std::vector<std::string>{"A-'a'"});

    InputDecoder late;
    feed(late, "\033", 100);
    feed(late, "a", 100 + InputDecoder::ESCAPE_TIMEOUT_MS);
    EXPECT_EQ(describe(late.take_events()), (std::vector<std::string>{"Escape", "'a'"}));
}

TEST(InputDecoder, SequenceArrivingInPiecesWithinTheTimeout) {
    InputDecoder decoder;
    feed(decoder, "\033[1", 0);
    decoder.tick(10);
    feed(decoder, ";5", 15);
    EXPECT_TRUE(decoder.waiting());
    feed(decoder, "A", 20);
    EXPECT_EQ(describe(decoder.take_events()), std::vector<std::string>{"C-Up known"});
    EXPECT_FALSE(decoder.waiting());
}

TEST(InputDecoder, SecondEscapeRestartsTheTimeout) {
    InputDecoder decoder;
    feed(decoder, "\033", 0);
    feed(decoder, "\033", 20);
    EXPECT_EQ(describe(decoder.take_events()), std::vector<std::string>{"Escape"});
    decoder.tick(30);
    EXPECT_TRUE(decoder.take_events().empty());
    decoder.tick(20 + InputDecoder::ESCAPE_TIMEOUT_MS);
    EXPECT_EQ(describe(decoder.take_events()), std::vector<std::string>{"Escape"});
}

TEST(InputDecoder, HeldBytesExpireAsTheKeysTheyStandFor) {
    struct Held {
        std::string bytes;
        std::vector<std::string> expected;
    };
    const Held cases[] = {
        {"\033[", {"A-'['"}},
        {"\033O", {"A-'O'"}},
        {"\033[1;", {}},
        {"\033[[", {}},
        {"\033[" + std::string(100, '1'), {}},
        {"\xe6\x97", {"U+FFFD"}},
        {"\033\xe6", {"A-U+FFFD"}},
    };
    for (const Held& c : cases) {
        SCOPED_TRACE(c.bytes);
        InputDecoder decoder;
        feed(decoder, c.bytes, 0);
        EXPECT_TRUE(decoder.waiting());
        decoder.tick(InputDecoder::ESCAPE_TIMEOUT_MS);
        EXPECT_EQ(describe(decoder.take_events()), c.expected);
        EXPECT_FALSE(decoder.waiting());
        feed(decoder, "A", 100);
        EXPECT_EQ(describe(decoder.take_events()), std::vector<std::string>{"'A'"});
    }
}

TEST(InputDecoder, PasteNeverTimesOut) {
    InputDecoder decoder;
    feed(decoder, "\033[200~ab\033[20", 0);
    decoder.tick(1000);
    EXPECT_EQ(describe(decoder.take_events()), (std::vector<std::string>{"'a'", "'b'"}));
    EXPECT_FALSE(decoder.waiting());
    feed(decoder, "1~\r", 2000);
    EXPECT_EQ(describe(decoder.take_events()), std::vector<std::string>{"Enter"});
}

TEST(InputDecoder, KittyReplySwitchesModifierBitEightFromMetaToSuper) {
    InputDecoder decoder;
    feed(decoder, "\033[1;9A\033[A", 0);
    EXPECT_EQ(describe(decoder.take_events()), (std::vector<std::string>{"A-Up known", "Up"}));
    feed(decoder, "\033[?15u\033[1;9A\033[A\033[97;33u", 0);
    EXPECT_EQ(describe(decoder.take_events()),
              (std::vector<std::string>{"KittyFlags=15", "Up known", "Up known", "A-'a' known"}));
}

TEST(InputDecoder, RandomBytesNeverBreakTheDecoder) {
    const std::string alphabet = "\033\033\033[[O?;;::0123456789~uARPcy$\r\x7f" "a\xc3\xa9\xe6\xff";
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    InputDecoder decoder;
    double now = 0;
    for (int chunk = 0; chunk < 5000; ++chunk) {
        std::string bytes;
        for (uint32_t n = next(16) + 1; n > 0; --n) {
            bytes += next(8) == 0 ? static_cast<char>(next(256)) : alphabet[next(uint32_t(alphabet.size()))];
        }
        now += next(40);
        feed(decoder, bytes, now);
        if (next(4) == 0) decoder.tick(now + next(40));
        for (const DecodedEvent& e : decoder.take_events()) {
            ASSERT_LE(static_cast<int>(e.key), static_cast<int>(HostKey::RightAlt));
            ASSERT_LE(e.modifiers, HOST_MOD_SHIFT | HOST_MOD_ALT | HOST_MOD_CTRL);
            ASSERT_LE(e.codepoint, 0x10FFFFu);
            ASSERT_FALSE(e.codepoint >= 0xD800 && e.codepoint <= 0xDFFF);
            ASSERT_EQ(e.kind == DecodedKind::Key, e.key != HostKey::None);
        }
    }
    decoder.tick(now + 1000);
    decoder.take_events();
    feed(decoder, "\033[201~\r", now + 2000);   // ends a paste the noise may have started
    const std::vector<DecodedEvent> events = decoder.take_events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(describe(events.back()), "Enter");
    EXPECT_FALSE(decoder.waiting());
}

}  // namespace
