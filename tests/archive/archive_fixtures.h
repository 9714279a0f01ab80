// Archives made at test time by the real tools in a temporary drive A:, their listing by the
// tools' own reader (lsar), and the rows a listing of QUEN's readers gave.
#pragma once

#include "support/temp_drive.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A member as the tool lists it: the time stamp as the MS-DOS wall clock of the test's zone.
struct ToolMember {
    uint64_t size = 0;
    uint16_t date = 0;
    uint16_t time = 0;
    bool directory = false;
};

// A listed row: "NAME.EXT" (Shift-JIS), its attribute, size and stamp.
struct ListedRow {
    std::string name;
    uint8_t attr = 0;
    uint32_t size = 0;
    uint16_t date = 0;
    uint16_t time = 0;
};

class ArchiveFixture {
public:
    // A drive A: holding README.TXT, テスト.TXT, DOC\A.TXT and DOC\MAN\B.TXT (sizes 6, 5, 2,
    // 3; stamps 2021-03-04 in the test's zone, Asia/Tokyo, even seconds).
    ArchiveFixture();
    ~ArchiveFixture();

    TempDrive drive;

    // Runs `command` with /bin/sh in the drive's root; a test failure when it does not exit 0.
    void run(const std::string& command) const;
    // Runs the Python `script` with `arguments` in the drive's root, as run does.
    void run_python(const std::string& script, const std::string& arguments) const;
    // The archive's members by path ("DOC/A.TXT", UTF-8) as lsar lists them.
    std::map<std::string, ToolMember> tool_listing(const std::string& archive) const;
    // read_archive_listing of A:\archive at level `dir` with archiver row `row`; the rows,
    // sorted by name.
    std::vector<ListedRow> list(const std::string& archive, int row, const std::string& dir) const;
    // The bytes of a file in the drive, and a file written with them.
    std::string bytes(const std::string& name) const { return drive.read_file(name); }
    void write(const std::string& name, const std::string& contents) const { drive.write_file(name, contents); }
};

// The packed MS-DOS date and time of a wall clock "YYYY-MM-DD HH:MM:SS".
void pack_wall_clock(const std::string& text, uint16_t& date, uint16_t& time);
// UTF-8 text in Shift-JIS.
std::string sjis(const std::string& utf8);
