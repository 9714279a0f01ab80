// The members of an archive as rows of the file table, read by QUEN itself, one directory
// level at a time for the archives that hold paths (LHA, ZIP, ARJ), flat for ARC/PAK and ZOO.
// Writes file_table rows from 0 on (never the spare row), as many as the level has,
// entry_count and last_error.
#pragma once

#include "browser/file_table.h"
#include "platform/dos/file_attributes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The attribute bytes of the listed rows: a member file, a directory inside the archive.
constexpr uint8_t ATTR_MEMBER_FILE = DOS_ATTR_ARCHIVE;
constexpr uint8_t ATTR_MEMBER_DIR = DOS_ATTR_DIRECTORY;

// How an archive writes a member's name: in the Shift-JIS (or other code page) of an MS-DOS
// host, taken as its bytes are, or in UTF-8, whose characters Shift-JIS may lack.
enum class NameCode : uint8_t { SHIFT_JIS, UTF8 };

// A path inside an archive, of any length, NUL-terminated (kept in a vector: the state
// records are constant-initialized, which a string is not with every library).
class ArchivePath {
public:
    const char* c_str() const { return text_.empty() ? "" : text_.data(); }
    char* data() { return terminated().data(); }
    size_t size() const { return text_.empty() ? 0 : text_.size() - 1; }
    bool empty() const { return size() == 0; }
    char back() const { return text_[text_.size() - 2]; }
    void clear() { text_.clear(); }
    // The first `length` bytes stay (length at most size()).
    void cut(size_t length) {
        text_.resize(length + 1);
        text_[length] = 0;
    }
    ArchivePath& operator=(const char* text) {
        clear();
        return *this += text;
    }
    ArchivePath& operator+=(const char* text) {
        std::vector<char>& t = terminated();
        t.pop_back();
        while (*text != 0)
            t.push_back(*text++);
        t.push_back(0);
        return *this;
    }
    ArchivePath& operator+=(char c) {
        const char text[2] = {c, 0};
        return *this += text;
    }

private:
    std::vector<char>& terminated() {
        if (text_.empty())
            text_.push_back(0);
        return text_;
    }
    std::vector<char> text_;
};

// The directory inside the archive being shown, from its root; "" at the root. Its
// components are spelt as the archive stores them and joined with the archive's own
// separator: "\" for LHA, "/" for ZIP and ARJ.
extern ArchivePath& archive_dir;

// Lists the archive `archive_path` (a DOS path) with the reader of archiver row `row` (2
// LHA, 3 PAK, 4 PKZIP, 5 ARJ, 6 ZOO, ARCHIVER_HOST_FORMATS; any other row lists nothing): the members and
// subdirectories of the level archive_dir go to rows 0, 1, 2 ... in archive order, every one
// of them. entry_count = the rows listed. last_error: ERR_DRIVE_OR_PATH when the file cannot
// be opened or an ARC header mark is wrong (the members before it stay listed);
// ERR_NO_MEMORY when the table can take no more rows (the rows before stay listed);
// ERR_NO_ARCHIVED_FILES when nothing is listed and nothing else went wrong. A damaged
// archive otherwise ends its listing where the damage begins.
void read_archive_listing(const char* archive_path, int row);

// Whether the member `path` (stored as `code` says) shows at the level archive_dir, as row
// `row`: 1 when the row was filled (a file, ATTR_MEMBER_FILE, or a subdirectory of the level,
// ATTR_MEMBER_DIR, with its name and ext split 8.3) and counts; 0 when the member lies
// elsewhere, names the shown directory itself, or its name (as stored, byte for byte)
// already has a row in this listing. `separator` is the archive's path separator. Row 0
// begins a new listing; a row that did not count is taken by the next member.
int place_member(const char* path, int row, char separator, NameCode code = NameCode::SHIFT_JIS);

// The whole name that row `row` of the last listing stands for, in Shift-JIS, before its 8.3
// cut ("LONGDIRECTORY" for the row LONGDIRE; a character Shift-JIS lacks is "?"). Valid until
// the next listing; "" for a row that was not listed.
const char* member_name(int row);
// The same name as the archive stores it, byte for byte: what archive_dir is extended with
// when the row is entered, and what tells two rows apart.
const char* member_stored_name(int row);
// How the archive writes that name.
NameCode member_name_code(int row);
// The member's number in the archive's own order, from 0, counting every entry the reader
// met (directory entries too); NO_MEMBER_NUMBER for a subdirectory row.
constexpr uint32_t NO_MEMBER_NUMBER = UINT32_MAX;
uint32_t member_number(int row);
