// The freeze batches on a real drive through a stand-in archiver: six names to a command in
// mark order, fewer where the line would pass the command tail, none lost or cut. The freeze
// of the cursor file through the dialogs: the ISH store condition and volume in its line, and
// TAR creating an archive or appending to the one that is there, a tree too (with the real
// tar). Unpack asking for a destination by the archiver row's switch.
#include "archive/archive_commands.h"

#include "archive/archiver_table.h"
#include "browser/cursor_marks.h"
#include "browser/file_table.h"
#include "config/config_block.h"
#include "dialogs/line_input.h"
#include "launch/tool_command.h"
#include "support/key_feeder.h"
#include "support/list_setup.h"
#include "support/stand_in_programs.h"
#include "support/temp_drive.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

class FreezeBatches : public ::testing::Test {
protected:
    std::unique_ptr<TempDrive> drive;
    std::unique_ptr<StandInPrograms> programs;

    void SetUp() override {
        drive = std::make_unique<TempDrive>();
        programs = std::make_unique<StandInPrograms>();
        // One line per run: the archive, then the names, blank-separated.
        programs->add("packer", "shift; echo \"$*\" >> '" + programs->directory() + "/runs'");
        config.current_archiver = ARCHIVER_LHA;
        std::strcpy(config.archivers[ARCHIVER_LHA].freeze_cmd, "packer a");
    }

    // Files NAME.TXT in the directory, marked in the order given.
    void mark_in_order(const Lines& names) {
        for (const std::string& name : names)
            drive->write_file(name + ".txt", name);
        prepare_list_on_drive_a();
        read_directory();
        clear_marks();
        for (std::string name : names) {
            for (char& c : name)
                c = char(std::toupper(uint8_t(c)));
            cursor_index = int16_t(row_of(name.c_str(), "TXT"));
            ASSERT_GE(cursor_index, 0) << name;
            toggle_mark();
        }
    }

    Lines runs() const {
        std::ifstream in(programs->directory() + "/runs");
        Lines lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
};

TEST_F(FreezeBatches, SixNamesToACommandInMarkOrder) {
    mark_in_order({"h", "c", "a", "g", "b", "f", "e", "d"});
    std::strcpy(input_buffer, "A:\\PACK.LZH");
    freeze_marked_batches();
    const std::string archive = drive->root() + "/pack.lzh";
    EXPECT_EQ(runs(), (Lines{archive + " h.txt c.txt a.txt g.txt b.txt f.txt", archive + " e.txt d.txt"}));
}

TEST_F(FreezeBatches, AnExactBatchRunsOnce) {
    mark_in_order({"a", "b", "c", "d", "e", "f"});
    std::strcpy(input_buffer, "A:\\PACK.LZH");
    freeze_marked_batches();
    EXPECT_EQ(runs().size(), 1u);
}

TEST_F(FreezeBatches, ALongArchivePathTakesFewerNamesAndLosesNone) {
    const Lines names = {"alpha001", "alpha002", "alpha003", "alpha004", "alpha005", "alpha006", "alpha007"};
    mark_in_order(names);
    // "packer a", the 65-character path and three blanks leave 49 of the 125 characters for
    // the names: three of "ALPHA00N.TXT " a command.
    std::string archive = "A:";
    std::string relative;
    for (int level = 0; level < 6; ++level) {
        archive += "\\DDDDDDDD";
        relative += (level ? "/" : "") + std::string("dddddddd");
        drive->make_directory(relative);
    }
    archive += "\\PACK.LZH";
    ASSERT_EQ(archive.size(), 65u);
    std::strcpy(input_buffer, archive.c_str());
    freeze_marked_batches();
    Lines frozen;
    const Lines lines = runs();
    EXPECT_EQ(lines.size(), 3u);
    for (const std::string& line : lines) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        EXPECT_EQ(word, drive->host(relative + "/pack.lzh"));
        while (words >> word)
            frozen.push_back(word.substr(0, word.size() - 4));
    }
    EXPECT_EQ(frozen, names) << "every name once, in mark order, none cut";
}

class FreezeCommand : public ::testing::Test {
protected:
    TempDrive drive;
    StandInPrograms programs;
    KeyFeeder feeder;

    void SetUp() override {
        programs.add_recorder("ISH");
        drive.write_file("memo.txt", "memo");
        drive.write_file("notes.txt", "notes");
        prepare_list_on_drive_a();
        read_directory();
        clear_marks();
        set_frontend(&feeder);
    }

    void TearDown() override { set_frontend(nullptr); }

    // freeze_files on the row NAME.EXT with `keys`; every key taken.
    void freeze(const char* name, const std::vector<Key>& keys, const char* ext = "TXT",
                FreezeScope scope = FreezeScope::FILES) {
        cursor_index = int16_t(row_of(name, ext));
        ASSERT_GE(cursor_index, 0) << name;
        command_line[0] = 0;
        feeder.keys.assign(keys.begin(), keys.end());
        freeze_files(scope);
        EXPECT_TRUE(feeder.keys.empty()) << "keys left over";
    }
};

TEST_F(FreezeCommand, IshGetsTheStoreConditionChosenAndTheVolumeSizeInFourPlaces) {
    config.current_archiver = ARCHIVER_ISH;
    const struct {
        int downs;
        int16_t volume;
        const char* line;
    } cases[] = {
        {0, 400, "ISH  MEMO.TXT /ss /mv  400"},
        {1, 100, "ISH  MEMO.TXT /s /mv  100"},
        {2, 4000, "ISH  MEMO.TXT /s8 /mv 4000"},
        {3, 1200, "ISH  MEMO.TXT /sn /mv 1200"},
        {6, 400, "ISH  MEMO.TXT /sn /mv  400"},   // the menu stops at its last item
    };
    for (const auto& c : cases) {
        config.ish_volume_size = c.volume;
        std::vector<Key> keys = {RETURN};   // the confirmation
        keys.insert(keys.end(), size_t(c.downs), DOWN);
        freeze("MEMO", keys + std::vector<Key>{RETURN, RETURN});   // the choice, the pause
        EXPECT_EQ(std::string(command_line), c.line);
        EXPECT_EQ(programs.arguments("ISH").size(), 4u) << "the name and three options";
    }
}

TEST_F(FreezeCommand, IshRunsNothingWhenTheStoreConditionIsAbandoned) {
    config.current_archiver = ARCHIVER_ISH;
    freeze("MEMO", {RETURN, DOWN, ESC, RETURN});   // the last key closes the error box
    const ScreenSnapshot& box = feeder.seen.back();
    bool user_break = false;
    for (int row = 0; row < 25; ++row)
        user_break = user_break || text_at(box, 0, row, 80).find("User Break") != std::string::npos;
    EXPECT_TRUE(user_break) << "the error box";
    EXPECT_FALSE(programs.ran("ISH"));
}

TEST_F(FreezeCommand, TarCreatesANewArchiveAndAppendsToOneThatIsThere) {
    config.current_archiver = ARCHIVER_TAR;
    const std::vector<Key> pack = typed("PACK") + std::vector<Key>{RETURN, RETURN, RETURN};
    freeze("MEMO", pack);
    EXPECT_EQ(std::string(command_line), "TAR -cvf A:\\PACK.TAR MEMO.TXT ");
    freeze("NOTES", pack);
    EXPECT_EQ(std::string(command_line), "TAR -rvf A:\\PACK.TAR NOTES.TXT ");
    freeze("MEMO", typed("OTHER") + std::vector<Key>{RETURN, RETURN, RETURN});
    EXPECT_EQ(std::string(command_line), "TAR -cvf A:\\OTHER.TAR MEMO.TXT ");
    // A tree into the archive that is there is added to it as well.
    drive.make_directory("docs");
    drive.write_file("docs/a.txt", "a");
    read_directory();
    freeze("DOCS", pack, "", FreezeScope::TREE);
    EXPECT_EQ(std::string(command_line), "TAR -rvf A:\\PACK.TAR DOCS");

    const std::string listing = programs.directory() + "/listing";
    const std::string line = "tar tf '" + drive.host("pack.tar") + "' > '" + listing + "'";
    ASSERT_EQ(std::system(line.c_str()), 0);
    std::ifstream in(listing);
    Lines members;
    for (std::string member; std::getline(in, member);)
        members.push_back(member);
    EXPECT_EQ(members, (Lines{"memo.txt", "notes.txt", "docs/a.txt"})) << "each freeze added to the first";
}

// Unpack asks for the destination whenever the row's takes_dest_dir switch is set, whatever
// non-zero value QUEN.CNF gave it, and passes it on; a row without it unpacks here.
TEST(UnpackCommand, TheDestinationSwitchIsAnyValueButZero) {
    const struct {
        int16_t takes_dest_dir;
        bool asked;
    } cases[] = {{0, false}, {1, true}, {2, true}, {-1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.takes_dest_dir);
        TempDrive drive;
        StandInPrograms programs;
        KeyFeeder feeder;
        programs.add_recorder("UNP");
        drive.write_file("memo.lzh", "x");
        drive.make_directory("out");
        std::strcpy(config.archivers[ARCHIVER_LHA].unpack_cmd, "UNP e");
        config.archivers[ARCHIVER_LHA].takes_dest_dir = c.takes_dest_dir;
        prepare_list_on_drive_a();
        read_directory();
        clear_marks();
        cursor_index = int16_t(row_of("MEMO", "LZH"));
        ASSERT_GE(cursor_index, 0);
        std::vector<Key> keys;
        if (c.asked)
            keys = typed("A:\\OUT") + std::vector<Key>{RETURN};
        keys = keys + std::vector<Key>{RETURN, RETURN};   // the confirmation, the pause
        feeder.keys.assign(keys.begin(), keys.end());
        set_frontend(&feeder);
        unpack_archives();
        set_frontend(nullptr);
        EXPECT_TRUE(feeder.keys.empty()) << "keys left over";
        EXPECT_EQ(std::string(command_line), c.asked ? "UNP e  MEMO.LZH A:\\OUT\\" : "UNP e  MEMO.LZH ");
    }
}

}  // namespace
