// instquen: the installer. Until it is built it only explains how it is called.
#include <cstdio>

int main(int argc, char** argv) {
    (void)argv;
    std::fputs("usage: instquen [-C | /C]\n"
               "  Reads QUEN.CNF and writes its settings into the QUEN program file.\n"
               "  -C  adjust the background colour and write it back into QUEN.CNF\n",
               argc > 1 ? stderr : stdout);
    return argc > 1 ? 2 : 0;
}
