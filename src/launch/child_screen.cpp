// Console hand-over to a child program and back. Writes the key definitions, break
// state, display mode, line_count and child_output_unread.
#include "launch/child_screen.h"

#include "browser/list_screen.h"
#include "config/config_block.h"
#include "console/background.h"
#include "console/keyboard.h"
#include "console/text_screen.h"
#include "launch/tool_command.h"
#include "platform/dos/console.h"

ChildBackground row_child_background(RowFlags flags) {
    return (flags & ROW_CHILD_COLORS) != 0 ? ChildBackground::RESET : ChildBackground::AS_CONFIGURED;
}

void enter_child_screen(ChildBackground background) {
    child_output_unread = false;
    if (config.child_color == 0 || background == ChildBackground::RESET)
        set_background(BACKGROUND_RESET, config.back_palette_a, config.back_palette_b);
    load_key_set(user_key_set);
    set_ctrl_key_mode(1);
    // Cleared once the console is the user's: the terminal is cleared with it.
    clear_screen();
    move_cursor(0, 0);
    set_break_mode(user_break_state, 1);
    set_cursor_visible(1);
    pause_frames(1);
}

void leave_child_screen() {
    if (child_output_unread)
        pause_for_key(ROW_PAUSE);
    move_cursor(0, 0);
    set_cursor_visible(0);
    load_key_set(program_key_set);
    set_ctrl_key_mode(0);
    set_break_mode(user_break_state, 0);
    select_kanji_mode();
    set_background(config.back_color, config.back_palette_a, config.back_palette_b);
    high_resolution = display_is_high_resolution();
    if (high_resolution) {
        line_count = config.screen_lines_alt == 31 ? 31 : 25;
    } else {
        const int lines = config.screen_lines;
        line_count = int16_t(lines == 20 || lines == 25 || lines == 31 ? lines : 0);
        if (line_count == 0) {
            set_text_lines(25);
            line_count = int16_t(bios_text_lines());
        }
    }
    // The console shows as many lines as the layout uses, so no row of it is lost.
    set_text_lines(line_count);
    flush_keyboard();
    compute_rows();
    compute_layout();
}
