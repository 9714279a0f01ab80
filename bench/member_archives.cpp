#include "member_archives.h"

#include "archive/archiver_table.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

const MemberArchive MEMBER_ARCHIVES[MEMBER_ARCHIVE_COUNT] = {
    {"MEMBERS.ZIP", ARCHIVER_PKZIP, "cd FILES && zip -q -X ../MEMBERS.ZIP *"},
    {"MEMBERS.LZH", ARCHIVER_LHA, "cd FILES && jlha a1 ../MEMBERS.LZH *"},
    {"MEMBERS.ARJ", ARCHIVER_ARJ, "cd FILES && arj a ../MEMBERS.ARJ *"},
};

void make_member_archives(const std::string& directory) {
    std::filesystem::create_directories(directory + "/FILES");
    std::mt19937 random(7);
    for (int i = 0; i < MEMBER_COUNT; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/FILES/M%04d.TXT", i);
        std::string text(1024 + random() % 3072, ' ');
        for (char& c : text)
            c = char('a' + random() % 26);
        std::ofstream(directory + name, std::ios::binary) << text;
    }
    for (const MemberArchive& archive : MEMBER_ARCHIVES) {
        const std::string line = "cd '" + directory + "' && " + archive.command + " >/dev/null 2>&1";
        if (std::system(line.c_str()) != 0) {
            std::fprintf(stderr, "could not make %s\n", archive.name);
            std::exit(1);
        }
    }
}
