// The archives of the archive benchmarks: a ZIP (zip), an LZH (jlha, header level 1) and an
// ARJ (arj) of the same 1,000 text files of 1-4 KB, all at the archive's root.
#pragma once

#include <string>

constexpr int MEMBER_COUNT = 1000;

struct MemberArchive {
    const char* name;      // in the directory they are made in: MEMBERS.ZIP ...
    int row;               // its archiver row
    const char* command;   // run in that directory; the members lie in FILES
};

constexpr int MEMBER_ARCHIVE_COUNT = 3;
extern const MemberArchive MEMBER_ARCHIVES[MEMBER_ARCHIVE_COUNT];

// Makes the members and the three archives in `directory` (a host path); ends the program
// with a message when a tool fails.
void make_member_archives(const std::string& directory);
