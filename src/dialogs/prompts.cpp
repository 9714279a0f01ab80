// The prompts on the message line.
#include "dialogs/prompts.h"

#include "console/screen_rows.h"
#include "console/text_buffers.h"
#include "dialogs/line_editor.h"
#include "dialogs/line_input.h"

namespace {

constexpr int PROMPT_COLUMN = 2;
constexpr int PROMPT_SIZE = 160;

int ask(const char* prompt, TreePicking tree, int start_pos) {
    const int result = edit_line(PROMPT_COLUMN, message_row, prompt, input_buffer, PROMPT_ANSWER_MAX,
                                 {.tree = tree, .start_pos = start_pos, .use_history = true});
    clear_message_line();
    return result;
}

}  // namespace

int prompt_input_line(const char* title, const char* file_name, const char* piece1, const char* piece2, const char* piece3,
                      TreePicking tree) {
    clear_message_line();
    char prompt[PROMPT_SIZE];
    copy_text(prompt, title);
    if (prompt[0] != '\0')
        append_text(prompt, " ");
    if (file_name != nullptr) {
        append_text(prompt, file_name);
        append_text(prompt, " ");
    }
    append_text(prompt, piece1);
    append_text(prompt, piece2);
    append_text(prompt, piece3);
    input_buffer[0] = '\0';
    return ask(prompt, tree, 0);
}

int prompt_edit_line(const char* title, int cursor_column) {
    clear_message_line();
    char prompt[PROMPT_SIZE];
    copy_text(prompt, title);
    append_text(prompt, " ");
    return ask(prompt, TreePicking::OFF, cursor_column);
}
