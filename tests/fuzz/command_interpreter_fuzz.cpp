// Fuzzes the command interpreter's rewriting of listed names. A host file of any name is made
// in an empty drive; its DOS name (or its DOS path) goes into a command line between shell
// operators, and the host line is read back as the shell reads it. The name must come out as
// exactly one word holding exactly the host name's bytes, and the rest of the line as typed.
// A search word quoted by quote_argument, put in front, must come out whole the same way.
//
// Input: byte 0 picks the text before the name, byte 1 the text after it, byte 2 the form
// (bit 0 the DOS path A:\NAME instead of the name, bit 1 a quoted search word first); then the
// host name up to the first NUL, then the search word (Shift-JIS).
#include "platform/dos/command_interpreter.h"
#include "platform/text_encoding.h"
#include "support/temp_drive.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The command word and what may stand before and after the name; "x+1" and "x+2" are no DOS
// names ('+' is refused in them).
constexpr const char* NOT_A_NAME = "x+2";
constexpr const char* BEFORE[] = {" ", "<", ">", ">>", " 2>", " <", "|cat ", ";cat<", "&&cat ", " (cat ", "|cat>"};
constexpr const char* AFTER[] = {"", " ", "|wc", ";", "&", ">x+1", "<x+1", ")", "&&wc", "||wc", " 2>x+1", ")>x+1"};
constexpr size_t MAX_HOST_NAME = 255;
constexpr size_t MAX_SEARCH_WORD = 72;
constexpr char NAME_MARK = '\x01';
constexpr char WORD_MARK = '\x02';

bool is_shell_operator(char c) { return std::strchr("|&;<>()", c) != nullptr && c != 0; }

struct Token {
    bool is_operator;
    std::string text;
    bool operator==(const Token&) const = default;
};

// The tokens of `line` as /bin/sh reads it: words after quote removal, and each operator
// character on its own. Nothing when the shell would expand, glob or comment any of it, or a
// quote is not closed: a listed name must never meet any of these.
std::optional<std::vector<Token>> shell_tokens(const std::string& line) {
    std::vector<Token> tokens;
    std::string word;
    bool in_word = false;
    auto end_word = [&] {
        if (in_word)
            tokens.push_back({false, word});
        word.clear();
        in_word = false;
    };
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ' || c == '\t') {
            end_word();
        } else if (is_shell_operator(c)) {
            end_word();
            tokens.push_back({true, std::string(1, c)});
        } else if (c == '\'') {
            const size_t close = line.find('\'', i + 1);
            if (close == std::string::npos)
                return std::nullopt;
            word += line.substr(i + 1, close - i - 1);
            in_word = true;
            i = close;
        } else if (c == '"') {
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                if (line[i] == '$' || line[i] == '`')
                    return std::nullopt;
                if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '\n') {
                    ++i;   // a line continuation: both go
                    continue;
                }
                if (line[i] == '\\' && i + 1 < line.size() && std::strchr("$`\"\\", line[i + 1]))
                    ++i;
                word += line[i];
            }
            if (i == line.size())
                return std::nullopt;
            in_word = true;
        } else if (c == '\\') {
            if (++i == line.size())
                return std::nullopt;
            word += line[i];
            in_word = true;
        } else if (std::strchr("$`*?[\n", c) || (!in_word && (c == '~' || c == '#'))) {
            return std::nullopt;
        } else {
            word += c;
            in_word = true;
        }
    }
    end_word();
    return tokens;
}

[[noreturn]] void fail(const char* what, const std::string& dos_line, const std::string& host_line) {
    std::fprintf(stderr, "%s\n  DOS line:  [%s]\n  host line: [%s]\n", what, dos_line.c_str(), host_line.c_str());
    std::abort();
}

bool is_digits(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

// The host line of "cat" + the quoted search word (when there is one) + before + the DOS name
// of the existing file `host_path` + after, read back as the shell reads it.
void check_line(const std::string& host_path, const std::string& host_name, const char* before, const char* after,
                bool as_path, const std::string* search_word) {
    std::string dos_path;
    if (!dos_path_for_host_path(host_path, dos_path))
        return;
    const std::string name = as_path ? dos_path : dos_path.substr(3);   // after "A:\"
    // The shell's own reading wins: digits before a redirection are a descriptor, and an
    // operator character glued to an operator makes one operator with it (">&", "&&", "<(").
    if ((is_digits(name) && (after[0] == '<' || after[0] == '>')) ||
        (is_shell_operator(before[std::strlen(before) - 1]) && is_shell_operator(name[0])) ||
        (name.back() == '&' && after[0] == '&'))
        return;
    // Nor may the name and the text after it spell the file's long name (the alias _(_((_~1
    // and "&" of the file "_(_((_~1&"): both readings name the file.
    std::string long_name = host_name;   // as the DOS line spells it
    utf8_to_shift_jis(host_name, long_name);
    const std::string long_spelling = (as_path ? dos_path.substr(0, 3) : "") + long_name;
    const std::string name_and_after = name + after;
    if (long_spelling.size() > name.size() && name_and_after.size() >= long_spelling.size() &&
        std::equal(long_spelling.begin(), long_spelling.end(), name_and_after.begin(),
                   [](char a, char b) { return std::tolower(uint8_t(a)) == std::tolower(uint8_t(b)); }))
        return;
    // Nor may the typed text around the name name the file itself (the typed "(cat" and a
    // file "(CAT"): no one can tell which of the two was meant. Without the name, the line
    // then comes through as typed.
    const std::string around = std::string("cat") + before + NOT_A_NAME + after;
    std::string around_host;
    if (host_command_line(around.c_str(), around_host) != DOS_OK || around_host != around)
        return;

    std::string head = "cat";
    std::string word_utf8;
    if (search_word) {
        char quoted[2 * MAX_SEARCH_WORD + 3];
        if (!quote_argument(search_word->c_str(), quoted, sizeof quoted))
            fail("the quoted search word does not fit", *search_word, "");
        head = head + " " + quoted;
    }
    const std::string dos_line = head + before + name + after;
    std::string host_line;
    const DosError e = host_command_line(dos_line.c_str(), host_line);
    // A word with a byte that is not ASCII may have no UTF-8 form, and one holding the mark of
    // spelt host bytes spells none: refusing the line is sound.
    const bool plain = !search_word || std::all_of(search_word->begin(), search_word->end(), [](char c) {
                           return uint8_t(c) < 0x80 && c != HOST_BYTES_MARK;
                       });
    if (e == DOS_ERR_BAD_FORMAT && !plain)
        return;
    if (e != DOS_OK)
        fail("the line is refused", dos_line, host_line);
    if (search_word && !shift_jis_to_utf8(*search_word, word_utf8))
        fail("a search word without UTF-8 form is not refused", dos_line, host_line);

    const std::string shown = as_path ? host_path : host_name[0] == '-' ? "./" + host_name : host_name;
    std::vector<Token> expected =
        *shell_tokens("cat" + (search_word ? std::string(" ") + WORD_MARK : "") + before + NAME_MARK + after);
    for (Token& t : expected) {
        if (t.text == std::string(1, NAME_MARK))
            t.text = shown;
        else if (t.text == std::string(1, WORD_MARK))
            t.text = word_utf8;
    }
    const std::optional<std::vector<Token>> tokens = shell_tokens(host_line);
    if (!tokens)
        fail("the shell would expand, glob or comment part of the line", dos_line, host_line);
    if (*tokens != expected)
        fail("the shell reads other words than the ones meant", dos_line, host_line);
}

TempDrive* drive = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static TempDrive the_drive;   // removed at the end of the run
    drive = &the_drive;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3)
        return 0;
    const char* before = BEFORE[data[0] % std::size(BEFORE)];
    const char* after = AFTER[data[1] % std::size(AFTER)];
    const bool as_path = (data[2] & 1) != 0;
    const bool with_word = (data[2] & 2) != 0;
    const std::string rest(reinterpret_cast<const char*>(data + 3), size - 3);
    const size_t nul = rest.find('\0');
    const std::string host_name = rest.substr(0, nul);
    const std::string search_word = nul == std::string::npos ? "" : rest.substr(nul + 1, MAX_SEARCH_WORD);
    if (host_name.empty() || host_name.size() > MAX_HOST_NAME || host_name == "." || host_name == ".." ||
        host_name.find('/') != std::string::npos || search_word.find('\0') != std::string::npos)
        return 0;

    const std::string host_path = drive->host(host_name);
    const int fd = open(host_path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0)
        return 0;
    close(fd);
    forget_directory_views();
    check_line(host_path, host_name, before, after, as_path, with_word ? &search_word : nullptr);
    unlink(host_path.c_str());
    return 0;
}
