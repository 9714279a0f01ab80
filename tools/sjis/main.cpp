// sjis: the Shift-JIS text of the adapters. Tells a file's kind, shows Shift-JIS text in
// UTF-8, and writes an edited UTF-8 copy back into its Shift-JIS file. A host tool beside the
// adapters: it includes nothing of the system's code.
//
//   sjis kind FILE                  utf-8, shift-jis or other (shown as it is)
//   sjis show [FILE]                FILE (else standard input) to standard output: Shift-JIS
//                                   text in UTF-8, CR LF as LF; any other text as it is
//   sjis back FILE COPY UNEDITED    COPY, a copy of FILE made by show and edited since (it
//                                   was UNEDITED), written back into FILE in Shift-JIS
//
// back changes nothing when COPY is UNEDITED. Otherwise a line as FILE shows it keeps its
// bytes (and its line end); any other line is written in Shift-JIS with CR LF. The new file
// is written beside FILE and renamed over it once on disk, with FILE's mode and owner. A
// character with no Shift-JIS form, or a FILE that changed meanwhile, stops it: FILE stays as
// it was and COPY is kept (status 1); a failed write leaves FILE as it was too (status 2).
#include "common/host_tool.h"
#include "shift_jis_text.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

const char* const TOOL_NAME = "sjis";

namespace {

constexpr size_t CHUNK = 65536;

// Up to `size` bytes; fewer only at the end.
size_t read_full(int fd, char* data, size_t size, const std::string& name) {
    size_t done = 0;
    for (size_t n; done < size && (n = read_some(fd, data + done, size - done, name)) != 0;)
        done += n;
    return done;
}

void write_all(int fd, const std::string& bytes, const std::string& name) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw Failure(system_error(name + " cannot be written"));
        done += size_t(n);
    }
}

int open_to_read(const std::string& name) {
    const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw Failure(system_error(name + " cannot be read"));
    return fd;
}

std::string whole_file(const std::string& name) {
    const int fd = open_to_read(name);
    std::string bytes;
    char buffer[CHUNK];
    try {
        for (size_t n; (n = read_full(fd, buffer, sizeof buffer, name)) > 0;)
            bytes.append(buffer, n);
    } catch (...) {
        close(fd);
        throw;
    }
    close(fd);
    return bytes;
}

const char* kind_name(TextKind kind) {
    switch (kind) {
    case TextKind::Utf8: return "utf-8";
    case TextKind::ShiftJis: return "shift-jis";
    case TextKind::Other: break;
    }
    return "other";
}

int print_kind(const std::string& name) {
    const int fd = open_to_read(name);
    std::string sample(SAMPLE_SIZE, '\0');
    size_t n;
    try {
        n = read_full(fd, sample.data(), sample.size(), name);
    } catch (...) {
        close(fd);
        throw;
    }
    close(fd);
    sample.resize(n);
    std::printf("%s\n", kind_name(text_kind(sample, n < SAMPLE_SIZE)));
    return 0;
}

// The text of `fd` to standard output, converted when its first bytes are Shift-JIS. Each
// piece goes on as it comes, for a pager that shows a slow pipe's text as it arrives.
int show(int fd, const std::string& name) {
    std::string piece(CHUNK, '\0');
    size_t n = read_full(fd, piece.data(), SAMPLE_SIZE, name);
    bool last = n < SAMPLE_SIZE;
    const bool converted = text_kind(piece.substr(0, n), last) == TextKind::ShiftJis;
    ShownText shown;
    std::string out;
    for (;;) {
        if (converted) {
            out.clear();
            shown.put(piece.data(), n, last, out);
            write_all(STDOUT_FILENO, out, "standard output");
        } else {
            write_all(STDOUT_FILENO, piece.substr(0, n), "standard output");
        }
        if (last)
            return 0;
        n = read_some(fd, piece.data(), piece.size(), name);
        last = n == 0;
    }
}

// The lines of `text`, each without its LF; `ends_with_lf` is false when the last one has none.
std::vector<std::string> lines_of(const std::string& text, bool& ends_with_lf) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t lf; (lf = text.find('\n', start)) != std::string::npos; start = lf + 1)
        lines.push_back(text.substr(start, lf - start));
    ends_with_lf = start == text.size();
    if (!ends_with_lf)
        lines.push_back(text.substr(start));
    return lines;
}

// A line of the file as it was: its bytes and its line end.
struct KeptLine {
    std::string bytes;
    std::string line_end;   // "\r\n", "\n", or "" for a last line without one
};

// What each line of the file shows, with the bytes it came from (the first such line's).
std::unordered_map<std::string, KeptLine> kept_lines(const std::string& file) {
    bool ends_with_lf = false;
    const std::vector<std::string> lines = lines_of(file, ends_with_lf);
    std::unordered_map<std::string, KeptLine> kept;
    for (size_t i = 0; i < lines.size(); ++i) {
        KeptLine line{lines[i], ""};
        if (i + 1 < lines.size() || ends_with_lf) {
            line.line_end = "\n";
            if (!line.bytes.empty() && line.bytes.back() == '\r') {
                line.bytes.pop_back();
                line.line_end = "\r\n";
            }
        }
        kept.emplace(shown_text(line.bytes), line);
    }
    return kept;
}

// Why the character at `offset` of `text` has no Shift-JIS form, for a message.
std::string unconvertible_character(const std::string& text, size_t offset) {
    const auto byte = [&](size_t i) { return uint8_t(text[i]); };
    const uint8_t first = byte(offset);
    const size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    char described[96];
    if (first < 0xC0 || offset + length > text.size()) {
        std::snprintf(described, sizeof described, "the byte %02Xh, which is no UTF-8", first);
        return described;
    }
    uint32_t code = first & (0x7F >> length);
    for (size_t i = 1; i < length; ++i)
        code = (code << 6) | (byte(offset + i) & 0x3F);
    std::snprintf(described, sizeof described, "\"%s\" (U+%04X%s), which has no Shift-JIS form",
                  text.substr(offset, length).c_str(), code,
                  code == 0xFFFD ? ", the mark of a byte that did not convert" : "");
    return described;
}

// The edited copy in Shift-JIS: lines the file shows keep their bytes, the others are
// converted and end in CR LF. Throws, naming the line, at a character with no Shift-JIS form.
std::string written_back(const std::string& copy, const std::string& file, const std::string& file_name) {
    const std::unordered_map<std::string, KeptLine> kept = kept_lines(file);
    bool ends_with_lf = false;
    const std::vector<std::string> lines = lines_of(copy, ends_with_lf);
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        const bool has_line_end = i + 1 < lines.size() || ends_with_lf;
        std::string line = lines[i];
        const auto found = kept.find(line);
        if (found != kept.end()) {
            out += found->second.bytes;
            if (has_line_end)
                out += found->second.line_end.empty() ? "\r\n" : found->second.line_end;
            continue;
        }
        if (has_line_end && !line.empty() && line.back() == '\r')
            line.pop_back();   // an editor that writes CR LF itself
        std::string shift_jis;
        size_t bad = 0;
        if (!shift_jis_form(line, shift_jis, bad))
            throw Failure(file_name + ": line " + std::to_string(i + 1) + " holds " + unconvertible_character(line, bad));
        out += shift_jis;
        if (has_line_end)
            out += "\r\n";
    }
    return out;
}

// The path `name` leads to, its symbolic links followed.
std::string resolved_path(const std::string& name) {
    char resolved[PATH_MAX];
    if (realpath(name.c_str(), resolved) == nullptr)
        throw Failure(system_error(name + " cannot be found"));
    return resolved;
}

// `bytes` in place of the regular file `path`: a new file beside it, given its mode and
// owner, renamed over it once on disk. Signals wait until the file is complete or removed.
void replace_file(const std::string& path, const std::string& bytes, const std::string& name) {
    struct stat old {};
    if (stat(path.c_str(), &old) != 0)
        throw Failure(system_error(name + " cannot be found"));
    const size_t slash = path.rfind('/');
    const std::string directory = path.substr(0, slash + 1);
    std::string temporary = directory + ".sjis-XXXXXX";

    sigset_t stops;
    sigset_t before;
    sigemptyset(&stops);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaddset(&stops, s);
    sigprocmask(SIG_BLOCK, &stops, &before);
    const int fd = mkstemp(temporary.data());
    std::string failure;
    if (fd < 0) {
        failure = system_error("no new file beside " + name);
    } else {
        try {
            write_all(fd, bytes, name);
        } catch (const Failure& f) {
            failure = f.what();
        }
        if (failure.empty() && (fchown(fd, old.st_uid, old.st_gid) != 0 && geteuid() == 0))
            failure = system_error(name + " cannot keep its owner");
        if (failure.empty() && (fchmod(fd, old.st_mode & 07777) != 0 || fsync(fd) != 0))
            failure = system_error(name + " cannot be written");
        if (close(fd) != 0 && failure.empty())
            failure = system_error(name + " cannot be written");
        if (failure.empty() && rename(temporary.c_str(), path.c_str()) != 0)
            failure = system_error(name + " cannot be replaced");
        if (!failure.empty())
            unlink(temporary.c_str());
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (!failure.empty())
        throw Failure(failure);
    const int dir = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

int write_back(const std::string& file_name, const std::string& copy_name, const std::string& unedited_name) {
    const std::string kept = "; " + file_name + " is left as it was, the edited copy is " + copy_name;
    try {
        const std::string copy = whole_file(copy_name);
        if (copy == whole_file(unedited_name))
            return 0;
        const std::string path = resolved_path(file_name);
        const std::string file = whole_file(path);
        if (shown_text(file) != whole_file(unedited_name))
            throw Failure(file_name + " changed while its copy was edited");
        const std::string bytes = written_back(copy, file, file_name);
        try {
            replace_file(path, bytes, file_name);
        } catch (const Failure& failure) {
            report(failure.what() + kept);
            return 2;
        }
    } catch (const Failure& failure) {
        report(failure.what() + kept);
        return 1;
    }
    return 0;
}

int usage() {
    std::fprintf(stderr,
                 "usage: %s kind FILE                 utf-8, shift-jis or other\n"
                 "       %s show [FILE]               Shift-JIS text in UTF-8, other text as it is\n"
                 "       %s back FILE COPY UNEDITED   an edited copy back into its Shift-JIS file\n",
                 TOOL_NAME, TOOL_NAME, TOOL_NAME);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return usage();
    const std::string command = argv[1];
    try {
        if (command == "kind" && argc == 3)
            return print_kind(argv[2]);
        if (command == "show" && argc == 2)
            return show(STDIN_FILENO, "standard input");
        if (command == "show" && argc == 3) {
            const int fd = open_to_read(argv[2]);
            const int status = show(fd, argv[2]);
            close(fd);
            return status;
        }
        if (command == "back" && argc == 5)
            return write_back(argv[2], argv[3], argv[4]);
        return usage();
    } catch (const Failure& failure) {
        report(failure.what());
    } catch (const std::runtime_error& error) {
        report(error.what());
    } catch (const std::bad_alloc&) {
        report("out of memory");
    }
    return 2;
}
