// The scripted frontend: feeds a key script to the virtual keyboard one token per keyboard
// poll, on a virtual clock, and prints the screen as text at every SCREEN token and at the
// end of the run.
#pragma once

#include "platform/frontend.h"
#include "platform/headless/key_script.h"

#include <cstdio>
#include <vector>

class HeadlessFrontend : public Frontend {
public:
    HeadlessFrontend(std::vector<ScriptToken> tokens, bool print_attributes, std::FILE* out);

    void poll_keyboard() override;
    void idle() override;
    void terminate(int exit_code) override;
    void note_activity() override;

    // Writes the screen: 80-column text rows (with --attrs each followed by its attribute
    // bytes in hex), "cursor X Y visible|hidden", "beeps N", and a form feed line.
    void print_screen();

    // Empty polls in a row, with the script used up, after which the program counts as
    // waiting for a key and the run ends.
    static constexpr int IDLE_POLLS_BEFORE_END = 4;

private:
    bool script_finished() const;
    void consume(const ScriptToken& token);

    std::vector<ScriptToken> tokens_;
    size_t next_ = 0;
    bool print_attributes_;
    std::FILE* out_;
    uint64_t wait_until_ = 0;
    int idle_polls_ = 0;
    unsigned long bells_printed_ = 0;
    bool finished_ = false;
};
