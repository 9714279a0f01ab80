// The key scripts of the headless frontend: tokens separated by blanks.
//   F1..F10 VF1..VF5 RET ESC TAB BS SPC UP DOWN LEFT RIGHT ROLLUP ROLLDOWN INS DEL HOMECLR HELP
//   a single printable ASCII character: that key ('A' is SHIFT+a)
//   "text": its characters one by one; \" and \\ inside; UTF-8 arrives as Shift-JIS
//   S- C- G- prefixes hold SHIFT, CTRL, GRPH for one key (S-C-F1); with a prefix a letter
//     names its key whatever its case
//   +SHIFT -SHIFT +CTRL -CTRL +GRPH -GRPH press and release a modifier across tokens
//   WAIT:N lets N retraces pass with no key; SCREEN prints the screen
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class ScriptTokenKind : uint8_t { Key, Text, Screen, Wait, ModifierDown, ModifierUp };

struct ScriptToken {
    ScriptTokenKind kind = ScriptTokenKind::Key;
    uint8_t scan = 0;          // Key
    uint8_t shift_bits = 0;    // Key: held with it; Modifier*: the modifier
    std::string text;          // Text: Shift-JIS bytes typed without a key
    int frames = 0;            // Wait
};

// Parses a script. On a bad token returns false and describes it in `error`.
bool parse_key_script(const std::string& script, std::vector<ScriptToken>& tokens, std::string& error);
// Reads the script of --keys-file; false when the file cannot be read.
bool read_key_script_file(const char* path, std::string& script);
