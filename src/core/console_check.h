// The console check: a small screen over the console primitives that shows the modifier
// bank, the held function key and the last console character. quen runs it until the file
// list takes its place. ESC ends it.
#pragma once

[[noreturn]] void run_console_check();
