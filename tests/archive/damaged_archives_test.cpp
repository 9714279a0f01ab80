// Damaged archives: cut at every length, bytes changed at random, random files, a wrong first
// byte and size fields that point backwards or to themselves. A listing then reports one of
// its errors or lists fewer members; it never crashes, never reads outside its buffers and
// always ends.
#include "archive/archive_fixtures.h"
#include "archive/archive_listing.h"
#include "archive/archiver_table.h"
#include "browser/file_table.h"
#include "dialogs/messages.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

struct Sample {
    const char* name;
    int row;
    const char* dir;
};

const Sample SAMPLES[] = {
    {"L0.LZH", ARCHIVER_LHA, "DOC"}, {"L1.LZH", ARCHIVER_LHA, "DOC"}, {"L2.LZH", ARCHIVER_LHA, "DOC"},
    {"T.ARC", ARCHIVER_PAK, ""},     {"P.ZIP", ARCHIVER_PKZIP, "DOC"}, {"S.ZIP", ARCHIVER_PKZIP, "DOC"},
    {"U.ARJ", ARCHIVER_ARJ, "DOC"},  {"Z.ZOO", ARCHIVER_ZOO, ""},
};

class DamagedArchivesTest : public ::testing::Test {
protected:
    ArchiveFixture fixture;

    void SetUp() override {
        fixture.run("for l in 0 1 2; do jlha a${l} L$l.LZH README.TXT DOC; done");
        fixture.run("arc a T.ARC README.TXT DOC/A.TXT && zip -q -r P.ZIP README.TXT DOC && "
                    "zip -q -r - README.TXT DOC | cat > S.ZIP && arj a -r -a1 U.ARJ README.TXT DOC DOC/MAN");
        // A ZOO archive of two stored members.
        fixture.run_python(R"(
import struct
out = bytearray(b"ZOO 2.10 Archive.\x1a".ljust(20, b"\0")) + struct.pack("<IIiBBBIHB", 0xFDC4A7DC, 42, -42, 2, 0, 1, 0, 0, 0)
for name, data in [(b"A.TXT", b"a\n"), (b"B.TXT", b"bb\n")]:
    at = len(out)
    out += struct.pack("<IBBIIHHHIIBBBBIH13sHBH", 0xFDC4A7DC, 2, 0, at + 61 + len(data), at + 61, 0x5264, 0x3000, 0,
                       len(data), len(data), 1, 0, 0, 0, 0, 0, name, 0, 127, 0) + b"@)#(\0" + data
out += struct.pack("<IB", 0xFDC4A7DC, 2).ljust(56, b"\0")
open("Z.ZOO", "wb").write(out)
)", "");
    }

    // The listing of `contents` as a file of archiver row `row`: an outcome the readers may
    // give, with at most `most` rows.
    void expect_sound_listing(const std::string& contents, int row, const char* dir, int most) {
        fixture.write("DAMAGED", contents);
        fixture.list("DAMAGED", row, dir);
        EXPECT_LE(entry_count, most);
        EXPECT_TRUE(last_error == ERR_NONE || last_error == ERR_NO_ARCHIVED_FILES || last_error == ERR_DRIVE_OR_PATH)
            << "error " << last_error;
        EXPECT_EQ(last_error == ERR_NO_ARCHIVED_FILES, entry_count == 0 && last_error != ERR_DRIVE_OR_PATH);
    }

    // The rows of the whole archive at the sample's level.
    int full_rows(const Sample& sample) {
        fixture.list(sample.name, sample.row, sample.dir);
        EXPECT_EQ(last_error, ERR_NONE) << sample.name;
        EXPECT_GT(entry_count, 0) << sample.name;
        return entry_count;
    }
};

TEST_F(DamagedArchivesTest, CutAtEveryLength) {
    for (const Sample& sample : SAMPLES) {
        SCOPED_TRACE(sample.name);
        const int most = full_rows(sample);
        const std::string whole = fixture.bytes(sample.name);
        for (size_t length = 0; length < whole.size(); ++length)
            expect_sound_listing(whole.substr(0, length), sample.row, sample.dir, most);
    }
}

TEST_F(DamagedArchivesTest, BytesChangedAtRandom) {
    std::mt19937 random(14);
    for (const Sample& sample : SAMPLES) {
        SCOPED_TRACE(sample.name);
        const std::string whole = fixture.bytes(sample.name);
        for (int round = 0; round < 300; ++round) {
            std::string damaged = whole;
            const int changes = 1 + int(random() % 4);
            for (int i = 0; i < changes; ++i)
                damaged[random() % damaged.size()] = char(random());
            // Changed sizes may put any member anywhere; each takes a header of its own.
            expect_sound_listing(damaged, sample.row, sample.dir, int(damaged.size()));
        }
    }
}

TEST_F(DamagedArchivesTest, RandomFilesOfEveryKind) {
    std::mt19937 random(1);
    for (int row : {ARCHIVER_LHA, ARCHIVER_PAK, ARCHIVER_PKZIP, ARCHIVER_ARJ, ARCHIVER_ZOO}) {
        for (int round = 0; round < 100; ++round) {
            std::string bytes(random() % 3000, '\0');
            for (char& c : bytes)
                c = char(random());
            expect_sound_listing(bytes, row, "", int(bytes.size()));
        }
    }
}

TEST_F(DamagedArchivesTest, AWrongFirstByte) {
    std::string arc = fixture.bytes("T.ARC");
    arc[0] = 'X';
    fixture.write("WRONG.ARC", arc);
    fixture.list("WRONG.ARC", ARCHIVER_PAK, "");
    EXPECT_EQ(entry_count, 0);
    EXPECT_EQ(last_error, ERR_DRIVE_OR_PATH);
    // A wrong mark later keeps the members before it.
    arc = fixture.bytes("T.ARC");
    const size_t second = arc.find('\x1a', 1);
    ASSERT_NE(second, std::string::npos);
    arc[second] = 'X';
    fixture.write("WRONG.ARC", arc);
    fixture.list("WRONG.ARC", ARCHIVER_PAK, "");
    EXPECT_EQ(entry_count, 1);
    EXPECT_EQ(last_error, ERR_DRIVE_OR_PATH);
    for (const Sample& sample : SAMPLES) {
        std::string bytes = fixture.bytes(sample.name);
        bytes[0] = char(bytes[0] ^ 0x55);
        expect_sound_listing(bytes, sample.row, sample.dir, full_rows(sample));
    }
}

TEST_F(DamagedArchivesTest, SizeFieldsThatPointBackwardsOrToThemselves) {
    fixture.run_python(R"(
import struct
def lha2(extended):
    body = b"-lh0-" + struct.pack("<IIIBB", 0, 0, 0, 0x20, 2) + struct.pack("<HB", 0, 0x4D) + extended
    return struct.pack("<H", len(body) + 2) + body
name = b"\x01A.TXT"
ok = struct.pack("<H", len(name) + 3) + name + struct.pack("<H", 0)
open("EXT1.LZH", "wb").write(lha2(struct.pack("<H", 1) + b"\x01"))           # extended size 1
open("EXT0.LZH", "wb").write(lha2(struct.pack("<H", 2) + b"\x01\x00"))       # smaller than its fields
whole = lha2(ok)
open("SELF.LZH", "wb").write(b"\x00\x00" + whole[2:])                        # header size 0
h0 = b"-lh0-" + struct.pack("<IIIBB", 0, 0, 0, 0x20, 0) + bytes([10]) + b"LONGNAME.TX"
open("BACK.LZH", "wb").write(bytes([5, 0]) + h0)                             # shorter than its name
# ARJ: a file header whose basic size is smaller than its first header.
main = bytes([30]) + bytes(29) + b"M.ARJ\0\0"
file = bytes([30]) + bytes(29) + b"F.TXT\0\0"
def arj(basic):
    return b"\x60\xea" + struct.pack("<H", len(basic)) + basic + bytes(4) + struct.pack("<H", 0)
open("BACK.ARJ", "wb").write(arj(main) + b"\x60\xea" + struct.pack("<H", 10) + file)
# ZIP: an end record whose directory is the end record itself, with 65535 entries.
end = struct.pack("<IHHHHIIH", 0x06054b50, 0, 0, 0xFFFF, 0xFFFF, 0, 0, 0)
open("SELF.ZIP", "wb").write(end)
central = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014b50, 20, 20, 0, 0, 0, 0, 0, 1, 1, 5, 0, 0, 0, 0, 0x20, 0) + b"A.TXT"
open("MANY.ZIP", "wb").write(central + struct.pack("<IHHHHIIH", 0x06054b50, 0, 0, 0xFFFF, 0xFFFF, len(central), 0, 0))
# ZOO: a packed size beyond the end of the file.
zoo = bytearray(b"ZOO 2.10 Archive.\x1a".ljust(20, b"\0")) + struct.pack("<IIiBBBIHB", 0xFDC4A7DC, 42, -42, 2, 0, 1, 0, 0, 0)
zoo += struct.pack("<IBBIIHHHIIBBBBIH13sHBH", 0xFDC4A7DC, 2, 0, 42, 42, 0, 0, 0, 1, 0xFFFFFFFF, 1, 0, 0, 0, 0, 0, b"A.TXT", 0, 127, 0)
open("HUGE.ZOO", "wb").write(zoo + b"@)#(\0" + bytes(100))
)", "");
    const struct {
        const char* name;
        int row;
        int rows;
    } cases[] = {
        {"EXT1.LZH", ARCHIVER_LHA, 0}, {"EXT0.LZH", ARCHIVER_LHA, 0}, {"SELF.LZH", ARCHIVER_LHA, 0},
        {"BACK.LZH", ARCHIVER_LHA, 0}, {"BACK.ARJ", ARCHIVER_ARJ, 0}, {"SELF.ZIP", ARCHIVER_PKZIP, 0},
        {"MANY.ZIP", ARCHIVER_PKZIP, 1}, {"HUGE.ZOO", ARCHIVER_ZOO, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixture.list(c.name, c.row, "");
        EXPECT_EQ(entry_count, c.rows);
        EXPECT_EQ(last_error, c.rows == 0 ? ERR_NO_ARCHIVED_FILES : ERR_NONE);
    }
}

}  // namespace
