// The installer: writes the settings of QUEN.CNF into the configuration block inside the
// program file (the installation run), or lets the user adjust the background colour and
// writes it back into QUEN.CNF's palette lines (the colour run, option C).
//
// Both files are taken from the current directory through the MS-DOS file services: the
// text as QUEN.CNF, the program as QUEN.EXE or, when that is missing, as QUEN (the host's
// name of the program); only regular files are taken. The block is found in the program file
// as the 0x1A18 bytes after the start-up banner and its NUL; the banner must occur exactly
// once. The program file is replaced whole: the new one is written beside it as QUEN.$$$ and
// renamed into its place.
#pragma once

#include <cstddef>
#include <cstdint>

// Exit codes. 0, 2, 3 and 5 are the installer's classic ones; the rest mark failures that
// stop it before anything is reported as done.
constexpr int INSTALL_EXIT_DONE = 0;
constexpr int INSTALL_EXIT_NO_TERMINAL = 1;     // the colour run has no screen to run on
constexpr int INSTALL_EXIT_NO_TEXT = 2;         // QUEN.CNF is not in the current directory
constexpr int INSTALL_EXIT_NOT_OPTION = 3;      // the first argument is not an option
constexpr int INSTALL_EXIT_BAD_TEXT = 4;        // QUEN.CNF cannot be read or used
constexpr int INSTALL_EXIT_NO_PROGRAM = 5;      // QUEN.EXE is not in the current directory
constexpr int INSTALL_EXIT_NO_BLOCK = 6;        // the block is not found in the program file
constexpr int INSTALL_EXIT_WRITE_FAILED = 7;    // an open, seek, write or time change failed

// Starts the full screen for the colour run (the host's frontend); false when it cannot,
// after saying why.
using ScreenStarter = bool (*)();

// Runs the installer with its own arguments (the program name not included) and ends the
// program through MS-DOS with the exit code. The machine must be powered on with the
// current directory as the current drive's directory.
[[noreturn]] void installer_main(int argc, const char* const* argv, ScreenStarter start_screen);

enum BlockSearch : int {
    BLOCK_FOUND = 0,
    BLOCK_NO_BANNER,        // the banner with its NUL does not occur
    BLOCK_SEVERAL_BANNERS,  // it occurs more than once
    BLOCK_CUT_SHORT,        // the file ends inside the block
};

// Searches the open file `handle` from its start for the banner and its NUL; on
// BLOCK_FOUND `position` is the file position of the block.
BlockSearch find_block_position(uint16_t handle, uint32_t& position);
