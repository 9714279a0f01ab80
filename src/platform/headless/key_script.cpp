// Key-script parsing into taps, modifier changes, waits and screen prints.
#include "platform/headless/key_script.h"

#include "platform/pc98/keyboard.h"
#include "platform/text_encoding.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

struct NamedKey {
    const char* name;
    uint8_t scan;
};

constexpr NamedKey NAMED_KEYS[] = {
    {"F1", SCAN_F1}, {"F2", SCAN_F2}, {"F3", SCAN_F3}, {"F4", SCAN_F4}, {"F5", SCAN_F5},
    {"F6", SCAN_F6}, {"F7", SCAN_F7}, {"F8", SCAN_F8}, {"F9", SCAN_F9}, {"F10", SCAN_F10},
    {"VF1", SCAN_VF1}, {"VF2", SCAN_VF2}, {"VF3", SCAN_VF3}, {"VF4", SCAN_VF4}, {"VF5", SCAN_VF5},
    {"RET", SCAN_RETURN}, {"ESC", SCAN_ESC}, {"TAB", SCAN_TAB}, {"BS", SCAN_BS},
    {"SPC", SCAN_SPACE}, {"UP", SCAN_UP}, {"DOWN", SCAN_DOWN}, {"LEFT", SCAN_LEFT},
    {"RIGHT", SCAN_RIGHT}, {"ROLLUP", SCAN_ROLL_UP}, {"ROLLDOWN", SCAN_ROLL_DOWN},
    {"INS", SCAN_INS}, {"DEL", SCAN_DEL}, {"HOMECLR", SCAN_HOME_CLR}, {"HELP", SCAN_HELP},
    {"STOP", SCAN_STOP},
};

struct NamedModifier {
    const char* name;
    uint8_t bit;
};

constexpr NamedModifier MODIFIERS[] = {
    {"SHIFT", SHIFT_BIT_SHIFT}, {"CTRL", SHIFT_BIT_CTRL}, {"GRPH", SHIFT_BIT_GRPH},
};

bool modifier_named(const std::string& name, uint8_t& bit) {
    for (const NamedModifier& m : MODIFIERS)
        if (name == m.name) {
            bit = m.bit;
            return true;
        }
    return false;
}

// A key name or single character, after its prefixes.
bool parse_key(const std::string& word, bool prefixed, ScriptToken& token) {
    for (const NamedKey& k : NAMED_KEYS)
        if (word == k.name) {
            token.scan = k.scan;
            return true;
        }
    if (word.size() != 1 || word[0] < 0x21 || word[0] > 0x7E)
        return false;
    uint8_t character = uint8_t(word[0]);
    if (prefixed && std::isalpha(character))
        character = uint8_t(std::tolower(character));
    uint8_t implied_shift = 0;
    if (!key_for_character(character, token.scan, implied_shift))
        return false;
    token.shift_bits |= implied_shift;
    return true;
}

bool parse_word(const std::string& word, ScriptToken& token) {
    if (word == "SCREEN") {
        token.kind = ScriptTokenKind::Screen;
        return true;
    }
    if (word.rfind("WAIT:", 0) == 0 && word.size() > 5 && word.size() <= 12) {
        char* end = nullptr;
        const long frames = std::strtol(word.c_str() + 5, &end, 10);
        token.kind = ScriptTokenKind::Wait;
        token.frames = int(frames);
        return *end == 0 && frames >= 0 && frames <= 1000000;
    }
    if (word.size() > 1 && (word[0] == '+' || word[0] == '-') && modifier_named(word.substr(1), token.shift_bits)) {
        token.kind = word[0] == '+' ? ScriptTokenKind::ModifierDown : ScriptTokenKind::ModifierUp;
        return true;
    }
    size_t at = 0;
    while (word.size() - at > 2 && word[at + 1] == '-') {
        const char prefix = word[at];
        if (prefix == 'S')
            token.shift_bits |= SHIFT_BIT_SHIFT;
        else if (prefix == 'C')
            token.shift_bits |= SHIFT_BIT_CTRL;
        else if (prefix == 'G')
            token.shift_bits |= SHIFT_BIT_GRPH;
        else
            break;
        at += 2;
    }
    return parse_key(word.substr(at), at > 0, token);
}

// The characters of a quoted string, one token each.
bool parse_string(const std::string& text, std::vector<ScriptToken>& tokens, std::string& error) {
    std::string shift_jis;
    if (!utf8_to_shift_jis(text, shift_jis)) {
        error = "text that has no Shift-JIS form: \"" + text + "\"";
        return false;
    }
    for (size_t i = 0; i < shift_jis.size(); ++i) {
        const uint8_t byte = uint8_t(shift_jis[i]);
        ScriptToken token;
        if (is_shift_jis_lead_byte(byte) && i + 1 < shift_jis.size()) {
            token.kind = ScriptTokenKind::Text;
            token.text = shift_jis.substr(i, 2);
            ++i;
        } else if (!key_for_character(byte, token.scan, token.shift_bits)) {
            token.kind = ScriptTokenKind::Text;
            token.text = shift_jis.substr(i, 1);
        }
        tokens.push_back(token);
    }
    return true;
}

}  // namespace

bool read_key_script_file(const char* path, std::string& script) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    script.clear();
    char block[8192];
    ssize_t got;
    while ((got = read(fd, block, sizeof block)) != 0) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        script.append(block, size_t(got));
    }
    close(fd);
    return got == 0;
}

bool parse_key_script(const std::string& script, std::vector<ScriptToken>& tokens, std::string& error) {
    size_t i = 0;
    while (i < script.size()) {
        if (std::isspace(uint8_t(script[i]))) {
            ++i;
            continue;
        }
        if (script[i] == '"') {
            std::string text;
            ++i;
            while (i < script.size() && script[i] != '"') {
                if (script[i] == '\\' && i + 1 < script.size() && (script[i + 1] == '"' || script[i + 1] == '\\'))
                    ++i;
                text += script[i++];
            }
            if (i == script.size()) {
                error = "unterminated string in key script";
                return false;
            }
            ++i;
            if (!parse_string(text, tokens, error))
                return false;
            continue;
        }
        const size_t start = i;
        while (i < script.size() && !std::isspace(uint8_t(script[i])))
            ++i;
        const std::string word = script.substr(start, i - start);
        ScriptToken token;
        if (!parse_word(word, token)) {
            error = "unknown key-script token: " + word;
            return false;
        }
        tokens.push_back(token);
    }
    return true;
}
