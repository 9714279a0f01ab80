// Substitute drives (function 71AAh) over a real temporary host directory: a drive for a
// directory too deep for a DOS path, what it stands for, and giving it back.
#include "platform/dos/files.h"
#include "support/temp_drive.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// A:\LEVEL001\...\LEVEL007 is 62 characters after A:\; SERVICE1 below it makes 71.
constexpr char LEVEL7[] = "A:\\LEVEL001\\LEVEL002\\LEVEL003\\LEVEL004\\LEVEL005\\LEVEL006\\LEVEL007";
// The same seven levels as the host has them, relative to the temporary root, in lower case and
// with forward slashes. It has to stay in step with LEVEL7, since the tests compare DOS paths
// built from one with host paths built from the other.
constexpr char LEVEL7_HOST[] = "level001/level002/level003/level004/level005/level006/level007";

class DosSubstitutes : public ::testing::Test {
protected:
    TempDrive drive;
    void SetUp() override {
        const std::string deepest = std::string(LEVEL7_HOST) + "/service1/inner";
        // Makes each parent before its child: the path is cut at every slash in turn, giving
        // level001, then level001/level002, down to service1. No slash follows inner, so the full
        // path is made after the loop.
        for (size_t slash = deepest.find('/'); slash != std::string::npos; slash = deepest.find('/', slash + 1))
            drive.make_directory(deepest.substr(0, slash));
        drive.make_directory(deepest);
        drive.write_file(std::string(LEVEL7_HOST) + "/service1/inner/x.txt", "x");
    }
};

TEST_F(DosSubstitutes, ADriveStandsForADirectoryTooDeepToBeCurrent) {
    const std::string deep = std::string(LEVEL7) + "\\SERVICE1";
    EXPECT_EQ(dos_change_directory(deep.c_str()), DOS_ERR_PATH_NOT_FOUND) << "too deep for A:";

    int substitute = -1;
    ASSERT_EQ(dos_create_subst(deep.c_str(), substitute), DOS_OK);
    // Substitutes are numbered from 0, so 1 is B:. dos_get_current_directory below counts from 1,
    // which is why the same drive is 2 there.
    EXPECT_EQ(substitute, 1) << "the first letter no drive has: B";
    char stands_for[DOS_PATH_MAX];
    ASSERT_EQ(dos_query_subst(substitute, stands_for), DOS_OK);
    EXPECT_EQ(std::string(stands_for), deep);
    EXPECT_EQ(dos_query_subst(0, stands_for), DOS_ERR_INVALID_DRIVE) << "A: is no substitute";

    // Its root is the directory; paths below it are short again.
    EXPECT_EQ(dos_change_directory("B:\\INNER"), DOS_OK);
    char current[64];
    ASSERT_EQ(dos_get_current_directory(2, current), DOS_OK);
    EXPECT_STREQ(current, "INNER");
    uint16_t handle = 0;
    ASSERT_EQ(dos_open("B:\\INNER\\X.TXT", DOS_OPEN_READ, handle), DOS_OK);
    dos_close(handle);
    std::string host(4096, '\0');
    ASSERT_TRUE(host_path_for_dos_path("B:\\INNER", host.data(), host.size()));
    // The buffer is 4096 bytes long whatever the path's length, so it is compared through c_str(),
    // which stops at the first zero byte.
    EXPECT_EQ(std::string(host.c_str()), drive.host(std::string(LEVEL7_HOST) + "/service1/inner"));

    // Not while current; then given back, and gone.
    dos_select_drive(substitute);
    EXPECT_EQ(dos_terminate_subst(substitute), DOS_ERR_INVALID_DRIVE) << "the current drive stays";
    // Makes A: current again, because B: is refused as long as it is the current drive.
    dos_select_drive(0);
    EXPECT_EQ(dos_terminate_subst(substitute), DOS_OK);
    EXPECT_EQ(dos_query_subst(substitute, stands_for), DOS_ERR_INVALID_DRIVE);
    EXPECT_NE(dos_change_directory("B:\\"), DOS_OK);
    EXPECT_EQ(dos_terminate_subst(0), DOS_ERR_INVALID_DRIVE) << "a drive of the map is never given back";
}

TEST_F(DosSubstitutes, OnlyAnExistingDirectoryBelowTheRootGetsOne) {
    int substitute = -1;
    EXPECT_EQ(dos_create_subst("A:\\NOTHERE", substitute), DOS_ERR_PATH_NOT_FOUND);
    EXPECT_EQ(dos_create_subst("A:\\", substitute), DOS_ERR_PATH_NOT_FOUND) << "the root is a drive already";
    char stands_for[DOS_PATH_MAX];
    // Asks for drive 1 because B: is the letter that either create would have taken had it
    // succeeded.
    EXPECT_EQ(dos_query_subst(1, stands_for), DOS_ERR_INVALID_DRIVE) << "nothing was made";
}

TEST_F(DosSubstitutes, AHostDirectoryTooDeepIsReachedThroughAChainOfDrives) {
    ASSERT_TRUE(dos_reach_host_directory(drive.host(std::string(LEVEL7_HOST) + "/service1/inner")));
    char stands_for[DOS_PATH_MAX];
    ASSERT_EQ(dos_query_subst(1, stands_for), DOS_OK);
    // The drive stands for SERVICE1 and not for inner itself, so one level is left over and the
    // directory is reached as B:\INNER.
    EXPECT_EQ(std::string(stands_for), std::string(LEVEL7) + "\\SERVICE1");
    std::string dos_path;
    ASSERT_TRUE(dos_path_for_host_path(drive.host(std::string(LEVEL7_HOST) + "/service1/inner"), dos_path));
    EXPECT_EQ(dos_path, "B:\\INNER") << "the deepest drive holds it";
    EXPECT_EQ(dos_terminate_subst(1), DOS_OK);
}

}  // namespace
