// Where directories lie on the host and symbolic links, through the file services: the
// identity of a directory whatever link leads to it, links told from what they lead to, a link
// copied as a link, and a link to a directory removed without touching the directory.
#include "platform/dos/files.h"
#include "support/temp_drive.h"

#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

class DosLinks : public ::testing::Test {
protected:
    TempDrive drive;
    TempDrive other;

    void SetUp() override { drive.map_with_drive_b(other); }

    void link(const std::string& contents, const std::string& relative) {
        ASSERT_EQ(symlink(contents.c_str(), drive.host(relative).c_str()), 0) << relative;
    }

    std::string link_contents(const TempDrive& where, const std::string& relative) {
        char buffer[256];
        const ssize_t n = readlink(where.host(relative).c_str(), buffer, sizeof buffer);
        return n < 0 ? "(no link)" : std::string(buffer, size_t(n));
    }
};

TEST_F(DosLinks, ADirectoryHasOneIdentityWhateverLinkLeadsToIt) {
    drive.make_directory("d");
    drive.make_directory("d/sub");
    drive.make_directory("e");
    link(".", "d/self");
    link("..", "d/sub/up");
    DirectoryIdentity d, e, root;
    ASSERT_EQ(dos_directory_identity("A:\\D", d), DOS_OK);
    ASSERT_EQ(dos_directory_identity("A:\\E\\", e), DOS_OK);
    ASSERT_EQ(dos_directory_identity("A:\\", root), DOS_OK);
    EXPECT_FALSE(d == e);
    EXPECT_FALSE(d == root);
    for (const char* path : {"A:\\D\\", "A:\\D\\SELF", "A:\\D\\SELF\\SELF\\", "A:\\D\\SUB\\UP", "A:\\E\\..\\D"}) {
        DirectoryIdentity same;
        ASSERT_EQ(dos_directory_identity(path, same), DOS_OK) << path;
        EXPECT_TRUE(same == d) << path;
    }
    drive.write_file("file.txt", "x");
    DirectoryIdentity none;
    EXPECT_EQ(dos_directory_identity("A:\\FILE.TXT", none), DOS_ERR_PATH_NOT_FOUND);
    EXPECT_EQ(dos_directory_identity("A:\\MISSING", none), DOS_ERR_PATH_NOT_FOUND);
}

TEST_F(DosLinks, LinksAreToldFromWhatTheyLeadTo) {
    drive.make_directory("dir");
    drive.write_file("file.txt", "x");
    link("dir", "to_dir");
    link("file.txt", "to_file");
    link("nowhere", "gone");
    struct Case {
        const char* path;
        bool link;
    };
    for (const Case& c : {Case{"A:\\DIR", false}, Case{"A:\\FILE.TXT", false}, Case{"A:\\TO_DIR", true},
                          Case{"A:\\TO_FILE", true}, Case{"A:\\GONE", true}}) {
        bool link = !c.link;
        ASSERT_EQ(dos_is_symbolic_link(c.path, link), DOS_OK) << c.path;
        EXPECT_EQ(link, c.link) << c.path;
    }
    bool link = false;
    EXPECT_EQ(dos_is_symbolic_link("A:\\MISSING", link), DOS_ERR_FILE_NOT_FOUND);
}

TEST_F(DosLinks, ALinkIsCopiedAsALinkUnderItsHostName) {
    drive.make_directory("dir");
    link("../up/and down", "dir/A long link name");
    link(".", "dir/self");
    ASSERT_EQ(dos_copy_symbolic_link("A:\\DIR\\ALONGL~1", "B:\\"), DOS_OK);
    EXPECT_EQ(link_contents(other, "A long link name"), "../up/and down") << "held as it was, on any drive";
    ASSERT_EQ(dos_copy_symbolic_link("A:\\DIR\\SELF", "A:\\"), DOS_OK);
    EXPECT_EQ(link_contents(drive, "self"), ".");

    // A link of that name is replaced; any other entry is left alone.
    ASSERT_EQ(symlink("old", other.host("self").c_str()), 0);
    ASSERT_EQ(dos_copy_symbolic_link("A:\\DIR\\SELF", "B:\\"), DOS_OK);
    EXPECT_EQ(link_contents(other, "self"), ".");
    ASSERT_EQ(unlink(other.host("A long link name").c_str()), 0);
    other.write_file("A long link name", "data");
    EXPECT_EQ(dos_copy_symbolic_link("A:\\DIR\\ALONGL~1", "B:\\"), DOS_ERR_FILE_EXISTS);
    EXPECT_EQ(other.read_file("A long link name"), "data");
    other.make_directory("sub");
    other.make_directory("sub/self");
    EXPECT_EQ(dos_copy_symbolic_link("A:\\DIR\\SELF", "B:\\SUB"), DOS_ERR_FILE_EXISTS);

    // The namesake shown under the same 8.3 name counts too, and a link keeps its host name.
    other.make_directory("caps");
    other.write_file("caps/SELF", "data");
    EXPECT_EQ(dos_copy_symbolic_link("A:\\DIR\\SELF", "B:\\CAPS"), DOS_ERR_FILE_EXISTS);
    EXPECT_EQ(other.read_file("caps/SELF"), "data");
    ASSERT_EQ(unlink(other.host("caps/SELF").c_str()), 0);
    ASSERT_EQ(symlink("old", other.host("caps/Self").c_str()), 0);
    ASSERT_EQ(dos_copy_symbolic_link("A:\\DIR\\SELF", "B:\\CAPS"), DOS_OK);
    EXPECT_EQ(link_contents(other, "caps/Self"), ".");
    EXPECT_FALSE(other.exists("caps/self"));

    drive.write_file("plain.txt", "x");
    EXPECT_EQ(dos_copy_symbolic_link("A:\\PLAIN.TXT", "B:\\"), DOS_ERR_ACCESS_DENIED) << "no link";
    EXPECT_EQ(dos_copy_symbolic_link("A:\\DIR\\SELF", "B:\\MISSING"), DOS_ERR_PATH_NOT_FOUND);
}

TEST_F(DosLinks, RemovingALinkToADirectoryKeepsTheDirectory) {
    drive.make_directory("full");
    drive.write_file("full/keep.txt", "keep");
    link("full", "link");
    ASSERT_EQ(dos_remove_directory("A:\\LINK"), DOS_OK);
    EXPECT_FALSE(drive.exists("link"));
    EXPECT_EQ(drive.read_file("full/keep.txt"), "keep");
    EXPECT_EQ(dos_remove_directory("A:\\FULL"), DOS_ERR_ACCESS_DENIED) << "a directory that holds files stays";
}

}  // namespace
