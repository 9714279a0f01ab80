// MS-DOS file services over a real temporary host directory.
#include "platform/dos/files.h"
#include "platform/dos/files_internal.h"
#include "platform/drives/directory_views.h"
#include "platform/drives/dos_attributes.h"
#include "platform/text_encoding.h"
#include "support/pipe_writer.h"
#include "support/temp_drive.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

bool setxattr_supported(const std::string& path) {
    return setxattr(path.c_str(), "user.quen-test", "1", 1, 0) == 0;
}

std::vector<std::string> find_all(const char* pattern, uint8_t attributes) {
    FindData area;
    dos_set_transfer_area(&area);
    std::vector<std::string> names;
    for (DosError e = dos_find_first(pattern, attributes); e == DOS_OK; e = dos_find_next())
        names.push_back(area.name);
    return names;
}

class DosFiles : public ::testing::Test {
protected:
    TempDrive drive;
};

TEST_F(DosFiles, FindFirstAndNextHonourTheAttributeMask) {
    drive.write_file("plain.txt", "x");
    drive.write_file(".hidden", "x");
    drive.make_directory("sub");
    drive.make_directory("sub/inner");
    drive.write_file("sub/a.c", "x");
    struct Case {
        const char* pattern;
        uint8_t mask;
        std::set<std::string> names;
    };
    const Case cases[] = {
        // A leading dot is no hidden bit: the dot-file is found by every mask.
        {"*.*", 0x00, {"PLAIN.TXT", "HIDDEN~1"}},
        {"*.*", 0x02, {"PLAIN.TXT", "HIDDEN~1"}},
        {"*.*", 0x10, {"PLAIN.TXT", "SUB", "HIDDEN~1"}},
        {"*.*", 0x16, {"PLAIN.TXT", "SUB", "HIDDEN~1"}},
        {"*.TXT", 0x16, {"PLAIN.TXT"}},
        {"P?AIN.*", 0x00, {"PLAIN.TXT"}},
        {"sub\\*.*", 0x10, {".", "..", "INNER", "A.C"}},
        {"A:\\SUB\\*.C", 0x10, {"A.C"}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> found = find_all(c.pattern, c.mask);
        EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), c.names) << c.pattern << " mask " << int(c.mask);
        EXPECT_EQ(found.size(), c.names.size()) << "no entry twice for " << c.pattern;
    }
    const std::vector<std::string> sub = find_all("SUB\\*.*", 0x10);
    ASSERT_GE(sub.size(), 2u);
    EXPECT_EQ(sub[0], ".");
    EXPECT_EQ(sub[1], "..");
}

TEST_F(DosFiles, ADotFileIsAnOrdinaryFileThatSaysItsDot) {
    drive.write_file(".bashrc", "x");
    drive.write_file("plain.txt", "x");
    FindData area;
    dos_set_transfer_area(&area);
    ASSERT_EQ(dos_find_first("BASHRC~1", 0), DOS_OK);
    EXPECT_EQ(area.attribute, DOS_ATTR_ARCHIVE);
    EXPECT_TRUE(dos_found_dot_name(area));
    ASSERT_EQ(dos_find_first("PLAIN.TXT", 0), DOS_OK);
    EXPECT_FALSE(dos_found_dot_name(area));
    // Hidden is set and cleared as on any file.
    uint16_t attributes = 0;
    ASSERT_EQ(dos_set_attributes("BASHRC~1", DOS_ATTR_HIDDEN | DOS_ATTR_ARCHIVE), DOS_OK);
    ASSERT_EQ(dos_get_attributes("BASHRC~1", attributes), DOS_OK);
    if (attributes & DOS_ATTR_HIDDEN) {   // a file system with extended attributes
        ASSERT_EQ(dos_set_attributes("BASHRC~1", DOS_ATTR_ARCHIVE), DOS_OK);
        ASSERT_EQ(dos_get_attributes("BASHRC~1", attributes), DOS_OK);
        EXPECT_EQ(attributes, DOS_ATTR_ARCHIVE);
    }
    EXPECT_EQ(dos_delete("BASHRC~1"), DOS_OK);
    EXPECT_FALSE(drive.exists(".bashrc"));
}

TEST_F(DosFiles, FindReportsSizeAttributeAndTime) {
    drive.write_file("data.bin", std::string(1234, 'z'));
    struct timeval times[2] = {{0, 0}, {0, 0}};
    times[0].tv_sec = times[1].tv_sec = 767264461;   // 1994-04-25 09:01:01 UTC
    utimes(drive.host("data.bin").c_str(), times);
    FindData area;
    dos_set_transfer_area(&area);
    ASSERT_EQ(dos_find_first("DATA.BIN", 0), DOS_OK);
    EXPECT_EQ(area.size, 1234u);
    EXPECT_EQ(area.attribute, DOS_ATTR_ARCHIVE);
    EXPECT_EQ(area.date, (14 << 9) | (4 << 5) | 25);
    EXPECT_EQ(area.time, (9 << 11) | (1 << 5) | 0);   // seconds rounded down to even
    EXPECT_EQ(dos_find_next(), DOS_ERR_NO_MORE_FILES);
}

TEST_F(DosFiles, ErrorNumbers) {
    drive.make_directory("dir");
    drive.write_file("dir/f.txt", "x");
    uint16_t handle = 0;
    uint16_t attributes = 0;
    EXPECT_EQ(dos_open("NOSUCH.TXT", DOS_OPEN_READ, handle), DOS_ERR_FILE_NOT_FOUND);
    EXPECT_EQ(dos_open("NODIR\\F.TXT", DOS_OPEN_READ, handle), DOS_ERR_PATH_NOT_FOUND);
    EXPECT_EQ(dos_open("Q:\\F.TXT", DOS_OPEN_READ, handle), DOS_ERR_INVALID_DRIVE);
    EXPECT_EQ(dos_get_attributes("DIR\\NONE", attributes), DOS_ERR_FILE_NOT_FOUND);
    EXPECT_EQ(dos_change_directory("NODIR"), DOS_ERR_PATH_NOT_FOUND);
    EXPECT_EQ(dos_make_directory("DIR"), DOS_ERR_ACCESS_DENIED);
    EXPECT_EQ(dos_make_directory("A:\\"), DOS_ERR_ACCESS_DENIED) << "the root is there already";
    EXPECT_EQ(dos_remove_directory("DIR"), DOS_ERR_ACCESS_DENIED);   // not empty
    EXPECT_EQ(dos_find_first("*.XYZ", 0), DOS_ERR_FILE_NOT_FOUND);
    FindData area;
    dos_set_transfer_area(&area);
    ASSERT_EQ(dos_find_first("DIR\\*.*", 0), DOS_OK);
    EXPECT_EQ(dos_find_next(), DOS_ERR_NO_MORE_FILES);
    EXPECT_EQ(dos_read(99, &area, 1, handle), DOS_ERR_INVALID_HANDLE);
    ASSERT_EQ(dos_change_directory("DIR"), DOS_OK);
    EXPECT_EQ(dos_change_directory("\\"), DOS_OK);
    ASSERT_EQ(dos_change_directory("A:\\DIR"), DOS_OK);
    ASSERT_EQ(dos_delete("F.TXT"), DOS_OK);
    EXPECT_EQ(dos_remove_directory("A:\\DIR"), DOS_ERR_CURRENT_DIRECTORY);
}

TEST_F(DosFiles, APipeOpensWithoutWaitingAndShowsAsADevice) {
    drive.write_file("plain.txt", "x");
    ASSERT_EQ(mkfifo(drive.host("pipe").c_str(), 0644), 0);
    uint16_t handle = 0;
    alarm(10);   // an open that waits for the pipe's writer ends the test here
    ASSERT_EQ(dos_open("PIPE", DOS_OPEN_READ, handle), DOS_OK);
    alarm(0);
    uint16_t dx = 0;
    ASSERT_EQ(dos_ioctl_device_info(handle, dx), DOS_OK);
    EXPECT_TRUE(dx & DOS_DEVICE_INFO_DEVICE);
    char byte = 0;
    uint16_t done = 1;
    EXPECT_EQ(dos_read(handle, &byte, 1, done), DOS_OK);
    EXPECT_EQ(done, 0) << "without a writer the pipe reads as its end";
    EXPECT_EQ(dos_close(handle), DOS_OK);

    ASSERT_EQ(dos_open("PLAIN.TXT", DOS_OPEN_READ, handle), DOS_OK);
    ASSERT_EQ(dos_ioctl_device_info(handle, dx), DOS_OK);
    EXPECT_EQ(dx, 0) << "a file of drive A";
    EXPECT_EQ(dos_close(handle), DOS_OK);
    EXPECT_EQ(dos_ioctl_device_info(99, dx), DOS_ERR_INVALID_HANDLE);
}

// A host read may give less than asked (a pipe, a /proc file); a read of the services is
// short only at the end of the file.
TEST_F(DosFiles, AReadIsShortOnlyAtTheEndWhateverPiecesTheHostGives) {
    std::string data(50000, 0);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char(i * 31 / 7);
    drive.write_file("data.bin", data);
    for (const size_t piece : {size_t(1), size_t(4093), size_t(0)}) {
        inject_short_reads(piece);
        uint16_t handle = 0;
        ASSERT_EQ(dos_open("DATA.BIN", DOS_OPEN_READ, handle), DOS_OK);
        std::string read(data.size(), 0);
        uint16_t first = 0, second = 0, end = 1;
        ASSERT_EQ(dos_read(handle, read.data(), 32768, first), DOS_OK);
        ASSERT_EQ(dos_read(handle, read.data() + first, 32768, second), DOS_OK);
        ASSERT_EQ(dos_read(handle, read.data(), 32768, end), DOS_OK);
        EXPECT_EQ(first, 32768) << "pieces of " << piece;
        EXPECT_EQ(second, data.size() - 32768) << "pieces of " << piece;
        EXPECT_EQ(end, 0);
        EXPECT_EQ(read, data) << "pieces of " << piece;
        // An injected failure counts once per read, however many host reads it takes.
        uint32_t position = 0;
        ASSERT_EQ(dos_seek(handle, SEEK_FROM_START, 0, position), DOS_OK);
        inject_host_io_failure(EIO, 2);
        EXPECT_EQ(dos_read(handle, read.data(), 32768, first), DOS_OK);
        EXPECT_NE(dos_read(handle, read.data(), 32768, second), DOS_OK);
        inject_host_io_failure(0, 0);
        dos_close(handle);
    }
}

// A pipe's writer hands its data over in pieces; a read takes them until it is full or the
// writer is gone.
TEST_F(DosFiles, APipeIsReadToItsWritersEnd) {
    std::string read;
    {
        const PipeWriter pipe(drive.host("pipe"), 100000, 1000);
        uint16_t handle = 0;
        ASSERT_EQ(dos_open("PIPE", DOS_OPEN_READ, handle), DOS_OK);
        char buffer[30000];
        for (uint16_t done = 1; done > 0;) {
            ASSERT_EQ(dos_read(handle, buffer, sizeof buffer, done), DOS_OK);
            if (done > 0 && read.size() + done < pipe.data().size()) {
                EXPECT_EQ(done, sizeof buffer) << "at " << read.size();
            }
            read.append(buffer, done);
        }
        dos_close(handle);
        EXPECT_EQ(read, pipe.data());
    }
}

TEST_F(DosFiles, AtLeastTwentyHandlesThenTooManyOpenFiles) {
    drive.write_file("f", "x");
    std::vector<uint16_t> handles;
    uint16_t handle = 0;
    DosError e;
    while ((e = dos_open("F", DOS_OPEN_READ, handle)) == DOS_OK)
        handles.push_back(handle);
    EXPECT_EQ(e, DOS_ERR_TOO_MANY_OPEN_FILES);
    EXPECT_GE(handles.size(), 20u);
    EXPECT_EQ(std::set<uint16_t>(handles.begin(), handles.end()).size(), handles.size());
    for (uint16_t h : handles)
        EXPECT_EQ(dos_close(h), DOS_OK);
    EXPECT_EQ(dos_close(handles[0]), DOS_ERR_INVALID_HANDLE);
}

TEST_F(DosFiles, CreateWriteReadSeekKeepsTheHostSpelling) {
    drive.write_file("MixedCase.Txt", "old contents");
    uint16_t handle = 0;
    ASSERT_EQ(dos_create("MIXEDC~1.TXT", 0, handle), DOS_OK);
    uint16_t done = 0;
    ASSERT_EQ(dos_write(handle, "new", 3, done), DOS_OK);
    EXPECT_EQ(done, 3);
    ASSERT_EQ(dos_close(handle), DOS_OK);
    EXPECT_EQ(drive.read_file("MixedCase.Txt"), "new");

    ASSERT_EQ(dos_create("FRESH.DAT", 0, handle), DOS_OK);
    ASSERT_EQ(dos_write(handle, "0123456789", 10, done), DOS_OK);
    uint32_t position = 0;
    ASSERT_EQ(dos_seek(handle, SEEK_FROM_START, 4, position), DOS_OK);
    EXPECT_EQ(position, 4u);
    ASSERT_EQ(dos_write(handle, "", 0, done), DOS_OK);   // truncates here
    ASSERT_EQ(dos_seek(handle, SEEK_FROM_END, 0, position), DOS_OK);
    EXPECT_EQ(position, 4u);
    ASSERT_EQ(dos_seek(handle, SEEK_FROM_START, 1, position), DOS_OK);
    char buffer[8] = {};
    ASSERT_EQ(dos_read(handle, buffer, 8, done), DOS_OK);
    EXPECT_EQ(std::string(buffer, done), "123");
    ASSERT_EQ(dos_close(handle), DOS_OK);
    EXPECT_TRUE(drive.exists("fresh.dat")) << "new names are created in lower case";
}

TEST_F(DosFiles, ReadOnlyFiles) {
    drive.write_file("keep.txt", "data");
    uint16_t attributes = 0;
    ASSERT_EQ(dos_set_attributes("KEEP.TXT", DOS_ATTR_READ_ONLY | DOS_ATTR_ARCHIVE), DOS_OK);
    struct stat st {};
    stat(drive.host("keep.txt").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0222, 0u) << "read-only clears every write bit";
    ASSERT_EQ(dos_get_attributes("KEEP.TXT", attributes), DOS_OK);
    EXPECT_EQ(attributes, DOS_ATTR_READ_ONLY | DOS_ATTR_ARCHIVE);
    uint16_t handle = 0;
    EXPECT_EQ(dos_create("KEEP.TXT", 0, handle), DOS_ERR_ACCESS_DENIED);
    EXPECT_EQ(dos_delete("KEEP.TXT"), DOS_ERR_ACCESS_DENIED);
    EXPECT_EQ(drive.read_file("keep.txt"), "data");
    ASSERT_EQ(dos_set_attributes("KEEP.TXT", DOS_ATTR_ARCHIVE), DOS_OK);
    stat(drive.host("keep.txt").c_str(), &st);
    EXPECT_NE(st.st_mode & S_IWUSR, 0u) << "clearing read-only restores the owner's write bit";
    EXPECT_EQ(dos_delete("KEEP.TXT"), DOS_OK);
    EXPECT_FALSE(drive.exists("keep.txt"));
}

TEST_F(DosFiles, HiddenAndSystemBitsAreStoredWithTheFile) {
    drive.write_file("sys.bin", "x");
    if (setxattr_supported(drive.host("sys.bin")) == false)
        GTEST_SKIP() << "no user extended attributes on this file system";
    ASSERT_EQ(dos_set_attributes("SYS.BIN", DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM), DOS_OK);
    uint16_t attributes = 0;
    ASSERT_EQ(dos_get_attributes("SYS.BIN", attributes), DOS_OK);
    EXPECT_EQ(attributes, DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM) << "archive off once a value is stored";
    EXPECT_EQ(find_all("*.*", 0).size(), 0u);
    EXPECT_EQ(find_all("*.*", 0x06).size(), 1u);
}

TEST_F(DosFiles, TimesBefore1980AreClampedAndFileTimesCanBeSet) {
    drive.write_file("old.txt", "x");
    struct timeval times[2] = {{0, 0}, {0, 0}};
    times[0].tv_sec = times[1].tv_sec = 86400 * 365;   // 1971
    utimes(drive.host("old.txt").c_str(), times);
    uint16_t handle = 0, date = 0, time = 0;
    ASSERT_EQ(dos_open("OLD.TXT", DOS_OPEN_READ_WRITE, handle), DOS_OK);
    ASSERT_EQ(dos_get_file_time(handle, date, time), DOS_OK);
    EXPECT_EQ(date, (0 << 9) | (1 << 5) | 1);
    EXPECT_EQ(time, 0);
    const uint16_t new_date = (46 << 9) | (12 << 5) | 20, new_time = (6 << 11) | (53 << 5) | 10;
    ASSERT_EQ(dos_set_file_time(handle, new_date, new_time), DOS_OK);
    ASSERT_EQ(dos_close(handle), DOS_OK);
    struct stat st {};
    stat(drive.host("old.txt").c_str(), &st);
    EXPECT_EQ(st.st_mtime, 1797749600);   // 2026-12-20 06:53:20 UTC
}

TEST_F(DosFiles, AHandleTellsTheTimeItSet) {
    drive.write_file("f.txt", "x");
    const uint16_t first_date = (46 << 9) | (12 << 5) | 20, first_time = (6 << 11) | (53 << 5) | 10;
    const uint16_t later_date = (46 << 9) | (12 << 5) | 21, later_time = (7 << 11) | (1 << 5) | 2;
    for (const uint8_t mode : {DOS_OPEN_READ, DOS_OPEN_READ_WRITE}) {
        uint16_t handle = 0, date = 0, time = 0;
        ASSERT_EQ(dos_open("F.TXT", mode, handle), DOS_OK);
        ASSERT_EQ(dos_set_file_time(handle, first_date, first_time), DOS_OK);
        ASSERT_EQ(dos_close(handle), DOS_OK);
        ASSERT_EQ(dos_open("F.TXT", mode, handle), DOS_OK);
        ASSERT_EQ(dos_get_file_time(handle, date, time), DOS_OK);
        EXPECT_EQ(date, first_date) << int(mode);
        EXPECT_EQ(time, first_time) << int(mode);
        ASSERT_EQ(dos_set_file_time(handle, later_date, later_time), DOS_OK);
        ASSERT_EQ(dos_get_file_time(handle, date, time), DOS_OK);
        EXPECT_EQ(date, later_date) << int(mode);
        EXPECT_EQ(time, later_time) << int(mode);
        ASSERT_EQ(dos_close(handle), DOS_OK);
    }
}

TEST_F(DosFiles, PathTimesOfFilesAndDirectories) {
    drive.make_directory("sub");
    drive.write_file("sub/f.txt", "x");
    const uint16_t date = (46 << 9) | (12 << 5) | 20, time = (6 << 11) | (53 << 5) | 10;
    struct Case {
        const char* path;
        DosError result;
        const char* host;   // whose mtime is set
    };
    const Case cases[] = {
        {"A:\\SUB\\F.TXT", DOS_OK, "sub/f.txt"},
        {"A:\\SUB", DOS_OK, "sub"},
        {"A:\\SUB\\.", DOS_OK, "sub"},
        {"A:\\", DOS_OK, ""},
        {"A:\\SUB\\NONE.TXT", DOS_ERR_FILE_NOT_FOUND, nullptr},
        {"A:\\NONE\\F.TXT", DOS_ERR_PATH_NOT_FOUND, nullptr},
    };
    for (const Case& c : cases) {
        struct timeval old_times[2] = {{86400 * 4000, 0}, {86400 * 4000, 0}};
        utimes(drive.host("sub/f.txt").c_str(), old_times);
        utimes(drive.host("sub").c_str(), old_times);
        EXPECT_EQ(dos_set_path_time(c.path, date, time), c.result) << c.path;
        if (c.host == nullptr)
            continue;
        struct stat st {};
        stat(drive.host(c.host).c_str(), &st);
        EXPECT_EQ(st.st_mtime, 1797749600) << c.path;
    }
}

TEST_F(DosFiles, AnUnnamedFileShowsOnlyOnceNamed) {
    drive.make_directory("sub");
    drive.write_file("taken.txt", "theirs");
    uint16_t handle = 0, done = 0;
    ASSERT_EQ(dos_create_unnamed("SUB\\", 0, handle), DOS_OK);
    ASSERT_EQ(dos_write(handle, "data", 4, done), DOS_OK);
    EXPECT_EQ(find_all("SUB\\*.*", 0), std::vector<std::string>{}) << "nothing to see while unnamed";
    EXPECT_EQ(dos_name_unnamed(handle, "TAKEN.TXT"), DOS_ERR_FILE_EXISTS);
    EXPECT_EQ(dos_name_unnamed(handle, "NODIR\\X.TXT"), DOS_ERR_PATH_NOT_FOUND);
    ASSERT_EQ(dos_name_unnamed(handle, "SUB\\DONE.TXT"), DOS_OK);
    EXPECT_EQ(find_all("SUB\\*.*", 0), std::vector<std::string>{"DONE.TXT"});
    EXPECT_EQ(dos_name_unnamed(handle, "SUB\\AGAIN.TXT"), DOS_ERR_INVALID_HANDLE) << "named once";
    ASSERT_EQ(dos_close(handle), DOS_OK);
    EXPECT_EQ(drive.read_file("sub/done.txt"), "data");
    EXPECT_EQ(drive.read_file("taken.txt"), "theirs");

    ASSERT_EQ(dos_create_unnamed("A:", DOS_ATTR_READ_ONLY, handle), DOS_OK);
    ASSERT_EQ(dos_write(handle, "gone", 4, done), DOS_OK);
    ASSERT_EQ(dos_close(handle), DOS_OK);
    EXPECT_EQ(find_all("*.*", 0), std::vector<std::string>{"TAKEN.TXT"}) << "closed unnamed, it is gone";
    EXPECT_EQ(dos_create_unnamed("A:\\NODIR\\", 0, handle), DOS_ERR_PATH_NOT_FOUND);
}

TEST_F(DosFiles, AnOpenFileGivesTheAttributesItsNameGives) {
    drive.write_file("plain.txt", "x");
    drive.write_file(".dotted", "x");
    drive.write_file("locked.txt", "x");
    chmod(drive.host("locked.txt").c_str(), 0444);
    drive.write_file("marked.txt", "x");
    dos_set_attributes("MARKED.TXT", DOS_ATTR_SYSTEM);   // where extended attributes are kept
    for (const char* path : {"PLAIN.TXT", "\".dotted\"", "LOCKED.TXT", "MARKED.TXT"}) {
        uint16_t handle = 0, by_handle = 0, by_name = 0;
        ASSERT_EQ(dos_open(path, DOS_OPEN_READ, handle), DOS_OK) << path;
        EXPECT_EQ(dos_get_handle_attributes(handle, by_handle), DOS_OK);
        ASSERT_EQ(dos_get_attributes(path, by_name), DOS_OK);
        EXPECT_EQ(by_handle, by_name) << path;
        dos_close(handle);
    }
    uint16_t handle = 0, attributes = 0;
    ASSERT_EQ(dos_create("NEW.TXT", 0, handle), DOS_OK);
    EXPECT_EQ(dos_get_handle_attributes(handle, attributes), DOS_ERR_INVALID_HANDLE) << "not opened by name";
    dos_close(handle);
    EXPECT_EQ(dos_get_handle_attributes(handle, attributes), DOS_ERR_INVALID_HANDLE);
}

TEST_F(DosFiles, RenameAndDirectories) {
    drive.write_file("a.txt", "x");
    ASSERT_EQ(dos_make_directory("NEWDIR"), DOS_OK);
    EXPECT_TRUE(drive.exists("newdir"));
    ASSERT_EQ(dos_rename("A.TXT", "NEWDIR\\B.TXT"), DOS_OK);
    EXPECT_TRUE(drive.exists("newdir/b.txt"));
    drive.write_file("c.txt", "y");
    EXPECT_EQ(dos_rename("C.TXT", "NEWDIR\\B.TXT"), DOS_ERR_ACCESS_DENIED) << "never overwrites";
    EXPECT_EQ(drive.read_file("newdir/b.txt"), "x");
    ASSERT_EQ(dos_delete("NEWDIR\\B.TXT"), DOS_OK);
    EXPECT_EQ(dos_remove_directory("NEWDIR"), DOS_OK);
    EXPECT_FALSE(drive.exists("newdir"));
    char directory[64];
    ASSERT_EQ(dos_make_directory("D1"), DOS_OK);
    ASSERT_EQ(dos_change_directory("d1"), DOS_OK);
    ASSERT_EQ(dos_get_current_directory(0, directory), DOS_OK);
    EXPECT_STREQ(directory, "D1");
    ASSERT_EQ(dos_change_directory(".."), DOS_OK);
    ASSERT_EQ(dos_get_current_directory(1, directory), DOS_OK);
    EXPECT_STREQ(directory, "");
}

TEST_F(DosFiles, SizesPastFourGigabytesSaturateInTheFieldAndWritesGoOnPastThem) {
    drive.write_file("big", "");
    constexpr uint64_t SIZE = 0x100000005ull;
    if (truncate(drive.host("big").c_str(), off_t(SIZE)) != 0)
        GTEST_SKIP() << "no sparse files here";
    FindData area;
    dos_set_transfer_area(&area);
    ASSERT_EQ(dos_find_first("BIG", 0), DOS_OK);
    EXPECT_EQ(area.size, 0xFFFFFFFFu) << "the DOS field saturates";
    EXPECT_EQ(dos_found_size(area), SIZE) << "the host's size stays known";
    FindData unfilled{};
    unfilled.size = 0xFFFFFFFFu;
    EXPECT_EQ(dos_found_size(unfilled), 0xFFFFFFFFu) << "an area no search filled";

    uint16_t handle = 0, done = 0;
    ASSERT_EQ(dos_open("BIG", DOS_OPEN_READ_WRITE, handle), DOS_OK);
    uint32_t position = 0;
    ASSERT_EQ(dos_seek(handle, SEEK_FROM_END, 0, position), DOS_OK);
    EXPECT_EQ(position, 0xFFFFFFFFu) << "a position past 4 GB saturates";
    ASSERT_EQ(dos_write(handle, "0123456789abcdefXYZ", 19, done), DOS_OK);
    EXPECT_EQ(done, 19);
    ASSERT_EQ(dos_seek(handle, SEEK_FROM_END, -19, position), DOS_OK);
    char back[19] = {};
    ASSERT_EQ(dos_read(handle, back, 19, done), DOS_OK);
    EXPECT_EQ(std::string(back, done), "0123456789abcdefXYZ");
    dos_close(handle);
    EXPECT_EQ(std::filesystem::file_size(drive.host("big")), SIZE + 19);
}

// Zeros written from a file's end on are a hole: the same bytes to read, no disk taken.
// Zeros within the file overwrite what was there, and a cap on the drive still counts them.
TEST_F(DosFiles, ZerosWrittenAtTheEndBecomeAHole) {
    constexpr uint16_t BLOCK = 32768;
    const std::vector<uint8_t> zeros(BLOCK, 0);
    drive.write_file("z.bin", "abcdef");
    uint16_t handle = 0, done = 0;
    ASSERT_EQ(dos_open("Z.BIN", DOS_OPEN_READ_WRITE, handle), DOS_OK);
    ASSERT_EQ(dos_write(handle, zeros.data(), 3, done), DOS_OK);
    EXPECT_EQ(done, 3);
    uint32_t position = 0;
    ASSERT_EQ(dos_seek(handle, SEEK_FROM_END, 0, position), DOS_OK);
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(dos_write(handle, zeros.data(), BLOCK, done), DOS_OK);
        ASSERT_EQ(done, BLOCK);
    }
    ASSERT_EQ(dos_write(handle, "end", 3, done), DOS_OK);
    dos_close(handle);
    const std::string contents = drive.read_file("z.bin");
    EXPECT_EQ(contents, std::string(3, '\0') + "def" + std::string(64u * BLOCK, '\0') + "end");
    struct stat st {};
    ASSERT_EQ(stat(drive.host("z.bin").c_str(), &st), 0);
    EXPECT_LT(uint64_t(st.st_blocks) * 512, 64u * BLOCK / 2) << "the zeros at the end take no disk";

    // A full drive: zeros are refused like any other bytes.
    drive.write_file("capped.bin", "");
    ASSERT_EQ(dos_open("CAPPED.BIN", DOS_OPEN_READ_WRITE, handle), DOS_OK);
    set_drive_write_limit(0, 1000);
    EXPECT_EQ(dos_write(handle, zeros.data(), BLOCK, done), DOS_OK);
    EXPECT_EQ(done, 1000);
    set_drive_write_limit(0, DRIVE_WRITE_UNLIMITED);
    dos_close(handle);
    EXPECT_EQ(drive.read_file("capped.bin"), std::string(1000, '\0'));
}

TEST_F(DosFiles, DeviceErrorsReachTheCriticalErrorHandler) {
    static uint8_t recorded;
    recorded = 0xFF;
    dos_set_critical_error_vector([](uint8_t code, uint8_t) -> uint8_t {
        recorded = code;
        return 0;
    });
    drive.write_file("f", "abc");
    uint16_t handle = 0, done = 0;
    char buffer[4];
    ASSERT_EQ(dos_open("F", DOS_OPEN_READ_WRITE, handle), DOS_OK);
    inject_host_io_failure(EIO, 1);
    EXPECT_NE(dos_read(handle, buffer, 3, done), DOS_OK);
    EXPECT_EQ(recorded, 11) << "read fault";
    inject_host_io_failure(EIO, 1);
    EXPECT_NE(dos_write(handle, "x", 1, done), DOS_OK);
    EXPECT_EQ(recorded, 10) << "write fault";
    inject_host_io_failure(ENOSPC, 1);
    EXPECT_EQ(dos_write(handle, "x", 1, done), DOS_OK);
    EXPECT_EQ(done, 0) << "a full disk is a short write";
    dos_close(handle);
}

TEST_F(DosFiles, MemoryBlocksHonourTheLimit) {
    set_dos_memory_limit(0x100);
    void* a = nullptr;
    void* b = nullptr;
    uint16_t largest = 0;
    ASSERT_EQ(dos_allocate_memory(0xC0, a, largest), DOS_OK);
    EXPECT_EQ(dos_allocate_memory(0x80, b, largest), DOS_ERR_INSUFFICIENT_MEMORY);
    EXPECT_EQ(largest, 0x40);
    ASSERT_EQ(dos_free_memory(a), DOS_OK);
    EXPECT_EQ(dos_free_memory(a), DOS_ERR_INVALID_BLOCK);
    ASSERT_EQ(dos_allocate_memory(0x80, b, largest), DOS_OK);
    dos_free_memory(b);
}

TEST_F(DosFiles, FreeSpaceUsesTheFileSystemBlockSize) {
    DiskFreeSpace space{};
    ASSERT_EQ(dos_get_disk_free_space(1, space), DOS_OK);
    EXPECT_GT(space.total_clusters, 0u);
    EXPECT_LE(space.free_clusters, space.total_clusters);
    struct stat st {};
    stat(drive.root().c_str(), &st);
    EXPECT_EQ(uint32_t(space.bytes_per_sector) * space.sectors_per_cluster % 512, 0u);
    EXPECT_EQ(dos_get_disk_free_space(9, space), DOS_ERR_INVALID_DRIVE);
    uint16_t value = 0;
    EXPECT_EQ(dos_ioctl_is_removable(1, value), DOS_OK);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(dos_ioctl_is_remote(2, value), DOS_ERR_INVALID_DRIVE);
}

}  // namespace

// Past 2^32 blocks the cluster grows, so that the figures stay true to a cluster.
TEST(DiskSpaceOfBlocks, CountsFitTheirFieldsOnAnySizeOfDisk) {
    struct Case {
        uint64_t block_size, blocks, free_blocks;
        uint32_t cluster_bytes, total_clusters, free_clusters;
    };
    constexpr uint64_t TIB = uint64_t(1) << 40;
    const Case cases[] = {
        {4096, 70'000'000, 20'000'000, 4096, 70'000'000, 20'000'000},   // 270 GB as it is
        {4096, 0xFFFFFFFFu, 5, 4096, 0xFFFFFFFFu, 5},                     // the last count that fits
        {4096, 20 * TIB / 4096, 3 * TIB / 4096, 8192, 20 * TIB / 8192, 3 * TIB / 8192},
        {4096, 1000 * TIB / 4096, 1000 * TIB / 4096, 256 * 1024, 1000 * TIB / (256 * 1024), 1000 * TIB / (256 * 1024)},
        {1024, 100, 50, 1024, 100, 50},
    };
    for (const Case& c : cases) {
        const DiskFreeSpace space = disk_space_of_blocks(c.block_size, c.blocks, c.free_blocks);
        EXPECT_EQ(uint32_t(space.bytes_per_sector) * space.sectors_per_cluster, c.cluster_bytes) << c.blocks;
        EXPECT_EQ(space.total_clusters, c.total_clusters) << c.blocks;
        EXPECT_EQ(space.free_clusters, c.free_clusters) << c.blocks;
    }
}

TEST(DosFilesHostPath, DosPathsLeadBackToTheHostEntries) {
    TempDrive drive;
    drive.make_directory("Long Directory Name");
    drive.make_directory("Long Directory Name/inner");
    drive.write_file("Long Directory Name/notes.text", "x");
    drive.make_directory("short");
    ASSERT_EQ(dos_change_directory("A:\\SHORT"), DOS_OK);
    struct Case {
        const char* dos_path;
        std::string expected;   // "" for none
    };
    const Case cases[] = {
        {"A:\\", drive.root()},
        {"A:\\LONGDI~1", drive.host("Long Directory Name")},
        {"A:\\LONGDI~1\\INNER", drive.host("Long Directory Name/inner")},
        {"A:\\LONGDI~1\\NOTES~1.TEX", drive.host("Long Directory Name/notes.text")},
        {"", drive.host("short")},
        {"..\\LONGDI~1", drive.host("Long Directory Name")},
        {"A:\\MISSING", ""},
        {"Q:\\", ""},
    };
    for (const Case& c : cases) {
        char host[4096] = "junk";
        EXPECT_EQ(host_path_for_dos_path(c.dos_path, host, sizeof host), !c.expected.empty()) << c.dos_path;
        EXPECT_EQ(std::string(host), c.expected) << c.dos_path;
    }
    char small[8] = "junk";
    EXPECT_FALSE(host_path_for_dos_path("A:\\LONGDI~1", small, sizeof small)) << "too long for the buffer";
    EXPECT_STREQ(small, "");
}

// A component of a typed path is a DOS name or, as VFAT takes it, the host's long name in any
// case, in double quotes where it holds blanks; the calls then work on the host entry, and the
// current directory keeps the DOS names.
TEST(DosFilesLongNames, ALongNameStandsForItsEntry) {
    TempDrive drive;
    drive.make_directory("Long Directory Name");
    drive.make_directory("Long Directory Name/inner");
    drive.write_file("Long Directory Name/notes.text", "x");
    drive.make_directory("Twin Name");
    drive.make_directory("twin name");
    drive.make_directory("日本語のディレクトリ");
    drive.make_directory("short");
    std::string japanese;
    ASSERT_TRUE(utf8_to_shift_jis("A:\\日本語のディレクトリ", japanese));
    struct Case {
        std::string dos_path;
        std::string expected;   // "" for none
    };
    const Case cases[] = {
        {"A:\\\"Long Directory Name\"\\INNER", drive.host("Long Directory Name/inner")},
        {"A:\\\"LONG DIRECTORY NAME\"\\INNER", drive.host("Long Directory Name/inner")},
        {"A:\\LONGDI~1\\INNER", drive.host("Long Directory Name/inner")},
        {"A:\\\"LONG DIRECTORY NAME\"\\NOTES.TEXT", drive.host("Long Directory Name/notes.text")},
        {"A:\\\"LONG DIRECTORY NAME\"\\\"NOTES.TEXT\"", drive.host("Long Directory Name/notes.text")},
        {"A:\\\"LONG DIRECTORY\"", ""},
        {"A:\\\"Long Directory Name", ""},
        {"A:\\\"Twin Name\"", drive.host("Twin Name")},
        {"A:\\\"twin name\"", drive.host("twin name")},
        {"A:\\\"TWIN NAME\"", ""},
        {japanese, drive.host("日本語のディレクトリ")},
        {"A:\\\"SHORT\"", drive.host("short")},
    };
    for (const Case& c : cases) {
        char host[4096] = "junk";
        EXPECT_EQ(host_path_for_dos_path(c.dos_path.c_str(), host, sizeof host), !c.expected.empty()) << c.dos_path;
        EXPECT_EQ(std::string(host), c.expected) << c.dos_path;
    }
    uint16_t handle = 0;
    ASSERT_EQ(dos_create_new("A:\\\"LONG DIRECTORY NAME\"\\INNER\\NEW.TXT", 0, handle), DOS_OK);
    dos_close(handle);
    EXPECT_TRUE(drive.exists("Long Directory Name/inner/new.txt"));
    ASSERT_EQ(dos_change_directory("A:\\\"LONG DIRECTORY NAME\"\\INNER"), DOS_OK);
    char current[64];
    ASSERT_EQ(dos_get_current_directory(1, current), DOS_OK);
    EXPECT_STREQ(current, "LONGDI~1\\INNER");
}

// The kept 8.3 views follow the services' own changes and still notice others' at once.
class DosFilesKeptViews : public ::testing::Test {
protected:
    TempDrive drive;

    bool opens(const char* path) {
        uint16_t handle = 0;
        if (dos_open(path, DOS_OPEN_READ, handle) != DOS_OK)
            return false;
        dos_close(handle);
        return true;
    }
    std::set<std::string> listed() {
        const std::vector<std::string> found = find_all("*.*", 0x16);
        return {found.begin(), found.end()};
    }
};

TEST_F(DosFilesKeptViews, AFileCreatedByTheServicesIsFoundAtOnce) {
    drive.write_file("old.txt", "x");
    ASSERT_EQ(listed(), (std::set<std::string>{"OLD.TXT"}));
    for (const char* name : {"NEW1.TXT", "NEW2.TXT"}) {
        uint16_t handle = 0;
        ASSERT_EQ(dos_create_new(name, 0, handle), DOS_OK);
        dos_close(handle);
        EXPECT_TRUE(opens(name)) << name;
    }
    EXPECT_EQ(listed(), (std::set<std::string>{"OLD.TXT", "NEW1.TXT", "NEW2.TXT"}));
    ASSERT_EQ(dos_delete("NEW1.TXT"), DOS_OK);
    EXPECT_FALSE(opens("NEW1.TXT"));
    EXPECT_EQ(listed(), (std::set<std::string>{"OLD.TXT", "NEW2.TXT"}));
}

TEST_F(DosFilesKeptViews, AFileCreatedBehindTheServicesRightAfterAListingIsFound) {
    uint16_t handle = 0;
    ASSERT_EQ(dos_create_new("OURS.TXT", 0, handle), DOS_OK);   // the view is kept from here on
    dos_close(handle);
    ASSERT_EQ(listed(), (std::set<std::string>{"OURS.TXT"}));
    drive.write_file("theirs.txt", "x");
    EXPECT_TRUE(opens("THEIRS.TXT"));
    EXPECT_EQ(listed(), (std::set<std::string>{"OURS.TXT", "THEIRS.TXT"}));
    ASSERT_EQ(unlink(drive.host("ours.txt").c_str()), 0);
    EXPECT_FALSE(opens("OURS.TXT"));
    EXPECT_EQ(listed(), (std::set<std::string>{"THEIRS.TXT"}));
}

// A directory listed long after its last change is trusted by its time; listed again after a
// change, it is watched, and a later change behind the services is seen even with the time
// put back.
TEST_F(DosFilesKeptViews, ADirectoryListedAgainIsWatched) {
    const std::string root = drive.root();
    if (!watches_see_every_change(root))
        GTEST_SKIP() << root << " lies on a file system whose watches miss changes (a network one): views there go by time";
    const auto set_time = [&](time_t seconds) {
        const struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
        return utimes(root.c_str(), times) == 0;
    };
    drive.write_file("a.txt", "x");
    ASSERT_TRUE(set_time(1'000'000'000));
    ASSERT_EQ(listed(), (std::set<std::string>{"A.TXT"}));
    drive.write_file("b.txt", "x");
    ASSERT_TRUE(set_time(1'100'000'000));
    ASSERT_EQ(listed(), (std::set<std::string>{"A.TXT", "B.TXT"}));
    drive.write_file("c.txt", "x");
    ASSERT_TRUE(set_time(1'100'000'000));
    EXPECT_EQ(listed(), (std::set<std::string>{"A.TXT", "B.TXT", "C.TXT"}));
    EXPECT_TRUE(opens("C.TXT"));
}

TEST_F(DosFilesKeptViews, ARenameByTheServicesMovesTheName) {
    drive.make_directory("sub");
    drive.write_file("old.txt", "x");
    drive.write_file("sub/keep.txt", "y");
    ASSERT_EQ(listed(), (std::set<std::string>{"OLD.TXT", "SUB"}));
    ASSERT_EQ(find_all("SUB\\*.*", 0x16).size(), 3u);
    ASSERT_EQ(dos_rename("OLD.TXT", "NEW.TXT"), DOS_OK);
    EXPECT_FALSE(opens("OLD.TXT"));
    EXPECT_TRUE(opens("NEW.TXT"));
    ASSERT_EQ(dos_rename("NEW.TXT", "SUB\\MOVED.TXT"), DOS_OK);
    EXPECT_EQ(listed(), (std::set<std::string>{"SUB"}));
    const std::vector<std::string> inside = find_all("SUB\\*.*", 0x16);
    EXPECT_EQ(std::set<std::string>(inside.begin(), inside.end()),
              (std::set<std::string>{".", "..", "KEEP.TXT", "MOVED.TXT"}));
    ASSERT_EQ(dos_rename("SUB", "DIR"), DOS_OK);
    EXPECT_TRUE(opens("DIR\\MOVED.TXT"));
    EXPECT_FALSE(opens("SUB\\MOVED.TXT"));
    EXPECT_EQ(drive.read_file("dir/moved.txt"), "x");
}

// A directory put in another's place behind the services: its own view is found, not the
// old one's, whether the old one went or was moved away.
TEST_F(DosFilesKeptViews, ADirectoryReplacedBehindTheServicesShowsItsOwnNames) {
    for (const char* replace : {"rm -r '%s/sub'", "mv '%s/sub' '%s/old'"}) {
        drive.make_directory("sub");
        drive.write_file("sub/first.txt", "1");
        ASSERT_EQ(find_all("SUB\\*.*", 0), std::vector<std::string>{"FIRST.TXT"}) << replace;
        char command[512];
        std::snprintf(command, sizeof command, replace, drive.root().c_str(), drive.root().c_str());
        ASSERT_EQ(std::system(command), 0);
        drive.make_directory("sub");
        drive.write_file("sub/second.txt", "2");
        EXPECT_EQ(find_all("SUB\\*.*", 0), std::vector<std::string>{"SECOND.TXT"}) << replace;
        EXPECT_TRUE(opens("SUB\\SECOND.TXT")) << replace;
        EXPECT_FALSE(opens("SUB\\FIRST.TXT")) << replace;
        ASSERT_EQ(std::system(("rm -rf '" + drive.root() + "/sub' '" + drive.root() + "/old'").c_str()), 0);
    }
}

// A walk through more directories than there are watches to keep leaves the aliases of the
// first one as they were.
TEST_F(DosFilesKeptViews, AliasesOutlastAWalkThroughManyDirectories) {
    drive.write_file("long name one.txt", "1");
    drive.write_file("long name two.txt", "2");
    drive.write_file("long name zed.txt", "z");
    for (int i = 0; i < 300; ++i)
        drive.make_directory("d" + std::to_string(i));
    ASSERT_EQ(dos_delete("LONGNA~1.TXT"), DOS_OK);   // "long name one.txt"
    for (int i = 0; i < 300; ++i)
        find_all(("D" + std::to_string(i) + "\\*.*").c_str(), 0x16);
    drive.write_file("new file elsewhere", "n");   // the root is listed again
    uint16_t h = 0, done = 0;
    char byte = 0;
    ASSERT_EQ(dos_open("LONGNA~3.TXT", DOS_OPEN_READ, h), DOS_OK);
    dos_read(h, &byte, 1, done);
    dos_close(h);
    EXPECT_EQ(byte, 'z') << "LONGNA~3.TXT still names the file it named";
}

// An alias once shown keeps meaning its file while names come and go, whoever changes them:
// a new long name takes the next free number, a deleted one renumbers nothing.
TEST_F(DosFilesKeptViews, AliasesStayWithTheirFiles) {
    drive.write_file("longer name b.txt", "b");
    uint16_t handle = 0;
    ASSERT_EQ(dos_create_new("SHORT.TXT", 0, handle), DOS_OK);
    dos_close(handle);
    ASSERT_EQ(listed(), (std::set<std::string>{"SHORT.TXT", "LONGER~1.TXT"}));
    drive.write_file("longer name a.txt", "a");   // sorts first, behind the services
    const auto contents_of = [&](const char* alias) {
        uint16_t h = 0;
        if (dos_open(alias, DOS_OPEN_READ, h) != DOS_OK)
            return std::string("<none>");
        char byte = 0;
        uint16_t done = 0;
        dos_read(h, &byte, 1, done);
        dos_close(h);
        return std::string(1, byte);
    };
    EXPECT_EQ(contents_of("LONGER~1.TXT"), "b");
    EXPECT_EQ(contents_of("LONGER~2.TXT"), "a");
    ASSERT_EQ(dos_delete("LONGER~1.TXT"), DOS_OK);
    EXPECT_FALSE(drive.exists("longer name b.txt"));
    EXPECT_EQ(contents_of("LONGER~2.TXT"), "a") << "a deletion renumbers nothing";
    forget_directory_views();   // as after a child program
    EXPECT_EQ(contents_of("LONGER~2.TXT"), "a");
    EXPECT_EQ(listed(), (std::set<std::string>{"SHORT.TXT", "LONGER~2.TXT"}));
}

// The version of a directory changes with its names, whoever changes them, and with nothing
// else: not with a file's contents, not with a subdirectory's names, not with a name that came
// and went between two looks.
TEST_F(DosFilesKeptViews, TheVersionOfADirectoryChangesWithItsNamesOnly) {
    drive.make_directory("sub");
    drive.write_file("old.txt", "x");
    uint64_t version = dos_directory_version("A:\\");
    ASSERT_NE(version, 0u);
    // Each step, then whether the version moved.
    const auto write = [&](const char* name) { return [&, name] { drive.write_file(name, "y"); }; };
    const auto remove_host = [&](const char* name) { return [&, name] { unlink(drive.host(name).c_str()); }; };
    struct Step {
        const char* what;
        std::function<void()> change;
        bool moves;
    };
    const Step steps[] = {
        {"nothing", [] {}, false},
        {"a new file behind the services", write("theirs.txt"), true},
        {"new contents of a file", write("old.txt"), false},
        {"a file in a subdirectory", write("sub/inner.txt"), false},
        {"a file removed behind the services", remove_host("theirs.txt"), true},
        {"a name that came and went", [&] { drive.write_file("brief", "b"); unlink(drive.host("brief").c_str()); }, false},
        {"a file the services create", [] { uint16_t h = 0; dos_create_new("A:\\OURS.TXT", 0, h); dos_close(h); }, true},
        {"a file the services delete", [] { dos_delete("A:\\OURS.TXT"); }, true},
        {"a directory renamed behind the services", [&] { rename(drive.host("sub").c_str(), drive.host("Sub Dir").c_str()); }, true},
    };
    for (const Step& step : steps) {
        step.change();
        const uint64_t now = dos_directory_version("A:\\");
        EXPECT_EQ(now != version, step.moves) << step.what;
        EXPECT_EQ(dos_directory_version("A:\\"), now) << step.what << ", asked again";
        version = now;
    }
    EXPECT_NE(dos_directory_version("A:\\SUBDIR~1"), 0u);
    EXPECT_EQ(dos_directory_version("A:\\MISSING"), 0u);
    const uint64_t inner = dos_directory_version("A:\\SUBDIR~1");
    ASSERT_EQ(std::system(("rm -r '" + drive.host("Sub Dir") + "'").c_str()), 0);
    EXPECT_EQ(dos_directory_version("A:\\SUBDIR~1"), 0u) << "a directory that went";
    drive.make_directory("Sub Dir");
    EXPECT_NE(dos_directory_version("A:\\SUBDIR~1"), 0u) << "and came back";
    EXPECT_NE(dos_directory_version("A:\\SUBDIR~1"), inner);
}
