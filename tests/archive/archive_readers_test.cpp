// The five readers on archives that the real tools make, at the root and in subdirectories,
// against the tools' own listing: names, sizes, dates and times, and the kinds of row.
#include "archive/archive_fixtures.h"
#include "archive/archive_listing.h"
#include "archive/archiver_table.h"
#include "dialogs/messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A row expected at a level: its name (UTF-8), and the tool's path of the member that gives
// its size and stamp; no path for a directory row.
struct ExpectedRow {
    std::string name;
    std::string member;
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
                EXPECT_EQ(rows[i].attr, ATTR_MEMBER_FILE);
                EXPECT_EQ(rows[i].size, member.size);
                EXPECT_EQ(rows[i].date, member.date);
                EXPECT_EQ(rows[i].time, member.time);
            }
        }
    }
};

// The tree of the fixture, with or without the Japanese name, `sep` between directories.
std::vector<Level> tree_levels(const std::string& sep, bool with_kana) {
    std::vector<ExpectedRow> root = {{"README.TXT", "README.TXT"}, {"DOC", ""}};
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

TEST_F(ArchiveReadersTest, ZipFromZipPlainStreamedWithDescriptorsZip64AndBehindAStub) {
    const std::string files = " README.TXT DOC";
    fixture.run("zip -q -X -r PLAIN.ZIP" + files);
    fixture.run("zip -q -X -r -" + files + " | cat > STREAM.ZIP");
    fixture.run("zip -q -X -fd -r DESCR.ZIP" + files);
    fixture.run("zip -q -X -fz -r ZIP64.ZIP" + files);
    fixture.run("head -c 128 /dev/zero | tr '\\0' x > STUB && cat STUB PLAIN.ZIP > STUBBED.ZIP && "
                "cp STUBBED.ZIP ADJUSTED.ZIP && zip -q -A ADJUSTED.ZIP");
    for (const char* name : {"PLAIN.ZIP", "STREAM.ZIP", "DESCR.ZIP", "ZIP64.ZIP", "STUBBED.ZIP", "ADJUSTED.ZIP"})
        expect_levels(name, ARCHIVER_PKZIP, tree_levels("/", false));
}

TEST_F(ArchiveReadersTest, ZipWrittenOnAPipeWithUtf8Names) {
    // Python's zipfile on a stream it cannot seek: data descriptors after every member, and
    // the Japanese name flagged as UTF-8.
    fixture.run(R"(python3 -c '
import sys, zipfile
with zipfile.ZipFile(sys.stdout.buffer, "w") as z:
    for path in ["README.TXT", "テスト.TXT", "DOC/", "DOC/A.TXT", "DOC/MAN/", "DOC/MAN/B.TXT"]:
        info = zipfile.ZipInfo.from_file(path.rstrip("/"), path)
        z.writestr(info, b"" if path.endswith("/") else open(path, "rb").read())
' | cat > PIPE.ZIP)");
    expect_levels("PIPE.ZIP", ARCHIVER_PKZIP, tree_levels("/", true));
}

TEST_F(ArchiveReadersTest, ArjFromAUnixHostWithDirectoryEntries) {
    fixture.run("arj a -r -a1 UNIX.ARJ README.TXT DOC DOC/MAN");
    expect_levels("UNIX.ARJ", ARCHIVER_ARJ, tree_levels("/", false));
}

TEST_F(ArchiveReadersTest, ArcListsFlat) {
    fixture.run("arc a FLAT.ARC README.TXT DOC/A.TXT DOC/MAN/B.TXT");
    expect_levels("FLAT.ARC", ARCHIVER_PAK, {{"", {{"README.TXT", "README.TXT"}, {"A.TXT", "A.TXT"}, {"B.TXT", "B.TXT"}}}});
}

}  // namespace
