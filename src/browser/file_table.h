// The file table: the drive rows followed by the entries of the current directory, in rows
// that grow with the directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One row, packed to 26 bytes:
//
//   OFFSET  SIZE  MEANING
//   0       9     name: base name, up to 8 characters and NUL; "." and ".." whole here;
//                 a drive row holds the letter, ":" and NUL
//   9       4     ext: extension without the dot, up to 3 characters and NUL; empty for
//                 drive rows and for "." and ".."
//   13      1     attr: MS-DOS attribute byte, or ATTR_DRIVE_ENTRY / ATTR_PARENT_ENTRY /
//                 ATTR_SELF_ENTRY
//   14      4     size: bytes as MS-DOS sees them, 0xFFFFFFFF from 4 GB - 1 on (the true
//                 size is the table's host_size); for the current drive's row its free bytes
//   18      2     time: MS-DOS packed time (hour << 11 | minute << 5 | second / 2)
//   20      2     date: MS-DOS packed date ((year - 1980) << 9 | month << 5 | day)
//   22      4     mark: -1 not marked, else the order number of the mark (0, 1, 2 ...);
//                 32 bits, as a directory may hold more files than 16 bits can number
//
// The multi-byte fields are unaligned: use them as members only, never through a pointer
// or reference.
struct __attribute__((packed)) FileEntry {
    char name[9];
    char ext[4];
    uint8_t attr;
    uint32_t size;
    uint16_t time;
    uint16_t date;
    int32_t mark;
};

static_assert(sizeof(FileEntry) == 26);
static_assert(offsetof(FileEntry, name) == 0);
static_assert(offsetof(FileEntry, ext) == 9);
static_assert(offsetof(FileEntry, attr) == 13);
static_assert(offsetof(FileEntry, size) == 14);
static_assert(offsetof(FileEntry, time) == 18);
static_assert(offsetof(FileEntry, date) == 20);
static_assert(offsetof(FileEntry, mark) == 22);

constexpr int FILE_NAME_SIZE = int(sizeof(FileEntry::name));
constexpr int FILE_EXT_SIZE = int(sizeof(FileEntry::ext));

// Rows the table holds before it first grows: the 1,020 of a fixed table.
constexpr int FILE_TABLE_FIRST_ROWS = 1020;
// The most rows a table takes (drive rows included): the header's marked count shows up to
// seven digits. A directory with more entries is read up to here and reported.
constexpr int FILE_TABLE_ROW_LIMIT = 9999999;
// The spare row that archive browsing keeps the browsed archive's own row in: an index of its
// own, apart from the rows in use however far they grow.
constexpr int FILE_TABLE_SPARE_ROW = FILE_TABLE_ROW_LIMIT;
constexpr uint32_t FILE_SIZE_SATURATED = 0xFFFFFFFFu;   // FileEntry.size from 4 GB - 1 on

// The rows, indexed as table[row] from 0, and the spare row at FILE_TABLE_SPARE_ROW. The
// first FILE_TABLE_FIRST_ROWS rows are one fixed block; the rows past them grow as a
// directory needs them, doubling the table, so reading never allocates per row, and are kept
// for the next directory: rows past the ones in use keep what they held, so a stale row index
// stays readable. Beside each row's MS-DOS view the table keeps the host's true size and
// whether its host name begins with a dot.
class FileTable {
public:
    FileEntry& operator[](int row) { return at(row).entry; }
    const FileEntry& operator[](int row) const { return const_cast<FileTable&>(*this).at(row).entry; }

    // Rows 0 to capacity() - 1 can be used.
    int capacity() const { return FILE_TABLE_FIRST_ROWS + int(more_.size()); }
    // Makes rows 0 to rows - 1 usable; false, with the table as it was, when memory cannot be
    // had or `rows` passes FILE_TABLE_ROW_LIMIT.
    bool make_room(int rows);

    // The row's true size: its MS-DOS size, or where that is saturated, the host's size.
    uint64_t host_size(int row) const;
    // The row's size in both: the MS-DOS field saturated, the host's size beside it.
    void set_size(int row, uint64_t bytes);
    // Whether the row's host name begins with a dot (a view: shown in the hidden colour).
    bool dot_name(int row) const { return const_cast<FileTable&>(*this).at(row).dot_name; }
    void set_dot_name(int row, bool dot_name) { at(row).dot_name = dot_name; }
    // Whether the row's attr still lacks the bits its host file keeps (hidden, system, archive):
    // read_stored_bits reads them.
    bool stored_bits_left(int row) const { return const_cast<FileTable&>(*this).at(row).stored_bits_left; }
    void set_stored_bits_left(int row, bool left) { at(row).stored_bits_left = left; }
    // Exchanges two rows whole, their host sizes with them.
    void swap_rows(int a, int b);

private:
    // 40 bytes a row, the size first so that the entry needs no padding before it: a directory
    // of 100,000 entries takes 4 MB.
    struct Row {
        uint64_t host_size;
        FileEntry entry;
        bool dot_name;
        bool stored_bits_left;
    };
    static_assert(sizeof(Row) == 40);
    Row& at(int row) {
        if (row < FILE_TABLE_FIRST_ROWS)
            return first_[row];
        return row == FILE_TABLE_SPARE_ROW ? spare_ : more_[size_t(row - FILE_TABLE_FIRST_ROWS)];
    }

    Row first_[FILE_TABLE_FIRST_ROWS] = {};
    std::vector<Row> more_;
    Row spare_ = {};
};

// While archive browsing runs the rows are the members of an archive level: none of them is
// a drive row, and the spare row holds the archive's own row.
extern bool& archive_browsing;

// Pseudo attributes of the rows that are not directory entries; each holds ATTR_PSEUDO_ENTRY,
// a bit no MS-DOS entry has.
constexpr uint8_t ATTR_PSEUDO_ENTRY = 0x40;
constexpr uint8_t ATTR_DRIVE_ENTRY = ATTR_PSEUDO_ENTRY;
constexpr uint8_t ATTR_PARENT_ENTRY = ATTR_PSEUDO_ENTRY | 0x01;   // ".."
constexpr uint8_t ATTR_SELF_ENTRY = ATTR_PSEUDO_ENTRY | 0x02;     // "."

// ---- the table and the current place ----

extern FileTable& file_table;
extern int32_t& entry_count;         // rows in use, drive rows included
extern int16_t& drive_count;         // drive rows at the head of the table
extern char (&current_drive)[3];     // "X:"
extern char (&current_dir)[65];      // "\" or "\DIR\SUB", no trailing backslash
extern char (&parsed_drive)[3];      // result of the last check_path
extern char (&parsed_dir)[66];
extern char (&restore_name)[9];      // the entry the cursor is put back on
extern char (&restore_ext)[4];
// 0 none, 1 after a command, 2 after a sort, 3 after a sort request with sorting off.
extern int16_t& restore_request;

constexpr int PATH_BUFFER_SIZE = 80;   // paths built from current_dir and an entry name

// 1 when every bit of `bits` is set in the row's attr (the pseudo values hold ATTR_PSEUDO_ENTRY).
int attr_has(int row, uint8_t bits);
// 1 unless the row is a directory, a volume label or a pseudo row.
int is_plain_file(int row);

// Asks MS-DOS for the current directory of the current drive and adopts it.
void read_current_directory();
// 1 or -1. Fills parsed_drive and parsed_dir, in the DOS spelling: what is there under its 8.3
// names, what is not there yet as typed (a name to be made keeps its case). With probe_file,
// a path that names a file leaves its directory in parsed_dir and the file as restore name.
int check_path(char* path, int probe_file);
// 1 or -1: the drive of `path` is ready and the path checks; `path` (a buffer of
// PATH_BUFFER_SIZE bytes) becomes parsed_drive + parsed_dir.
int check_destination(char* path);
// input_buffer made absolute against current_drive and current_dir; a host path ("/srv/x",
// "~/x", "~") becomes the DOS path that names it (dos_path_for_typed_host_path).
void make_absolute();
// Asks for a drive and path with `title` (history, tree picking); a leading ".." stands for
// the parent of the current directory. Returns 1 with input_buffer made absolute and
// checked as for check_destination, -1 when cancelled or refused.
int input_destination(const char* title);
// Whether a confirmation first shows the destination drive's free space.
enum class DestinationFree { HIDDEN, SHOWN };
// input_destination, then "question [row's name] part answer  OK (y/n) ? Y" (ask_yes_no);
// 1 only when both succeed, else 0. row -1: no name.
int input_and_confirm_destination(const char* title, const char* question, int row, const char* part,
                                  DestinationFree free_space);
// Whether a path prompt asks, or takes the current path.
enum class PathPrompt { CURRENT_PATH, ASKED };
// What a path prompt shows in front of its text: nothing, or "By".
enum class PromptPrefix { NONE, BY };
// ASKED: asks with the prefix, `text`, a blank and `tail`, then makes the answer absolute and
// checks it (1 or -1). CURRENT_PATH: input_buffer = the current path, the message line
// cleared, 1.
int input_path_prompt(PathPrompt ask, PromptPrefix prefix, const char* text, const char* tail);
// The gate of commands that need the current directory: 1 when its drive and path still
// exist (and it is MS-DOS's current directory again); else 0 after "Drive or Path Error",
// the list gone to the nearest existing parent when the directory vanished.
int check_current_directory();
// When the current directory is gone (or can no longer be read) on a drive that is ready:
// its nearest existing parent becomes current, with the directory on the way to the one
// left as the restore name, and 1; else 0 with nothing changed.
int leave_vanished_directory();
// buf (PATH_BUFFER_SIZE bytes) = current_drive + current_dir.
void current_path(char* buf);
void adopt_parsed_path();
// Where append_entry_name puts the row's name.
enum EntryNameMode : int {
    ENTRY_NAME_APPENDED,       // after `path`, with no separator
    ENTRY_NAME_IN_DIRECTORY,   // after `path` and a backslash (not doubled)
    ENTRY_NAME_ALONE,          // in place of `path`
};
// The row's file name put into `path` as `mode` says, "." and ext following when the row has
// an extension. path_size is the size of the buffer.
void append_entry_name(char* path, size_t path_size, EntryNameMode mode, int row);
// Fills the name and ext fields of table[index] from "NAME.EXT"; everything after the first
// dot is the extension. Longer parts are cut to the fields.
void split_name_into_entry(const char* name, FileTable& table, int index);
// "NAME.EXT", or "NAME" without an extension, of table row `row` (the spare row included).
constexpr int ROW_NAME_TEXT_SIZE = FILE_NAME_SIZE + FILE_EXT_SIZE;
const char* row_name_text(int row, char (&text)[ROW_NAME_TEXT_SIZE]);
// At the first "." of `name`: up to 3 characters after it to `ext` (4 bytes); `name` ends
// there and is cut to 8 characters.
void split_name_ext(char* name, char* ext);

int ends_with_backslash(const char* path);
void strip_trailing_backslash(char* path);
void add_trailing_backslash(char* path, size_t path_size);
void cut_last_component(char* path);

// restore_name/restore_ext = name/ext when row is -1, else the row's; restore_request = request.
void set_restore_name(const char* name, const char* ext, int row, int request);
// The cursor on the row named by restore_name and restore_ext, or pulled back into range.
void restore_cursor_by_name();

// Index of the letter's drive-table cell, or of the first empty cell.
int drive_row_index(char letter);
void build_drive_rows(int probe_network);
void ensure_drive_row(char letter);
// The letter's drive-table cell and drive row taken out, the ones after them moving up; the
// directory's rows must be read again.
void remove_drive_row(char letter);

// The current directory through the current mask into the rows after the drive rows. A
// directory past FILE_TABLE_ROW_LIMIT rows (or the memory) is listed up to there and
// "Insuffient Memory" is shown. The bits the host keeps beside a file's mode are left to
// read_stored_bits: a row has them once it is drawn, and every row before a command runs.
void read_directory();
// The row's attr made whole with the bits its host file keeps, where read_directory left them.
void read_stored_bits(int row);
// The same for every row in use.
void read_all_stored_bits();
// 1 when the names in the current directory changed since read_directory last read it (by
// another program, or by a command that has not read it again), else 0.
int directory_changed_since_read();

// Finishing routines of commands that wrote files; each sets refresh_level.
struct AfterWrite {
    bool recompute_current = false;   // the current drive's figures also when input_buffer names another
    bool wait_for_key = false;        // ends with the "Hit Any Key" pause
};
// The figures of input_buffer's drive taken again; the repaint from the marks when that is
// the current drive, else from the layout.
void finish_after_write(AfterWrite after);
// The cursor put back on table row `row`, the repaint from the marks.
void finish_on_row(int row);
struct KeepCursor {
    bool destination_typed = false;   // input_buffer names the destination
    bool wait_for_key = false;        // ends with the "Hit Any Key" pause
};
// The cursor kept on its entry; the repaint from the marks, from the layout when the typed
// destination is on another drive, from the directory read when there is none.
void finish_keep_cursor(KeepCursor keep);
