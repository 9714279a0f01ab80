// The file engine: whole-file copy through a temporary file that replaces the target only when
// it is complete, the creation probe, catenation, detab and entab, and the large block of the
// directory tree. Writes no global record; of the screen only the progress figure of a long
// file (work_progress.h), and between pieces of a file it looks for ESC and STOP, which stop
// it as "User Break". Every call but the probe and the large block runs under the
// critical-error guard, which it always removes.
#include "fileops/copy_engine.h"

#include "console/drive_table.h"
#include "console/text_buffers.h"
#include "console/text_screen.h"
#include "dialogs/work_progress.h"
#include "platform/dos/file_attributes.h"
#include "platform/dos/files.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr uint8_t TEXT_END_MARK = 0x1A;
constexpr uint8_t MODE_BINARY = 1;

constexpr uint16_t COPY_BLOCK = 32768;     // read size of copy, append and entab
// A copy without verify asks the host to copy in steps, from the first one's size up to the
// largest, each about as long as a retrace takes.
constexpr uint32_t FIRST_COPY_STEP = 2u * COPY_BLOCK;
constexpr uint32_t LARGEST_COPY_STEP = 1u << 30;
constexpr uint16_t DETAB_BLOCK = 4096;     // detab reads small blocks: a tab grows to width bytes
constexpr uint32_t DETAB_MINIMUM_OUTPUT = 32768;
constexpr uint8_t DEFAULT_TAB_WIDTH = 8;   // stands for a width of 0, which the callers never pass
constexpr uint16_t LARGE_BLOCK_PARAGRAPHS = LARGE_BLOCK_SIZE / 16;
static_assert(LARGE_BLOCK_SIZE % 16 == 0 && LARGE_BLOCK_PARAGRAPHS == 4080);

// The temporary names a copy writes under, QTMP0000.$$$ to QTMP9999.$$$.
constexpr unsigned TEMPORARY_NAME_COUNT = 10000;

// True when the MS-DOS call failed, or the guard recorded a device error while it ran: such
// a call counts as failed whatever it answered. The guard's record is cleared.
bool failed(DosError result) {
    const bool device_error = take_guard_error() != NO_GUARD_ERROR;
    return result != DOS_OK || device_error;
}

// A clean-up call whose failure changes nothing for the caller: the device error the guard
// recorded while it ran is dropped, so that it does not count against the next call.
void ignore_failure(DosError) {
    take_guard_error();
}

// The source `path` opened for reading: ERR_NONE, else the device error the guard recorded
// while it was looked for (a damaged disk: ERR_GENERAL_FAILURE), else ERR_READ_FAILURE.
ErrorCode open_source(const char* path, uint16_t& handle) {
    const DosError result = dos_open(path, DOS_OPEN_READ, handle);
    const uint8_t device_error = take_guard_error();
    if (device_error != NO_GUARD_ERROR) {
        if (result == DOS_OK)
            dos_close(handle);
        return ErrorCode(device_error);
    }
    return result == DOS_OK ? ERR_NONE : ERR_READ_FAILURE;
}

// One engine call: the guard from construction to destruction (a record left from before is
// dropped), and the working buffer, freed before the guard goes.
class EngineCall {
public:
    EngineCall() {
        install_error_guard();
        take_guard_error();
    }
    ~EngineCall() {
        if (buffer_)
            ignore_failure(dos_free_memory(buffer_));
        remove_error_guard();
    }
    EngineCall(const EngineCall&) = delete;
    EngineCall& operator=(const EngineCall&) = delete;

    // False when MS-DOS cannot give `bytes` (rounded up to whole paragraphs).
    bool allocate(uint32_t bytes) {
        const uint32_t paragraphs = (bytes + 15) / 16;
        uint16_t largest = 0;
        void* block = nullptr;
        if (paragraphs > 0xFFFF || failed(dos_allocate_memory(uint16_t(paragraphs), block, largest)))
            return false;
        buffer_ = static_cast<uint8_t*>(block);
        return true;
    }
    uint8_t* buffer() const { return buffer_; }

private:
    uint8_t* buffer_ = nullptr;
};

// An MS-DOS handle, closed at the latest when it goes out of scope.
struct OpenHandle {
    uint16_t number = 0;
    bool open = false;

    OpenHandle() = default;
    OpenHandle(const OpenHandle&) = delete;
    OpenHandle& operator=(const OpenHandle&) = delete;
    ~OpenHandle() { close(); }

    // False when the close failed (for a file being written: its last data may be lost).
    bool close() {
        if (!open)
            return true;
        open = false;
        return !failed(dos_close(number));
    }
};

// A file written beside its target, under a temporary name or, where the drive allows, under
// none until it is complete; deleted on the way out unless `kept` (it has become the target).
// A stop of the program removes it while it has its temporary name.
struct TemporaryFile {
    char path[DOS_PATH_MAX] = "";   // "" while it has no name
    OpenHandle file;
    bool kept = false;
    bool removed_at_stop = false;

    void name_temporarily(const char* name) {
        copy_text(path, name);
        set_file_removed_at_stop(path);
        removed_at_stop = true;
    }

    ~TemporaryFile() {
        file.close();
        if (path[0] != '\0' && !kept) {
            ignore_failure(dos_set_attributes(path, 0));
            ignore_failure(dos_delete(path));
        }
        if (removed_at_stop)
            set_file_removed_at_stop(nullptr);
    }
};

// Length of the directory part of `path`: up to and including its last '\', '/' or the
// drive's ':'; 0 for a bare name. Never stops inside a double-byte character.
size_t directory_part_length(const char* path) {
    size_t length = 0;
    for (size_t i = 0; path[i] != '\0'; ++i) {
        if (is_kanji_lead_byte(uint8_t(path[i])) && path[i + 1] != '\0') {
            ++i;
            continue;
        }
        if (path[i] == '\\' || path[i] == '/' || path[i] == ':')
            length = i + 1;
    }
    return length;
}

// Copies the directory part of `path` into `directory`; false when it does not fit.
bool directory_of(const char* path, char (&directory)[DOS_PATH_MAX]) {
    const size_t length = directory_part_length(path);
    if (length >= sizeof directory)
        return false;
    std::memcpy(directory, path, length);
    directory[length] = '\0';
    return true;
}

// Gives `temporary` the first temporary name in the directory of `target` that `take` (a
// create or a naming) finds free. False when none can be had or the directory refuses it.
template <typename Take>
bool take_temporary_name(const char* target, TemporaryFile& temporary, Take take) {
    char directory[DOS_PATH_MAX];
    if (!directory_of(target, directory))
        return false;
    for (unsigned number = 0; number < TEMPORARY_NAME_COUNT; ++number) {
        char name[13];
        std::snprintf(name, sizeof name, "QTMP%04u.$$$", number);
        char path[DOS_PATH_MAX];
        if (!copy_text(path, directory) || !append_text(path, name))
            return false;
        // A stop between making the file and noting it would leave it behind.
        dos_begin_critical_section();
        const DosError result = take(path);
        if (result == DOS_OK)
            temporary.name_temporarily(path);
        dos_end_critical_section();
        const bool device_error = take_guard_error() != NO_GUARD_ERROR;
        if (result == DOS_OK)
            return !device_error;   // after a device error the file goes again with `temporary`
        if (result != DOS_ERR_FILE_EXISTS || device_error)
            return false;
    }
    return false;
}

// Creates a file of a name that did not exist, in the directory of `target`.
bool create_temporary_beside(const char* target, TemporaryFile& temporary) {
    return take_temporary_name(target, temporary, [&](const char* path) {
        const DosError result = dos_create_new(path, 0, temporary.file.number);
        temporary.file.open = result == DOS_OK;
        return result;
    });
}

// Gives the complete file without a name a temporary name in the directory of `target`.
bool name_unnamed_beside(const char* target, TemporaryFile& temporary) {
    const uint16_t handle = temporary.file.number;
    return take_temporary_name(target, temporary, [&](const char* path) { return dos_name_unnamed(handle, path); });
}

// Creates a file without a name, with `attributes`, in the directory of `target`; false where
// the drive cannot.
bool create_unnamed_beside(const char* target, uint16_t attributes, TemporaryFile& temporary) {
    char directory[DOS_PATH_MAX];
    if (!directory_of(target, directory) || failed(dos_create_unnamed(directory, uint8_t(attributes), temporary.file.number)))
        return false;
    temporary.file.open = true;
    return true;
}

// The progress of one file's work, counted in the bytes taken from its source: between two
// pieces the look for a stop, and the figure against the source's length.
class SourceProgress {
public:
    explicit SourceProgress(uint16_t source) : source_(source) {}

    // `bytes` more were taken from the source: true when the user asks to stop.
    bool took(uint64_t bytes) {
        done_ += bytes;
        return item_.stop_asked([this] {
            uint64_t length = 0;
            failed(dos_get_file_length(source_, length));
            return WorkAmount{done_, length};
        });
    }

private:
    ItemProgress item_;
    uint16_t source_;
    uint64_t done_ = 0;
};

// The size of the next step of a copy the host does, after one that took `retraces`: twice as
// large after one within a retrace, half as large after one of more than two.
uint32_t next_copy_step(uint32_t step, uint64_t retraces) {
    if (retraces == 0 && step < LARGEST_COPY_STEP)
        return step * 2;
    if (retraces > 2 && step > COPY_BLOCK)
        return step / 2;
    return step;
}

// Writes `count` bytes, in writes of at most COPY_BLOCK: ERR_NONE, ERR_WRITE_FAULT when a
// write fails, ERR_DISK_FULL when one stores fewer bytes than given. Nothing is written for a
// count of 0 (a write of nothing would set the file's end).
ErrorCode write_block(uint16_t handle, const uint8_t* data, uint32_t count) {
    while (count > 0) {
        const uint16_t part = uint16_t(count < COPY_BLOCK ? count : COPY_BLOCK);
        uint16_t done = 0;
        if (failed(dos_write(handle, data, part, done)))
            return ERR_WRITE_FAULT;
        if (done < part)
            return ERR_DISK_FULL;
        data += part;
        count -= part;
    }
    return ERR_NONE;
}

// Reads the last `count` bytes of the file back into `read_back` and compares them with
// `data`: ERR_NONE, ERR_READ_FAILURE when the read-back cannot be made, ERR_VERIFY_FAULT when
// it differs.
ErrorCode verify_block(uint16_t handle, const uint8_t* data, uint16_t count, uint8_t* read_back) {
    uint32_t position = 0;
    if (failed(dos_seek(handle, SEEK_FROM_END, -int32_t(count), position)))
        return ERR_READ_FAILURE;
    uint16_t done = 0;
    if (failed(dos_read(handle, read_back, count, done)))
        return ERR_READ_FAILURE;
    return done == count && std::memcmp(data, read_back, count) == 0 ? ERR_NONE : ERR_VERIFY_FAULT;
}

// Copies the rest of `source` to `target` without passing the bytes through a buffer of ours,
// in steps. ERR_NONE, 10, 11, 15 or 16.
ErrorCode copy_contents_unverified(uint16_t source, uint16_t target, SourceProgress& progress) {
    uint32_t step = FIRST_COPY_STEP;
    while (true) {
        const uint64_t began = retrace_count();
        uint32_t got = 0, stored = 0;
        bool source_failed = false;
        if (failed(dos_copy_between(source, target, step, got, stored, source_failed)))
            return source_failed ? ERR_READ_FAILURE : ERR_WRITE_FAULT;
        if (stored < got)
            return ERR_DISK_FULL;
        if (got < step)
            return ERR_NONE;
        const uint64_t retraces = retrace_count() - began;
        if (progress.took(got))
            return ERR_USER_BREAK;
        step = next_copy_step(step, retraces);
    }
}

// Copies the rest of `source` to `target` in COPY_BLOCK reads, each block read back and
// compared when `read_back` is given. ERR_NONE, 10, 11, 15, 16 or 20.
ErrorCode copy_contents(uint16_t source, uint16_t target, uint8_t* data, uint8_t* read_back, SourceProgress& progress) {
    if (!read_back)
        return copy_contents_unverified(source, target, progress);
    while (true) {
        uint16_t got = 0;
        if (failed(dos_read(source, data, COPY_BLOCK, got)))
            return ERR_READ_FAILURE;
        ErrorCode error = write_block(target, data, got);
        if (error == ERR_NONE && read_back && got > 0)
            error = verify_block(target, data, got, read_back);
        if (error != ERR_NONE)
            return error;
        if (got < COPY_BLOCK)
            return ERR_NONE;
        if (progress.took(got))
            return ERR_USER_BREAK;
    }
}

// The attribute byte the copy of the open file `source` gets; the source's are asked for only
// when they are kept.
uint16_t copied_attributes(uint16_t source, CopyFlags flags) {
    if (!(flags.keep_attributes & 1) || (flags.archive_only & 1))
        return DOS_ATTR_ARCHIVE;
    uint16_t source_attributes = 0;
    if (failed(dos_get_handle_attributes(source, source_attributes)) || source_attributes == 0)
        return DOS_ATTR_ARCHIVE;
    return source_attributes;
}

// Puts the complete temporary file in the target's place. With `target_exists` the target's
// attributes are cleared first, so that a read-only, hidden or system file can be replaced;
// they are put back when the replacement fails. A drive without the one-step replacement
// deletes the old target and renames.
bool replace_target(const char* temporary, const char* target, uint8_t target_exists) {
    uint16_t old_attributes = 0;
    const bool clear_first = (target_exists & 1) && !failed(dos_get_attributes(target, old_attributes)) &&
                             !(old_attributes & (DOS_ATTR_DIRECTORY | DOS_ATTR_VOLUME));
    if (clear_first)
        ignore_failure(dos_set_attributes(target, DOS_ATTR_ARCHIVE));
    DosError result = dos_rename_replace(temporary, target);
    bool done = !failed(result);
    if (!done && result == DOS_ERR_INVALID_FUNCTION) {
        ignore_failure(dos_set_attributes(target, 0));
        const DosError deleted = dos_delete(target);
        const bool gone = !failed(deleted) || deleted == DOS_ERR_FILE_NOT_FOUND;
        done = gone && !failed(dos_rename(temporary, target));
    }
    if (!done && clear_first)
        ignore_failure(dos_set_attributes(target, old_attributes));
    return done;
}

// The working state of one tab conversion: the output area and what it holds, and the
// conversion's column (bytes since the last line feed or tab; wider than the original
// 16 bits so that a line of 64 KB and more keeps its tab stops).
struct TabConversion {
    uint16_t target = 0;
    uint8_t* output = nullptr;
    uint32_t capacity = 0;
    uint32_t used = 0;
    uint32_t column = 0;
    uint8_t width = DEFAULT_TAB_WIDTH;
    uint32_t pending_spaces = 0;   // entab: spaces not yet written
    uint32_t distance = 0;         // entab: spaces from the first pending one to the tab stop; 0 = not known

    ErrorCode flush() {
        const ErrorCode error = write_block(target, output, used);
        used = 0;
        return error;
    }
    // The output area is written out whenever it is full, so no block overruns it.
    ErrorCode put(uint8_t byte, uint32_t count = 1) {
        for (uint32_t i = 0; i < count; ++i) {
            if (used == capacity) {
                const ErrorCode error = flush();
                if (error != ERR_NONE)
                    return error;
            }
            output[used++] = byte;
        }
        return ERR_NONE;
    }
};

uint8_t usable_tab_width(uint8_t tab_width) { return tab_width == 0 ? DEFAULT_TAB_WIDTH : tab_width; }

ErrorCode detab_byte(TabConversion& c, uint8_t byte) {
    if (byte == '\t') {
        const uint32_t spaces = c.width - c.column % c.width;
        c.column = 0;
        return c.put(' ', spaces);
    }
    c.column = byte == '\n' ? 0 : c.column + 1;
    return c.put(byte);
}

ErrorCode write_pending_spaces(TabConversion& c) {
    const uint32_t spaces = c.pending_spaces;
    c.pending_spaces = 0;
    c.distance = 0;
    return c.put(' ', spaces);
}

ErrorCode entab_byte(TabConversion& c, uint8_t byte) {
    ++c.column;
    if (byte == ' ') {
        ++c.pending_spaces;
        if (c.distance == 0) {
            const uint32_t r = c.column % c.width;
            c.distance = r == 0 ? 1 : c.width - r + 1;
        }
        if (c.pending_spaces < c.distance)
            return ERR_NONE;
        c.pending_spaces = 0;
        c.distance = 0;
        c.column = 0;
        return c.put('\t');
    }
    ErrorCode error = write_pending_spaces(c);
    if (error == ERR_NONE)
        error = c.put(byte);
    if (byte == '\n' || byte == '\t')
        c.column = 0;
    return error;
}

using ConvertByte = ErrorCode (*)(TabConversion&, uint8_t);

// Reads `source` in `block`-byte reads into `input` and converts it byte by byte into the
// output area, which is written out after each block. ERR_NONE, 10, 11, 15 or 16.
ErrorCode convert_text(uint16_t source, TabConversion& c, uint8_t* input, uint16_t block, ConvertByte convert) {
    SourceProgress progress(source);
    while (true) {
        uint16_t got = 0;
        if (failed(dos_read(source, input, block, got)))
            return ERR_READ_FAILURE;
        for (uint16_t i = 0; i < got; ++i) {
            const ErrorCode error = convert(c, input[i]);
            if (error != ERR_NONE)
                return error;
        }
        const ErrorCode error = c.flush();
        if (error != ERR_NONE || got < block)
            return error;
        if (progress.took(got))
            return ERR_USER_BREAK;
    }
}

// The end of a conversion that `error` ended: a stopped one leaves no part of its target.
ErrorCode end_conversion(ErrorCode error, const char* target, OpenHandle& out) {
    if (error == ERR_USER_BREAK) {
        out.close();
        failed(dos_delete(target));
    } else if (error == ERR_NONE && !out.close()) {
        error = ERR_WRITE_FAULT;
    }
    return error;
}

// Opens the source and creates the target of a conversion: ERR_NONE, 11 or 10.
ErrorCode open_conversion(const char* source, const char* target, OpenHandle& in, OpenHandle& out) {
    if (failed(dos_open(source, DOS_OPEN_READ, in.number)))
        return ERR_READ_FAILURE;
    in.open = true;
    if (failed(dos_create(target, 0, out.number)))
        return ERR_WRITE_FAULT;
    out.open = true;
    return ERR_NONE;
}

// Where an append began: whether this call created the target, its length then (once
// `measured`), and whether its last byte, a text end mark, is being overwritten.
struct AppendStart {
    bool created = false;
    bool measured = false;
    uint64_t length = 0;
    bool end_mark_overwritten = false;
};

// Opens the target of an append (creating it when missing) and seeks to where the data goes.
// ERR_NONE or ERR_WRITE_FAULT.
ErrorCode open_append_target(const char* target, uint8_t mode, OpenHandle& out, AppendStart& start) {
    const DosError opened = dos_open(target, DOS_OPEN_READ_WRITE, out.number);
    if (failed(opened)) {
        if (opened != DOS_ERR_FILE_NOT_FOUND || failed(dos_create(target, 0, out.number)))
            return ERR_WRITE_FAULT;
        start.created = true;
    }
    out.open = true;
    if (failed(dos_seek_wide(out.number, SEEK_FROM_END, 0, start.length)))
        return ERR_WRITE_FAULT;
    start.measured = true;
    if (start.length == 0)
        return ERR_NONE;
    uint32_t position = 0;
    uint8_t last = 0;
    uint16_t done = 0;
    if (failed(dos_seek(out.number, SEEK_FROM_END, -1, position)) || failed(dos_read(out.number, &last, 1, done)) || done != 1)
        return ERR_WRITE_FAULT;
    if ((mode & 1) != MODE_BINARY && last == TEXT_END_MARK) {
        start.end_mark_overwritten = true;
        return failed(dos_seek(out.number, SEEK_FROM_END, -1, position)) ? ERR_WRITE_FAULT : ERR_NONE;
    }
    return ERR_NONE;
}

// After a failed append: the target as it was before (cut back to its length, its end mark
// put back), or gone when this call created it.
void undo_append(const char* target, OpenHandle& out, const AppendStart& start) {
    if (start.created) {
        out.close();
        ignore_failure(dos_delete(target));
        return;
    }
    if (!out.open || !start.measured)
        return;
    uint64_t position = 0;
    uint16_t done = 0;
    if (start.end_mark_overwritten) {
        const uint8_t mark = TEXT_END_MARK;
        if (failed(dos_seek_wide(out.number, SEEK_FROM_START, int64_t(start.length - 1), position)) ||
            failed(dos_write(out.number, &mark, 1, done)))
            return;
    }
    if (!failed(dos_seek_wide(out.number, SEEK_FROM_START, int64_t(start.length), position)))
        ignore_failure(dos_write(out.number, nullptr, 0, done));
}

// Puts the complete temporary file, closed and named, in the target's place.
ErrorCode put_in_place(TemporaryFile& temporary, const char* target, uint8_t target_exists) {
    if (!replace_target(temporary.path, target, target_exists))
        return ERR_WRITE_FAULT;
    temporary.kept = true;
    return ERR_NONE;
}

// Names the complete unnamed copy `target`. When a file of that name came meanwhile, the copy
// is named as a temporary file first and then replaces it.
ErrorCode name_new_target(TemporaryFile& temporary, const char* target) {
    const DosError named = dos_name_unnamed(temporary.file.number, target);
    if (!failed(named)) {
        // Ours until closed: it goes again when the close fails.
        if (!copy_text(temporary.path, target))
            temporary.path[0] = '\0';
        if (!temporary.file.close())
            return ERR_WRITE_FAULT;
        temporary.kept = true;
        return ERR_NONE;
    }
    if (named != DOS_ERR_FILE_EXISTS || !name_unnamed_beside(target, temporary) || !temporary.file.close())
        return ERR_WRITE_FAULT;
    return put_in_place(temporary, target, 0);
}

// Closes the complete copy just named in `directory` after `source`; when the close fails, the
// copy goes again.
ErrorCode close_named_after(TemporaryFile& temporary, const char* directory, const char* source) {
    if (temporary.file.close()) {
        temporary.kept = true;
        return ERR_NONE;
    }
    char name[DOS_NAME_SIZE];
    if (failed(dos_find_namesake(source, directory, name)) || !copy_text(temporary.path, directory) ||
        !append_text(temporary.path, name))
        temporary.path[0] = '\0';
    return ERR_WRITE_FAULT;
}

// Puts the complete temporary file, closed and named, into `directory` under the host name of
// `source`: a new entry, or in place of the namesake there when `target_exists` says there is one
// or one came meanwhile.
ErrorCode put_after_source(TemporaryFile& temporary, const char* directory, const char* source, uint8_t target_exists) {
    if (!(target_exists & 1)) {
        const DosError renamed = dos_rename_after(temporary.path, source);
        if (!failed(renamed)) {
            temporary.kept = true;
            return ERR_NONE;
        }
        if (renamed != DOS_ERR_FILE_EXISTS)
            return ERR_WRITE_FAULT;
    }
    char name[DOS_NAME_SIZE];
    char namesake[DOS_PATH_MAX];
    if (failed(dos_find_namesake(source, directory, name)) || !copy_text(namesake, directory) || !append_text(namesake, name))
        return ERR_WRITE_FAULT;
    return put_in_place(temporary, namesake, target_exists);
}

}  // namespace

ErrorCode copy_file(const char* source, const char* target, CopyFlags flags) {
    EngineCall call;
    const bool verifying = flags.verify & 1;
    if (!call.allocate(verifying ? 2u * COPY_BLOCK : COPY_BLOCK))
        return ERR_NO_MEMORY;
    OpenHandle in;
    if (const ErrorCode error = open_source(source, in.number); error != ERR_NONE)
        return error;
    in.open = true;
    uint16_t date = 0, time = 0;
    if (failed(dos_get_file_time(in.number, date, time)))
        return ERR_READ_FAILURE;

    // The copy is written without a name where the drive allows, so that nothing of it shows
    // before it is complete and a stop leaves nothing; complete, it takes the target's name or
    // the source's host name, or a temporary name first where it is to replace a file there.
    // Elsewhere it is written under a temporary name from the start.
    const uint16_t attributes = copied_attributes(in.number, flags);
    const bool into_directory = target[directory_part_length(target)] == '\0';
    TemporaryFile temporary;
    const bool unnamed = create_unnamed_beside(target, attributes, temporary);
    if (!unnamed && !create_temporary_beside(target, temporary))
        return ERR_WRITE_FAULT;
    uint8_t* const data = call.buffer();
    SourceProgress progress(in.number);
    const ErrorCode error =
        copy_contents(in.number, temporary.file.number, data, verifying ? data + COPY_BLOCK : nullptr, progress);
    if (error != ERR_NONE)
        return error;
    if (failed(dos_set_file_time(temporary.file.number, date, time)))
        return ERR_WRITE_FAULT;
    if (unnamed && !(flags.target_exists & 1)) {
        if (!into_directory)
            return name_new_target(temporary, target);
        const DosError named = dos_name_unnamed_after(temporary.file.number, target, in.number);
        if (!failed(named))
            return close_named_after(temporary, target, source);
        if (named != DOS_ERR_FILE_EXISTS)
            return ERR_WRITE_FAULT;
    }
    in.close();
    if (unnamed && !name_unnamed_beside(target, temporary))
        return ERR_WRITE_FAULT;
    if (!temporary.file.close())
        return ERR_WRITE_FAULT;
    if (!unnamed && attributes != DOS_ATTR_ARCHIVE)   // a file just made has the archive attribute alone
        ignore_failure(dos_set_attributes(temporary.path, attributes));
    if (into_directory)
        return put_after_source(temporary, target, source, flags.target_exists);
    return put_in_place(temporary, target, flags.target_exists);
}

uint8_t create_probe(const char* path) {
    uint16_t handle = 0;
    const DosError result = dos_create_new(path, 0, handle);
    if (result != DOS_OK)
        return uint8_t(result);
    dos_close(handle);
    return ERR_NONE;
}

ErrorCode append_file(const char* source, const char* target, uint8_t mode) {
    EngineCall call;
    if (!call.allocate(COPY_BLOCK))
        return ERR_NO_MEMORY;
    OpenHandle in;
    if (failed(dos_open(source, DOS_OPEN_READ, in.number)))
        return ERR_READ_FAILURE;
    in.open = true;
    OpenHandle out;
    AppendStart start;
    ErrorCode error = open_append_target(target, mode, out, start);
    SourceProgress progress(in.number);
    if (error == ERR_NONE)
        error = copy_contents(in.number, out.number, call.buffer(), nullptr, progress);
    if (error == ERR_NONE && start.end_mark_overwritten) {
        // The file ends where the appended data ends, also when there was none: the end
        // mark goes even for an empty source.
        uint16_t done = 0;
        if (failed(dos_write(out.number, nullptr, 0, done)))
            error = ERR_WRITE_FAULT;
    }
    if (error == ERR_NONE && !out.close())
        error = ERR_WRITE_FAULT;
    if (error != ERR_NONE)
        undo_append(target, out, start);
    return error;
}

ErrorCode detab_file(const char* source, const char* target, uint8_t tab_width) {
    EngineCall call;
    TabConversion c;
    c.width = usable_tab_width(tab_width);
    c.capacity = c.width > 8 ? uint32_t(DETAB_BLOCK) * c.width : DETAB_MINIMUM_OUTPUT;
    if (!call.allocate(DETAB_BLOCK + c.capacity))
        return ERR_NO_MEMORY;
    c.output = call.buffer() + DETAB_BLOCK;
    OpenHandle in, out;
    ErrorCode error = open_conversion(source, target, in, out);
    if (error != ERR_NONE)
        return error;
    c.target = out.number;
    error = convert_text(in.number, c, call.buffer(), DETAB_BLOCK, detab_byte);
    return end_conversion(error, target, out);
}

ErrorCode entab_file(const char* source, const char* target, uint8_t tab_width) {
    EngineCall call;
    if (!call.allocate(2u * COPY_BLOCK))
        return ERR_NO_MEMORY;
    TabConversion c;
    c.width = usable_tab_width(tab_width);
    c.output = call.buffer() + COPY_BLOCK;
    c.capacity = COPY_BLOCK;
    OpenHandle in, out;
    ErrorCode error = open_conversion(source, target, in, out);
    if (error != ERR_NONE)
        return error;
    c.target = out.number;
    error = convert_text(in.number, c, call.buffer(), COPY_BLOCK, entab_byte);
    if (error == ERR_NONE)
        error = write_pending_spaces(c);
    if (error == ERR_NONE)
        error = c.flush();
    return end_conversion(error, target, out);
}

ErrorCode alloc_large_block(void*& block) {
    uint16_t largest = 0;
    void* got = nullptr;
    if (dos_allocate_memory(LARGE_BLOCK_PARAGRAPHS, got, largest) != DOS_OK)
        return ERR_NO_MEMORY;
    block = got;
    return ERR_NONE;
}

void free_large_block(void*& block) {
    if (!block)
        return;
    dos_free_memory(block);
    block = nullptr;
}
