// Create-new, rename-replacing and the full-disk and bad-medium fault injection of the MS-DOS
// file services, on a real temporary host directory.
#include "platform/dos/files.h"
#include "platform/drives/dos_attributes.h"
#include "support/temp_drive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class DosReplace : public ::testing::Test {
protected:
    TempDrive drive;

    mode_t mode_of(const std::string& relative) const {
        struct stat st {};
        lstat(drive.host(relative).c_str(), &st);
        return st.st_mode;
    }
    ino_t inode_of(const std::string& relative) const {
        struct stat st {};
        stat(drive.host(relative).c_str(), &st);
        return st.st_ino;
    }
};

TEST_F(DosReplace, CreateNewNeverTouchesAnExistingName) {
    drive.write_file("old.txt", "keep");
    drive.write_file("Mixed.Txt", "keep too");
    uint16_t handle = 0;
    EXPECT_EQ(dos_create_new("OLD.TXT", 0, handle), DOS_ERR_FILE_EXISTS);
    EXPECT_EQ(dos_create_new("MIXED.TXT", 0, handle), DOS_ERR_FILE_EXISTS) << "the 8.3 view's name";
    EXPECT_EQ(drive.read_file("old.txt"), "keep");
    EXPECT_EQ(drive.read_file("Mixed.Txt"), "keep too");
    EXPECT_EQ(dos_create_new("NODIR\\NEW.TXT", 0, handle), DOS_ERR_PATH_NOT_FOUND);
    ASSERT_EQ(dos_create_new("NEW.TXT", 0, handle), DOS_OK);
    uint16_t done = 0;
    EXPECT_EQ(dos_write(handle, "abc", 3, done), DOS_OK);
    dos_close(handle);
    EXPECT_EQ(drive.read_file("new.txt"), "abc");
}

TEST_F(DosReplace, RenameReplaceKeepsTheTargetsHostSpellingAndPermissions) {
    drive.write_file("Target.Txt", "old");
    chmod(drive.host("Target.Txt").c_str(), 0750);
    drive.write_file("temp.$$$", "new");
    ASSERT_EQ(dos_rename_replace("TEMP.$$$", "TARGET.TXT"), DOS_OK);
    EXPECT_EQ(drive.read_file("Target.Txt"), "new");
    EXPECT_FALSE(drive.exists("temp.$$$"));
    EXPECT_FALSE(drive.exists("target.txt"));
    EXPECT_EQ(mode_of("Target.Txt") & 07777, 0750u);
}

TEST_F(DosReplace, RenameReplaceOntoANewName) {
    drive.write_file("temp.$$$", "new");
    ASSERT_EQ(dos_rename_replace("TEMP.$$$", "FRESH.TXT"), DOS_OK);
    EXPECT_EQ(drive.read_file("fresh.txt"), "new");
}

TEST_F(DosReplace, RenameReplaceRefusesDirectoriesReadOnlyFilesAndOtherDrives) {
    drive.write_file("temp.$$$", "new");
    drive.make_directory("dir");
    drive.write_file("locked.txt", "old");
    chmod(drive.host("locked.txt").c_str(), 0444);
    EXPECT_EQ(dos_rename_replace("TEMP.$$$", "DIR"), DOS_ERR_ACCESS_DENIED);
    EXPECT_EQ(dos_rename_replace("TEMP.$$$", "LOCKED.TXT"), DOS_ERR_ACCESS_DENIED);
    EXPECT_EQ(drive.read_file("locked.txt"), "old");
    EXPECT_EQ(dos_rename_replace("NONE.TXT", "LOCKED.TXT"), DOS_ERR_FILE_NOT_FOUND);
    EXPECT_EQ(dos_rename_replace("DIR", "OTHER"), DOS_ERR_ACCESS_DENIED);
    EXPECT_EQ(dos_rename_replace("TEMP.$$$", "Z:\\X.TXT"), DOS_ERR_INVALID_DRIVE);
    EXPECT_EQ(drive.read_file("temp.$$$"), "new");
}

TEST_F(DosReplace, RenameReplaceOfALinkReplacesTheFileItNames) {
    drive.make_directory("real");
    drive.write_file("real/data.txt", "old");
    ASSERT_EQ(symlink("real/data.txt", drive.host("link.txt").c_str()), 0);
    drive.write_file("temp.$$$", "new");
    ASSERT_EQ(dos_rename_replace("TEMP.$$$", "LINK.TXT"), DOS_OK);
    EXPECT_TRUE(S_ISLNK(mode_of("link.txt")));
    EXPECT_EQ(drive.read_file("real/data.txt"), "new");
}

TEST_F(DosReplace, AWriteLimitActsAsAFullDisk) {
    drive.write_file("f.bin", std::string(100, 'o'));
    set_drive_write_limit(0, 10);
    uint16_t handle = 0, done = 0;
    ASSERT_EQ(dos_open("F.BIN", DOS_OPEN_READ_WRITE, handle), DOS_OK);
    const std::string data(200, 'n');
    EXPECT_EQ(dos_write(handle, data.data(), 50, done), DOS_OK);
    EXPECT_EQ(done, 50) << "rewriting within the file's length is free";
    uint32_t position = 0;
    dos_seek(handle, SEEK_FROM_START, 95, position);
    EXPECT_EQ(dos_write(handle, data.data(), 20, done), DOS_OK);
    EXPECT_EQ(done, 15) << "5 within the length, 10 of growth";
    EXPECT_EQ(dos_write(handle, data.data(), 1, done), DOS_OK);
    EXPECT_EQ(done, 0);
    dos_close(handle);
    EXPECT_EQ(drive.read_file("f.bin").size(), 110u);
    DiskFreeSpace space {};
    ASSERT_EQ(dos_get_disk_free_space(1, space), DOS_OK);
    EXPECT_EQ(space.free_clusters, 0u);
    set_drive_write_limit(0, DRIVE_WRITE_UNLIMITED);
    ASSERT_EQ(dos_open("F.BIN", DOS_OPEN_READ_WRITE, handle), DOS_OK);
    dos_seek(handle, SEEK_FROM_END, 0, position);
    EXPECT_EQ(dos_write(handle, data.data(), 200, done), DOS_OK);
    EXPECT_EQ(done, 200);
    dos_close(handle);
}

TEST_F(DosReplace, AnInjectedCorruptionChangesTheStoredBytesOnly) {
    uint16_t handle = 0, done = 0;
    ASSERT_EQ(dos_create("F.BIN", 0, handle), DOS_OK);
    inject_host_write_corruption(2);
    EXPECT_EQ(dos_write(handle, "ab", 2, done), DOS_OK);
    const char given[] = "cd";
    EXPECT_EQ(dos_write(handle, given, 2, done), DOS_OK);
    EXPECT_EQ(done, 2);
    EXPECT_STREQ(given, "cd") << "the caller's buffer is left alone";
    EXPECT_EQ(dos_write(handle, "ef", 2, done), DOS_OK);
    dos_close(handle);
    EXPECT_EQ(drive.read_file("f.bin"), std::string("ab") + char(~'c') + "def");
}

}  // namespace
