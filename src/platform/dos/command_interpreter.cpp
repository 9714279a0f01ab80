// The command interpreter over the host shell. The line is read piece by piece: blanks, shell
// operators and quoted text are copied as typed, and where a word may begin (after a blank or
// an operator) the longest text up to an operator that names an existing entry is taken
// whole, whatever shell characters it holds; the other words are looked at one by one.
#include "platform/dos/command_interpreter.h"

#include "platform/dos/child_process.h"
#include "platform/drives/drive_map.h"
#include "platform/drives/short_names.h"
#include "platform/frontend.h"
#include "platform/host_files.h"
#include "platform/host_options.h"
#include "platform/text_encoding.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr size_t HOST_PATH_SIZE = 4096;
constexpr uint8_t WILDCARD_ATTRIBUTES = 0x10;   // directories too; hidden and system entries not

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_operator(char c) { return c == '|' || c == '&' || c == ';' || c == '<' || c == '>' || c == '(' || c == ')'; }
bool is_quote(char c) { return c == '\'' || c == '"' || c == '`'; }
bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// True when a single-byte character of `s` satisfies `test`; trail bytes are skipped.
template <typename Test>
bool has_char(const std::string& s, Test test) {
    for (size_t i = 0; i < s.size(); i += shift_jis_char_length(s, i))
        if (shift_jis_char_length(s, i) == 1 && test(s[i]))
            return true;
    return false;
}

// The last character of `s` is a backslash of its own, never a second byte.
bool ends_with_separator(const std::string& s) {
    size_t last = 0;
    for (size_t i = 0; i < s.size(); i += shift_jis_char_length(s, i))
        last = i;
    return !s.empty() && last == s.size() - 1 && s[last] == '\\';
}

bool has_wildcard(const std::string& s) {
    return has_char(s, [](char c) { return c == '*' || c == '?'; });
}

// A word that reads the same to the shell and to MS-DOS, without a dot: a program name.
bool is_simple(const std::string& s) {
    for (char c : s)
        if (!(is_ascii_letter(c) || is_digit(c) || c == '_' || c == '-' || c == '+'))
            return false;
    return true;
}

std::string quoted(const std::string& host) {
    std::string q = "'";
    for (char c : host)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

bool host_path_of(const std::string& dos_path, std::string& host) {
    char buffer[HOST_PATH_SIZE];
    if (!host_path_for_dos_path(dos_path.c_str(), buffer, sizeof buffer))
        return false;
    host = buffer;
    return true;
}

bool is_directory(const std::string& host) {
    struct stat st {};
    return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_regular_file(const std::string& host) {
    struct stat st {};
    return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A word taken apart at its last separator.
struct DosWord {
    bool path = false;        // has a drive or a backslash
    bool relative = true;     // neither a drive nor a leading separator
    std::string directory;    // "A:\WORK", "A:\", "A:", "\", "SUB", "" for the current one
    std::string last;         // what follows the last separator
};

DosWord split_word(const std::string& word) {
    DosWord w;
    size_t start = 0;
    if (word.size() >= 2 && word[1] == ':' && is_ascii_letter(word[0]) &&
        drive_mapping((word[0] & ~0x20) - 'A') != nullptr) {
        w.path = true;
        w.relative = false;
        start = 2;
    }
    size_t last_separator = std::string::npos;
    for (size_t i = start; i < word.size(); i += shift_jis_char_length(word, i)) {
        if (shift_jis_char_length(word, i) == 1 && word[i] == '\\')
            w.path = true;
        if (shift_jis_char_length(word, i) == 1 && (word[i] == '\\' || word[i] == '/'))
            last_separator = i;
    }
    if (start < word.size() && (word[start] == '\\' || word[start] == '/'))
        w.relative = false;
    if (last_separator == std::string::npos) {
        w.directory = word.substr(0, start);
        w.last = word.substr(start);
    } else {
        // The root keeps its separator.
        w.directory = word.substr(0, last_separator == start ? start + 1 : last_separator);
        w.last = word.substr(last_separator + 1);
    }
    return w;
}

// The host path a path word stands for: an existing entry, or a new name in an existing
// directory.
bool resolve_path(const DosWord& w, const std::string& word, bool existing_only, std::string& host, bool& exists) {
    exists = host_path_of(word, host);
    if (exists || existing_only)
        return exists;
    if (w.last.empty() || w.last == "." || w.last == "..")
        return false;
    std::string directory;
    std::string name;
    if (!host_path_of(w.directory.empty() ? "." : w.directory, directory) || !is_directory(directory) ||
        !host_name_for_new(w.last, name))
        return false;
    host = directory == "/" ? "/" + name : directory + "/" + name;
    return true;
}

// A host path as the child should see it: relative to its working directory when the DOS
// path was relative and lies below it; a leading '-' never reads as an option.
std::string shown_path(const std::string& host, bool relative, const std::string& working) {
    std::string shown = host;
    const std::string prefix = working == "/" ? "/" : working + "/";
    if (relative && host.size() > prefix.size() && host.compare(0, prefix.size(), prefix) == 0)
        shown = host.substr(prefix.size());
    if (shown[0] == '-')
        shown = "./" + shown;
    return shown;
}

// The entries a DOS wild card matches, quoted and separated by blanks; false when none.
bool expand_wildcard(const DosWord& w, const std::string& word, const std::string& working, std::string& out) {
    FindData area;
    FindData* const saved = dos_get_transfer_area();
    dos_set_transfer_area(&area);
    std::vector<std::string> names;
    for (DosError e = dos_find_first(word.c_str(), WILDCARD_ATTRIBUTES); e == DOS_OK; e = dos_find_next())
        if (std::strcmp(area.name, ".") != 0 && std::strcmp(area.name, "..") != 0)
            names.emplace_back(area.name);
    dos_set_transfer_area(saved);
    const std::string prefix = word.substr(0, word.size() - w.last.size());
    out.clear();
    for (const std::string& name : names) {
        std::string host;
        if (!host_path_of(prefix + name, host))
            continue;
        if (!out.empty())
            out += ' ';
        out += quoted(shown_path(host, w.relative, working));
    }
    return !out.empty();
}

// A path that ends in a separator ("A:\OUT\", "SUB\") names a directory, there or new in an
// existing one; its host path keeps the separator, quoted in `out`.
bool rewrite_directory_word(const std::string& word, bool relative, bool existing_only, const std::string& working,
                            std::string& out) {
    const std::string bare = word.substr(0, word.size() - 1);
    const bool root = bare.empty() || (bare.size() == 2 && bare[1] == ':');
    std::string host;
    bool exists = false;
    if (root) {
        if (!host_path_of(word, host))
            return false;
        exists = true;
    } else if (!resolve_path(split_word(bare), bare, existing_only, host, exists)) {
        return false;
    }
    if (exists && !is_directory(host))
        return false;
    std::string shown = shown_path(host, relative, working);
    if (shown.back() != '/')
        shown += '/';
    out = quoted(shown);
    return true;
}

// Where the drive path of a switch glued to one begins ("-oA:\\OUT\\": 2); npos for any other
// word. The switch is "-" or "/" and letters or digits, the path begins with a mapped drive.
size_t glued_drive_path(const std::string& word) {
    if (word.size() < 3 || (word[0] != '-' && word[0] != '/'))
        return std::string::npos;
    for (size_t i = 1; i + 1 < word.size(); ++i) {
        if (word[i + 1] == ':' && is_ascii_letter(word[i]) && drive_mapping((word[i] & ~0x20) - 'A') != nullptr)
            return i;
        if (!is_ascii_letter(word[i]) && !is_digit(word[i]))
            break;
    }
    return std::string::npos;
}

// The host form of one word, quoted, in `out`; false to keep the word as typed. In command
// position a plain program name stays as typed; an entry named there runs from its directory.
// A switch glued to a drive path keeps its switch and gets the path's host form, one word.
bool rewrite_word(const std::string& word, bool command, bool existing_only, const std::string& working,
                  std::string& out) {
    if (word.empty() || word == "." || word == "..")
        return false;
    if (const size_t path_at = command ? std::string::npos : glued_drive_path(word); path_at != std::string::npos) {
        std::string path;
        if (!rewrite_word(word.substr(path_at), false, existing_only, working, path))
            return false;
        out = word.substr(0, path_at) + path;
        return true;
    }
    const DosWord w = split_word(word);
    if (!w.path && has_char(word, [](char c) { return c == '/'; }))
        return false;   // a host path or a switch
    if (!command && w.path && w.last.empty() && (word.back() == '\\' || word.back() == '/'))
        return rewrite_directory_word(word, w.relative, existing_only, working, out);
    if (has_wildcard(w.directory))
        return false;
    if (has_wildcard(w.last))
        return !command && !existing_only && expand_wildcard(w, word, working, out);
    std::string host;
    bool exists = false;
    if (!resolve_path(w, word, existing_only || !w.path, host, exists))
        return false;
    if (command && !w.path && is_simple(word))
        return false;
    std::string shown = shown_path(host, w.relative, working);
    if (command && exists && shown.find('/') == std::string::npos && is_regular_file(host))
        shown = "./" + shown;
    out = quoted(shown);
    return true;
}

// The directory of the adapters that give the DOS archivers' command lines their host
// tools: "adapters" beside the program, else "../libexec/quen" from the program's directory.
// Empty when neither is there.
std::string adapter_directory() {
    char program[HOST_PATH_MAX];
    if (!program_path(program, sizeof program))
        return "";
    std::string directory(program);
    directory.erase(directory.rfind('/') + 1);
    for (const char* place : {"adapters", "../libexec/quen"}) {
        char real[HOST_PATH_MAX];
        if (is_directory(directory + place) && realpath((directory + place).c_str(), real) != nullptr)
            return real;
    }
    return "";
}

// The PATH of children: the adapters first, then the program's own PATH.
std::string child_path() {
    const char* path = std::getenv("PATH");
    const std::string adapters = adapter_directory();
    if (adapters.empty())
        return path ? path : "";
    return path && path[0] ? adapters + ":" + path : adapters;
}

bool on_path(const std::string& program) {
    const std::string directories = child_path();
    size_t start = 0;
    while (start <= directories.size() && !directories.empty()) {
        size_t colon = directories.find(':', start);
        if (colon == std::string::npos)
            colon = directories.size();
        const std::string directory = colon > start ? directories.substr(start, colon - start) : ".";
        if (access((directory + "/" + program).c_str(), X_OK) == 0)
            return true;
        start = colon + 1;
    }
    return false;
}

// A program word as typed, or in lower case when only that spelling is on the host (DOS
// names are case-insensitive: GREP finds grep, ECHO the shell's echo).
std::string program_word(const std::string& word) {
    if (!has_char(word, [](char c) { return c >= 'A' && c <= 'Z'; }) || has_char(word, [](char c) { return c == '/'; }) ||
        !is_simple(word) || on_path(word))
        return word;
    std::string lower = word;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return lower;
}

constexpr int SHELL_SIGNAL_BASE = 128;   // the shell's status for a command a signal ended
constexpr int SIGNAL_COUNT = 64;

DosReturnCode last_return;

DosReturnCode return_code_of(const ChildStatus& status) {
    if (status.signalled)
        return {ChildEnd::Signal, status.code};
    if (status.code > SHELL_SIGNAL_BASE && status.code <= SHELL_SIGNAL_BASE + SIGNAL_COUNT)
        return {ChildEnd::Signal, status.code - SHELL_SIGNAL_BASE};
    return {ChildEnd::Normal, status.code};
}

// Builds the host line: typed text (converted at the end of each run) and host text.
class HostLine {
public:
    void typed(const std::string& text) { pending_ += text; }
    void host(const std::string& text) {
        flush();
        line_ += text;
    }
    bool finish(std::string& line) {
        flush();
        line = line_;
        return ok_;
    }

private:
    // Character by character as the system reads them: CP932 would take a byte that is no
    // lead byte here (0xF0-0xFC) together with the next one, which may be a quote or a '\'.
    // Host bytes spelt in hex between two HOST_BYTES_MARKs are put back as those bytes.
    void flush() {
        for (size_t i = 0; i < pending_.size();) {
            if (pending_[i] == HOST_BYTES_MARK) {
                const size_t end = pending_.find(HOST_BYTES_MARK, i + 1);
                std::string bytes;
                ok_ = end != std::string::npos && host_bytes_of_hex(pending_.substr(i + 1, end - i - 1), bytes) && ok_;
                line_ += bytes;
                i = end == std::string::npos ? pending_.size() : end + 1;
                continue;
            }
            std::string utf8;
            ok_ = shift_jis_to_utf8(pending_.substr(i, shift_jis_char_length(pending_, i)), utf8) && ok_;
            line_ += utf8;
            i += shift_jis_char_length(pending_, i);
        }
        pending_.clear();
    }
    // The bytes `hex` spells, two digits each; each is one of a character Shift-JIS lacks,
    // from 80h on, never a byte the shell reads.
    static bool host_bytes_of_hex(const std::string& hex, std::string& bytes) {
        if (hex.empty() || hex.size() % 2 != 0)
            return false;
        for (size_t i = 0; i < hex.size(); i += 2) {
            const int high = hex_digit(hex[i]);
            const int low = hex_digit(hex[i + 1]);
            if (high < 8 || low < 0)
                return false;
            bytes += char(high * 16 + low);
        }
        return true;
    }
    static int hex_digit(char c) {
        if (is_digit(c))
            return c - '0';
        return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    }
    std::string line_;
    std::string pending_;
    bool ok_ = true;
};

// What a piece of the line follows.
enum class Element { Blank, Operator, Quoted, Word };

// One past the quoted text that starts at `start` (the line's end when it is not closed). In
// double quotes and backquotes a backslash takes the next character with it, as in the shell.
size_t quoted_end(const std::string& line, size_t start) {
    const char quote = line[start];
    size_t i = start + 1;
    while (i < line.size() && line[i] != quote) {
        if (quote != '\'' && line[i] == '\\' && i + 1 < line.size())
            ++i;
        i += shift_jis_char_length(line, i);
    }
    return i < line.size() ? i + 1 : i;
}

// line[start, end) is a file descriptor number: digits right before '<' or '>'.
bool is_descriptor(const std::string& line, size_t start, size_t end) {
    if (end >= line.size() || (line[end] != '<' && line[end] != '>'))
        return false;
    for (size_t i = start; i < end; ++i)
        if (!is_digit(line[i]))
            return false;
    return true;
}

// True for the characters that no DOS name or path holds and that end a word for the shell
// (the operators & ( ) may be part of a DOS name).
bool ends_any_name(char c) { return is_blank(c) || c == '"' || c == '<' || c == '>' || c == '|' || c == ';'; }

// The longest text from `start` up to an operator or the end of what could be a DOS name that
// names an existing entry or path (DOS names may hold & ( ) ' ` $), quoted in `host`, and its
// end in `end`. Right after an operator it may not begin with one, nor end in "&" right before
// another: the shell reads ">&", "&&" and "<(" as one operator.
bool listed_name_at(const std::string& line, size_t start, bool after_operator, bool command,
                    const std::string& working, std::string& host, size_t& end) {
    if (after_operator && is_operator(line[start]))
        return false;
    std::vector<size_t> ends;
    size_t i = start;
    while (i < line.size() && !ends_any_name(line[i])) {
        if (i > start && is_operator(line[i]))
            ends.push_back(i);
        i += shift_jis_char_length(line, i);
    }
    if (i > start)
        ends.push_back(i);
    for (auto e = ends.rbegin(); e != ends.rend(); ++e) {
        if (line[*e - 1] == '&' && *e < line.size() && line[*e] == '&')
            continue;
        if (!is_descriptor(line, start, *e) && rewrite_word(line.substr(start, *e - start), command, true, working, host)) {
            end = *e;
            return true;
        }
    }
    return false;
}

}  // namespace

std::string dos_spelling_of_host_text(const std::string& utf8) {
    static const char HEX[] = "0123456789ABCDEF";
    std::string spelt;
    for (size_t i = 0; i < utf8.size();) {
        // One character: a byte and the continuation bytes after it.
        size_t n = 1;
        while (uint8_t(utf8[i]) >= 0xC0 && i + n < utf8.size() && n < 4 && (uint8_t(utf8[i + n]) & 0xC0) == 0x80)
            ++n;
        const std::string character = utf8.substr(i, n);
        std::string shift_jis;
        std::string back;
        if (utf8_to_shift_jis(character, shift_jis) && shift_jis_to_utf8(shift_jis, back) && back == character &&
            character[0] != HOST_BYTES_MARK) {
            spelt += shift_jis;
        } else {
            spelt += HOST_BYTES_MARK;
            for (char c : character) {
                spelt += HEX[uint8_t(c) >> 4];
                spelt += HEX[uint8_t(c) & 0x0F];
            }
            spelt += HOST_BYTES_MARK;
        }
        i += n;
    }
    return spelt;
}

bool quote_argument(const char* text, char* quoted, size_t size) {
    const std::string word(text);
    std::string line = "\"";
    for (size_t i = 0; i < word.size(); i += shift_jis_char_length(word, i)) {
        if (shift_jis_char_length(word, i) == 1 && std::strchr("$`\"\\", word[i]) != nullptr)
            line += '\\';
        line += word.substr(i, shift_jis_char_length(word, i));
    }
    line += '"';
    if (line.size() >= size) {
        if (size > 0)
            quoted[0] = 0;
        return false;
    }
    std::memcpy(quoted, line.c_str(), line.size() + 1);
    return true;
}

DosError host_command_line(const char* dos_line, std::string& host_line) {
    host_line.clear();
    std::string working;
    if (!host_path_of(".", working))
        return DOS_ERR_PATH_NOT_FOUND;
    const std::string line(dos_line);
    HostLine out;
    bool command = true;              // the next word names a program
    Element before = Element::Blank;  // what the text at i follows
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        std::string host;
        size_t end = 0;
        if (is_blank(c)) {
            out.typed(line.substr(i++, 1));
            before = Element::Blank;
        } else if ((before == Element::Blank || before == Element::Operator) &&
                   listed_name_at(line, i, before == Element::Operator, command, working, host, end)) {
            out.host(host);
            command = false;
            before = Element::Word;
            i = end;
        } else if (is_quote(c)) {
            end = quoted_end(line, i);
            out.typed(line.substr(i, end - i));
            command = false;
            before = Element::Quoted;
            i = end;
        } else if (is_operator(c)) {
            out.typed(line.substr(i++, 1));
            command = c == '|' || c == '&' || c == ';' || c == '(';
            before = Element::Operator;
        } else {
            end = i;
            while (end < line.size() && !is_blank(line[end]) && !is_operator(line[end]) && !is_quote(line[end]))
                end += shift_jis_char_length(line, end);
            const std::string word = line.substr(i, end - i);
            // A directory path may lead into the quoted text after it ("A:\\OUT\\"NAME"):
            // its host form, ending in a separator, leads into it the same way.
            const bool leads_into_quote = end < line.size() && is_quote(line[end]) && word.size() > 1 &&
                                          ends_with_separator(word);
            const bool glued = before == Element::Quoted || (end < line.size() && is_quote(line[end]) && !leads_into_quote);
            const bool expansion = has_char(word, [](char d) { return d == '$'; });
            if (!glued && !expansion && !is_descriptor(line, i, end) && rewrite_word(word, command, false, working, host))
                out.host(host);
            else
                out.typed(command && !glued ? program_word(word) : word);
            command = false;
            before = Element::Word;
            i = end;
        }
    }
    return out.finish(host_line) ? DOS_OK : DOS_ERR_BAD_FORMAT;
}

DosError dos_run_command(const char* dos_line) {
    std::string host_line;
    const DosError e = host_command_line(dos_line, host_line);
    if (e != DOS_OK)
        return e;
    std::string working;
    if (!host_path_of(".", working) || !is_directory(working))
        return DOS_ERR_PATH_NOT_FOUND;

    std::string path_variable = "PATH=" + child_path();
    std::vector<char*> environment;
    for (char** p = environ; *p != nullptr; ++p)
        if (std::strncmp(*p, "COMSPEC=", 8) != 0 && std::strncmp(*p, "PATH=", 5) != 0)
            environment.push_back(*p);
    environment.push_back(path_variable.data());
    environment.push_back(nullptr);
    char shell[] = "/bin/sh";
    char switch_c[] = "-c";
    char* const arguments[] = {shell, switch_c, host_line.data(), nullptr};

    // Headless: empty input, output to the child log or standard error.
    const HostOptions& options = host_options();
    int input = -1;
    int output = -1;
    if (options.headless) {
        input = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (!options.child_log.empty())
            output = open(options.child_log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    }

    frontend().release_terminal();
    std::fflush(stdout);
    std::fflush(stderr);
    ChildProgram program{"/bin/sh", arguments, environment.data(), working.c_str()};
    if (options.headless) {
        program.input = input;
        program.output = output >= 0 ? output : STDERR_FILENO;
        program.error = output;
    } else {
        program.terminal = true;
    }
    const ChildStatus status = run_child(program);

    if (input >= 0)
        close(input);
    if (output >= 0)
        close(output);
    forget_directory_views();   // the child may have changed any directory
    frontend().take_terminal();
    if (status.passed_on != 0)
        raise(status.passed_on);   // this program ends by it, as it would have without a child
    last_return = return_code_of(status);
    return status.started ? DOS_OK : DOS_ERR_INSUFFICIENT_MEMORY;
}

DosReturnCode dos_get_return_code() { return last_return; }
