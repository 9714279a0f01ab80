// The direct commands on outside programs: execute the cursor file (or a typed program on
// it), edit, view as text, grep the marked files, and a typed DOS command line.
#pragma once

// X: refused with marks or on the volume label. stay_resident is 1 without a modifier.
void execute_cursor(int stay_resident);
// The "[Execute]" line: not_executable 1 puts the file name after a blank for a program to
// be typed in front; 0 puts it first for arguments to be typed after it.
void execute_line(int not_executable, int stay_resident);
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
