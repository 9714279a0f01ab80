// The shared steps of the archive commands. Owns archive_prompt.
#include "archive/archive_steps.h"

#include "archive/archiver_table.h"
#include "browser/file_table.h"
#include "console/screen_rows.h"
#include "console/text_buffers.h"
#include "console/text_screen.h"
#include "launch/child_screen.h"

#include <cstring>

char archive_prompt[ARCHIVE_PROMPT_SIZE];

namespace {

char prompt_title[ARCHIVE_PROMPT_SIZE];

}  // namespace

int ask_archive_path(PathPrompt ask, const char* program, ArchivePrompt kind) {
    copy_text(archive_prompt, archive_prompt_text(kind));
    char name[ARCHIVER_NAME_SIZE];
    copy_text(name, program);
    return input_path_prompt(ask, PromptPrefix::BY, name, archive_prompt);
}

const char* archive_prompt_title() {
    copy_text(prompt_title, archive_prompt);
    if (char* bracket = std::strchr(prompt_title, ']'))
        bracket[1] = 0;
    return prompt_title;
}

void prepare_child_output() {
    enter_child_screen(ChildBackground::AS_CONFIGURED);
    clear_label_row();
}

void finish_archive_command(ArchiveDestination destination) {
    finish_keep_cursor({.destination_typed = destination == ArchiveDestination::TYPED, .wait_for_key = true});
    leave_child_screen();
}
