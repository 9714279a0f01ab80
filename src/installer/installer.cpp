// The installer's two runs. Console text goes out character by character through the MS-DOS
// console; keys come from its direct input without echo.
#include "installer/installer.h"

#include "config/config_block.h"
#include "config/config_text.h"
#include "console/background.h"
#include "console/keyboard.h"
#include "console/text_screen.h"
#include "platform/dos/console.h"
#include "platform/dos/file_attributes.h"
#include "platform/dos/files.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* TEXT_NAME = "QUEN.CNF";
// The program file under its classic name, then under the host's.
constexpr const char* PROGRAM_NAMES[] = {"QUEN.EXE", "QUEN"};
constexpr const char BANNER[] = " << QUEN Ver 4.30 by Q.Zandoval >> ";
static_assert(sizeof BANNER == sizeof ProgramData::banner);

constexpr uint16_t IO_CHUNK = 32768;
constexpr uint32_t COPY_STEP = 1u << 20;
// The new program file until it replaces the old one.
constexpr const char* TEMPORARY_NAME = "QUEN.$$$";

// The configuration text as read, one byte more than accepted to tell a text too large.
char text_buffer[CONFIG_TEXT_MAX + 1];
size_t text_size = 0;

ConfigBlock image;
const char* program_name = PROGRAM_NAMES[0];

void say(const char* text) {
    for (; *text != 0; ++text)
        dos_character_output(uint8_t(*text));
}

void say_abort_install() { say("\r\nAbort installing QUEN.EXE.\r\n"); }

// A failure of our own: the reason, then the abort line, and the end.
[[noreturn]] void stop(int exit_code, const char* reason) {
    say("\r\n");
    say(reason);
    say("\r\n");
    say_abort_install();
    dos_terminate(exit_code);
}

[[noreturn]] void stop_on_text(const ConfigTextReport& report) {
    char reason[160];
    if (report.line > 0)
        std::snprintf(reason, sizeof reason, "QUEN.CNF line %d: %s.", report.line,
                      config_text_result_text(report.result));
    else
        std::snprintf(reason, sizeof reason, "QUEN.CNF: %s.", config_text_result_text(report.result));
    stop(INSTALL_EXIT_BAD_TEXT, reason);
}

[[noreturn]] void stop_on_program_file(const char* what) {
    char reason[120];
    std::snprintf(reason, sizeof reason, "Cannot %s QUEN.EXE.", what);
    stop(INSTALL_EXIT_WRITE_FAILED, reason);
}

bool read_all(uint16_t handle, char* buffer, size_t capacity, size_t& size) {
    size = 0;
    while (size < capacity) {
        const size_t want = capacity - size < IO_CHUNK ? capacity - size : IO_CHUNK;
        uint16_t done = 0;
        if (dos_read(handle, buffer + size, uint16_t(want), done) != DOS_OK)
            return false;
        if (done == 0)
            break;
        size += done;
    }
    return true;
}

enum OpenResult { OPENED, MISSING, NOT_A_FILE };

// Opens `name` only when it is a file: a device (a pipe, a socket) is closed again at once.
OpenResult open_file(const char* name, uint8_t mode, uint16_t& handle) {
    if (dos_open(name, mode, handle) != DOS_OK)
        return MISSING;
    uint16_t info = 0;
    if (dos_ioctl_device_info(handle, info) == DOS_OK && !(info & DOS_DEVICE_INFO_DEVICE))
        return OPENED;
    dos_close(handle);
    return NOT_A_FILE;
}

// The whole configuration text into text_buffer.
void load_configuration_text() {
    uint16_t handle;
    if (open_file(TEXT_NAME, DOS_OPEN_READ, handle) != OPENED)
        stop_on_text({CONFIG_TEXT_CANNOT_OPEN, 0, 0});
    const bool read = read_all(handle, text_buffer, sizeof text_buffer, text_size);
    dos_close(handle);
    if (!read)
        stop_on_text({CONFIG_TEXT_CANNOT_OPEN, 0, 0});
    if (text_size > CONFIG_TEXT_MAX)
        stop_on_text({CONFIG_TEXT_TOO_LARGE, 0, 0});
}

void require_configuration_text() {
    uint16_t handle;
    switch (open_file(TEXT_NAME, DOS_OPEN_READ, handle)) {
    case OPENED:
        dos_close(handle);
        return;
    case NOT_A_FILE:
        stop(INSTALL_EXIT_BAD_TEXT, "QUEN.CNF is not a regular file.");
    case MISSING:
        break;
    }
    say("\r\nQUEN.CNF is not found in current directory.\r\n");
    say_abort_install();
    dos_terminate(INSTALL_EXIT_NO_TEXT);
}

void require_program_file() {
    for (const char* name : PROGRAM_NAMES) {
        uint16_t handle;
        switch (open_file(name, DOS_OPEN_READ, handle)) {
        case OPENED:
            dos_close(handle);
            program_name = name;
            return;
        case NOT_A_FILE:
            stop(INSTALL_EXIT_NO_PROGRAM, "QUEN.EXE is not a regular file.");
        case MISSING:
            break;
        }
    }
    say("QUEN.EXE");
    say(" is not found in current drive.\r\n");
    say("Abort intalling ");
    say("QUEN.EXE");
    say("\r\n");
    dos_terminate(INSTALL_EXIT_NO_PROGRAM);
}

// MS-DOS refuses a read-only file for writing, whoever the host user is.
bool is_read_only(const char* name) {
    uint16_t attributes = 0;
    return dos_get_attributes(name, attributes) != DOS_OK || (attributes & DOS_ATTR_READ_ONLY);
}

DosError open_for_writing(const char* name, uint16_t& handle) {
    if (is_read_only(name))
        return DOS_ERR_ACCESS_DENIED;
    return open_file(name, DOS_OPEN_READ_WRITE, handle) == OPENED ? DOS_OK : DOS_ERR_ACCESS_DENIED;
}

bool write_at(uint16_t handle, uint32_t position, const void* data, uint16_t length) {
    uint32_t at = 0;
    if (dos_seek(handle, SEEK_FROM_START, int32_t(position), at) != DOS_OK || at != position)
        return false;
    uint16_t done = 0;
    return dos_write(handle, data, length, done) == DOS_OK && done == length;
}

// The block's file position, or a stop when it cannot be known.
uint32_t locate_block() {
    uint16_t handle;
    if (open_file(program_name, DOS_OPEN_READ, handle) != OPENED)
        stop_on_program_file("read");
    uint32_t position = 0;
    const BlockSearch found = find_block_position(handle, position);
    dos_close(handle);
    switch (found) {
    case BLOCK_FOUND:
        return position;
    case BLOCK_NO_BANNER:
        stop(INSTALL_EXIT_NO_BLOCK, "The configuration block is not found in QUEN.EXE.");
    case BLOCK_SEVERAL_BANNERS:
        stop(INSTALL_EXIT_NO_BLOCK, "QUEN.EXE holds more than one configuration block.");
    case BLOCK_CUT_SHORT:
        break;
    }
    stop(INSTALL_EXIT_NO_BLOCK, "QUEN.EXE ends inside its configuration block.");
}

// The whole program file behind the position of `target`.
bool copy_program_file(uint16_t target) {
    uint16_t source;
    if (open_file(program_name, DOS_OPEN_READ, source) != OPENED)
        return false;
    bool copied = true;
    for (;;) {
        uint32_t read = 0, written = 0;
        bool source_failed = false;
        if (dos_copy_between(source, target, COPY_STEP, read, written, source_failed) != DOS_OK ||
            written < read) {
            copied = false;
            break;
        }
        if (read < COPY_STEP)
            break;
    }
    return dos_close(source) == DOS_OK && copied;
}

// The write plan carried out on the open copy of the program file.
bool patch_program_file(uint16_t handle, uint32_t block) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&image);
    bool written = true;
    for (const BlockSpan& span : INSTALLED_SPANS)
        written = written && write_at(handle, block + span.offset, bytes + span.offset, span.length);
    return written;
}

// The new program is written beside the old one and renamed into its place, so that a program
// file in use (a run of it in another terminal) can be replaced and a failure leaves the old
// one as it was. It gets the old one's mode, and the date and time given.
void replace_program_file(uint32_t block, uint16_t date, uint16_t time) {
    if (is_read_only(program_name))
        stop_on_program_file("write the read-only");
    uint16_t handle;
    const DosError created = dos_create_new(TEMPORARY_NAME, 0, handle);
    if (created == DOS_ERR_FILE_EXISTS)
        stop(INSTALL_EXIT_WRITE_FAILED, "QUEN.$$$ is in the way: remove it and install again.");
    if (created != DOS_OK)
        stop(INSTALL_EXIT_WRITE_FAILED, "Cannot create QUEN.$$$ beside QUEN.EXE.");
    const bool written = copy_program_file(handle) && patch_program_file(handle, block) &&
                         dos_set_file_time(handle, date, time) == DOS_OK;
    const bool closed = dos_close(handle) == DOS_OK;
    if (written && closed && dos_rename_replace(TEMPORARY_NAME, program_name) == DOS_OK)
        return;
    dos_delete(TEMPORARY_NAME);
    stop_on_program_file("write");
}

int days_in_month(int year, int month) {
    static constexpr int DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : DAYS[month - 1];
}

// The packed date and time one two-second step on: the seconds carry into the minute, and on
// into the hour, day, month and year. The last moment a packed date holds (2107-12-31
// 23:59:58) stays.
void step_two_seconds(uint16_t& date, uint16_t& time) {
    int steps = time & 0x1F, minute = (time >> 5) & 0x3F, hour = time >> 11;
    int day = date & 0x1F, month = (date >> 5) & 0x0F, year = 1980 + (date >> 9);
    bool carry = ++steps == 30;
    if (carry) {
        steps = 0;
        carry = ++minute == 60;
    }
    if (carry) {
        minute = 0;
        carry = ++hour == 24;
    }
    if (carry) {
        hour = 0;
        carry = ++day > days_in_month(year, month);
    }
    if (carry) {
        day = 1;
        carry = ++month > 12;
    }
    if (carry) {
        month = 1;
        if (++year > 2107)
            return;
    }
    date = uint16_t((year - 1980) << 9 | month << 5 | day);
    time = uint16_t(hour << 11 | minute << 5 | steps);
}

void install() {
    require_program_file();
    FindData found{};
    dos_set_transfer_area(&found);
    if (dos_find_first(program_name, DOS_ATTR_FILE_BITS) != DOS_OK)
        stop_on_program_file("find");
    uint16_t date = found.date;
    uint16_t time = found.time;
    step_two_seconds(date, time);

    load_configuration_text();
    clear_installation_image(image);
    const ConfigTextReport report = read_configuration_text(text_buffer, text_size, image);
    if (report.result != CONFIG_TEXT_OK)
        stop_on_text(report);

    replace_program_file(locate_block(), date, time);
    say("\r\nInstration of ");
    say("QUEN.EXE");
    say(" ends successfully\r\n");
    dos_terminate(INSTALL_EXIT_DONE);
}

// Green, red, blue of the triple as an array of three.
uint16_t& component(PaletteTriple& triple, int index) {
    return index == 0 ? triple.green : index == 1 ? triple.red : triple.blue;
}

int edit_background_palette(PaletteTriple& palette_a, PaletteTriple& palette_b, bool edit_b) {
    PaletteTriple& edited = edit_b ? palette_b : palette_a;
    set_background(BACKGROUND_ON, palette_a, palette_b);
    say("\r\nChange Color Palette in QUEN.CNF\r\n");
    say("To change Color Palette, \r\n");
    say("Use 1<->4 (Green), 2<->5 (Red), 3<->6 (Cyan)\r\n");
    say("Ret to Decide, ESC to Abort \r\n");
    KeyCode key;
    while ((key = wait_for_key_char()) != '\r' && key != 0x1B) {
        if (key < '1' || key > '6')
            continue;
        const int index = (key - '1') % 3;
        uint16_t& value = component(edited, index);
        // The words are signed in the text: a value read below 0 steps up from there.
        int v = int16_t(value);
        if (key <= '3') {
            if (--v < 0) {
                dos_character_output(0x07);
                v = 0;
            }
        } else if (++v > 15) {
            dos_character_output(0x07);
            v = 15;
        }
        value = uint16_t(v);
        set_background(BACKGROUND_ON, palette_a, palette_b);
    }
    set_background(BACKGROUND_RESET, palette_a, palette_b);
    return key == '\r' ? 1 : 0;
}

// Writes the changed bytes of the rewritten text over the file, in place.
bool write_changed_bytes(const char* before, const char* after, size_t size) {
    size_t first = 0;
    while (first < size && before[first] == after[first])
        ++first;
    if (first == size)
        return true;
    size_t end = size;
    while (end > first && before[end - 1] == after[end - 1])
        --end;
    uint16_t handle;
    if (open_for_writing(TEXT_NAME, handle) != DOS_OK)
        return false;
    const bool written = write_at(handle, uint32_t(first), after + first, uint16_t(end - first));
    return dos_close(handle) == DOS_OK && written;
}

char rewritten[CONFIG_TEXT_MAX + 1];

// The text with new palette lines into `rewritten`; a stop when the lines are not in their
// form, before anything is shown or written.
void prepare_rewrite(const PaletteTriple& palette_a, const PaletteTriple& palette_b) {
    std::memcpy(rewritten, text_buffer, text_size);
    const ConfigTextReport report = rewrite_palette_lines(rewritten, text_size, palette_a, palette_b);
    if (report.result != CONFIG_TEXT_OK) {
        char reason[160];
        std::snprintf(reason, sizeof reason, "QUEN.CNF: %s.", config_text_result_text(report.result));
        say("\r\n");
        say(reason);
        say("\r\n\r\nAbort rewrite Color palette of QUEN.CNF\r\n");
        dos_terminate(INSTALL_EXIT_BAD_TEXT);
    }
}

void colour_run(ScreenStarter start_screen) {
    load_configuration_text();
    PaletteTriple palette_a{};
    PaletteTriple palette_b{};
    const ConfigTextReport report = read_palette_lines(text_buffer, text_size, palette_a, palette_b);
    if (report.result != CONFIG_TEXT_OK) {
        say("\r\n");
        char reason[160];
        std::snprintf(reason, sizeof reason, "QUEN.CNF: %s.", config_text_result_text(report.result));
        say(reason);
        say("\r\n\r\nAbort rewrite Color palette of QUEN.CNF\r\n");
        dos_terminate(INSTALL_EXIT_BAD_TEXT);
    }
    prepare_rewrite(palette_a, palette_b);

    if (!start_screen())
        dos_terminate(INSTALL_EXIT_NO_TERMINAL);
    set_ctrl_key_mode(0);
    set_cursor_visible(0);
    dos_character_output(0x1A);
    const bool edit_b = display_is_high_resolution();
    const int accepted = edit_background_palette(palette_a, palette_b, edit_b);
    // The console is the user's again: what follows stays on the terminal.
    set_cursor_visible(1);
    set_ctrl_key_mode(1);
    if (!accepted) {
        say("\r\nAbort rewrite Color palette of QUEN.CNF\r\n");
        dos_terminate(INSTALL_EXIT_DONE);
    }
    prepare_rewrite(palette_a, palette_b);
    if (!write_changed_bytes(text_buffer, rewritten, text_size)) {
        say("\r\nCannot write QUEN.CNF.\r\n");
        say("\r\nAbort rewrite Color palette of QUEN.CNF\r\n");
        dos_terminate(INSTALL_EXIT_WRITE_FAILED);
    }
    say("\r\nColor Data in QUEN.CNF is rewrited successfully.\r\n");
    dos_terminate(INSTALL_EXIT_DONE);
}

}  // namespace

BlockSearch find_block_position(uint16_t handle, uint32_t& position) {
    constexpr size_t PATTERN = sizeof BANNER;   // the banner and its NUL
    static uint8_t buffer[IO_CHUNK + PATTERN];
    uint32_t at = 0;
    if (dos_seek(handle, SEEK_FROM_START, 0, at) != DOS_OK)
        return BLOCK_NO_BANNER;
    uint32_t base = 0;   // file position of buffer[0]
    size_t held = 0;
    int matches = 0;
    uint32_t match_end = 0;
    for (;;) {
        uint16_t done = 0;
        if (dos_read(handle, buffer + held, IO_CHUNK, done) != DOS_OK || done == 0)
            break;
        held += done;
        for (size_t i = 0; i + PATTERN <= held; ++i) {
            if (buffer[i] == uint8_t(BANNER[0]) && std::memcmp(buffer + i, BANNER, PATTERN) == 0) {
                ++matches;
                match_end = uint32_t(base + i + PATTERN);
            }
        }
        // Keep the tail that may begin a match continued by the next read.
        const size_t keep = held < PATTERN - 1 ? held : PATTERN - 1;
        std::memmove(buffer, buffer + held - keep, keep);
        base += uint32_t(held - keep);
        held = keep;
    }
    if (matches == 0)
        return BLOCK_NO_BANNER;
    if (matches > 1)
        return BLOCK_SEVERAL_BANNERS;
    uint32_t size = 0;
    if (dos_seek(handle, SEEK_FROM_END, 0, size) != DOS_OK || size < match_end + uint32_t(CONFIG_BLOCK_SIZE))
        return BLOCK_CUT_SHORT;
    position = match_end;
    return BLOCK_FOUND;
}

void installer_main(int argc, const char* const* argv, ScreenStarter start_screen) {
    require_configuration_text();
    if (argc > 0) {
        const char* option = argv[0];
        if (option[0] != '-' && option[0] != '/') {
            say("\r\nAbnormal options.\r\n");
            say("\r\nUsage is INSTQUEN -C, to Color Customize.\r\n");
            say("\r\n         INSTQUEN,    to Customize QUEN.EXE.\r\n");
            say_abort_install();
            dos_terminate(INSTALL_EXIT_NOT_OPTION);
        }
        if (option[1] == 'C' || option[1] == 'c')
            colour_run(start_screen);
    }
    install();
    dos_terminate(INSTALL_EXIT_DONE);
}
