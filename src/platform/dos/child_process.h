// A host program run as a child in a process group of its own, and waited for.
//
// With the terminal, the child's group is the terminal's foreground group while it runs, so
// the terminal's interrupt, quit and stop keys reach the child alone; when the child stops,
// this program takes the terminal back and stops too, and when continued it gives the terminal
// back and continues the child. SIGTERM, SIGHUP, SIGINT or SIGQUIT sent to this program while
// it waits is passed on to the child's group, which gets CHILD_GRACE_MS to end before SIGKILL;
// the caller then restores what it must and raises the signal again. When the child ends,
// whatever it left running in its group is ended the same way (SIGTERM, then SIGKILL).
#pragma once

constexpr int CHILD_GRACE_MS = 2000;

struct ChildProgram {
    const char* path;                // run with execve
    char* const* arguments;
    char* const* environment;
    const char* directory;           // the child's working directory
    int input = -1;                  // descriptors for the child's 0, 1 and 2; -1 keeps ours
    int output = -1;
    int error = -1;
    bool terminal = false;           // the child gets the terminal on standard input
};

// How a child ended.
struct ChildStatus {
    bool started = false;   // false: no process could be made
    bool signalled = false;
    int code = 0;           // the exit status, or the signal that ended it
    int passed_on = 0;      // the terminating signal this program got while it waited, or 0
};

ChildStatus run_child(const ChildProgram& program);
