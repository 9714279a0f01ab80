// The DOS names kept from run to run: the round trip through the state directory, entries
// that went, the limit of directories, and files that are not of the form.
#include "platform/drives/alias_memory.h"
#include "support/saved_environment.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

class AliasMemory : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quen-aliases-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        setenv("XDG_STATE_HOME", root.c_str(), 1);
        forget_remembered_views();
    }
    void TearDown() override {
        forget_remembered_views();
        const std::string command = "rm -rf '" + root + "'";
        if (std::system(command.c_str()) != 0)
            ADD_FAILURE() << "could not remove " << root;
    }
    // The next run: what is kept is written, forgotten and read again.
    void next_run() {
        ASSERT_TRUE(save_remembered_views());
        forget_remembered_views();
    }
    std::string file() const {
        std::ifstream in(root + "/quen/aliases", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void write_file(const std::string& text) const {
        std::ofstream(root + "/quen/aliases", std::ios::binary) << text;
    }
    SavedEnvironment environment{"XDG_STATE_HOME"};
    std::string root;
};

std::string dos_name(const ShortNameTable& view, const char* host) { return view.dos_name_of(host).value_or(""); }

TEST_F(AliasMemory, AViewGivesItsNamesToTheNextRunsListing) {
    remember_view("/d", ShortNameTable({"README.TXT", "ReadMe.txt"}));
    next_run();
    // READMe.txt sorts before ReadMe.txt; the names ReadMe.txt had stay with it.
    const ShortNameTable listed({"README.TXT", "ReadMe.txt", "READMe.txt"}, remembered_view("/d"));
    EXPECT_EQ(dos_name(listed, "README.TXT"), "README.TXT");
    EXPECT_EQ(dos_name(listed, "ReadMe.txt"), "README~1.TXT");
    EXPECT_EQ(dos_name(listed, "READMe.txt"), "README~2.TXT");
    EXPECT_EQ(remembered_view("/other").entries().size(), 0u);
}

TEST_F(AliasMemory, ANameShownInCapitalsStaysWhenAnotherSpellingComes) {
    remember_view("/d", ShortNameTable({"Notes.txt"}));
    next_run();
    const ShortNameTable listed({"NOTES.TXT", "Notes.txt"}, remembered_view("/d"));
    EXPECT_EQ(dos_name(listed, "Notes.txt"), "NOTES.TXT");
    EXPECT_EQ(dos_name(listed, "NOTES.TXT"), "NOTES~1.TXT");
}

TEST_F(AliasMemory, FilesThatWentAreDroppedAndNamesThatAreThemselvesNotKept) {
    remember_view("/d", ShortNameTable({"a long name.txt", "another long one.txt", "PLAIN.TXT"}));
    next_run();
    remember_view("/d", ShortNameTable({"another long one.txt"}, remembered_view("/d")));
    next_run();
    const std::vector<ShortName> kept = remembered_view("/d").entries();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].host, "another long one.txt");
    EXPECT_EQ(kept[0].dos, "ANOTHE~1.TXT");
    // A directory with nothing to keep leaves no record.
    remember_view("/d", ShortNameTable({"PLAIN.TXT"}));
    next_run();
    EXPECT_EQ(file(), "QUEN aliases 1\n");
}

TEST_F(AliasMemory, TheMostRecentlyKeptDirectoriesAreWrittenUpToTheLimit) {
    for (size_t i = 0; i <= REMEMBERED_DIRECTORY_LIMIT; ++i)
        remember_view("/d" + std::to_string(i), ShortNameTable({"a long name.txt"}));
    next_run();
    EXPECT_EQ(remembered_view("/d0").entries().size(), 0u) << "the least recent one goes";
    EXPECT_EQ(remembered_view("/d1").entries().size(), 1u);
    EXPECT_EQ(remembered_view("/d" + std::to_string(REMEMBERED_DIRECTORY_LIMIT)).entries().size(), 1u);
}

TEST_F(AliasMemory, AFileNotOfTheFormIsTakenAsEmpty) {
    remember_view("/d", ShortNameTable({"a long name.txt"}));
    next_run();
    const std::string good = file();
    using namespace std::string_literals;
    const std::string bad[] = {
        "",
        "QUEN aliases 2\n/d\0ALONGN~1.TXT\0a long name.txt\0\0"s,
        good.substr(0, good.size() - 1),          // the last NUL missing
        "QUEN aliases 1\n/d\0ALONGN~1.TXT\0\0\0"s,   // an entry without its host name
    };
    for (const std::string& text : bad) {
        write_file(text);
        forget_remembered_views();
        EXPECT_EQ(remembered_view("/d").entries().size(), 0u) << text.size();
    }
    // DOS names that are no 8.3 names, or taken twice, are left out.
    write_file("QUEN aliases 1\n/d\0lower~1.txt\0a\0TOOLONGNAME\0b\0SAME.TXT\0c\0SAME.TXT\0d\0"s
               "NEW.TXT\0c\0\0"s);
    forget_remembered_views();
    const ShortNameTable view = remembered_view("/d");
    ASSERT_EQ(view.entries().size(), 1u);
    EXPECT_EQ(dos_name(view, "c"), "SAME.TXT");
}

}  // namespace
