// The host-side copy between two handles: the same bytes, counts and positions as a read and a
// write, a full disk as a short count, and a failure told by its side.
#include "platform/dos/files.h"
#include "platform/drives/drive_map.h"
#include "support/temp_drive.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string pattern(size_t size) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i)
        s[i] = char(i * 7 + i / 251);
    return s;
}

// Copies the whole of `from` into a new file `to` in one call, with the counts it answered.
void copy_whole(const char* from, const char* to, uint32_t& read, uint32_t& written) {
    uint16_t source = 0, target = 0;
    ASSERT_EQ(dos_open(from, DOS_OPEN_READ, source), DOS_OK);
    ASSERT_EQ(dos_create(to, 0, target), DOS_OK);
    bool source_failed = true;
    EXPECT_EQ(dos_copy_between(source, target, 1u << 30, read, written, source_failed), DOS_OK);
    EXPECT_FALSE(source_failed);
    dos_close(source);
    dos_close(target);
}

class DosCopyBetween : public ::testing::Test {
protected:
    TempDrive drive;
    uint16_t source = 0, target = 0;

    void open_both(const char* from, const char* to) {
        ASSERT_EQ(dos_open(from, DOS_OPEN_READ, source), DOS_OK);
        ASSERT_EQ(dos_open(to, DOS_OPEN_READ_WRITE, target), DOS_OK);
    }
    void TearDown() override {
        dos_close(source);
        dos_close(target);
        inject_host_io_failure(0, 0);
        set_drive_write_limit(0, DRIVE_WRITE_UNLIMITED);
    }
    static uint32_t position_of(uint16_t handle) {
        uint32_t position = 0;
        dos_seek(handle, SEEK_FROM_CURRENT, 0, position);
        return position;
    }
};

TEST_F(DosCopyBetween, CopiesLikeAReadAndAWrite) {
    struct Case {
        size_t size;          // of the source
        uint32_t start;       // source position before the copy
        uint32_t count;       // asked for in each step
    };
    const Case cases[] = {{0, 0, 4096}, {1, 0, 4096}, {70000, 0, 65536}, {70000, 0, 1u << 30}, {70000, 69000, 4096},
                          {70000, 80000, 4096}};
    for (const Case& c : cases) {
        const std::string contents = pattern(c.size);
        drive.write_file("src.bin", contents);
        drive.write_file("dst.bin", "0123456789");
        open_both("SRC.BIN", "DST.BIN");
        uint32_t position = 0;
        dos_seek(source, SEEK_FROM_START, int32_t(c.start), position);
        dos_seek(target, SEEK_FROM_START, 2, position);   // into the middle of the old contents
        std::string expected_copy = c.start < c.size ? contents.substr(c.start) : "";
        uint32_t total = 0;
        for (;;) {
            uint32_t read = 0, written = 0;
            bool source_failed = true;
            ASSERT_EQ(dos_copy_between(source, target, c.count, read, written, source_failed), DOS_OK) << c.size;
            EXPECT_FALSE(source_failed);
            EXPECT_EQ(written, read);
            total += read;
            if (read < c.count)
                break;
        }
        EXPECT_EQ(total, expected_copy.size()) << c.size;
        EXPECT_EQ(position_of(source), std::max<uint32_t>(c.start, uint32_t(c.size)));
        EXPECT_EQ(position_of(target), 2 + total);
        dos_close(source);
        dos_close(target);
        const std::string old = "0123456789";
        std::string expected = old.substr(0, 2) + expected_copy;
        if (expected.size() < old.size())
            expected += old.substr(expected.size());
        EXPECT_EQ(drive.read_file("dst.bin"), expected) << c.size << " from " << c.start;
    }
}

TEST_F(DosCopyBetween, AFullDiskStoresWhatFitsAndTheSourceMovesOnAsARead) {
    drive.write_file("src.bin", pattern(5000));
    drive.write_file("dst.bin", "");
    open_both("SRC.BIN", "DST.BIN");
    set_drive_write_limit(0, 1000);
    uint32_t read = 0, written = 0;
    bool source_failed = true;
    ASSERT_EQ(dos_copy_between(source, target, 65536, read, written, source_failed), DOS_OK);
    EXPECT_EQ(read, 5000u);
    EXPECT_EQ(written, 1000u);
    EXPECT_EQ(position_of(source), 5000u);
    EXPECT_EQ(drive.read_file("dst.bin"), pattern(1000));
}

TEST_F(DosCopyBetween, AFailureTellsItsSide) {
    struct Case {
        const char* what;
        int error;
        int after_calls;
        DosError result;
        bool source_failed;
        uint32_t written;
    };
    const Case cases[] = {
        {"read error", EIO, 1, DOS_ERR_FAIL_ON_CRITICAL, true, 0},
        {"write error", EIO, 2, DOS_ERR_FAIL_ON_CRITICAL, false, 0},
        {"full disk", ENOSPC, 2, DOS_OK, false, 0},
    };
    static uint8_t code;
    dos_set_critical_error_vector([](uint8_t c, uint8_t) -> uint8_t {
        code = c;
        return 3;
    });
    for (const Case& c : cases) {
        drive.write_file("src.bin", pattern(3000));
        drive.write_file("dst.bin", "");
        open_both("SRC.BIN", "DST.BIN");
        code = 0xFF;
        inject_host_io_failure(c.error, c.after_calls);
        uint32_t read = 0, written = 0;
        bool source_failed = !c.source_failed;
        EXPECT_EQ(dos_copy_between(source, target, 65536, read, written, source_failed), c.result) << c.what;
        EXPECT_EQ(source_failed, c.source_failed) << c.what;
        EXPECT_EQ(written, c.written) << c.what;
        if (c.result != DOS_OK)
            EXPECT_EQ(code, c.source_failed ? 11 : 10) << c.what;
        else
            EXPECT_EQ(read, 3000u) << "a full disk is a short count: " << c.what;
        dos_close(source);
        dos_close(target);
    }
    dos_set_critical_error_vector(nullptr);
}

TEST_F(DosCopyBetween, CopiesOnPastFourGigabytes) {
    drive.write_file("src.bin", pattern(100));
    drive.write_file("dst.bin", "");
    if (truncate(drive.host("dst.bin").c_str(), 0xFFFFFFF0LL) != 0)
        GTEST_SKIP() << "no sparse files here";
    open_both("SRC.BIN", "DST.BIN");
    uint32_t position = 0, read = 0, written = 0;
    bool source_failed = true;
    dos_seek(target, SEEK_FROM_START, int32_t(0xFFFFFFF0u), position);
    EXPECT_EQ(dos_copy_between(source, target, 65536, read, written, source_failed), DOS_OK);
    EXPECT_FALSE(source_failed);
    EXPECT_EQ(read, 100u);
    EXPECT_EQ(written, 100u);
    dos_close(target);
    target = 0;
    EXPECT_EQ(std::filesystem::file_size(drive.host("dst.bin")), 0xFFFFFFF0ull + 100);
    std::ifstream copy(drive.host("dst.bin"), std::ios::binary);
    copy.seekg(std::streamoff(0xFFFFFFF0ull));
    std::string tail(100, '\0');
    copy.read(tail.data(), 100);
    EXPECT_EQ(tail, pattern(100));
}

// A source with holes: the copy has the same bytes and the holes stay holes, also one at the
// end and one across the end of a step.
TEST_F(DosCopyBetween, HolesOfTheSourceStayHoles) {
    constexpr uint64_t MIB = 1 << 20;
    struct Case {
        const char* what;
        uint64_t size;
        std::vector<uint64_t> data_at;   // 4 KB of pattern at each offset
        uint32_t count;                  // asked for in each step
    };
    const Case cases[] = {
        {"data between holes", 64 * MIB, {0, 20 * MIB, 40 * MIB}, 1u << 30},
        {"a hole at the start and the end", 64 * MIB, {30 * MIB}, 1u << 30},
        {"steps ending inside holes", 64 * MIB, {10 * MIB, 50 * MIB}, uint32_t(7 * MIB)},
        {"only a hole", 64 * MIB, {}, 1u << 30},
    };
    const std::string block = pattern(4096);
    for (const Case& c : cases) {
        drive.write_file("src.bin", "");
        drive.write_file("dst.bin", "");
        if (truncate(drive.host("src.bin").c_str(), off_t(c.size)) != 0)
            GTEST_SKIP() << "no sparse files here";
        {
            std::fstream source_file(drive.host("src.bin"), std::ios::binary | std::ios::in | std::ios::out);
            for (const uint64_t at : c.data_at) {
                source_file.seekp(std::streamoff(at));
                source_file.write(block.data(), std::streamsize(block.size()));
            }
        }
        open_both("SRC.BIN", "DST.BIN");
        uint64_t total = 0;
        for (;;) {
            uint32_t read = 0, written = 0;
            bool source_failed = true;
            ASSERT_EQ(dos_copy_between(source, target, c.count, read, written, source_failed), DOS_OK) << c.what;
            EXPECT_EQ(written, read) << c.what;
            total += read;
            if (read < c.count)
                break;
            ASSERT_EQ(std::filesystem::file_size(drive.host("dst.bin")), total) << c.what << ": each step ends complete";
        }
        dos_close(source);
        dos_close(target);
        source = target = 0;
        EXPECT_EQ(total, c.size) << c.what;
        EXPECT_EQ(drive.read_file("dst.bin"), drive.read_file("src.bin")) << c.what;
        struct stat st {};
        ASSERT_EQ(stat(drive.host("dst.bin").c_str(), &st), 0);
        EXPECT_LT(uint64_t(st.st_blocks) * 512, 4 * MIB) << c.what << ": the holes take no disk";
    }
}

// A file of a pseudo file system says it is empty and is not: its bytes are copied all the same.
TEST(DosCopyBetweenPseudoFiles, ASizeOfZeroIsNotTakenForAnEmptyFile) {
    TempDrive drive;
    std::string error;
    ASSERT_TRUE(build_drive_map({"A=" + drive.root(), "B=/proc/self"}, nullptr, nullptr, error)) << error;
    uint32_t read = 0, written = 0;
    copy_whole("B:\\STATUS", "A:\\STATUS.TXT", read, written);
    EXPECT_GT(read, 0u);
    EXPECT_EQ(written, read);
    EXPECT_EQ(drive.read_file("status.txt").rfind("Name:", 0), 0u);
}

// Between two file systems the host cannot copy inside; the bytes go through a buffer.
TEST(DosCopyBetweenFileSystems, CopiesThroughABuffer) {
    TempDrive drive;
    char other[] = "/dev/shm/quen-test-XXXXXX";
    struct stat a {}, b {};
    if (!mkdtemp(other))
        GTEST_SKIP() << "no /dev/shm";
    if (stat(drive.root().c_str(), &a) != 0 || stat(other, &b) != 0 || a.st_dev == b.st_dev) {
        rmdir(other);
        GTEST_SKIP() << "/dev/shm is on the same file system";
    }
    std::string error;
    ASSERT_TRUE(build_drive_map({"A=" + drive.root(), std::string("B=") + other}, nullptr, nullptr, error)) << error;
    const std::string contents = pattern(200000);
    drive.write_file("src.bin", contents);
    uint32_t read = 0, written = 0;
    copy_whole("A:\\SRC.BIN", "B:\\DST.BIN", read, written);
    EXPECT_EQ(read, contents.size());
    EXPECT_EQ(written, contents.size());
    const std::string copy_path = std::string(other) + "/dst.bin";
    FILE* copy = std::fopen(copy_path.c_str(), "rb");
    ASSERT_NE(copy, nullptr);
    std::string copied(contents.size() + 1, '\0');
    copied.resize(std::fread(copied.data(), 1, copied.size(), copy));
    std::fclose(copy);
    EXPECT_EQ(copied, contents);
    std::remove(copy_path.c_str());
    rmdir(other);
}

}  // namespace
