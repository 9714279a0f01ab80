#include "archive/archive_fixtures.h"

#include "archive/archive_listing.h"
#include "browser/file_table.h"
#include "console/text_buffers.h"
#include "dialogs/messages.h"
#include "platform/text_encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>

namespace {

constexpr const char* ZONE = "Asia/Tokyo";
// The tools read and write host names under a UTF-8 locale, whatever the machine has set.
constexpr const char* TOOL_LOCALE = "export LC_ALL=C.UTF-8 && ";

// The tool's listing as lines: path, size, wall clock, directory flag. ZIP archives are
// listed by zipinfo, all others by lsar with Shift-JIS names.
constexpr const char* LISTING_SCRIPT = R"(
import json, re, subprocess, sys
path = sys.argv[1]
if path.upper().endswith('.ZIP'):
    run = subprocess.run(['zipinfo', '-T', path], capture_output=True, env={'LC_ALL': 'C.UTF-8'})
    assert run.returncode in (0, 1), run.stderr
    for line in run.stdout.decode().splitlines():
        m = re.match(r'^[-d]\S{9}\s+\S+\s+\S+\s+(\d+)\s+\S+\s+\S+\s+(\d{8})\.(\d{6})\s(.*)$', line)
        if m:
            d, t = m.group(2), m.group(3)
            stamp = '%s-%s-%s %s:%s:%s' % (d[:4], d[4:6], d[6:], t[:2], t[2:4], t[4:])
            print('%s\t%s\t%s\t%d' % (m.group(4), m.group(1), stamp, m.group(4).endswith('/')))
else:
    out = subprocess.run(['lsar', '-e', 'CP932', '-j', path], capture_output=True, check=True).stdout
    for e in json.loads(out)['lsarContents']:
        print('%s\t%d\t%s\t%d' % (e['XADFileName'], e.get('XADFileSize', 0),
                                  e['XADLastModificationDate'][:19], e.get('XADIsDirectory', 0)))
)";

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

void pack_wall_clock(const std::string& text, uint16_t& date, uint16_t& time) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second);
    date = uint16_t((year - 1980) << 9 | month << 5 | day);
    time = uint16_t(hour << 11 | minute << 5 | second / 2);
}

std::string sjis(const std::string& utf8) {
    std::string out;
    EXPECT_TRUE(utf8_to_shift_jis(utf8, out)) << utf8;
    return out;
}

ArchiveFixture::ArchiveFixture() {
    setenv("TZ", ZONE, 1);
    setenv("GNUSTEP_TZ", ZONE, 1);
    tzset();
    drive.make_directory("DOC");
    drive.make_directory("DOC/MAN");
    drive.write_file("README.TXT", "hello\n");
    drive.write_file("テスト.TXT", "kana\n");
    drive.write_file("DOC/A.TXT", "a\n");
    drive.write_file("DOC/MAN/B.TXT", "bb\n");
    run("touch -d '2021-03-04 05:06:08' README.TXT && touch -d '2021-03-04 06:07:10' テスト.TXT && "
        "touch -d '2021-03-04 07:08:12' DOC/A.TXT && touch -d '2021-03-04 08:09:14' DOC/MAN/B.TXT && "
        "touch -d '2021-03-04 09:10:16' DOC/MAN DOC");
}

ArchiveFixture::~ArchiveFixture() {
    setenv("TZ", "UTC", 1);
    tzset();
}

void ArchiveFixture::run(const std::string& command) const {
    const std::string line = TOOL_LOCALE + ("cd " + quoted(drive.root()) + " && { " + command + " ; } >/dev/null 2>&1");
    ASSERT_EQ(std::system(line.c_str()), 0) << command;
}

void ArchiveFixture::run_python(const std::string& script, const std::string& arguments) const {
    drive.write_file("SCRIPT.PY", script);
    run("python3 SCRIPT.PY " + arguments);
}

std::map<std::string, ToolMember> ArchiveFixture::tool_listing(const std::string& archive) const {
    std::map<std::string, ToolMember> members;
    const std::string line = TOOL_LOCALE + ("python3 -c " + quoted(LISTING_SCRIPT) + " " + quoted(drive.host(archive)));
    FILE* pipe = popen(line.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "no lsar listing of " << archive;
        return members;
    }
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        std::istringstream fields(buffer);
        std::string path, size, stamp, directory;
        std::getline(fields, path, '\t');
        std::getline(fields, size, '\t');
        std::getline(fields, stamp, '\t');
        std::getline(fields, directory);
        ToolMember& member = members[path];
        member.size = std::stoull(size);
        pack_wall_clock(stamp, member.date, member.time);
        member.directory = directory == "1";
    }
    EXPECT_EQ(pclose(pipe), 0) << "lsar of " << archive;
    return members;
}

std::vector<ListedRow> ArchiveFixture::list(const std::string& archive, int row, const std::string& dir) const {
    archive_dir = dir.c_str();
    last_error = ERR_NONE;
    read_archive_listing(("A:\\" + archive).c_str(), row);
    std::vector<ListedRow> rows;
    for (int i = 0; i < entry_count; ++i) {
        char name[ROW_NAME_TEXT_SIZE];
        const FileEntry& e = file_table[i];
        rows.push_back({row_name_text(i, name), e.attr, e.size, e.date, e.time});
    }
    std::sort(rows.begin(), rows.end(), [](const ListedRow& a, const ListedRow& b) { return a.name < b.name; });
    return rows;
}
