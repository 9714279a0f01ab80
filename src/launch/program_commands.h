// The direct commands on outside programs: execute the cursor file (or a typed program on
// it), edit, view as text, grep the marked files, and a typed DOS command line.
#pragma once

// X: the "[Execute]" line on the cursor file, for its arguments where it is a program, else
// for a program in front of it; refused with marks or on the volume label.
void execute_cursor();
// What the user types on the "[Execute]" line: the arguments after the file name (which
// comes first), or a program in front of it (the name after a blank).
enum class TypedPart { ARGUMENTS, PROGRAM };
// The "[Execute]" line on the cursor file, confirmed, run while QUEN waits, then a pause.
void execute_line(TypedPart typed);
// The editor on the cursor file (attribute 00h or 20h only).
void edit_file();
// Whether the viewer lists an LZH archive (with viewer_list_option) instead of showing it.
enum class LzhListing { OFF, ON };
// The text viewer on the cursor file.
void view_text(LzhListing lzh_listing);
// grep for a typed word over the marked files in mark order, or the cursor file.
void grep_files();
// A typed command line through the command interpreter, then a pause.
void run_typed_command(int bank);
