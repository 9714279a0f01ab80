// Image drives against a model of what they should hold: a seeded run of random operations
// (files made, written over, grown and filled up to "Disk Full", read back, deleted, renamed
// and moved, directories made, moved and removed, attributes and time stamps set) on the
// services of an image drive, each answer checked against the model, and after every step the
// disk as mtools lists it and fsck.fat -n judges it. QUEN_IMAGE_STEPS steps (100 unless set;
// the benchmarks run more) from each seed of QUEN_IMAGE_SEEDS (a comma list; 1 unless set).
#include "platform/dos/file_attributes.h"
#include "platform/dos/files.h"
#include "support/fat_images.h"
#include "support/temp_drive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// What the model expects of one entry. The directory flag stands apart from the attribute bits,
// and data stays empty for a directory.
struct Node {
    bool directory = false;
    std::string data;
    uint8_t attributes = 0;
};

// DOS paths below the root ("SUB\F.TXT") -> what lies there.
using Model = std::map<std::string, Node>;

int environment_number(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::atoi(value) : fallback;
}

std::vector<unsigned> seeds() {
    std::vector<unsigned> list;
    const char* value = std::getenv("QUEN_IMAGE_SEEDS");
    std::string text = value && *value ? value : "1";
    // Takes one number per comma: for "3,7" the first round reads 3 and sets at to 2, the second
    // finds no further comma, reads up to the end and sets at to 4, past the size of 3, which ends
    // the loop. Each piece has to begin with a number, because std::stoul throws on anything else.
    for (size_t at = 0; at <= text.size();) {
        const size_t comma = std::min(text.find(',', at), text.size());
        list.push_back(unsigned(std::stoul(text.substr(at, comma - at))));
        at = comma + 1;
    }
    return list;
}

// SUB\F.TXT gives SUB, and a name without a backslash gives the empty string, which stands for the
// root here and in in().
std::string parent_of(const std::string& path) {
    const size_t cut = path.rfind('\\');
    return cut == std::string::npos ? "" : path.substr(0, cut);
}

std::string dos_path(const std::string& path) { return "B:\\" + path; }

// Each operation makes one service call on the image, or a few, and changes the model only as far
// as the answers say the disk changed. The next operation takes its expectations from that model,
// so a change recorded in one and not in the other shows up at the following check.
class ImageDifferential : public ::testing::TestWithParam<FatKind> {
protected:
    TempDrive drive;
    FatImage image;
    Model model;
    std::mt19937 random;

    // Gives an index from 0 to count - 1. The count must be at least 1, since 0 - 1 wraps round to
    // the largest size_t.
    size_t pick(size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(random); }

    // The files or directories a call can name (a directory moved deeper may hold some that
    // no path a call takes reaches).
    std::vector<std::string> paths(bool directories) const {
        std::vector<std::string> found;
        // The root has no entry in the model but is a place to work in, so the empty string is
        // added for it. The list of directories is therefore never empty, while the list of files
        // can be.
        if (directories)
            found.push_back("");
        for (const auto& [path, node] : model)
            if (node.directory == directories && !too_long(path))
                found.push_back(path);
        return found;
    }

    // A name from a small pool, so that names meet: some are taken already.
    std::string new_name() {
        static const char* const pool[] = {"A", "B.TXT", "DATA.BIN", "LONGNAME.DOC", "X1", "README", "Z.Z", "NOTES.TXT"};
        return pool[pick(std::size(pool))];
    }

    // The root has to be left out of the joined path: with it, a name would become "\A", which
    // matches no key of the model.
    std::string in(const std::string& directory, const std::string& name) const {
        return directory.empty() ? name : directory + "\\" + name;
    }

    // The bytes come from the seeded generator as well, so a seed repeats the contents along with
    // the order of the operations.
    std::string bytes(size_t size) {
        std::string data(size, '\0');
        for (char& c : data)
            c = char(random());
        return data;
    }

    // The backslash is part of the comparison so that SUB2\F.TXT does not count as lying inside
    // SUB.
    bool inside(const std::string& path, const std::string& directory) const {
        return path == directory || path.starts_with(directory + "\\");
    }

    // A path longer than a call takes: such a path leads nowhere.
    static bool too_long(const std::string& path) { return dos_path(path).size() >= DOS_PATH_MAX; }

    // ---- the operations; each checks the answers and keeps the model ----

    // A file made or made anew, written in pieces of random sizes; up to "Disk Full".
    void write_file(const std::string& path, size_t size) {
        uint16_t handle = 0;
        const auto it = model.find(path);
        // Worked out from the model before the call's answer is looked at: a directory of that
        // name or a read-only file must stop the create.
        const bool refused = (it != model.end() && (it->second.directory || (it->second.attributes & DOS_ATTR_READ_ONLY)));
        const DosError created = dos_create(dos_path(path).c_str(), 0, handle);
        // Comes before the test for a refusal, because a path that is too long is answered with
        // "path not found" whatever the model holds there.
        if (too_long(path)) {
            EXPECT_EQ(created, DOS_ERR_PATH_NOT_FOUND) << path;
            return;
        }
        if (refused) {
            EXPECT_EQ(created, DOS_ERR_ACCESS_DENIED) << path;
            return;
        }
        if (created != DOS_OK) {   // no entry left in a full disk's directory
            EXPECT_EQ(created, DOS_ERR_ACCESS_DENIED) << path;
            return;
        }
        Node& node = model[path];
        // A create over an existing file drops its contents and its old attributes. The call was
        // given attributes 0, yet the archive bit is expected on the result.
        node = Node{false, "", DOS_ATTR_ARCHIVE};
        // A failed ASSERT inside append_open returns from that function only, so the handle is
        // still closed on the next line.
        append_open(handle, node, size);
        EXPECT_EQ(dos_close(handle), DOS_OK);
    }

    void append_open(uint16_t handle, Node& node, size_t size) {
        const std::string data = bytes(size);
        for (size_t at = 0; at < data.size();) {
            // Pieces run from 1 to 9000 bytes, never 0, and fit the 16-bit count that a write
            // takes.
            const uint16_t piece = uint16_t(std::min<size_t>(data.size() - at, 1 + pick(9000)));
            uint16_t done = 0;
            ASSERT_EQ(dos_write(handle, data.data() + at, piece, done), DOS_OK);
            // Only the bytes that the call says it stored go into the model. If 5000 of a piece of
            // 9000 fit, the model grows by 5000 and the loop ends; a full disk is a successful
            // call with a short count, not an error.
            node.data.append(data, at, done);
            if (done < piece)
                break;   // the disk is full
            at += piece;
        }
    }

    void append_file(const std::string& path, size_t size) {
        // The path must be a file of the model already, since operator[] would otherwise add an
        // entry that the disk does not have.
        Node& node = model[path];
        uint16_t handle = 0;
        const DosError opened = dos_open(dos_path(path).c_str(), DOS_OPEN_WRITE, handle);
        if (node.attributes & DOS_ATTR_READ_ONLY) {
            EXPECT_EQ(opened, DOS_ERR_ACCESS_DENIED);
            return;
        }
        ASSERT_EQ(opened, DOS_OK) << path;
        uint32_t end = 0;
        // A seek to offset 0 from the end returns the file's size, which checks the length on the
        // disk against the model before anything is added.
        ASSERT_EQ(dos_seek(handle, SEEK_FROM_END, 0, end), DOS_OK);
        EXPECT_EQ(end, node.data.size());
        node.attributes |= DOS_ATTR_ARCHIVE;
        append_open(handle, node, size);
        EXPECT_EQ(dos_close(handle), DOS_OK);
    }

    void read_file(const std::string& path) {
        uint16_t handle = 0;
        ASSERT_EQ(dos_open(dos_path(path).c_str(), DOS_OPEN_READ, handle), DOS_OK) << path;
        std::string read;
        char buffer[7000];
        // The starting 1 only lets the loop begin. Each round sets got back to 0 before the read,
        // and a read that delivers no bytes marks the end of the file.
        for (uint16_t got = 1; got > 0;) {
            got = 0;
            ASSERT_EQ(dos_read(handle, buffer, uint16_t(1 + pick(sizeof buffer)), got), DOS_OK);
            read.append(buffer, got);
        }
        dos_close(handle);
        EXPECT_EQ(read, model[path].data) << path;
    }

    void remove_file(const std::string& path) {
        const DosError e = dos_delete(dos_path(path).c_str());
        if (model[path].attributes & DOS_ATTR_READ_ONLY) {
            EXPECT_EQ(e, DOS_ERR_ACCESS_DENIED);
            return;
        }
        EXPECT_EQ(e, DOS_OK) << path;
        model.erase(path);
    }

    void make_directory(const std::string& path) {
        const DosError e = dos_make_directory(dos_path(path).c_str());
        if (model.contains(path)) {
            EXPECT_EQ(e, DOS_ERR_ACCESS_DENIED) << path;
        } else if (e == DOS_OK) {
            model[path] = Node{true, "", 0};
        } else {
            // The model does not foresee whether there is room for the directory or whether its
            // path is short enough, so both refusals are accepted and the model is left as it was.
            EXPECT_TRUE(e == DOS_ERR_ACCESS_DENIED || e == DOS_ERR_PATH_NOT_FOUND) << path << ": " << int(e);
        }
    }

    void remove_directory(const std::string& path) {
        // Searches the whole model, including entries whose paths are too long for a call, because
        // those keep a directory from being empty too. The directory's own key has no backslash
        // after it and does not match.
        const bool empty = std::none_of(model.begin(), model.end(), [&](const auto& entry) {
            return entry.first.starts_with(path + "\\");
        });
        const DosError e = dos_remove_directory(dos_path(path).c_str());
        if (!empty) {
            EXPECT_EQ(e, DOS_ERR_ACCESS_DENIED) << path;
            return;
        }
        EXPECT_EQ(e, DOS_OK) << path;
        model.erase(path);
    }

    // A rename in place or a move into another directory, of a file or a directory.
    void rename(const std::string& from, const std::string& to) {
        const DosError e = dos_rename(dos_path(from).c_str(), dos_path(to).c_str());
        if (too_long(to)) {
            EXPECT_EQ(e, DOS_ERR_PATH_NOT_FOUND) << from << " to " << to;
            return;
        }
        // A taken name is refused, also when it is the entry's own old name, and so is a directory
        // moved to a place inside itself, such as SUB to SUB\A.
        if (model.contains(to) || (model[from].directory && inside(to, from))) {
            EXPECT_EQ(e, DOS_ERR_ACCESS_DENIED) << from << " to " << to;
            return;
        }
        if (e != DOS_OK) {   // a directory that cannot take one more entry
            EXPECT_EQ(e, DOS_ERR_ACCESS_DENIED) << from << " to " << to;
            return;
        }
        // The renamed entries are gathered in a map of their own, so that the walk cannot meet
        // them again under their new keys. With SUB renamed to X1, the key SUB\F.TXT becomes X1
        // plus \F.TXT; for a file only its own key matches and nothing is appended.
        Model moved;
        for (auto it = model.begin(); it != model.end();) {
            if (inside(it->first, from)) {
                moved[to + it->first.substr(from.size())] = it->second;
                it = model.erase(it);
            } else {
                ++it;
            }
        }
        // Merging loses nothing: the new name was not in the model, so nothing lay below it either
        // and no key is there twice.
        model.merge(moved);
    }

    void set_attributes(const std::string& path) {
        const uint8_t bits = uint8_t(pick(16)) & (DOS_ATTR_READ_ONLY | DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM | DOS_ATTR_ARCHIVE);
        ASSERT_EQ(dos_set_attributes(dos_path(path).c_str(), bits), DOS_OK) << path;
        // Later operations look at the read-only bit kept here to know which calls must be
        // refused.
        model[path].attributes = bits;
        uint16_t read = 0;
        ASSERT_EQ(dos_get_attributes(dos_path(path).c_str(), read), DOS_OK);
        EXPECT_EQ(read, bits);
    }

    void set_time(const std::string& path) {
        // The DOS date has the years since 1980 from bit 9 up, the month from bit 5 and the day
        // below. The draws give 1981 to 2020, and days stop at 28 so that each date exists in its
        // month.
        const uint16_t date = uint16_t((1 + pick(40)) << 9 | (1 + pick(12)) << 5 | (1 + pick(28)));
        // Seconds are stored in steps of two, so 0 to 29 covers the minute. The model keeps no
        // times; only the call's answer is checked here.
        const uint16_t time = uint16_t(pick(24) << 11 | pick(60) << 5 | pick(30));
        EXPECT_EQ(dos_set_path_time(dos_path(path).c_str(), date, time), DOS_OK) << path;
    }

    // ---- after every step ----

    void check_against_tools(const std::string& step) {
        std::vector<std::string> expected;
        for (const auto& [path, node] : model) {
            // Brings a key into the form of the mtools listing: SUB\F.TXT becomes ::/SUB/F.TXT,
            // and a directory gets a slash at its end.
            std::string listed = "::/" + path;
            std::replace(listed.begin(), listed.end(), '\\', '/');
            expected.push_back(node.directory ? listed + "/" : listed);
        }
        std::vector<std::string> listed = listed_paths(image);
        // Both lists are sorted because the disk lists entries in the order of its directories and
        // the model in the order of its keys.
        std::sort(listed.begin(), listed.end());
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(listed, expected) << "after " << step;
        std::string report;
        ASSERT_TRUE(volume_is_clean(image, report)) << "after " << step << ":\n" << report;
    }

    void check_content(const std::string& path, const std::string& step) {
        std::string listed = "::/" + path;
        std::replace(listed.begin(), listed.end(), '\\', '/');
        // Reads through mtools and not through the services, so that an error made alike in
        // writing and reading cannot hide itself.
        EXPECT_EQ(mtools(image, "mtype " + listed), model[path].data) << "after " << step;
    }

    void run(unsigned seed, int steps) {
        // Each seed begins with a generator, a model and an image of its own, so a failing seed
        // can be run alone.
        random.seed(seed);
        model.clear();
        image = map_fat_image(GetParam(), drive.root());
        // Scales the sizes to the disk. One write in four draws up to four times this, below
        // 1,600,000 bytes on the hard disk and 240,000 on a floppy, so that disks fill; the others
        // stay below 50,000 and 7,500.
        const size_t largest = GetParam() == FatKind::HARD_DISK_16 ? 400000 : 60000;
        for (int step = 0; step < steps; ++step) {
            const std::vector<std::string> files = paths(false), directories = paths(true);
            const std::string directory = directories[pick(directories.size())];
            std::string what;
            // Without files only the first three choices are open, since the others draw from the
            // list of files and pick() cannot take a count of 0.
            const size_t choice = pick(files.empty() ? 3 : 10);
            if (choice == 0) {
                const std::string path = in(directory, new_name());
                what = "write " + path;
                write_file(path, pick(4) == 0 ? pick(largest * 4) : pick(largest / 8));
            } else if (choice == 1) {
                const std::string path = in(directory, new_name());
                what = "make directory " + path;
                make_directory(path);
            } else if (choice == 2) {
                if (directory.empty())
                    continue;
                what = "remove directory " + directory;
                remove_directory(directory);
            } else {
                const std::string file = files[pick(files.size())];
                switch (choice) {
                case 3: what = "read " + file; read_file(file); break;
                case 4: what = "append to " + file; append_file(file, pick(largest / 4)); break;
                case 5: what = "delete " + file; remove_file(file); break;
                case 6: what = "attributes of " + file; set_attributes(file); break;
                case 7: what = "time of " + file; set_time(file); break;
                case 8: {
                    // About half of the time the file stays in its own directory and is only
                    // renamed; otherwise it goes to the directory drawn for this step.
                    const std::string to = in(pick(2) ? parent_of(file) : directory, new_name());
                    what = "rename " + file + " to " + to;
                    rename(file, to);
                    break;
                }
                default: {
                    if (directory.empty())
                        continue;
                    // The target is drawn from all directories, the moved one and those below it
                    // included, so that moves which must be refused come up too.
                    const std::string to = in(directories[pick(directories.size())], new_name());
                    what = "move directory " + directory + " to " + to;
                    rename(directory, to);
                    break;
                }
                }
            }
            SCOPED_TRACE("seed " + std::to_string(seed) + ", step " + std::to_string(step) + ": " + what);
            // An ASSERT that fails in a called function ends only that function, so the macro is
            // needed to stop the run here.
            ASSERT_NO_FATAL_FAILURE(check_against_tools(what));
            // The last word of the description is the path to look at: for "rename A to SUB\B.TXT"
            // it is SUB\B.TXT. This works because no name in the pool has a blank, and a new kind
            // of step has to put its path last as well.
            const std::string touched = what.substr(what.rfind(' ') + 1);
            if (model.contains(touched) && !model[touched].directory)
                check_content(touched, what);
            // After a mismatch the model no longer describes the disk, so further steps would only
            // report the same fault again.
            if (HasFailure())
                return;
        }
    }
};

TEST_P(ImageDifferential, RandomOperationsMatchTheModelAndTheOutsideTools) {
    const int steps = environment_number("QUEN_IMAGE_STEPS", 100);
    for (const unsigned seed : seeds()) {
        run(seed, steps);
        if (HasFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ImageDifferential,
                         ::testing::Values(FatKind::FLOPPY_125, FatKind::FLOPPY_144, FatKind::HARD_DISK_16),
                         [](const ::testing::TestParamInfo<FatKind>& kind) { return std::string(name_of(kind.param)); });

}  // namespace
