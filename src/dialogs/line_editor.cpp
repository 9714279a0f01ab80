// The one-line editor and its history list.
#include "dialogs/line_editor.h"

#include "config/config_block.h"
#include "console/fields.h"
#include "console/keyboard.h"
#include "console/refresh.h"
#include "console/text_buffers.h"
#include "console/text_screen.h"
#include "dialogs/dialog_state.h"
#include "dialogs/list_view.h"
#include "dialogs/messages.h"

#include <cstring>

char (&line_history)[HISTORY_ENTRIES][HISTORY_ENTRY_SIZE] = dialog_state.line_history;

namespace {


constexpr int SCREEN_WIDTH = 80;
constexpr ColourNumber BLANK_COLOUR = 7;
// Longest text insert_text works on; longer max_length values are taken as this.
constexpr int WORK_SIZE = 256;
constexpr int HISTORY_CHARS = HISTORY_ENTRY_SIZE - 1;
constexpr int HISTORY_HALF = HISTORY_ENTRIES / 2;
constexpr int HISTORY_BOX_WIDTH = 69;
constexpr int HISTORY_BOX_HEIGHT = 10;
constexpr int HISTORY_RIGHT_HALF = 35;

int text_length(const char* text) { return int(std::strlen(text)); }

bool is_trail_byte(KeyCode key) { return key >= 0x40 && key <= 0xFC && key != 0x7F; }

// The field may run on into the next row; the cursor follows it there.
void place_cursor(int field, int row, int pos) {
    const int cell = field + pos;
    move_cursor(cell % SCREEN_WIDTH, row + cell / SCREEN_WIDTH);
}

// Redraws the text in the field; cells that held more text before are blanked.
void show_text(int field, int row, const char* text, int& drawn) {
    const int length = text_length(text);
    if (drawn > length)
        put_blanks(field + length, row, drawn - length, BLANK_COLOUR);
    put_text(field, row, config.color_input, text);
    drawn = length;
}

// History entry `index` in the picker, highlighted or not.
void draw_history_entry(int index, int highlighted) {
    const int x = box_left + 1 + (index < HISTORY_HALF ? 0 : HISTORY_RIGHT_HALF);
    const int y = box_top + index % HISTORY_HALF;
    put_number(uint32_t(index), 2, x, y, config.color_dialog_title);
    put_text(x + 2, y, config.color_dialog_title, ":");
    put_blanks(x + 4, y, HISTORY_CHARS, BLANK_COLOUR);
    put_text(x + 4, y, highlighted ? config.color_dialog_choice : config.color_dialog_title, line_history[index]);
}

void show_history_entry(int column, int row, int index, int overwrite, int& drawn) {
    put_blanks(column, row, drawn, BLANK_COLOUR);
    drawn = 0;
    show_text(column, row, line_history[index], drawn);
    place_cursor(column, row, overwrite ? 0 : drawn);
}

}  // namespace

int char_class_at(const char* text, int i) {
    for (int k = 0; text[k] != '\0' && k <= i;) {
        if (is_kanji_lead_byte(uint8_t(text[k])) && text[k + 1] != '\0') {
            if (i == k)
                return 1;
            if (i == k + 1)
                return 2;
            k += 2;
        } else {
            if (i == k)
                return 0;
            ++k;
        }
    }
    return 0;
}

void insert_text(char* buffer, int pos, const char* text, int overwrite, int max_length) {
    if (max_length > WORK_SIZE - 2)
        max_length = WORK_SIZE - 2;
    if (max_length < 0)
        max_length = 0;
    const int old_length = text_length(buffer);
    if (pos > old_length)
        pos = old_length;
    if (pos < 0)
        pos = 0;

    char work[WORK_SIZE];
    int n = 0;
    const auto put = [&](const char* from, int count) {
        for (int i = 0; i < count && n < WORK_SIZE - 1; ++i)
            work[n++] = from[i];
    };
    put(buffer, pos);
    const int added = text_length(text);
    put(text, added);
    if (!overwrite) {
        put(buffer + pos, old_length - pos);
    } else if (n < old_length) {
        // Whole characters are written over: the one at pos, and the ones after it that
        // the new text covers completely.
        const auto step = [&](int at) { return char_class_at(buffer, at) == 1 ? 2 : 1; };
        int skip = pos;
        if (added > 0 && skip < old_length)
            skip += step(skip);
        while (skip < old_length && skip - pos + step(skip) <= added)
            skip += step(skip);
        if (skip > old_length)
            skip = old_length;
        put(buffer + skip, old_length - skip);
    }
    work[n] = '\0';

    int cut = n < max_length ? n : max_length;
    if (cut < n && char_class_at(work, cut) == 2)
        --cut;
    work[cut] = '\0';
    std::memcpy(buffer, work, size_t(cut) + 1);
}

int delete_char(char* buffer, int pos, int forward) {
    const int length = text_length(buffer);
    if (pos < 0 || pos >= length)
        return 0;
    int start = pos;
    int count = 1;
    int back = forward ? 0 : 1;
    switch (char_class_at(buffer, pos)) {
    case 1: count = 2; break;
    case 2:
        start = pos - 1;
        count = 2;
        back = forward ? 1 : 2;
        break;
    default: break;
    }
    std::memmove(buffer + start, buffer + start + count, size_t(length - start - count) + 1);
    return back;
}

void add_to_history(const char* text) {
    char entry[HISTORY_ENTRY_SIZE];
    int n = text_length(text);
    if (n > HISTORY_CHARS) {
        n = HISTORY_CHARS;
        if (char_class_at(text, HISTORY_CHARS) == 2)
            --n;
    }
    std::memcpy(entry, text, size_t(n));
    entry[n] = '\0';

    int place = HISTORY_ENTRIES - 1;
    for (int i = 0; i < HISTORY_ENTRIES; ++i)
        if (std::strncmp(line_history[i], entry, HISTORY_ENTRY_SIZE) == 0) {
            place = i;
            break;
        }
    for (int i = place; i > 0; --i)
        std::memcpy(line_history[i], line_history[i - 1], HISTORY_ENTRY_SIZE);
    std::memcpy(line_history[0], entry, HISTORY_ENTRY_SIZE);
}

int pick_from_history(int column, int row, int old_length, int overwrite) {
    if (list_view.cursor_row != nullptr)
        saved_cursor = list_view.cursor_row();
    open_box(HISTORY_BOX_WIDTH, HISTORY_BOX_HEIGHT);
    // Entries are shown terminated whatever the history file held.
    for (char* entry : line_history)
        entry[HISTORY_CHARS] = '\0';
    int selected = 0;
    for (int i = 0; i < HISTORY_ENTRIES; ++i)
        draw_history_entry(i, i == selected);
    int drawn = old_length;
    show_history_entry(column, row, selected, overwrite, drawn);

    int result = -1;
    for (;;) {
        const KeyCode key = wait_for_command_key();
        if (key == CHAR_RETURN) {
            result = selected;
            break;
        }
        if (key == CHAR_ESC)
            break;
        int next = selected;
        if (key == KEY_UP)
            next = selected > 0 ? selected - 1 : HISTORY_ENTRIES - 1;
        else if (key == KEY_DOWN)
            next = selected < HISTORY_ENTRIES - 1 ? selected + 1 : 0;
        else if (key == KEY_RIGHT && selected < HISTORY_HALF)
            next = selected + HISTORY_HALF;
        else if (key == KEY_LEFT && selected >= HISTORY_HALF)
            next = selected - HISTORY_HALF;
        if (next == selected)
            continue;
        draw_history_entry(selected, 0);
        draw_history_entry(next, 1);
        selected = next;
        show_history_entry(column, row, selected, overwrite, drawn);
    }
    close_box(HISTORY_BOX_HEIGHT);
    set_cursor_visible(1);
    return result;
}

namespace {

// One edit in progress: where its field is, the text, and the cursor in it.
struct Edit {
    int column;               // of the prompt
    int row;
    const char* prompt;
    char* buffer;
    int max_length;
    LineEditing editing;
    int field = 0;            // column of the text's first byte
    int drawn = 0;            // cells the field showed last
    int pos = 0;              // the cursor's byte in the text
    int overwrite = 0;
    int name_toggle = 0;      // the next SHIFT+HOME/CLR inserts the extension
    int pending_lead = -1;    // a lead byte waiting for its trail byte
};

void redraw_field(Edit& e) {
    show_text(e.field, e.row, e.buffer, e.drawn);
    place_cursor(e.field, e.row, e.pos);
}

void pull_cursor_into_text(Edit& e) {
    if (e.pos > text_length(e.buffer))
        e.pos = text_length(e.buffer);
}

// The prompt, the starting text and the cursor at the start position.
void draw_edit(Edit& e) {
    flush_keyboard();
    put_text(e.column, e.row, config.color_input, e.prompt);
    e.field = e.column + text_length(e.prompt);
    show_text(e.field, e.row, e.buffer, e.drawn);
    e.pos = e.editing.start_pos;
    pull_cursor_into_text(e);
    if (e.pos < 0)
        e.pos = 0;
    set_cursor_shape(0);
    set_cursor_visible(1);
    place_cursor(e.field, e.row, e.pos);
}

// The byte after a lead byte: a trail byte completes the character, which goes in; true
// then, else the lead byte is dropped and `key` is handled as a key of its own.
bool take_trail_byte(Edit& e, KeyCode key) {
    const char pair[3] = {char(e.pending_lead), char(key), '\0'};
    e.pending_lead = -1;
    if (!is_trail_byte(key))
        return false;
    e.name_toggle = 0;
    insert_text(e.buffer, e.pos, pair, e.overwrite, e.max_length);
    e.pos += 2;
    pull_cursor_into_text(e);
    redraw_field(e);
    return true;
}

void step_right(Edit& e) {
    if (e.pos < text_length(e.buffer))
        e.pos += char_class_at(e.buffer, e.pos) == 1 ? 2 : 1;
    else
        beep();
}

void step_left(Edit& e) {
    if (e.pos == 0)
        beep();
    else if (char_class_at(e.buffer, e.pos) == 2 || char_class_at(e.buffer, e.pos - 1) != 2)
        e.pos -= 1;
    else
        e.pos -= 2;
}

// UP and DOWN: the history list; the entry chosen replaces the text.
void take_from_history(Edit& e) {
    if (!e.editing.use_history) {
        beep();
        return;
    }
    const int chosen = pick_from_history(e.field, e.row, e.drawn, e.overwrite);
    // The field shows some entry now, at most a whole one.
    if (e.drawn < HISTORY_CHARS)
        e.drawn = HISTORY_CHARS;
    if (chosen < 0)
        return;
    char entry[HISTORY_ENTRY_SIZE];
    copy_text(entry, line_history[chosen]);
    e.buffer[0] = '\0';
    insert_text(e.buffer, 0, entry, 0, e.max_length);
    e.pos = e.overwrite ? 0 : text_length(e.buffer);
}

// SHIFT+HOME/CLR: the cursor row's name, or on the next press its extension, at the cursor.
void insert_cursor_name(Edit& e) {
    if (list_view.cursor_name == nullptr)
        return;
    char piece[13];
    char name[9];
    char ext[4];
    list_view.cursor_name(name, ext);
    if (e.name_toggle && ext[0] != '\0') {
        copy_text(piece, ".");
        append_text(piece, ext);
    } else {
        copy_text(piece, name);
    }
    e.name_toggle = e.name_toggle ? 0 : 1;
    insert_text(e.buffer, e.pos, piece, e.overwrite, e.max_length);
    if (!e.overwrite)
        e.pos += text_length(piece);
    pull_cursor_into_text(e);
}

// TAB: a directory picked from the tree replaces the text.
void take_from_tree(Edit& e) {
    if (e.editing.tree != TreePicking::ON || list_view.pick_directory == nullptr)
        return;
    const char* path = list_view.pick_directory(e.buffer[0]);
    e.buffer[0] = '\0';
    insert_text(e.buffer, 0, path, 0, e.max_length);
    e.pos = text_length(e.buffer);
    // The picker took the message line: the prompt comes back with the path.
    put_text(e.column, e.row, config.color_input, e.prompt);
    e.drawn = 0;
    set_cursor_shape(e.overwrite);
    set_cursor_visible(1);
}

// A typed byte: a lead byte waits for its trail byte, any other goes in at the cursor.
void type_byte(Edit& e, KeyCode key) {
    if (text_length(e.buffer) >= e.max_length) {
        beep();
    } else if (is_kanji_lead_byte(uint8_t(key))) {
        e.pending_lead = key;
    } else {
        const char single[2] = {char(key), '\0'};
        insert_text(e.buffer, e.pos, single, e.overwrite, e.max_length);
        e.pos += 1;
        pull_cursor_into_text(e);
    }
}

// A control character that moves, edits or picks nothing (0x00-0x1F, 0x7F): never text.
bool is_control_character(KeyCode key) { return key < 0x20 || key == 0x7F; }

// One key other than RETURN and ESC.
void edit_key(Edit& e, KeyCode key) {
    const bool keeps_toggle =
        key == KEY_SHIFT_HOME_CLR || ((key == KEY_UP || key == KEY_DOWN) && !e.editing.use_history);
    if (!keeps_toggle)
        e.name_toggle = 0;
    switch (key) {
    case KEY_RIGHT: step_right(e); break;
    case KEY_LEFT: step_left(e); break;
    case KEY_HOME_CLR: e.pos = 0; break;
    case KEY_HELP: e.pos = text_length(e.buffer); break;
    case CHAR_BS:
        if (e.pos == 0)
            beep();
        else
            e.pos -= delete_char(e.buffer, e.pos - 1, 0);
        break;
    case KEY_DEL: e.pos -= delete_char(e.buffer, e.pos, 1); break;
    case KEY_INS:
        e.overwrite = e.overwrite ? 0 : 1;
        set_cursor_shape(e.overwrite);
        break;
    case KEY_UP:
    case KEY_DOWN: take_from_history(e); break;
    case KEY_SHIFT_HOME_CLR: insert_cursor_name(e); break;
    case CHAR_TAB:
        if (e.editing.tree == TreePicking::ON)
            take_from_tree(e);
        else
            beep();
        break;
    case KEY_ROLL_DOWN:
        flush_keyboard();
        beep();
        break;
    default:
        if (is_control_character(key))
            beep();
        else
            type_byte(e, key);
        break;
    }
    redraw_field(e);
}

// The keys up to RETURN or ESC, which it returns.
KeyCode run_edit_keys(Edit& e) {
    for (;;) {
        const KeyCode key = wait_for_key_char();
        if (key > 0xFF)
            continue;
        if (e.pending_lead >= 0 && take_trail_byte(e, key))
            continue;
        if (key == CHAR_RETURN || key == CHAR_ESC)
            return key;
        edit_key(e, key);
    }
}

// The answer: emptied on ESC, else added to the history when it is used.
int finish_edit(Edit& e, KeyCode last_key) {
    set_cursor_shape(0);
    set_cursor_visible(0);
    if (last_key == CHAR_ESC) {
        e.buffer[0] = '\0';
        return -1;
    }
    if (e.buffer[0] != '\0' && e.editing.use_history)
        add_to_history(e.buffer);
    return text_length(e.buffer);
}

}  // namespace

int edit_line(int column, int row, const char* prompt, char* buffer, int max_length, LineEditing editing) {
    Edit e = {column, row, prompt, buffer, max_length, editing};
    draw_edit(e);
    return finish_edit(e, run_edit_keys(e));
}
