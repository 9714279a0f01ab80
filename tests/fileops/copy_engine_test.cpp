// The file engine on a real temporary directory: copy (verify, attributes, time stamps, the
// temporary file and a full disk), the creation probe, catenation, detab and entab, and the
// large block.
#include "fileops/copy_engine.h"

#include "platform/dos/files.h"
#include "platform/drives/dos_attributes.h"
#include "platform/term/terminal.h"
#include "support/pipe_writer.h"
#include "support/temp_drive.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr time_t STAMP = 767264461;   // 1994-04-25 09:01:01 UTC; DOS keeps 09:01:00

uint8_t critical_calls = 0;
uint8_t counting_handler(uint8_t, uint8_t) {
    ++critical_calls;
    return 3;
}

class CopyEngine : public ::testing::Test {
protected:
    TempDrive drive;

    void SetUp() override { critical_calls = 0; }

    std::vector<std::string> host_names(const std::string& relative = "") const {
        std::vector<std::string> names;
        DIR* d = opendir(relative.empty() ? drive.root().c_str() : drive.host(relative).c_str());
        while (const dirent* e = d ? readdir(d) : nullptr)
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.emplace_back(e->d_name);
        if (d)
            closedir(d);
        return names;
    }
    bool temporary_left(const std::string& relative = "") const {
        for (const std::string& n : host_names(relative))
            if (n.rfind("qtmp", 0) == 0)
                return true;
        return false;
    }
    uint16_t attributes(const char* path) const {
        uint16_t a = 0xFFFF;
        dos_get_attributes(path, a);
        return a;
    }
    time_t mtime(const std::string& relative) const {
        struct stat st {};
        stat(drive.host(relative).c_str(), &st);
        return st.st_mtime;
    }
    void stamp(const std::string& relative) const {
        struct timeval times[2] = {{STAMP, 0}, {STAMP, 0}};
        utimes(drive.host(relative).c_str(), times);
    }
    using Conversion = ErrorCode (*)(const char*, const char*, uint8_t);
    // The text `conversion` makes of `text`, through IN.TXT and a new OUT.TXT.
    std::string convert(Conversion conversion, const std::string& text, uint8_t width, ErrorCode& error) const {
        drive.write_file("in.txt", text);
        unlink(drive.host("out.txt").c_str());
        error = conversion("IN.TXT", "OUT.TXT", width);
        return drive.read_file("out.txt");
    }
    std::string detab(const std::string& text, uint8_t width, ErrorCode& error) const {
        return convert(detab_file, text, width, error);
    }
    std::string entab(const std::string& text, uint8_t width, ErrorCode& error) const {
        return convert(entab_file, text, width, error);
    }
    bool xattrs_supported() const {
        drive.write_file("probe.x", "");
        const bool ok = setxattr(drive.host("probe.x").c_str(), "user.quen-test", "1", 1, 0) == 0;
        unlink(drive.host("probe.x").c_str());
        return ok;
    }
};

std::string pattern(size_t size) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i)
        s[i] = char((i * 7 + i / 251) & 0xFF);
    return s;
}

// ---- copy ----

TEST_F(CopyEngine, CopiesWholeFilesWithAndWithoutVerify) {
    const size_t sizes[] = {0, 1, 32767, 32768, 65536, 100000};
    for (const uint8_t verify : {uint8_t(0), uint8_t(1)}) {
        for (const size_t size : sizes) {
            drive.write_file("src.bin", pattern(size));
            stamp("src.bin");
            EXPECT_EQ(copy_file("A:\\SRC.BIN", "A:\\DST.BIN", {.verify = verify}), ERR_NONE) << size;
            EXPECT_EQ(drive.read_file("dst.bin"), pattern(size)) << size << " verify " << int(verify);
            EXPECT_EQ(mtime("dst.bin"), STAMP - 1) << "the source's date and time, also when empty";
            EXPECT_FALSE(temporary_left());
            unlink(drive.host("dst.bin").c_str());
        }
    }
}

TEST_F(CopyEngine, CopiesIntoASubdirectoryAndOverAnExistingFile) {
    drive.make_directory("sub");
    drive.write_file("src.txt", "new contents");
    drive.write_file("sub/Old.Txt", "old");
    EXPECT_EQ(copy_file("SRC.TXT", "SUB\\OLD.TXT", {.verify = 1, .target_exists = 5}), ERR_NONE);
    EXPECT_EQ(drive.read_file("sub/Old.Txt"), "new contents") << "the host spelling is kept";
    EXPECT_FALSE(drive.exists("sub/old.txt"));
    EXPECT_FALSE(temporary_left("sub"));
}

TEST_F(CopyEngine, IntoADirectoryTheCopyKeepsTheSourcesHostName) {
    const std::string early = "shows as ARATHE~1.DOC there, as the source does here";
    drive.make_directory("sub");
    drive.write_file("a rather long name.document", "long");
    drive.write_file("README.TXT", "plain");
    drive.write_file("sub/a rather early.doc", early);
    drive.write_file("sub/readme.txt", "old");
    const std::vector<std::string> after = {"a rather early.doc", "a rather long name.document", "readme.txt"};

    ASSERT_EQ(copy_file("ARATHE~1.DOC", "SUB\\", {}), ERR_NONE);
    EXPECT_EQ(drive.read_file("sub/a rather long name.document"), "long");
    EXPECT_EQ(drive.read_file("sub/a rather early.doc"), early);
    drive.write_file("sub/a rather long name.document", "old");
    ASSERT_EQ(copy_file("ARATHE~1.DOC", "A:\\SUB\\", {.target_exists = 1}), ERR_NONE) << "over its namesake";
    EXPECT_EQ(drive.read_file("sub/a rather long name.document"), "long");
    drive.write_file("sub/a rather long name.document", "old");
    ASSERT_EQ(copy_file("ARATHE~1.DOC", "SUB\\", {}), ERR_NONE) << "over a namesake that came meanwhile";
    EXPECT_EQ(drive.read_file("sub/a rather long name.document"), "long");
    for (const uint8_t target_exists : {uint8_t(1), uint8_t(0)}) {
        drive.write_file("sub/readme.txt", "old");
        ASSERT_EQ(copy_file("README.TXT", "SUB\\", {.target_exists = target_exists}), ERR_NONE);
        EXPECT_EQ(drive.read_file("sub/readme.txt"), "plain") << "the same 8.3 name: the target's spelling stays";
    }
    std::vector<std::string> names = host_names("sub");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, after);
    EXPECT_EQ(drive.read_file("sub/a rather early.doc"), early);

    drive.make_directory("\u8868");
    ASSERT_EQ(copy_file("ARATHE~1.DOC", "A:\\\x95\x5C\\", {}), ERR_NONE) << "a directory whose name ends in 5C";
    EXPECT_EQ(drive.read_file("\u8868/a rather long name.document"), "long");
}

TEST_F(CopyEngine, TheTemporaryFileLiesInATargetDirectoryWhoseNameEndsInA5C) {
    drive.make_directory("\u8868");   // Shift-JIS 95 5C: its trail byte is a backslash
    drive.write_file("src.txt", "data");
    ASSERT_EQ(copy_file("SRC.TXT", "A:\\\x95\x5C\\DST.TXT", {}), ERR_NONE);
    EXPECT_EQ(drive.read_file("\u8868/dst.txt"), "data");
    EXPECT_EQ(host_names().size(), 2u);
}

TEST_F(CopyEngine, AttributesFollowKeepAndArchiveOnly) {
    drive.write_file("ro.txt", "r");
    chmod(drive.host("ro.txt").c_str(), 0444);
    struct Case {
        uint8_t keep, archive_only;
        uint16_t expected;
    };
    const Case cases[] = {
        {0, 0, DOS_ATTR_ARCHIVE},
        {1, 0, DOS_ATTR_READ_ONLY | DOS_ATTR_ARCHIVE},
        {1, 1, DOS_ATTR_ARCHIVE},
        {0, 1, DOS_ATTR_ARCHIVE},
        {2, 0, DOS_ATTR_ARCHIVE},   // only bit 0 counts
    };
    for (const Case& c : cases) {
        ASSERT_EQ(copy_file("RO.TXT", "OUT.TXT", {.keep_attributes = c.keep, .archive_only = c.archive_only}), ERR_NONE);
        EXPECT_EQ(attributes("OUT.TXT"), c.expected) << int(c.keep) << int(c.archive_only);
        dos_set_attributes("OUT.TXT", 0);
        dos_delete("OUT.TXT");
    }
}

TEST_F(CopyEngine, HiddenAndSystemAttributesAreKept) {
    if (!xattrs_supported())
        GTEST_SKIP() << "no extended attributes here";
    drive.write_file("sys.dat", "s");
    ASSERT_EQ(dos_set_attributes("SYS.DAT", DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM), DOS_OK);
    ASSERT_EQ(copy_file("SYS.DAT", "COPY.DAT", {.keep_attributes = 1}), ERR_NONE);
    EXPECT_EQ(attributes("COPY.DAT"), DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM);
    drive.write_file("zero.dat", "z");
    ASSERT_EQ(dos_set_attributes("ZERO.DAT", 0), DOS_OK);
    ASSERT_EQ(copy_file("ZERO.DAT", "COPY0.DAT", {.keep_attributes = 1}), ERR_NONE);
    EXPECT_EQ(attributes("COPY0.DAT"), DOS_ATTR_ARCHIVE) << "an attribute of 0 becomes 0x20";
}

TEST_F(CopyEngine, AnExistingReadOnlyTargetIsReplacedOnlyWhenSaidToExist) {
    drive.write_file("src.txt", "new");
    drive.write_file("ro.txt", "old");
    chmod(drive.host("ro.txt").c_str(), 0444);
    EXPECT_EQ(copy_file("SRC.TXT", "RO.TXT", {}), ERR_WRITE_FAULT);
    EXPECT_EQ(drive.read_file("ro.txt"), "old");
    EXPECT_EQ(attributes("RO.TXT"), DOS_ATTR_READ_ONLY | DOS_ATTR_ARCHIVE) << "left as it was";
    EXPECT_FALSE(temporary_left());
    EXPECT_EQ(copy_file("SRC.TXT", "RO.TXT", {.target_exists = 9}), ERR_NONE);
    EXPECT_EQ(drive.read_file("ro.txt"), "new");
    EXPECT_EQ(attributes("RO.TXT"), DOS_ATTR_ARCHIVE);
}

TEST_F(CopyEngine, ACopyOntoItselfKeepsTheData) {
    drive.write_file("same.txt", "precious");
    EXPECT_EQ(copy_file("SAME.TXT", "SAME.TXT", {.verify = 1, .keep_attributes = 1, .target_exists = 9}), ERR_NONE);
    EXPECT_EQ(drive.read_file("same.txt"), "precious");
}

TEST_F(CopyEngine, TheReplacedFileKeepsItsPermissionBits) {
    drive.write_file("src.sh", "echo new");
    drive.write_file("run.sh", "echo old");
    chmod(drive.host("run.sh").c_str(), 0750);
    ASSERT_EQ(copy_file("SRC.SH", "RUN.SH", {.target_exists = 5}), ERR_NONE);
    struct stat st {};
    stat(drive.host("run.sh").c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0750u);
}

TEST_F(CopyEngine, OpenFailuresAnswerReadAndWriteFault) {
    drive.write_file("src.txt", "x");
    EXPECT_EQ(copy_file("NONE.TXT", "DST.TXT", {}), ERR_READ_FAILURE);
    EXPECT_EQ(copy_file("SRC.TXT", "NODIR\\DST.TXT", {}), ERR_WRITE_FAULT);
    drive.make_directory("dir");
    EXPECT_EQ(copy_file("SRC.TXT", "DIR", {.target_exists = 1}), ERR_WRITE_FAULT) << "a directory is never replaced";
    EXPECT_FALSE(temporary_left());
    EXPECT_FALSE(drive.exists("dst.txt"));
}

TEST_F(CopyEngine, TheTemporaryNameSkipsNamesInUse) {
    // Over a target said to exist, and over one that came although said not to.
    for (const uint8_t target_exists : {uint8_t(1), uint8_t(0)}) {
        drive.write_file("qtmp0000.$$$", "someone else's");
        drive.write_file("QTMP0001.$$$", "and another");
        drive.write_file("src.txt", "data");
        drive.write_file("dst.txt", "old");
        ASSERT_EQ(copy_file("SRC.TXT", "DST.TXT", {.target_exists = target_exists}), ERR_NONE);
        EXPECT_EQ(drive.read_file("qtmp0000.$$$"), "someone else's");
        EXPECT_EQ(drive.read_file("QTMP0001.$$$"), "and another");
        EXPECT_EQ(drive.read_file("dst.txt"), "data") << int(target_exists);
        EXPECT_EQ(host_names().size(), 4u) << int(target_exists);
    }
}

TEST_F(CopyEngine, ANewTargetShowsOnlyWhenComplete) {
    drive.write_file("src.bin", pattern(50000));
    set_drive_write_limit(0, 20000);
    EXPECT_EQ(copy_file("SRC.BIN", "NEW.BIN", {}), ERR_DISK_FULL);
    set_drive_write_limit(0, DRIVE_WRITE_UNLIMITED);
    inject_host_io_failure(EIO, 1);
    EXPECT_EQ(copy_file("SRC.BIN", "NEW.BIN", {.verify = 1}), ERR_READ_FAILURE);
    inject_host_io_failure(0, 0);
    EXPECT_EQ(host_names(), std::vector<std::string>{"src.bin"}) << "no part of a failed copy under any name";
    stamp("src.bin");
    chmod(drive.host("src.bin").c_str(), 0444);
    ASSERT_EQ(copy_file("SRC.BIN", "NEW.BIN", {.keep_attributes = 1}), ERR_NONE);
    EXPECT_EQ(drive.read_file("new.bin"), pattern(50000));
    EXPECT_EQ(mtime("new.bin"), STAMP - 1);
    EXPECT_EQ(attributes("NEW.BIN"), DOS_ATTR_READ_ONLY | DOS_ATTR_ARCHIVE);
}

// ---- sources the host reads in pieces ----

// Each routine run on SOURCE.BIN, and what it makes of it in TARGET.BIN.
struct SourceRun {
    const char* what;
    ErrorCode (*run)();
};
const SourceRun SOURCE_RUNS[] = {
    {"copy", [] { return copy_file("SOURCE.BIN", "TARGET.BIN", {}); }},
    {"verified copy", [] { return copy_file("SOURCE.BIN", "TARGET.BIN", {.verify = 1}); }},
    {"binary append", [] { return append_file("SOURCE.BIN", "TARGET.BIN", 1); }},
    {"text append", [] { return append_file("SOURCE.BIN", "TARGET.BIN", 0); }},
    {"detab", [] { return detab_file("SOURCE.BIN", "TARGET.BIN", 8); }},
    {"entab", [] { return entab_file("SOURCE.BIN", "TARGET.BIN", 8); }},
};

// A text of tabs and runs of spaces, over several blocks of every routine.
std::string tabbed_text(size_t size) {
    std::string s;
    for (size_t i = 0; s.size() < size; ++i)
        s += i % 5 == 0 ? "\tx" : i % 7 == 0 ? "        y\r\n" : i % 3 == 0 ? "ab   c" : "word\t";
    s.resize(size);
    return s;
}

// A short host read is not the end of the file: every routine gives what it gives when the
// host reads whole blocks.
TEST_F(CopyEngine, EveryRoutineReadsToTheEndWhenTheHostGivesShortPieces) {
    const std::string source = tabbed_text(100000);
    for (const SourceRun& r : SOURCE_RUNS) {
        std::string whole;
        for (const size_t piece : {size_t(0), size_t(997)}) {
            drive.write_file("source.bin", source);
            unlink(drive.host("target.bin").c_str());
            inject_short_reads(piece);
            EXPECT_EQ(r.run(), ERR_NONE) << r.what << ", pieces of " << piece;
            inject_short_reads(0);
            if (piece == 0)
                whole = drive.read_file("target.bin");
            else
                EXPECT_EQ(drive.read_file("target.bin"), whole) << r.what;
        }
        EXPECT_GE(whole.size(), source.size() / 2) << r.what;
    }
}

// A named pipe as the source: its writer hands the data over in pieces while the routine
// reads, and the routine takes it all, up to the writer's end.
TEST_F(CopyEngine, APipeIsReadUpToItsWritersEnd) {
    for (const SourceRun& r : SOURCE_RUNS) {
        unlink(drive.host("target.bin").c_str());
        unlink(drive.host("source.bin").c_str());
        std::string sent;
        {
            const PipeWriter pipe(drive.host("source.bin"), 200000, 1000);
            sent = pipe.data();
            EXPECT_EQ(r.run(), ERR_NONE) << r.what;
        }
        unlink(drive.host("source.bin").c_str());
        drive.write_file("source.bin", sent);
        const std::string from_pipe = drive.read_file("target.bin");
        unlink(drive.host("target.bin").c_str());
        ASSERT_EQ(r.run(), ERR_NONE) << r.what;
        EXPECT_EQ(from_pipe, drive.read_file("target.bin")) << r.what << ": as from the file of the same bytes";
    }
}

// /proc files give a few kilobytes a read and tell no size; their copy is the whole of them.
TEST_F(CopyEngine, AFileOfProcIsCopiedWhole) {
    std::ifstream probe("/proc/cpuinfo", std::ios::binary);
    if (!probe)
        GTEST_SKIP() << "no /proc/cpuinfo here";
    map_drives_for_test({"A=" + drive.root(), "P=/proc"});
    // The clock rates change from one read to the next; the rest stays.
    const auto steady_lines = [](std::istream&& in) {
        std::string kept, line;
        while (std::getline(in, line))
            if (line.rfind("cpu MHz", 0) != 0)
                kept += line + "\n";
        return kept;
    };
    const std::string host = steady_lines(std::ifstream("/proc/cpuinfo", std::ios::binary));
    ASSERT_FALSE(host.empty());
    for (const uint8_t verify : {uint8_t(0), uint8_t(1)}) {
        ASSERT_EQ(copy_file("P:\\CPUINFO", "A:\\CPUINFO", {.verify = verify}), ERR_NONE);
        EXPECT_EQ(steady_lines(std::ifstream(drive.host("cpuinfo"), std::ios::binary)), host) << "verify " << int(verify);
        unlink(drive.host("cpuinfo").c_str());
    }
}

// ---- failures that must not destroy the old target ----

struct Fault {
    const char* what;
    int io_error;        // injected errno, or 0
    int after_calls;     // which host read or write fails
    bool corrupt;        // a write that stores other bytes
    uint64_t limit;      // bytes the drive accepts, or DRIVE_WRITE_UNLIMITED
    uint8_t verify;
    ErrorCode expected;
};

TEST_F(CopyEngine, AFailedCopyLeavesTheOldTargetAndNoTemporaryFile) {
    // Host calls of a two-block copy with verify: read 1, write 2, read-back 3, read 4 ...;
    // without verify the copy is one step of a read (1) and a write (2).
    const Fault faults[] = {
        {"full disk", 0, 0, false, 40000, 0, ERR_DISK_FULL},
        {"full disk on the first block", 0, 0, false, 100, 1, ERR_DISK_FULL},
        {"ENOSPC", ENOSPC, 2, false, DRIVE_WRITE_UNLIMITED, 0, ERR_DISK_FULL},
        {"write error", EIO, 2, false, DRIVE_WRITE_UNLIMITED, 0, ERR_WRITE_FAULT},
        {"source read error", EIO, 1, false, DRIVE_WRITE_UNLIMITED, 0, ERR_READ_FAILURE},
        {"source read error on the second block", EIO, 4, false, DRIVE_WRITE_UNLIMITED, 1, ERR_READ_FAILURE},
        {"read-back error", EIO, 3, false, DRIVE_WRITE_UNLIMITED, 1, ERR_READ_FAILURE},
        {"verify mismatch", 0, 2, true, DRIVE_WRITE_UNLIMITED, 1, ERR_VERIFY_FAULT},
    };
    const CriticalErrorHandler before = dos_get_critical_error_vector();
    dos_set_critical_error_vector(counting_handler);
    for (const Fault& f : faults) {
        drive.write_file("src.bin", pattern(50000));
        drive.write_file("dst.bin", "the old target");
        chmod(drive.host("dst.bin").c_str(), 0444);
        stamp("dst.bin");
        set_drive_write_limit(0, f.limit);
        if (f.io_error)
            inject_host_io_failure(f.io_error, f.after_calls);
        if (f.corrupt)
            inject_host_write_corruption(f.after_calls);
        EXPECT_EQ(copy_file("SRC.BIN", "DST.BIN", {.verify = f.verify, .target_exists = 1}), f.expected) << f.what;
        inject_host_io_failure(0, 0);
        inject_host_write_corruption(0);
        set_drive_write_limit(0, DRIVE_WRITE_UNLIMITED);
        EXPECT_EQ(drive.read_file("dst.bin"), "the old target") << f.what;
        EXPECT_EQ(attributes("DST.BIN"), DOS_ATTR_READ_ONLY | DOS_ATTR_ARCHIVE) << f.what;
        EXPECT_EQ(mtime("dst.bin"), STAMP) << f.what;
        EXPECT_FALSE(temporary_left()) << f.what;
        EXPECT_EQ(dos_get_critical_error_vector(), counting_handler) << "the guard is removed: " << f.what;
        chmod(drive.host("dst.bin").c_str(), 0644);
    }
    EXPECT_EQ(critical_calls, 0) << "device errors reach the guard, not the handler";
    dos_set_critical_error_vector(before);
}

TEST_F(CopyEngine, WithoutUnnamedFilesACopyGoesThroughATemporaryName) {
    inject_no_unnamed_files(true);
    drive.make_directory("sub");
    drive.write_file("a rather long name.document", "long");
    drive.write_file("src.bin", pattern(50000));
    drive.write_file("dst.bin", "the old target");
    chmod(drive.host("dst.bin").c_str(), 0444);
    EXPECT_EQ(copy_file("SRC.BIN", "NEW.BIN", {}), ERR_NONE);
    EXPECT_EQ(copy_file("ARATHE~1.DOC", "SUB\\", {}), ERR_NONE);
    set_drive_write_limit(0, 20000);
    EXPECT_EQ(copy_file("SRC.BIN", "DST.BIN", {.verify = 1, .target_exists = 1}), ERR_DISK_FULL);
    set_drive_write_limit(0, DRIVE_WRITE_UNLIMITED);
    EXPECT_EQ(drive.read_file("dst.bin"), "the old target");
    EXPECT_EQ(copy_file("SRC.BIN", "DST.BIN", {.verify = 1, .target_exists = 1}), ERR_NONE);
    inject_host_io_failure(0, 0);
    EXPECT_EQ(drive.read_file("new.bin"), pattern(50000));
    EXPECT_EQ(drive.read_file("dst.bin"), pattern(50000));
    EXPECT_EQ(drive.read_file("sub/a rather long name.document"), "long");
    EXPECT_FALSE(temporary_left());
    EXPECT_FALSE(temporary_left("sub"));
}

// A copy stopped by a signal in a real process, while the source (a FIFO that gives nothing)
// keeps it waiting: no temporary file is left. Where the drive has unnamed files, the copy has
// no name at all until it is complete, so that even SIGKILL leaves nothing.
TEST_F(CopyEngine, AStoppedCopyLeavesNoTemporaryFile) {
    ASSERT_EQ(mkfifo(drive.host("src.bin").c_str(), 0600), 0);
    const int writer = open(drive.host("src.bin").c_str(), O_RDWR);   // the copy's read waits
    ASSERT_GE(writer, 0);
    drive.make_directory("sub");
    struct Case {
        const char* target;
        uint8_t target_exists;
        bool unnamed_files;
        int signal;
    } cases[] = {
        {"DST.BIN", 1, true, SIGKILL},
        {"DST.BIN", 1, false, SIGTERM},
        {"NEW.BIN", 0, false, SIGHUP},
        {"SUB\\", 0, false, SIGINT},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.target) + (c.unnamed_files ? "" : " without unnamed files") +
                                 ", signal " + std::to_string(c.signal);
        drive.write_file("dst.bin", "the old target");
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            install_termination_handlers();
            inject_no_unnamed_files(!c.unnamed_files);
            copy_file("SRC.BIN", c.target, {.target_exists = c.target_exists});
            _exit(0);
        }
        ASSERT_GT(child, 0);
        // Under way once the child has a file of the drive open for writing.
        const std::string descriptors = "/proc/" + std::to_string(child) + "/fd";
        bool under_way = false;
        for (int tries = 0; tries < 1000 && !under_way; ++tries) {
            usleep(10000);
            DIR* d = opendir(descriptors.c_str());
            while (const dirent* e = d ? readdir(d) : nullptr) {
                char link[4096] = "";
                const ssize_t n = readlink((descriptors + "/" + e->d_name).c_str(), link, sizeof link - 1);
                under_way |= n > 0 && std::string(link, size_t(n)).rfind(drive.root() + "/", 0) == 0 &&
                             std::string(link, size_t(n)) != drive.host("src.bin");
            }
            if (d)
                closedir(d);
        }
        EXPECT_TRUE(under_way) << what;
        kill(child, c.signal);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << what << ": status " << status;
        EXPECT_FALSE(temporary_left()) << what;
        EXPECT_FALSE(temporary_left("sub")) << what;
        EXPECT_EQ(drive.read_file("dst.bin"), "the old target") << what;
        EXPECT_FALSE(drive.exists("new.bin")) << what;
    }
    close(writer);
}

// ---- memory ----

TEST_F(CopyEngine, BuffersComeFromMsDosMemory) {
    drive.write_file("src.txt", "x");
    set_dos_memory_limit(2047);
    EXPECT_EQ(copy_file("SRC.TXT", "DST.TXT", {}), ERR_NO_MEMORY);
    EXPECT_EQ(append_file("SRC.TXT", "DST.TXT", 0), ERR_NO_MEMORY);
    EXPECT_EQ(detab_file("SRC.TXT", "DST.TXT", 8), ERR_NO_MEMORY);
    EXPECT_FALSE(drive.exists("dst.txt"));
    set_dos_memory_limit(2048);
    EXPECT_EQ(copy_file("SRC.TXT", "DST.TXT", {}), ERR_NONE);
    EXPECT_EQ(copy_file("SRC.TXT", "DST.TXT", {.verify = 1, .target_exists = 1}), ERR_NO_MEMORY) << "verify takes 64 KB";
    set_dos_memory_limit(4096);
    EXPECT_EQ(copy_file("SRC.TXT", "DST.TXT", {.verify = 1, .target_exists = 1}), ERR_NONE);
    EXPECT_EQ(entab_file("SRC.TXT", "DST2.TXT", 8), ERR_NONE);
    EXPECT_EQ(copy_file("SRC.TXT", "DST.TXT", {.verify = 1, .target_exists = 1}), ERR_NONE) << "every buffer was given back";
}

TEST_F(CopyEngine, TheLargeBlockHonoursTheMemoryLimit) {
    void* block = nullptr;
    set_dos_memory_limit(4079);
    EXPECT_EQ(alloc_large_block(block), ERR_NO_MEMORY);
    EXPECT_EQ(block, nullptr);
    set_dos_memory_limit(4080);
    ASSERT_EQ(alloc_large_block(block), ERR_NONE);
    ASSERT_NE(block, nullptr);
    static_cast<uint8_t*>(block)[LARGE_BLOCK_SIZE - 1] = 0x5A;
    void* second = nullptr;
    EXPECT_EQ(alloc_large_block(second), ERR_NO_MEMORY);
    free_large_block(block);
    EXPECT_EQ(block, nullptr);
    free_large_block(block);   // nothing to give back
    ASSERT_EQ(alloc_large_block(second), ERR_NONE);
    free_large_block(second);
}

// ---- the creation probe ----

TEST_F(CopyEngine, CreateProbeAnswers) {
    drive.write_file("old.txt", "keep me");
    drive.make_directory("dir");
    EXPECT_EQ(create_probe("NEW.TXT"), ERR_NONE);
    EXPECT_TRUE(drive.exists("new.txt"));
    EXPECT_EQ(drive.read_file("new.txt"), "");
    EXPECT_EQ(create_probe("A:\\DIR\\NEW2.TXT"), ERR_NONE);
    EXPECT_TRUE(drive.exists("dir/new2.txt"));
    EXPECT_EQ(create_probe("NODIR\\X.TXT"), DOS_ERR_PATH_NOT_FOUND);
    EXPECT_EQ(create_probe("OLD.TXT"), DOS_ERR_FILE_EXISTS);
    EXPECT_EQ(drive.read_file("old.txt"), "keep me") << "a probe never empties a file";
    EXPECT_EQ(create_probe("DIR"), DOS_ERR_FILE_EXISTS);
    EXPECT_EQ(create_probe("Z:\\X.TXT"), DOS_ERR_INVALID_DRIVE);
    std::vector<uint16_t> handles;
    uint16_t handle = 0;
    while (dos_open("OLD.TXT", DOS_OPEN_READ, handle) == DOS_OK)
        handles.push_back(handle);
    EXPECT_EQ(create_probe("FULL.TXT"), DOS_ERR_TOO_MANY_OPEN_FILES);
    for (const uint16_t h : handles)
        dos_close(h);
}

// ---- catenation ----

TEST_F(CopyEngine, AppendHandlesTheTextEndMark) {
    const std::string eof(1, '\x1A');
    struct Case {
        const char* what;
        std::string target, source;
        uint8_t mode;
        std::string expected;
    };
    const Case cases[] = {
        {"text over the end mark", "abc" + eof, "def" + eof, 0, "abcdef" + eof},
        {"binary keeps it", "abc" + eof, "def" + eof, 1, "abc" + eof + "def" + eof},
        {"text after another byte", "abc\n", "def", 0, "abc\ndef"},
        {"only one end mark goes", "ab" + eof + eof, "c", 0, "ab" + eof + "c"},
        {"empty target", "", "def", 0, "def"},
        {"empty source", "abc" + eof, "", 0, "abc"},
        {"large source", "x" + eof, pattern(70000), 0, "x" + pattern(70000)},
    };
    for (const Case& c : cases) {
        drive.write_file("target.txt", c.target);
        drive.write_file("source.txt", c.source);
        EXPECT_EQ(append_file("SOURCE.TXT", "TARGET.TXT", c.mode), ERR_NONE) << c.what;
        EXPECT_EQ(drive.read_file("target.txt"), c.expected) << c.what;
    }
}

TEST_F(CopyEngine, AppendCreatesAMissingTarget) {
    drive.write_file("a.txt", "one\n");
    drive.write_file("b.txt", "two\n");
    EXPECT_EQ(append_file("A.TXT", "JOINED.TXT", 0), ERR_NONE);
    EXPECT_EQ(append_file("B.TXT", "JOINED.TXT", 1), ERR_NONE);
    EXPECT_EQ(drive.read_file("joined.txt"), "one\ntwo\n");
    EXPECT_EQ(append_file("NONE.TXT", "JOINED.TXT", 0), ERR_READ_FAILURE);
    EXPECT_EQ(append_file("A.TXT", "NODIR\\J.TXT", 0), ERR_WRITE_FAULT);
}

TEST_F(CopyEngine, AFailedAppendPutsTheTargetBack) {
    const std::string eof(1, '\x1A');
    drive.write_file("source.txt", pattern(40000));
    drive.write_file("target.txt", "kept" + eof);
    set_drive_write_limit(0, 1000);
    EXPECT_EQ(append_file("SOURCE.TXT", "TARGET.TXT", 0), ERR_DISK_FULL);
    EXPECT_EQ(drive.read_file("target.txt"), "kept" + eof) << "cut back, its end mark restored";
    EXPECT_EQ(append_file("SOURCE.TXT", "NEW.TXT", 0), ERR_DISK_FULL);
    EXPECT_FALSE(drive.exists("new.txt")) << "a target the append created goes again";
    set_drive_write_limit(0, DRIVE_WRITE_UNLIMITED);
    inject_host_io_failure(EIO, 2);   // target's last byte 1, then the copy: source 2, write 3
    EXPECT_EQ(append_file("SOURCE.TXT", "TARGET.TXT", 0), ERR_READ_FAILURE);
    EXPECT_EQ(drive.read_file("target.txt"), "kept" + eof);
}

// A target past 4 GB is put back whole: its length and its end mark, not cut at 4 GB.
TEST_F(CopyEngine, AFailedAppendPutsATargetPastFourGigabytesBack) {
    constexpr uint64_t SIZE = (5ull << 30) + 3;
    drive.write_file("source.txt", pattern(40000));
    drive.write_file("big.txt", "");
    if (truncate(drive.host("big.txt").c_str(), off_t(SIZE - 5)) != 0)
        GTEST_SKIP() << "no sparse files here";
    {
        std::ofstream big(drive.host("big.txt"), std::ios::binary | std::ios::app);
        big << "kept" << '\x1A';
    }
    set_drive_write_limit(0, 1000);
    EXPECT_EQ(append_file("SOURCE.TXT", "BIG.TXT", 0), ERR_DISK_FULL);
    set_drive_write_limit(0, DRIVE_WRITE_UNLIMITED);
    EXPECT_EQ(std::filesystem::file_size(drive.host("big.txt")), SIZE);
    std::ifstream big(drive.host("big.txt"), std::ios::binary);
    big.seekg(std::streamoff(SIZE - 5));
    std::string tail(5, '\0');
    big.read(tail.data(), 5);
    EXPECT_EQ(tail, std::string("kept\x1A"));
}

// ---- detab and entab ----

struct ConversionCase {
    const char* input;
    uint8_t width;
    const char* output;
};

TEST_F(CopyEngine, DetabTable) {
    const ConversionCase cases[] = {
        {"ab\tc", 8, "ab      c"},
        {"abcdefgh\tc", 8, "abcdefgh        c"},
        {"\t", 8, "        "},
        {"a\tb\n\tc", 4, "a   b\n    c"},
        {"ab\r\n\tx", 8, "ab\r\n        x"},
        {"a\r\tx", 8, "a\r      x"},                 // a carriage return takes a column
        {"\x88\x9F\tx", 8, "\x88\x9F      x"},         // a double-byte character takes two
        {"ab\tc", 0, "ab      c"},                     // width 0 stands for 8
        {"a\tb", 1, "a b"},
        {"a\tb", 16, "a               b"},
        {"", 8, ""},
        {"no tabs\r\n", 8, "no tabs\r\n"},
    };
    for (const ConversionCase& c : cases) {
        ErrorCode error = 0;
        EXPECT_EQ(detab(c.input, c.width, error), c.output) << c.input << " width " << int(c.width);
        EXPECT_EQ(error, ERR_NONE);
    }
}

TEST_F(CopyEngine, EntabTable) {
    const ConversionCase cases[] = {
        {"        x", 8, "\tx"},
        {"abcdefg b", 8, "abcdefg\tb"},
        {"ab   \r\n", 8, "ab   \r\n"},
        {"ab      c", 8, "ab\tc"},
        {"ab       c", 8, "ab\t c"},
        {"    x", 4, "\tx"},
        {"a\t   b", 4, "a\t   b"},                     // a tab starts the count anew
        {"        x", 0, "\tx"},                       // width 0 stands for 8
        {"a b", 1, "a\tb"},
        {"   ", 8, "   "},                              // pending spaces at the end
        {"", 8, ""},
        {"                 x", 16, "\t x"},
    };
    for (const ConversionCase& c : cases) {
        ErrorCode error = 0;
        EXPECT_EQ(entab(c.input, c.width, error), c.output) << '"' << c.input << "\" width " << int(c.width);
        EXPECT_EQ(error, ERR_NONE);
    }
}

TEST_F(CopyEngine, ASecondRunChangesNothing) {
    const std::string text = "int main() {\n\treturn 0;\t// done\n        x = 1;   \r\n}\n";
    for (const uint8_t width : {uint8_t(0), uint8_t(4), uint8_t(8)}) {
        ErrorCode error = 0;
        const std::string once = detab(text, width, error);
        EXPECT_EQ(detab(once, width, error), once);
        const std::string packed = entab(once, width, error);
        EXPECT_EQ(entab(packed, width, error), packed);
        EXPECT_EQ(detab(packed, width, error), once) << "entab undone by detab";
    }
}

TEST_F(CopyEngine, EntabIsUndoneByDetabOnAnyText) {
    std::mt19937 random(15);
    const char alphabet[] = "ab   \r\n";
    for (int round = 0; round < 40; ++round) {
        std::string text(size_t(random() % 300), ' ');
        for (char& ch : text)
            ch = alphabet[random() % (sizeof alphabet - 1)];
        const uint8_t width = uint8_t(1 + random() % 16);
        ErrorCode error = 0;
        const std::string packed = entab(text, width, error);
        EXPECT_EQ(detab(packed, width, error), text) << "width " << int(width);
    }
}

TEST_F(CopyEngine, ColumnsAndPendingSpacesCarryAcrossBlocks) {
    // Detab reads 4096 bytes at a time: a tab right after a block boundary.
    std::string text(4099, 'a');
    text += "\tz";
    ErrorCode error = 0;
    EXPECT_EQ(detab(text, 8, error), std::string(4099, 'a') + "     z");
    // Entab reads 32768 bytes: with width 3 the last space of the first block waits for the
    // next one, whose output is then larger than the block.
    const std::string letters(32767, 'a');
    const std::string rest(40000, 'b');
    EXPECT_EQ(entab(letters + " " + rest, 3, error), letters + " " + rest);
    EXPECT_EQ(error, ERR_NONE);
    EXPECT_EQ(entab(letters + "   " + rest, 3, error), letters + "\t " + rest) << "a tab across the boundary";
    // A line longer than 64 KB keeps its tab stops.
    std::string line(65536 + 3, 'x');
    line += "\ty";
    EXPECT_EQ(detab(line, 5, error), std::string(65539, 'x') + " y");
}

TEST_F(CopyEngine, WideTabsGetAnOutputAreaOfWidthTimesTheBlock) {
    const std::string tabs(5000, '\t');
    ErrorCode error = 0;
    EXPECT_TRUE(detab(tabs, 16, error) == std::string(5000 * 16, ' '));
    EXPECT_EQ(error, ERR_NONE);
    EXPECT_TRUE(detab(tabs, 100, error) == std::string(5000 * 100, ' '));
    EXPECT_EQ(error, ERR_NONE);
    detab(tabs, 200, error);
    EXPECT_EQ(error, ERR_NO_MEMORY) << "4096 x 200 bytes are more than MS-DOS memory";
}

TEST_F(CopyEngine, ConversionFailuresAreNeverSuccess) {
    ErrorCode error = 0;
    EXPECT_EQ(detab_file("NONE.TXT", "OUT.TXT", 8), ERR_READ_FAILURE);
    EXPECT_EQ(entab_file("NONE.TXT", "OUT.TXT", 8), ERR_READ_FAILURE);
    drive.write_file("in.txt", "x");
    EXPECT_EQ(detab_file("IN.TXT", "NODIR\\OUT.TXT", 8), ERR_WRITE_FAULT);
    set_drive_write_limit(0, 100);
    detab(std::string(1000, '\t'), 8, error);
    EXPECT_EQ(error, ERR_DISK_FULL);
    entab(std::string(1000, 'x'), 8, error);
    EXPECT_EQ(error, ERR_DISK_FULL);
    set_drive_write_limit(0, DRIVE_WRITE_UNLIMITED);
    inject_host_io_failure(EIO, 1);
    entab("abc", 8, error);
    EXPECT_EQ(error, ERR_READ_FAILURE);
}

}  // namespace
