// What the virtual machine asks of the frontend that runs it (terminal, headless or none):
// input at each keyboard poll, an idle wait when the program finds no key, the bell, and
// the end of the program.
#pragma once

class Frontend {
public:
    virtual ~Frontend() = default;
    // A keyboard poll begins: deliver the input that has arrived (key events go to the
    // virtual keyboard).
    virtual void poll_keyboard() {}
    // A console read found nothing: let up to one retrace pass, delivering input that
    // arrives meanwhile.
    virtual void idle() {}
    virtual void bell() {}
    // The program ends with `exit_code`; the frontend shows its last screen and cleans up.
    virtual void terminate(int exit_code) { (void)exit_code; }
    // The program did something other than wait for a key (file work); resets idle counting.
    virtual void note_activity() {}
};

// The frontend in use; a do-nothing one until another is installed.
Frontend& frontend();
void set_frontend(Frontend* frontend);
