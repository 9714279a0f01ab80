// Entries that keep the host name of another entry: the namesake of a file or directory in a
// directory of another drive, the rename and the new directory after it, on two real temporary
// host directories.
#include "platform/dos/files.h"
#include "support/temp_drive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class DosNamesake : public ::testing::Test {
protected:
    TempDrive a, b;

    void SetUp() override { a.map_with_drive_b(b); }

    // The namesake's name, or "error N".
    static std::string namesake(const char* source, const char* directory) {
        char name[DOS_NAME_SIZE];
        const DosError e = dos_find_namesake(source, directory, name);
        return e == DOS_OK ? std::string(name) : "error " + std::to_string(e);
    }
};

TEST_F(DosNamesake, TheNamesakeHasTheSameHostNameWhateverItsAlias) {
    a.write_file("a rather long name.document", "source");
    a.write_file("README.TXT", "plain, upper-case on the host");
    a.write_file("notes.txt", "plain");
    a.write_file("caf\xC3\xA9 menu.txt", "aliased");
    b.make_directory("d");
    b.write_file("d/a rather early.doc", "takes ARATHE~1.DOC there");
    b.write_file("d/a rather long name.document", "the namesake");
    b.write_file("d/readme.txt", "same 8.3 name");
    b.write_file("caf\xC3\xA9 mensa.txt", "same alias, other file");
    struct Case {
        const char* source;
        const char* directory;
        const char* expected;
    } cases[] = {
        {"A:\\ARATHE~1.DOC", "B:\\D", "ARATHE~2.DOC"},
        {"A:\\ARATHE~1.DOC", "B:\\D\\", "ARATHE~2.DOC"},
        {"A:\\ARATHE~1.DOC", "B:\\", "error 2"},
        {"A:\\README.TXT", "B:\\D", "README.TXT"},   // a name of its own meets its 8.3 name
        {"A:\\NOTES.TXT", "B:\\D", "error 2"},
        {"A:\\CAF_ME~1.TXT", "B:\\", "error 2"},            // an alias alone says nothing
        {"A:\\ARATHE~1.DOC", "B:\\NONE", "error 3"},
        {"A:\\MISSING.TXT", "B:\\D", "error 2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(namesake(c.source, c.directory), c.expected) << c.source << " in " << c.directory;
}

TEST_F(DosNamesake, ARenameTakesTheHostNameAndNeverReplaces) {
    a.write_file("caf\xC3\xA9 menu.txt", "source");
    b.write_file("caf\xC3\xA9 mensa.txt", "takes CAF_ME~1.TXT");
    b.write_file("qtmp0000.$$$", "the copy");
    ASSERT_EQ(dos_rename_after("B:\\QTMP0000.$$$", "A:\\CAF_ME~1.TXT"), DOS_OK);
    EXPECT_EQ(b.read_file("caf\xC3\xA9 menu.txt"), "the copy");
    EXPECT_FALSE(b.exists("qtmp0000.$$$"));
    EXPECT_EQ(namesake("A:\\CAF_ME~1.TXT", "B:\\"), "CAF_ME~2.TXT") << "it shows under its own alias";

    b.write_file("qtmp0001.$$$", "a second copy");
    EXPECT_EQ(dos_rename_after("B:\\QTMP0001.$$$", "A:\\CAF_ME~1.TXT"), DOS_ERR_FILE_EXISTS);
    EXPECT_EQ(b.read_file("caf\xC3\xA9 menu.txt"), "the copy");
    EXPECT_EQ(b.read_file("qtmp0001.$$$"), "a second copy");

    a.write_file("Plain.Txt", "source");
    b.write_file("plain.txt", "its 8.3 namesake");
    EXPECT_EQ(dos_rename_after("B:\\QTMP0001.$$$", "A:\\PLAIN.TXT"), DOS_ERR_FILE_EXISTS);
    EXPECT_EQ(dos_rename_after("B:\\QTMP0001.$$$", "A:\\NONE.TXT"), DOS_ERR_FILE_NOT_FOUND);
}

TEST_F(DosNamesake, ADirectoryMadeAfterAnotherTakesItsHostName) {
    a.make_directory("My Holiday Photos");
    a.make_directory("Plain");
    b.make_directory("deep");
    ASSERT_EQ(dos_make_directory_after("B:\\DEEP", "A:\\MYHOLI~1"), DOS_OK);
    EXPECT_EQ(namesake("A:\\MYHOLI~1", "B:\\DEEP"), "MYHOLI~1");
    EXPECT_EQ(dos_make_directory_after("B:\\DEEP", "A:\\MYHOLI~1"), DOS_ERR_ACCESS_DENIED);
    b.write_file("plain", "a file of that name");
    EXPECT_EQ(dos_make_directory_after("B:\\", "A:\\PLAIN"), DOS_ERR_ACCESS_DENIED);
    EXPECT_EQ(dos_make_directory_after("B:\\NONE", "A:\\PLAIN"), DOS_ERR_PATH_NOT_FOUND);

    // The DOS path of the new directory must stay within 63 characters.
    std::string dos = "B:\\DEEP";
    std::string host = "deep";
    while (dos.size() + 9 <= 2 + 63) {
        host += "/12345678";
        dos += "\\12345678";
        b.make_directory(host);
    }
    EXPECT_EQ(dos_make_directory_after(dos.c_str(), "A:\\MYHOLI~1"), DOS_ERR_PATH_NOT_FOUND) << dos;
    EXPECT_FALSE(b.exists(host + "/My Holiday Photos"));
}

TEST_F(DosNamesake, AnUnnamedFileTakesTheHostNameOfAnOpenSourceAndNeverReplaces) {
    a.write_file("caf\xC3\xA9 menu.txt", "source");
    a.write_file("Plain.Txt", "source");
    b.write_file("caf\xC3\xA9 mensa.txt", "takes CAF_ME~1.TXT");
    b.write_file("plain.txt", "its 8.3 namesake");
    b.make_directory("d");
    uint16_t source = 0, copy = 0, done = 0;
    ASSERT_EQ(dos_open("A:\\CAF_ME~1.TXT", DOS_OPEN_READ, source), DOS_OK);
    ASSERT_EQ(dos_create_unnamed("B:\\D\\", 0, copy), DOS_OK);
    ASSERT_EQ(dos_write(copy, "the copy", 8, done), DOS_OK);
    // The directory it was made in is replaced meanwhile: it is named in the one now there.
    std::filesystem::rename(b.host("d"), b.host("old"));
    b.make_directory("d");
    ASSERT_EQ(dos_name_unnamed_after(copy, "B:\\D\\", source), DOS_OK);
    ASSERT_EQ(dos_close(copy), DOS_OK);
    EXPECT_EQ(b.read_file("d/caf\xC3\xA9 menu.txt"), "the copy");
    EXPECT_EQ(namesake("A:\\CAF_ME~1.TXT", "B:\\D"), "CAF_ME~1.TXT");

    ASSERT_EQ(dos_create_unnamed("B:\\", 0, copy), DOS_OK);
    ASSERT_EQ(dos_write(copy, "second", 6, done), DOS_OK);
    ASSERT_EQ(dos_name_unnamed_after(copy, "B:\\", source), DOS_OK);
    ASSERT_EQ(dos_close(copy), DOS_OK);
    EXPECT_EQ(b.read_file("caf\xC3\xA9 menu.txt"), "second");
    EXPECT_EQ(namesake("A:\\CAF_ME~1.TXT", "B:\\"), "CAF_ME~2.TXT") << "it shows under its own alias";
    ASSERT_EQ(dos_close(source), DOS_OK);

    ASSERT_EQ(dos_open("A:\\PLAIN.TXT", DOS_OPEN_READ, source), DOS_OK);
    uint16_t made = 0;
    ASSERT_EQ(dos_create("A:\\MADE.TXT", 0, made), DOS_OK);
    ASSERT_EQ(dos_create_unnamed("B:\\", 0, copy), DOS_OK);
    EXPECT_EQ(dos_name_unnamed_after(copy, "B:\\", source), DOS_ERR_FILE_EXISTS);
    EXPECT_EQ(dos_name_unnamed_after(copy, "B:\\D\\", made), DOS_ERR_INVALID_HANDLE) << "a source not opened by name";
    EXPECT_EQ(dos_name_unnamed_after(copy, "A:\\", source), DOS_ERR_NOT_SAME_DEVICE);
    EXPECT_EQ(dos_name_unnamed_after(copy, "B:\\NONE\\", source), DOS_ERR_PATH_NOT_FOUND);
    ASSERT_EQ(dos_close(copy), DOS_OK);
    EXPECT_EQ(dos_name_unnamed_after(copy, "B:\\D\\", source), DOS_ERR_INVALID_HANDLE);
    EXPECT_EQ(b.read_file("plain.txt"), "its 8.3 namesake");
    ASSERT_EQ(dos_close(made), DOS_OK);
    ASSERT_EQ(dos_close(source), DOS_OK);
}

}  // namespace
