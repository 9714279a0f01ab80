// The scripted frontend: feeds a key script to the virtual keyboard one token each time the
// program waits for a key with nothing pending, on a virtual clock, and prints the screen as
// text at every SCREEN token and at the end of the run.
#pragma once

#include "platform/frontend.h"
#include "platform/headless/key_script.h"

#include <cstdio>
#include <vector>

class HeadlessFrontend : public Frontend {
public:
    HeadlessFrontend(std::vector<ScriptToken> tokens, bool print_attributes, std::FILE* out);

    // The program waits for a key: hands over the next token once nothing is pending.
    void idle() override;
    void terminate(int exit_code) override;

    // Writes the screen: 80-column text rows (with --attrs each followed by its attribute
    // bytes in hex), "cursor X Y visible|hidden", "beeps N", and a form feed line.
    void print_screen();

    // Idle waits in a row, with the script used up, after which the run ends.
    static constexpr int IDLE_WAITS_BEFORE_END = 4;

private:
    bool script_finished() const;
    void consume(const ScriptToken& token);

    std::vector<ScriptToken> tokens_;
    size_t next_ = 0;
    bool print_attributes_;
    std::FILE* out_;
    uint64_t wait_until_ = 0;
    int idle_waits_ = 0;
    unsigned long bells_printed_ = 0;
    bool finished_ = false;
};
