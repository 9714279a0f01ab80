// What the virtual machine asks of the frontend that runs it (terminal, headless or none):
// input at each keyboard poll, the screen shown while the program waits on the retrace clock,
// an idle wait when the program waits for a key, the bell, the
// real terminal lent to a child program, and the end of the program.
#pragma once

class Frontend {
public:
    virtual ~Frontend() = default;
    // A keyboard poll begins: deliver the input that has arrived (key events go to the
    // virtual keyboard).
    virtual void poll_keyboard() {}
    // The program looks at the retrace clock, or works on between two looks at the keyboard:
    // show the screen where it changed, at most once per retrace.
    virtual void present() {}
    // The program has nothing to do until a key comes (the MS-DOS idle call): let up to one
    // retrace pass, delivering input that arrives meanwhile. Never called between pieces of
    // work, however often they look at the keyboard.
    virtual void idle() {}
    virtual void bell() {}
    // The program ends with `exit_code`; the frontend shows its last screen and cleans up.
    virtual void terminate(int exit_code) { (void)exit_code; }
    // A child program is about to use the real terminal; it has ended and the program takes
    // the terminal back (the screen is shown whole again).
    virtual void release_terminal() {}
    virtual void take_terminal() {}
    // The console now belongs to the user (between child programs, and at the end) or to
    // the program again. While it belongs to the user, console text is shown as plain text.
    virtual void set_user_console(bool on) { (void)on; }
    // Shift-JIS text the MS-DOS console writes while it belongs to the user.
    virtual void console_text(const char* bytes, int count) { (void)bytes; (void)count; }
};

// The frontend in use; a do-nothing one until another is installed.
Frontend& frontend();
void set_frontend(Frontend* frontend);
