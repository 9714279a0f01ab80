// The five readers on archives that the real tools make, at the root and in subdirectories,
// against the tools' own listing: names, sizes, dates and times, and the kinds of row.
#include "archive/archive_fixtures.h"
#include "archive/archive_listing.h"
#include "archive/archiver_table.h"
#include "dialogs/messages.h"
#include "platform/dos/files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A row expected at a level: its name (UTF-8), and the tool's path of the member that gives
// its size and stamp; no path for a directory row.
struct ExpectedRow {
    std::string name;
    std::string member;
    uint8_t attr = ATTR_MEMBER_FILE;
};

struct Level {
    std::string dir;
    std::vector<ExpectedRow> rows;
};

class ArchiveReadersTest : public ::testing::Test {
protected:
    ArchiveFixture fixture;

    void expect_levels(const std::string& archive, int row, const std::vector<Level>& levels) {
        const auto tool = fixture.tool_listing(archive);
        ASSERT_FALSE(tool.empty()) << archive;
        for (const Level& level : levels) {
            SCOPED_TRACE(archive + " at \"" + level.dir + "\"");
            const std::vector<ListedRow> rows = fixture.list(archive, row, level.dir);
            EXPECT_EQ(last_error, ERR_NONE);
            std::vector<ExpectedRow> expected = level.rows;
            for (ExpectedRow& e : expected)
                e.name = sjis(e.name);
            std::sort(expected.begin(), expected.end(),
                      [](const ExpectedRow& a, const ExpectedRow& b) { return a.name < b.name; });
            ASSERT_EQ(rows.size(), expected.size());
            for (size_t i = 0; i < rows.size(); ++i) {
                SCOPED_TRACE(expected[i].name);
                EXPECT_EQ(rows[i].name, expected[i].name);
                if (expected[i].member.empty()) {
                    EXPECT_EQ(rows[i].attr, ATTR_MEMBER_DIR);
                    continue;
                }
                ASSERT_EQ(tool.count(expected[i].member), 1u) << "the tool does not list " << expected[i].member;
                const ToolMember& member = tool.at(expected[i].member);
                EXPECT_EQ(rows[i].attr, expected[i].attr);
                EXPECT_EQ(rows[i].size, member.size);
                EXPECT_EQ(rows[i].date, member.date);
                EXPECT_EQ(rows[i].time, member.time);
            }
        }
    }
};

// The tree of the fixture, with or without the Japanese name, `sep` between directories;
// README.TXT with attribute `readme_attr`.
std::vector<Level> tree_levels(const std::string& sep, bool with_kana, uint8_t readme_attr = ATTR_MEMBER_FILE) {
    std::vector<ExpectedRow> root = {{"README.TXT", "README.TXT", readme_attr}, {"DOC", ""}};
    if (with_kana)
        root.push_back({"テスト.TXT", "テスト.TXT"});
    return {
        {"", root},
        {"DOC", {{"A.TXT", "DOC/A.TXT"}, {"MAN", ""}}},
        {"DOC" + sep + "MAN", {{"B.TXT", "DOC/MAN/B.TXT"}}},
    };
}

TEST_F(ArchiveReadersTest, LhaLevelsZeroOneAndTwoWithDirectoriesAndAShiftJisName) {
    for (int level = 0; level <= 2; ++level) {
        const std::string name = "L" + std::to_string(level) + ".LZH";
        fixture.run("jlha a" + std::to_string(level) + "y " + name + " README.TXT テスト.TXT DOC");
        expect_levels(name, ARCHIVER_LHA, tree_levels("\\", true));
    }
}

// The archives of our own archiver, lzh: the names (the Japanese one in Shift-JIS), sizes,
// time stamps and the read-only attribute of the files it was given.
TEST_F(ArchiveReadersTest, LhaLevelsZeroOneAndTwoOfTheAdaptersOwnArchiver) {
    fixture.run("chmod 444 README.TXT");
    for (int level = 0; level <= 2; ++level) {
        const std::string name = "OWN" + std::to_string(level) + ".LZH";
        fixture.run(std::string("'") + QUEN_LZH_TOOL + "' a" + std::to_string(level) + " " + name +
                    " README.TXT テスト.TXT DOC/A.TXT DOC/MAN/B.TXT");
        expect_levels(name, ARCHIVER_LHA, tree_levels("\\", true, ATTR_MEMBER_FILE | 0x01));
    }
}

// Host reads that come back short, as from a pipe or a network file system, give the same
// rows at every level: a short read is not the archive's end.
TEST_F(ArchiveReadersTest, EveryReaderListsTheSameWhenTheHostReadsInPieces) {
    const std::string files = " README.TXT テスト.TXT DOC/A.TXT DOC/MAN/B.TXT";
    fixture.run(std::string("'") + QUEN_LZH_TOOL + "' a2 OWN.LZH" + files);
    fixture.run(std::string("'") + QUEN_LZH_TOOL + "' za OWN.ZOO" + files);
    fixture.run("zip -q -X -r PLAIN.ZIP README.TXT テスト.TXT DOC");
    fixture.run("arj a -r ALL.ARJ README.TXT DOC");
    fixture.run("arc a FLAT.ARC README.TXT DOC/A.TXT DOC/MAN/B.TXT");
    const struct {
        const char* archive;
        int row;
        const char* dir;
    } cases[] = {
        {"OWN.LZH", ARCHIVER_LHA, ""}, {"OWN.LZH", ARCHIVER_LHA, "DOC\\MAN"}, {"OWN.ZOO", ARCHIVER_ZOO, ""},
        {"PLAIN.ZIP", ARCHIVER_PKZIP, ""}, {"PLAIN.ZIP", ARCHIVER_PKZIP, "DOC/MAN"}, {"ALL.ARJ", ARCHIVER_ARJ, ""},
        {"FLAT.ARC", ARCHIVER_PAK, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.archive) + " at " + c.dir);
        const std::vector<ListedRow> whole = fixture.list(c.archive, c.row, c.dir);
        ASSERT_EQ(last_error, ERR_NONE);
        ASSERT_FALSE(whole.empty());
        inject_short_reads(7);
        const std::vector<ListedRow> in_pieces = fixture.list(c.archive, c.row, c.dir);
        inject_short_reads(0);
        EXPECT_EQ(last_error, ERR_NONE);
        ASSERT_EQ(in_pieces.size(), whole.size());
        for (size_t i = 0; i < whole.size(); ++i) {
            EXPECT_EQ(in_pieces[i].name, whole[i].name);
            EXPECT_EQ(in_pieces[i].size, whole[i].size) << whole[i].name;
            EXPECT_EQ(in_pieces[i].date, whole[i].date) << whole[i].name;
            EXPECT_EQ(in_pieces[i].time, whole[i].time) << whole[i].name;
        }
    }
}

TEST_F(ArchiveReadersTest, ZipFromZipPlainStreamedWithDescriptorsZip64AndBehindAStub) {
    // zip writes the Japanese name in UTF-8 without flag bit 11 (and without a Unicode Path
    // field): a Unix host's name that is UTF-8.
    const std::string files = " README.TXT テスト.TXT DOC";
    fixture.run("chmod 444 README.TXT");
    fixture.run("zip -q -X -r PLAIN.ZIP" + files);
    fixture.run("zip -q -X -r -" + files + " | cat > STREAM.ZIP");
    fixture.run("zip -q -X -fd -r DESCR.ZIP" + files);
    fixture.run("zip -q -X -fz -r ZIP64.ZIP" + files);
    fixture.run("head -c 128 /dev/zero | tr '\\0' x > STUB && cat STUB PLAIN.ZIP > STUBBED.ZIP && "
                "cp STUBBED.ZIP ADJUSTED.ZIP && zip -q -A ADJUSTED.ZIP");
    for (const char* name : {"PLAIN.ZIP", "STREAM.ZIP", "DESCR.ZIP", "ZIP64.ZIP", "STUBBED.ZIP", "ADJUSTED.ZIP"})
        expect_levels(name, ARCHIVER_PKZIP, tree_levels("/", true, ATTR_MEMBER_FILE | 0x01));
}

TEST_F(ArchiveReadersTest, ZipNamesOfAUnixHostInUtf8WithoutTheFlag) {
    // A character that Shift-JIS lacks shows as "?", as in a flagged name.
    fixture.write("café.txt", "x");
    fixture.write("テスト.txt", "y");
    fixture.run("LC_ALL=C.UTF-8 zip -q -X UNIX.ZIP café.txt テスト.txt");
    std::vector<std::string> names;
    for (const ListedRow& row : fixture.list("UNIX.ZIP", ARCHIVER_PKZIP, ""))
        names.push_back(row.name);
    EXPECT_EQ(names, (std::vector<std::string>{"caf?.txt", sjis("テスト.txt")}));
}

// A ZIP archive written by hand, stored members of one byte: header name, host (high byte of
// made-by), extra fields; and the same without its central directory.
constexpr const char* ZIP_NAMES_SCRIPT = R"(
import struct, sys, zlib
def unicode_path(name, crc_of):
    data = bytes([1]) + struct.pack('<I', zlib.crc32(crc_of)) + name.encode()
    return struct.pack('<HH', 0x7075, len(data)) + data
DOS, UNIX = 0, 3
members = [
    (b'T_ST.TXT', DOS, unicode_path('テスト.TXT', b'T_ST.TXT')),
    (b'OLD.TXT', DOS, unicode_path('NEW.TXT', b'RENAMED.TXT')),
    ('ﾃｽﾄｽ.TXT'.encode('cp932'), DOS, b''),
    ('漢字.TXT'.encode('cp932'), DOS, b''),
    ('ﾃｽﾄ.TXT'.encode('cp932'), UNIX, b''),
]
out, central = bytearray(), bytearray()
for name, host, extra in members:
    at = len(out)
    fields = struct.pack('<HHHHIIIHH', 0, 0, 0, 0x21, zlib.crc32(b'x'), 1, 1, len(name), len(extra))
    out += b'PK\3\4' + struct.pack('<H', 10) + fields + name + extra + b'x'
    central += (b'PK\1\2' + struct.pack('<HH', host << 8 | 20, 10) + fields +
                struct.pack('<HHHII', 0, 0, 0, 0x20, at) + name + extra)
end = struct.pack('<HHHHIIH', 0, 0, len(members), len(members), len(central), len(out), 0)
open(sys.argv[1], 'wb').write(out + central + b'PK\5\6' + end)
open(sys.argv[2], 'wb').write(out)
)";

TEST_F(ArchiveReadersTest, ZipNamesFromAUnicodePathFieldOrAsTheirBytes) {
    fixture.run_python(ZIP_NAMES_SCRIPT, "NAMES.ZIP LOCAL.ZIP");
    fixture.run("unzip -tq NAMES.ZIP");
    // The field whose CRC is that of the header's name gives the name; one made for another
    // name is passed over. MS-DOS hosts keep their Shift-JIS bytes, also where they would
    // read as UTF-8 (ﾃｽﾄｽ is C3 BD C4 BD); a Unix host's name that is no UTF-8 as well. The
    // local headers (which name no host) give the same.
    std::vector<std::string> expected = {"OLD.TXT", sjis("テスト.TXT"), sjis("ﾃｽﾄｽ.TXT"), sjis("漢字.TXT"),
                                         sjis("ﾃｽﾄ.TXT")};
    std::sort(expected.begin(), expected.end());
    for (const char* archive : {"NAMES.ZIP", "LOCAL.ZIP"}) {
        std::vector<std::string> names;
        for (const ListedRow& row : fixture.list(archive, ARCHIVER_PKZIP, ""))
            names.push_back(row.name);
        EXPECT_EQ(names, expected) << archive;
    }
}

TEST_F(ArchiveReadersTest, ZipWrittenOnAPipeWithUtf8Names) {
    // Python's zipfile on a stream it cannot seek: data descriptors after every member, and
    // the Japanese name flagged as UTF-8.
    fixture.run_python(R"(
import sys, zipfile
with zipfile.ZipFile(sys.stdout.buffer, "w") as z:
    for path in ["README.TXT", "テスト.TXT", "DOC/", "DOC/A.TXT", "DOC/MAN/", "DOC/MAN/B.TXT"]:
        info = zipfile.ZipInfo.from_file(path.rstrip("/"), path)
        z.writestr(info, b"" if path.endswith("/") else open(path, "rb").read())
)", "| cat > PIPE.ZIP");
    expect_levels("PIPE.ZIP", ARCHIVER_PKZIP, tree_levels("/", true));
}

// An archive of arj as made on an MS-DOS host: host system 0, MS-DOS time stamps in local
// time and MS-DOS attributes, each header's CRC made anew.
constexpr const char* ARJ_AS_DOS_SCRIPT = R"(
import struct, sys, time, zlib
data = bytearray(open(sys.argv[1], 'rb').read())
def dos(t):
    lt = time.localtime(t)
    return (lt.tm_hour << 11 | lt.tm_min << 5 | lt.tm_sec // 2) | ((lt.tm_year - 1980) << 9 | lt.tm_mon << 5 | lt.tm_mday) << 16
pos, first = 0, True
while True:
    size = struct.unpack_from('<H', data, pos + 2)[0]
    if size == 0:
        break
    basic = pos + 4
    data[basic + 3] = 0
    struct.pack_into('<I', data, basic + 8, dos(struct.unpack_from('<I', data, basic + 8)[0]))
    packed = 0
    if not first:
        packed = struct.unpack_from('<I', data, basic + 12)[0]
        mode = struct.unpack_from('<H', data, basic + 26)[0]
        attr = 0x10 if data[basic + 6] == 3 else 0x20 | (0 if mode & 0o222 else 1)
        struct.pack_into('<H', data, basic + 26, attr)
    struct.pack_into('<I', data, basic + size, zlib.crc32(bytes(data[basic:basic + size])))
    pos = basic + size + 4
    while True:
        extended = struct.unpack_from('<H', data, pos)[0]
        pos += 2
        if extended == 0:
            break
        pos += extended + 4
    pos += packed
    first = False
open(sys.argv[2], 'wb').write(data)
)";

TEST_F(ArchiveReadersTest, ArjFromUnixAndMsDosHostsWithDirectoryEntries) {
    // A Unix host keeps Unix times and modes: converted, and read-only without a write bit.
    fixture.run("chmod 444 README.TXT && arj a -r -a1 UNIX.ARJ README.TXT DOC DOC/MAN");
    expect_levels("UNIX.ARJ", ARCHIVER_ARJ, tree_levels("/", false, ATTR_MEMBER_FILE | 0x01));
    fixture.run_python(ARJ_AS_DOS_SCRIPT, "UNIX.ARJ DOS.ARJ");
    fixture.run("arj t DOS.ARJ");
    expect_levels("DOS.ARJ", ARCHIVER_ARJ, tree_levels("/", false, ATTR_MEMBER_FILE | 0x01));
}

// A ZOO archive as zoo 2.10 writes it, stored members: README.TXT, the Japanese name in
// Shift-JIS, a deleted member, and a lower-case short name.
constexpr const char* ZOO_SCRIPT = R"(
import struct, sys, time, os
def crc16(data):
    crc = 0
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc
def stamp(path):
    lt = time.localtime(os.stat(path).st_mtime)
    return (lt.tm_year - 1980) << 9 | lt.tm_mon << 5 | lt.tm_mday, lt.tm_hour << 11 | lt.tm_min << 5 | lt.tm_sec // 2
out = bytearray(b'ZOO 2.10 Archive.\x1a'.ljust(20, b'\0'))
out += struct.pack('<IIiBBBIHB', 0xFDC4A7DC, 42, -42, 2, 0, 1, 0, 0, 0)
members = [(b'README.TXT', 'README.TXT', 0), ('テスト.TXT'.encode('cp932'), 'テスト.TXT', 0),
           (b'GONE.TXT', 'DOC/A.TXT', 1), (b'b.txt', 'DOC/MAN/B.TXT', 0)]
variable = bytes([0, 0]) + struct.pack('<H', 0) + bytes([0o644 & 0xFF, 0o644 >> 8, 0])
for short, path, deleted in members:
    data = open(path, 'rb').read()
    date, tim = stamp(path)
    at = len(out)
    data_at = at + 56 + len(variable) + 5
    entry = bytearray(struct.pack('<IBBIIHHHIIBBBBIH13sHBH', 0xFDC4A7DC, 2, 0, data_at + len(data), data_at,
                                  date, tim, crc16(data), len(data), len(data), 1, 0, deleted, 0, 0, 0,
                                  short, len(variable), 127, 0) + variable)
    struct.pack_into('<H', entry, 54, crc16(entry))
    out += entry + b'@)#(\0' + data
out += struct.pack('<IB', 0xFDC4A7DC, 2).ljust(56, b'\0')
open(sys.argv[1], 'wb').write(out)
)";

// A ZOO archive of our own archiver, lzh: listed flat by the short names, with their sizes
// and time stamps.
TEST_F(ArchiveReadersTest, ZooOfTheAdaptersOwnArchiver) {
    fixture.run(std::string("'") + QUEN_LZH_TOOL + "' za OWN.ZOO README.TXT テスト.TXT DOC/A.TXT DOC/MAN/B.TXT");
    fixture.run("lsar -t OWN.ZOO");
    expect_levels("OWN.ZOO", ARCHIVER_ZOO,
                  {{"", {{"README.TXT", "README.TXT"}, {"テスト.TXT", "テスト.TXT"}, {"A.TXT", "DOC/A.TXT"},
                         {"B.TXT", "DOC/MAN/B.TXT"}}}});
}

TEST_F(ArchiveReadersTest, ZooListsFlatWithoutDeletedMembers) {
    fixture.run_python(ZOO_SCRIPT, "FLAT.ZOO");
    fixture.run("lsar -t FLAT.ZOO");
    expect_levels("FLAT.ZOO", ARCHIVER_ZOO,
                  {{"", {{"README.TXT", "README.TXT"}, {"テスト.TXT", "テスト.TXT"}, {"B.TXT", "b.txt"}}}});
}

TEST_F(ArchiveReadersTest, ArcListsFlat) {
    fixture.run("arc a FLAT.ARC README.TXT DOC/A.TXT DOC/MAN/B.TXT");
    expect_levels("FLAT.ARC", ARCHIVER_PAK, {{"", {{"README.TXT", "README.TXT"}, {"A.TXT", "A.TXT"}, {"B.TXT", "B.TXT"}}}});
}

}  // namespace
