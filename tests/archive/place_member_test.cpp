// Where members go in a listing: one directory level at a time, each subdirectory once, the
// whole names behind the 8.3 rows; and the limits of a listing.
#include "archive/archive_fixtures.h"
#include "archive/archive_listing.h"
#include "archive/archiver_table.h"
#include "browser/file_table.h"
#include "console/text_buffers.h"
#include "dialogs/messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Placed {
    std::string name;
    uint8_t attr;
    std::string whole;
};

// place_member of `paths` in order at level `dir`, as a reader does: a row that does not
// count is taken by the next member.
std::vector<Placed> place_all(const std::vector<std::string>& paths, const char* dir, char separator) {
    archive_dir = dir;
    std::vector<Placed> placed;
    int row = 0;
    for (const std::string& path : paths) {
        if (place_member(path.c_str(), row, separator) == 1) {
            char name[ROW_NAME_TEXT_SIZE];
            placed.push_back({row_name_text(row, name), file_table[row].attr, member_name(row)});
            ++row;
        }
    }
    return placed;
}

std::vector<std::string> names_of(const std::vector<Placed>& placed) {
    std::vector<std::string> names;
    for (const Placed& p : placed)
        names.push_back(p.name + (p.attr == ATTR_MEMBER_DIR ? "/" : ""));
    return names;
}

TEST(PlaceMember, OneLevelAtATimeWithEachSubdirectoryOnce) {
    const std::vector<std::string> lha = {"DOC\\README.TXT", "DOC\\MAN\\A.TXT", "DOC\\MAN\\B.TXT", "TOP.TXT"};
    EXPECT_EQ(names_of(place_all(lha, "", '\\')), (std::vector<std::string>{"DOC/", "TOP.TXT"}));
    EXPECT_EQ(names_of(place_all(lha, "DOC", '\\')), (std::vector<std::string>{"README.TXT", "MAN/"}));
    EXPECT_EQ(names_of(place_all(lha, "DOC\\MAN", '\\')), (std::vector<std::string>{"A.TXT", "B.TXT"}));
    // The entry of the shown directory itself is no row.
    const std::vector<std::string> zip = {"DOC/", "DOC/A.TXT", "DOC/SUB/"};
    EXPECT_EQ(names_of(place_all(zip, "DOC", '/')), (std::vector<std::string>{"A.TXT", "SUB/"}));
    EXPECT_EQ(names_of(place_all(zip, "", '/')), (std::vector<std::string>{"DOC/"}));
}

TEST(PlaceMember, AShownDirectoryIsAWholeComponent) {
    // DOC does not hold what lies in DOCS.
    const std::vector<std::string> paths = {"DOCS/X.TXT", "DOC/Y.TXT", "DOCX"};
    EXPECT_EQ(names_of(place_all(paths, "DOC", '/')), (std::vector<std::string>{"Y.TXT"}));
}

TEST(PlaceMember, LongNamesAreCutForTheRowButKeptWhole) {
    const std::vector<std::string> paths = {"LONGDIRECTORY1/A.TXT", "LONGDIRECTORY2/B.TXT", "LONGDIRECTORY1/C.TXT",
                                            "release-1.0.tar.gz"};
    const std::vector<Placed> root = place_all(paths, "", '/');
    ASSERT_EQ(root.size(), 3u);
    EXPECT_EQ(root[0].name, "LONGDIRE");
    EXPECT_EQ(root[0].whole, "LONGDIRECTORY1");
    EXPECT_EQ(root[1].name, "LONGDIRE");
    EXPECT_EQ(root[1].whole, "LONGDIRECTORY2");
    EXPECT_EQ(root[2].name, "release-.0.t");
    EXPECT_EQ(root[2].whole, "release-1.0.tar.gz");
    // The whole name leads into the directory.
    EXPECT_EQ(names_of(place_all(paths, root[0].whole.c_str(), '/')), (std::vector<std::string>{"A.TXT", "C.TXT"}));
}

TEST(PlaceMember, ASecondByteIsNoSeparator) {
    // 95h 5Ch is one character; its 5Ch does not split the name.
    const std::vector<std::string> paths = {"\x95\x5C.TXT", "\x95\x5C\\IN.TXT"};
    EXPECT_EQ(names_of(place_all(paths, "", '\\')), (std::vector<std::string>{"\x95\x5C.TXT", "\x95\x5C/"}));
    EXPECT_EQ(names_of(place_all(paths, "\x95\x5C", '\\')), (std::vector<std::string>{"IN.TXT"}));
}

class ListingLimitsTest : public ::testing::Test {
protected:
    ArchiveFixture fixture;
};

TEST_F(ListingLimitsTest, AnEmptyLevelHasNoArchivedFiles) {
    fixture.run("mkdir EMPTY && zip -q -r E.ZIP EMPTY README.TXT");
    fixture.list("E.ZIP", ARCHIVER_PKZIP, "EMPTY");
    EXPECT_EQ(entry_count, 0);
    EXPECT_EQ(last_error, ERR_NO_ARCHIVED_FILES);
    // So has a file that is no archive of the row, and a row without a reader.
    fixture.list("README.TXT", ARCHIVER_LHA, "");
    EXPECT_EQ(last_error, ERR_NO_ARCHIVED_FILES);
    fixture.list("E.ZIP", ARCHIVER_TAR, "");
    EXPECT_EQ(last_error, ERR_NO_ARCHIVED_FILES);
    // A missing archive cannot be opened.
    fixture.list("NONE.ZIP", ARCHIVER_PKZIP, "");
    EXPECT_EQ(last_error, ERR_DRIVE_OR_PATH);
}

TEST_F(ListingLimitsTest, EveryMemberOfALevelIsARow) {
    // More members than the table's first block, at the root and in a directory, with a
    // subdirectory met again after thousands of members.
    fixture.run_python(R"(
import zipfile
with zipfile.ZipFile("MANY.ZIP", "w") as z:
    for i in range(3000):
        z.writestr("F%04d.TXT" % i, b"x")
        z.writestr("SUB/G%04d.TXT" % i, b"y")
    z.writestr("SUB/F0000.TXT", b"z")
)", "");
    fixture.list("MANY.ZIP", ARCHIVER_PKZIP, "");
    EXPECT_EQ(last_error, ERR_NONE);
    ASSERT_EQ(entry_count, 3001);
    EXPECT_STREQ(member_name(0), "F0000.TXT");
    EXPECT_STREQ(member_name(1), "SUB") << "the directory once, where it was first met";
    EXPECT_STREQ(member_name(1021), "F1020.TXT");
    EXPECT_STREQ(member_name(3000), "F2999.TXT");
    const auto rows = fixture.list("MANY.ZIP", ARCHIVER_PKZIP, "SUB");
    EXPECT_EQ(rows.size(), 3001u);
    EXPECT_EQ(rows.back().name, "G2999.TXT");
}

TEST_F(ListingLimitsTest, NamesThatShiftJisSpellsAlikeAreRowsOfTheirOwn) {
    // e with an acute and a grave accent have no Shift-JIS form: all three names show as
    // caf?.txt, and each stays a row of its own, in files and in directories.
    fixture.run_python(R"(
import zipfile
with zipfile.ZipFile("CAFE.ZIP", "w") as z:
    for name in ["caf\u00e9.txt", "cafe.txt", "caf\u00e8.txt", "d\u00e9/a.txt", "d\u00e8/b.txt", "d\u00e9/c.txt"]:
        z.writestr(name, name.encode())
)", "");
    fixture.list("CAFE.ZIP", ARCHIVER_PKZIP, "");
    ASSERT_EQ(entry_count, 5);
    const std::vector<std::string> stored = {"caf\xC3\xA9.txt", "cafe.txt", "caf\xC3\xA8.txt", "d\xC3\xA9", "d\xC3\xA8"};
    const std::vector<std::string> shown = {"caf?.txt", "cafe.txt", "caf?.txt", "d?", "d?"};
    for (int row = 0; row < entry_count; ++row) {
        EXPECT_EQ(member_stored_name(row), stored[size_t(row)]);
        EXPECT_EQ(member_name(row), shown[size_t(row)]);
    }
    EXPECT_EQ(member_name_code(0), NameCode::UTF8);
    EXPECT_EQ(member_name_code(1), NameCode::SHIFT_JIS) << "an ASCII name is written with no flag";
    // The members in archive order; a directory row stands for no one member.
    EXPECT_EQ(member_number(0), 0u);
    EXPECT_EQ(member_number(2), 2u);
    EXPECT_EQ(member_number(3), NO_MEMBER_NUMBER);
    // A level is the directory's own: d\xC3\xA9 holds a.txt and c.txt, not b.txt.
    const auto inside = fixture.list("CAFE.ZIP", ARCHIVER_PKZIP, "d\xC3\xA9");
    ASSERT_EQ(inside.size(), 2u);
    EXPECT_EQ(inside[0].name, "a.txt");
    EXPECT_EQ(inside[1].name, "c.txt");
    EXPECT_EQ(member_number(1), 5u);
}

TEST_F(ListingLimitsTest, AZipWithoutCentralDirectoryIsWalkedByItsLocalHeaders) {
    // Cut before the central directory; the local headers carry extra fields.
    fixture.run("zip -q -r FULL.ZIP README.TXT DOC");
    fixture.run_python(R"(
import zipfile
data = open("FULL.ZIP", "rb").read()
open("CUT.ZIP", "wb").write(data[:zipfile.ZipFile("FULL.ZIP").start_dir])
)", "");
    const auto full = fixture.list("FULL.ZIP", ARCHIVER_PKZIP, "DOC");
    const auto cut = fixture.list("CUT.ZIP", ARCHIVER_PKZIP, "DOC");
    EXPECT_EQ(last_error, ERR_NONE);
    ASSERT_EQ(cut.size(), 2u);
    ASSERT_EQ(full.size(), 2u);
    for (size_t i = 0; i < cut.size(); ++i) {
        EXPECT_EQ(cut[i].name, full[i].name);
        EXPECT_EQ(cut[i].size, full[i].size);
        EXPECT_EQ(cut[i].date, full[i].date);
        EXPECT_EQ(cut[i].time, full[i].time);
    }
}

TEST_F(ListingLimitsTest, AMemberPastFourGigabytesShowsTheLargestSize) {
    // A central directory entry with its sizes in a Zip64 field; the data itself is not there.
    fixture.run_python(R"(
import struct
name = b"HUGE.BIN"
size = 5 * 1024 ** 3
local = struct.pack("<IHHHHHIIIHH", 0x04034b50, 45, 0, 0, 0x3000, 0x5264, 0, 0xFFFFFFFF, 0xFFFFFFFF, len(name), 20)
local += name + struct.pack("<HHQQ", 1, 16, size, size)
extra = struct.pack("<HHQQ", 1, 16, size, size)
central = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014b50, 45, 45, 0, 0, 0x3000, 0x5264, 0, 0xFFFFFFFF, 0xFFFFFFFF,
                      len(name), len(extra), 0, 0, 0, 0x20, 0) + name + extra
end = struct.pack("<IHHHHIIH", 0x06054b50, 0, 0, 1, 1, len(central), len(local), 0)
open("HUGE.ZIP", "wb").write(local + central + end)
)", "");
    const auto rows = fixture.list("HUGE.ZIP", ARCHIVER_PKZIP, "");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "HUGE.BIN");
    EXPECT_EQ(rows[0].size, UINT32_MAX);
    EXPECT_EQ(rows[0].date, 0x5264);
    EXPECT_EQ(rows[0].time, 0x3000);
}

}  // namespace
