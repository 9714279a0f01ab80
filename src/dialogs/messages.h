// The four reporting devices drawn over the file list: the error code and its message box,
// the status message on the message line, the yes/no question, and centred boxes for menus.
#pragma once

#include <cstdint>

using ErrorCode = uint8_t;

enum : ErrorCode {
    ERR_WRITE_PROTECTED = 0,
    ERR_UNIT_NOT_EXIST = 1,
    ERR_DRIVE_NOT_READY = 2,
    ERR_INVALID_COMMAND = 3,
    ERR_DATA_CRC = 4,
    ERR_BAD_DRIVE_REQUEST = 5,
    ERR_SEEK = 6,
    ERR_NO_SUCH_MEDIA = 7,
    ERR_SECTOR_NOT_FOUND = 8,
    ERR_OUT_OF_PAPER = 9,
    ERR_WRITE_FAULT = 10,
    ERR_READ_FAILURE = 11,
    ERR_GENERAL_FAILURE = 12,
    ERR_DRIVE_OR_PATH = 13,
    ERR_ABNORMAL_ATTRIBUTE = 14,
    ERR_DISK_FULL = 15,
    ERR_USER_BREAK = 16,
    ERR_NO_MEMORY = 17,
    ERR_FILE_OPEN = 18,
    ERR_SAME_NAME_EXISTS = 19,
    ERR_VERIFY_FAULT = 20,
    ERR_NO_MEDIA = 21,
    ERR_CLEAR_MARK_FILE = 22,
    ERR_DIR_NOT_EMPTY = 23,
    ERR_FORMAT = 24,
    ERR_PROBABLY_FAIL = 25,
    ERR_TAB_SPACE_FAILS = 26,
    ERR_TOO_MANY_DIRS = 27,
    ERR_NO_ARCHIVED_FILES = 28,
    ERR_FIRST_MARK_FILE = 29,
    ERR_BAD_DISK_OR_DRIVE = 30,
    ERROR_CODE_COUNT = 31,
    ERR_NONE = 255,
};

// 31 messages of 23 bytes, by code.
extern const char ERROR_MESSAGES[ERROR_CODE_COUNT][23];

extern int16_t& last_error;   // an ErrorCode; ERR_NONE when there is none
extern int16_t& box_left;     // first inner column of the box opened last
extern int16_t& box_top;      // first inner row of the box opened last

// Where status messages stand on the message line: from this column, at most this many cells.
constexpr int STATUS_LINE_COLUMN = 2;
constexpr int STATUS_LINE_CELLS = 76;

// last_error = the critical error caught since the guard was installed, or ERR_NONE; the
// guard is removed.
void collect_critical_error();
// The user asks to stop: ESC typed (one key is read) or STOP held. Never waits.
bool break_key_pressed();
// break_key_pressed sets last_error = ERR_USER_BREAK.
void poll_user_break();
void double_beep();
// What is left of the error box once a key is hit: nothing (the list under it redrawn), or
// the box for the caller to close.
enum class BoxAfterwards { CLOSED, KEPT };
// Shows last_error in a box, waits for a key, and resets it; nothing when it is ERR_NONE.
void show_error_box(BoxAfterwards afterwards);
// How a status message is shown: the beeps after it, the frames it stays (the keyboard
// flushed around them), then the line cleared or kept, the cursor after the text or not.
struct StatusShowing {
    int beeps = 0;
    int pause = 0;
    bool clear_after = false;
    bool cursor_after = false;
};
// `text` and `tail` on the message line, cut to its length.
void show_status_message(const char* text, const char* tail, StatusShowing showing);
// "title [file_name ]part1part2part3part4  OK (y/n) ? Y" on the message line; 1 for yes,
// 0 for no. file_name null: no name in the question.
int ask_yes_no(const char* title, const char* file_name, const char* part1, const char* part2, const char* part3,
               const char* part4, int default_yes);
void open_box(int width, int height);
void close_box(int height);

// The two hint lines of a choice menu at (column, row) and (column, row + 1).
void draw_menu_hints(int column, int row);
// Whether UP and DOWN of a choice menu go on from the first item to the last and back, or
// stop at the ends.
enum class MenuEnds { STOP, WRAP };
// A choice menu in an open box: `count` items drawn at (column, first_row + i), `selected`
// highlighted; UP and DOWN move the selection; other keys are ignored. Returns the item
// chosen with RETURN, or -1 for ESC.
int run_choice_menu(const char* const* items, int count, int column, int first_row, int selected, MenuEnds ends);
