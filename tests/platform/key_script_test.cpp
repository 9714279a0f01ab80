#include "platform/headless/key_script.h"

#include "platform/pc98/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Kind = ScriptTokenKind;

ScriptToken key(uint8_t scan, uint8_t shift = 0) {
    ScriptToken t;
    t.scan = scan;
    t.shift_bits = shift;
    return t;
}

ScriptToken text(const std::string& bytes) {
    ScriptToken t;
    t.kind = Kind::Text;
    t.text = bytes;
    return t;
}

ScriptToken modifier(Kind kind, uint8_t bit) {
    ScriptToken t;
    t.kind = kind;
    t.shift_bits = bit;
    return t;
}

ScriptToken wait(int frames) {
    ScriptToken t;
    t.kind = Kind::Wait;
    t.frames = frames;
    return t;
}

ScriptToken screen() {
    ScriptToken t;
    t.kind = Kind::Screen;
    return t;
}

bool same(const ScriptToken& a, const ScriptToken& b) {
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case Kind::Key: return a.scan == b.scan && a.shift_bits == b.shift_bits;
    case Kind::Text: return a.text == b.text;
    case Kind::Wait: return a.frames == b.frames;
    case Kind::ModifierDown:
    case Kind::ModifierUp: return a.shift_bits == b.shift_bits;
    case Kind::Screen: return true;
    }
    return false;
}

std::string describe(const std::vector<ScriptToken>& tokens) {
    std::string s;
    for (const ScriptToken& t : tokens) {
        s += "{kind " + std::to_string(int(t.kind)) + " scan " + std::to_string(t.scan) + " shift " +
             std::to_string(t.shift_bits) + " frames " + std::to_string(t.frames) + " text";
        for (unsigned char c : t.text)
            s += " " + std::to_string(c);
        s += "} ";
    }
    return s;
}

uint8_t scan_of(char c) {
    uint8_t scan = 0, shift = 0;
    EXPECT_TRUE(key_for_character(uint8_t(c), scan, shift)) << c;
    return scan;
}

struct Case {
    const char* script;
    std::vector<ScriptToken> tokens;
};

void expect_parses(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::vector<ScriptToken> tokens;
        std::string error;
        ASSERT_TRUE(parse_key_script(c.script, tokens, error)) << error;
        EXPECT_TRUE(error.empty()) << error;
        ASSERT_EQ(tokens.size(), c.tokens.size()) << describe(tokens);
        for (size_t i = 0; i < tokens.size(); ++i)
            EXPECT_TRUE(same(tokens[i], c.tokens[i]))
                << "token " << i << ": " << describe({tokens[i]}) << "wanted " << describe({c.tokens[i]});
    }
}

TEST(KeyScriptTest, KeyNames) {
    expect_parses({
        {"F1", {key(SCAN_F1)}},
        {"F10", {key(SCAN_F10)}},
        {"VF1", {key(SCAN_VF1)}},
        {"VF5", {key(SCAN_VF5)}},
        {"RET", {key(SCAN_RETURN)}},
        {"ESC", {key(SCAN_ESC)}},
        {"TAB", {key(SCAN_TAB)}},
        {"BS", {key(SCAN_BS)}},
        {"SPC", {key(SCAN_SPACE)}},
        {"UP DOWN LEFT RIGHT", {key(SCAN_UP), key(SCAN_DOWN), key(SCAN_LEFT), key(SCAN_RIGHT)}},
        {"ROLLUP ROLLDOWN", {key(SCAN_ROLL_UP), key(SCAN_ROLL_DOWN)}},
        {"INS DEL HOMECLR HELP", {key(SCAN_INS), key(SCAN_DEL), key(SCAN_HOME_CLR), key(SCAN_HELP)}},
    });
}

TEST(KeyScriptTest, SingleCharacters) {
    expect_parses({
        {"a", {key(SCAN_A)}},
        {"A", {key(SCAN_A, SHIFT_BIT_SHIFT)}},
        {"z Z", {key(SCAN_Z), key(SCAN_Z, SHIFT_BIT_SHIFT)}},
        {"1", {key(SCAN_1)}},
        {"!", {key(SCAN_1, SHIFT_BIT_SHIFT)}},
        {"-", {key(SCAN_MINUS)}},
        {"+", {key(SCAN_SEMICOLON, SHIFT_BIT_SHIFT)}},
        {"@ \\ /", {key(SCAN_AT), key(SCAN_YEN), key(SCAN_SLASH)}},
    });
}

TEST(KeyScriptTest, Prefixes) {
    expect_parses({
        {"S-F1", {key(SCAN_F1, SHIFT_BIT_SHIFT)}},
        {"C-F1", {key(SCAN_F1, SHIFT_BIT_CTRL)}},
        {"G-F1", {key(SCAN_F1, SHIFT_BIT_GRPH)}},
        {"S-C-F1", {key(SCAN_F1, SHIFT_BIT_SHIFT | SHIFT_BIT_CTRL)}},
        {"C-S-VF2", {key(SCAN_VF2, SHIFT_BIT_SHIFT | SHIFT_BIT_CTRL)}},
        {"S-HOMECLR", {key(SCAN_HOME_CLR, SHIFT_BIT_SHIFT)}},
        // With a prefix a letter names its key whatever its case.
        {"C-a C-A", {key(SCAN_A, SHIFT_BIT_CTRL), key(SCAN_A, SHIFT_BIT_CTRL)}},
        {"S-x", {key(scan_of('x'), SHIFT_BIT_SHIFT)}},
        {"G-Q", {key(SCAN_Q, SHIFT_BIT_GRPH)}},
        {"C--", {key(SCAN_MINUS, SHIFT_BIT_CTRL)}},
    });
}

TEST(KeyScriptTest, ModifiersWaitsAndScreen) {
    expect_parses({
        {"+SHIFT", {modifier(Kind::ModifierDown, SHIFT_BIT_SHIFT)}},
        {"-SHIFT", {modifier(Kind::ModifierUp, SHIFT_BIT_SHIFT)}},
        {"+CTRL -CTRL", {modifier(Kind::ModifierDown, SHIFT_BIT_CTRL), modifier(Kind::ModifierUp, SHIFT_BIT_CTRL)}},
        {"+GRPH -GRPH", {modifier(Kind::ModifierDown, SHIFT_BIT_GRPH), modifier(Kind::ModifierUp, SHIFT_BIT_GRPH)}},
        {"WAIT:0", {wait(0)}},
        {"WAIT:5", {wait(5)}},
        {"WAIT:1000", {wait(1000)}},
        {"SCREEN", {screen()}},
        {"", {}},
        {"  F1\tWAIT:3\n SCREEN  ", {key(SCAN_F1), wait(3), screen()}},
    });
}

TEST(KeyScriptTest, QuotedStrings) {
    expect_parses({
        {"\"ab\"", {key(SCAN_A), key(scan_of('b'))}},
        {"\"A b\"", {key(SCAN_A, SHIFT_BIT_SHIFT), key(SCAN_SPACE), key(scan_of('b'))}},
        {"\"\"", {}},
        {R"("a\"b")", {key(SCAN_A), key(scan_of('"'), SHIFT_BIT_SHIFT), key(scan_of('b'))}},
        {R"("\\")", {key(SCAN_YEN)}},
        {R"("\n")", {key(SCAN_YEN), key(scan_of('n'))}},   // only \" and \\ are escapes
        {"\"F1\" F1", {key(scan_of('f'), SHIFT_BIT_SHIFT), key(SCAN_1), key(SCAN_F1)}},
        {"\"x y\"RET", {key(scan_of('x')), key(SCAN_SPACE), key(scan_of('y')), key(SCAN_RETURN)}},
        // UTF-8 arrives as Shift-JIS typed without a key.
        {"\"漢\"", {text("\x8A\xBF")}},
        {"\"日本a\"", {text("\x93\xFA"), text("\x96\x7B"), key(SCAN_A)}},
        {"\"ｱ\"", {text("\xB1")}},
    });
}

TEST(KeyScriptTest, Errors) {
    struct ErrorCase {
        std::string script;
        std::string mentions;
    };
    const ErrorCase cases[] = {
        {"FOO", "FOO"},
        {"F11", "F11"},
        {"F1 f1", "f1"},
        {"X-F1", "X-F1"},
        {"S-", "S-"},
        {"S-F99", "S-F99"},
        {"+ALT", "+ALT"},
        {"WAIT:", "WAIT:"},
        {"WAIT:x", "WAIT:x"},
        {"WAIT:-1", "WAIT:-1"},
        {"WAIT:5x", "WAIT:5x"},
        {"漢", "漢"},
        {"\"abc", "unterminated"},
        {R"(a "b\")", "unterminated"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.script);
        std::vector<ScriptToken> tokens;
        std::string error;
        EXPECT_FALSE(parse_key_script(c.script, tokens, error));
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

}  // namespace
